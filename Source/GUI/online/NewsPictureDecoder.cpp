#include "GUI/online/NewsPictureDecoder.h"
#include "files/UntrustedImage.h"

NewsPictureDecoder::NewsPictureDecoder()
    : juce::Thread ("News pictures")
{
}

NewsPictureDecoder::~NewsPictureDecoder()
{
    {
        const juce::ScopedLock sl (lock);
        jobs.clear();
    }

    // At most one picture within UntrustedImage's limits is being decoded: joined, never killed.
    signalThreadShouldExit();
    notify();
    stopThread (-1);
    cancelPendingUpdate();
}

juce::Rectangle<int> NewsPictureDecoder::getDecodedSize (juce::Rectangle<int> pictureSize, juce::Rectangle<int> area, float scale)
{
    if (pictureSize.isEmpty() || area.isEmpty() || ! (scale > 0.0f))
        return {};

    const auto fit = juce::jmin (1.0, (double) area.getWidth() * scale / pictureSize.getWidth(),
                                 (double) area.getHeight() * scale / pictureSize.getHeight());

    return { juce::jmax (1, juce::roundToInt (pictureSize.getWidth() * fit)),
             juce::jmax (1, juce::roundToInt (pictureSize.getHeight() * fit)) };
}

bool NewsPictureDecoder::request (Client& client, const Announcement& announcement, juce::Rectangle<int> size)
{
    cancel (client);

    const auto pixels = (juce::int64) size.getWidth() * size.getHeight();

    if (! announcement.hasSmallPicture() || size.isEmpty() || totalPixels + pixels > maxTotalPixels)
        return false;

    const auto ticket = ++nextTicket;
    shares[&client] = { ticket, pixels };
    totalPixels += pixels;

    {
        const juce::ScopedLock sl (lock);
        jobs.push_back ({ &client, ticket, announcement, size });
    }

    if (! isThreadRunning())
        startThread();

    notify();
    return true;
}

void NewsPictureDecoder::cancel (Client& client)
{
    const auto share = shares.find (&client);

    if (share == shares.end())
        return;

    totalPixels -= share->second.pixels;
    shares.erase (share);

    const juce::ScopedLock sl (lock);
    const auto isTheClients = [&client] (const auto& item) { return item.client == &client; };
    jobs.erase (std::remove_if (jobs.begin(), jobs.end(), isTheClients), jobs.end());
    results.erase (std::remove_if (results.begin(), results.end(), isTheClients), results.end());
}

void NewsPictureDecoder::run()
{
    while (! threadShouldExit())
    {
        Job job;

        {
            const juce::ScopedLock sl (lock);

            if (! jobs.empty())
            {
                job = std::move (jobs.front());
                jobs.pop_front();
            }
        }

        if (job.client == nullptr)
        {
            wait (-1);
            continue;
        }

        const auto& bytes = job.announcement.getSmallPictureBytes();
        auto picture = UntrustedImage::decode (bytes.getData(), bytes.getSize());

        if (threadShouldExit())
            return;

        if (picture.isValid() && picture.getBounds() != job.size)
            picture = picture.rescaled (job.size.getWidth(), job.size.getHeight(), juce::Graphics::highResamplingQuality);

        {
            const juce::ScopedLock sl (lock);
            results.push_back ({ job.client, job.ticket, picture });
        }

        triggerAsyncUpdate();
    }
}

void NewsPictureDecoder::handleAsyncUpdate()
{
    std::deque<Result> ready;

    {
        const juce::ScopedLock sl (lock);
        std::swap (ready, results);
    }

    for (auto& result : ready)
    {
        // Only the client's latest request counts; one cancelled since has no share.
        const auto share = shares.find (result.client);

        if (share != shares.end() && share->second.ticket == result.ticket)
            result.client->pictureDecoded (result.picture);
    }
}
