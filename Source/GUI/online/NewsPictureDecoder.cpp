#include "GUI/online/NewsPictureDecoder.h"
#include "files/UntrustedImage.h"

#include <deque>
#include <mutex>
#include <thread>

/** What a decoder shares with the thread: it outlives the decoder while work of it runs. */
struct NewsPictureDecoder::State
{
    struct Result
    {
        Client* client = nullptr;
        juce::uint64 ticket = 0;
        juce::Image picture;
    };

    struct Kept
    {
        std::shared_ptr<const juce::MemoryBlock> bytes;
        juce::Image picture;   // null: the bytes could not be decoded
    };

    explicit State (Decode d) : decode (std::move (d)) {}

    /** The kept copy of the picture, if it was decoded already. */
    bool findKept (const juce::MemoryBlock& bytes, juce::Image& picture) const
    {
        for (const auto& k : kept)
            if (k.bytes->getSize() == bytes.getSize() && (k.bytes->getData() == bytes.getData() || *k.bytes == bytes))
            {
                picture = k.picture;
                return true;
            }

        return false;
    }

    const Decode decode;
    std::atomic<int> decodes { 0 };

    std::mutex lock;
    NewsPictureDecoder* owner = nullptr;   // null once the decoder is gone
    std::deque<Result> results;
    std::deque<Kept> kept;
};

struct NewsPictureDecoder::Job
{
    std::shared_ptr<State> state;
    Client* client = nullptr;
    juce::uint64 ticket = 0;
    std::shared_ptr<const juce::MemoryBlock> bytes;
    juce::Rectangle<int> size;
};

/** The process's one picture thread: started when work arrives, it ends when there is none left. */
class NewsPictureDecoder::Worker
{
public:
    static Worker& getInstance()
    {
        static Worker worker;
        return worker;
    }

    ~Worker()
    {
        {
            const std::lock_guard<std::mutex> l (lock);
            jobs.clear();
        }

        // At most the picture in progress is left to finish (the library is being unloaded).
        if (thread.joinable())
            thread.join();
    }

    void add (Job job)
    {
        const std::lock_guard<std::mutex> l (lock);
        jobs.push_back (std::move (job));

        if (running)
            return;

        // A thread that found the queue empty has let go of the lock for the last time.
        if (thread.joinable())
            thread.join();

        running = true;
        thread = std::thread ([this] { run(); });
    }

    void remove (const State& owner, const Client* client)
    {
        const std::lock_guard<std::mutex> l (lock);
        const auto matches = [&] (const Job& job) {
            return job.state.get() == &owner && (client == nullptr || job.client == client);
        };
        jobs.erase (std::remove_if (jobs.begin(), jobs.end(), matches), jobs.end());
    }

private:
    Worker() = default;

    void run()
    {
        juce::Thread::setCurrentThreadName ("News pictures");

        for (;;)
        {
            Job job;

            {
                const std::lock_guard<std::mutex> l (lock);

                if (jobs.empty())
                {
                    running = false;
                    return;
                }

                job = std::move (jobs.front());
                jobs.pop_front();
            }

            serve (job);
        }
    }

    static void serve (const Job& job)
    {
        auto& state = *job.state;
        juce::Image picture;
        bool known = false;

        {
            const std::lock_guard<std::mutex> l (state.lock);

            if (state.owner == nullptr)
                return;

            known = state.findKept (*job.bytes, picture);
        }

        if (! known)
        {
            picture = state.decode (*job.bytes);
            ++state.decodes;

            if (picture.isValid() && juce::jmax (picture.getWidth(), picture.getHeight()) > keptSide)
            {
                const auto kept = getDecodedSize (picture.getBounds(), { keptSide, keptSide }, 1.0f);
                picture = picture.rescaled (kept.getWidth(), kept.getHeight(), juce::Graphics::highResamplingQuality);
            }

            const std::lock_guard<std::mutex> l (state.lock);

            if (state.kept.size() >= (size_t) maxKeptPictures)
                state.kept.pop_front();

            state.kept.push_back ({ job.bytes, picture });
        }

        if (picture.isValid() && picture.getBounds() != job.size)
            picture = picture.rescaled (job.size.getWidth(), job.size.getHeight(), juce::Graphics::highResamplingQuality);

        const std::lock_guard<std::mutex> l (state.lock);

        if (state.owner == nullptr)
            return;

        state.results.push_back ({ job.client, job.ticket, picture });
        state.owner->triggerAsyncUpdate();
    }

    std::mutex lock;
    std::deque<Job> jobs;
    bool running = false;
    std::thread thread;
};

NewsPictureDecoder::NewsPictureDecoder (Decode decode)
    : state (std::make_shared<State> (decode != nullptr ? std::move (decode)
                                                        : Decode ([] (const juce::MemoryBlock& bytes) { return UntrustedImage::decode (bytes); })))
{
    state->owner = this;
}

NewsPictureDecoder::~NewsPictureDecoder()
{
    {
        const std::lock_guard<std::mutex> l (state->lock);
        state->owner = nullptr;
        state->results.clear();
    }

    Worker::getInstance().remove (*state, nullptr);
    cancelPendingUpdate();
}

int NewsPictureDecoder::getNumDecodes() const noexcept
{
    return state->decodes.load();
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

    Worker::getInstance().add ({ state, &client, ticket, announcement.getSharedSmallPicture(), size });
    return true;
}

void NewsPictureDecoder::cancel (Client& client)
{
    const auto share = shares.find (&client);

    if (share == shares.end())
        return;

    totalPixels -= share->second.pixels;
    shares.erase (share);

    Worker::getInstance().remove (*state, &client);

    const std::lock_guard<std::mutex> l (state->lock);
    const auto isTheClients = [&client] (const auto& item) { return item.client == &client; };
    state->results.erase (std::remove_if (state->results.begin(), state->results.end(), isTheClients), state->results.end());
}

void NewsPictureDecoder::handleAsyncUpdate()
{
    std::deque<State::Result> ready;

    {
        const std::lock_guard<std::mutex> l (state->lock);
        std::swap (ready, state->results);
    }

    for (auto& result : ready)
    {
        // Only the client's latest request counts; one cancelled since has no share.
        const auto share = shares.find (result.client);

        if (share != shares.end() && share->second.ticket == result.ticket)
            result.client->pictureDecoded (result.picture);
    }
}
