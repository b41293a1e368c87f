/*
 * Decodes announcement pictures away from the message thread and hands each row its picture
 * resized. request gives a client a ticket and a pixel share under a total cap, then queues a job
 * on pictureThread. serve reuses or decodes the bytes, keeps a bounded copy, resizes to the asked
 * size and queues a result. handleAsyncUpdate, on the message thread, delivers only results whose
 * ticket still matches the client's share. Clearing owner in the destructor stops serve from
 * queueing anything further.
 */
#include "GUI/online/NewsPictureDecoder.h"
#include "files/UntrustedImage.h"

#include <deque>
#include <mutex>
#include <vector>

/** What a decoder shares with the thread: it outlives the decoder while work of it runs. */
struct NewsPictureDecoder::State
{
    // A finished job: the client and request it answers, and the picture at that request's size,
    // which is null when decoding failed.
    struct Result
    {
        Client* client = nullptr;
        juce::uint64 ticket = 0;
        juce::Image picture;
    };

    // A decoded picture kept against its bytes, at most keptSide on its longer side, so rows
    // showing the same bytes decode only once.
    struct Kept
    {
        std::shared_ptr<const juce::MemoryBlock> bytes;
        juce::Image picture;   // null: the bytes could not be decoded
    };

    explicit State (Decode d) : decode (std::move (d)) {}

    /** The kept copy of the picture, if it was decoded already. */
    bool findKept (const juce::MemoryBlock& bytes, juce::Image& picture) const
    {
        // Sizes are compared first, then the same buffer or equal contents, so a full byte compare
        // runs only when the sizes match.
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

    // Guards owner, results and kept; decode itself runs outside this lock.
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

void NewsPictureDecoder::serve (const Job& job)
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
        // Decoding runs without the lock, so the message thread is never blocked behind it.
        picture = state.decode (*job.bytes);
        ++state.decodes;

        // A picture larger than keptSide is shrunk before it is kept, so each kept copy stays
        // bounded in size.
        if (picture.isValid() && juce::jmax (picture.getWidth(), picture.getHeight()) > keptSide)
        {
            const auto kept = getDecodedSize (picture.getBounds(), { keptSide, keptSide }, 1.0f);
            picture = resize (picture, kept.getWidth(), kept.getHeight());
        }

        const std::lock_guard<std::mutex> l (state.lock);

        // Once maxKeptPictures copies are held, the oldest is dropped first.
        if (state.kept.size() >= (size_t) maxKeptPictures)
            state.kept.pop_front();

        state.kept.push_back ({ job.bytes, picture });
    }

    if (picture.isValid() && picture.getBounds() != job.size)
        picture = resize (picture, job.size.getWidth(), job.size.getHeight());

    const std::lock_guard<std::mutex> l (state.lock);

    // Checked again because the decoder may have been destroyed while this job was decoding.
    if (state.owner == nullptr)
        return;

    state.results.push_back ({ job.client, job.ticket, picture });
    state.owner->triggerAsyncUpdate();
}

namespace
{
/** For each of count cells over length source pixels: the source pixels it covers and
    their shares of it (summing to 1). */
struct ResizeSpans
{
    // Example: length 5 into 2 cells gives step 2.5. Cell 0 starts at pixel 0 with weights 0.4,
    // 0.4, 0.2; cell 1 starts at 2 with 0.2, 0.4, 0.4. The extra last entry of first closes the
    // final cell.
    ResizeSpans (int length, int count)
    {
        const auto step = (double) length / count;

        for (int i = 0; i < count; ++i)
        {
            const auto from = i * step, to = (i + 1) * step;
            first.push_back ((int) weights.size());
            start.push_back ((int) from);

            for (auto p = (int) from; p < length && p < to; ++p)
                weights.push_back ((float) ((juce::jmin (to, p + 1.0) - juce::jmax (from, (double) p)) / step));
        }

        first.push_back ((int) weights.size());
    }

    std::vector<int> first, start;
    std::vector<float> weights;
};

/** A pixel as four premultiplied channels, whatever the image's format. */
void readPixel (const juce::Image::BitmapData& pixels, int x, int y, float* out)
{
    const auto* p = pixels.getPixelPointer (x, y);

    // RGB counts as opaque; any other format is read as a single byte used for all four channels.
    if (pixels.pixelFormat == juce::Image::ARGB)
    {
        const auto c = *reinterpret_cast<const juce::PixelARGB*> (p);
        out[0] = c.getAlpha(), out[1] = c.getRed(), out[2] = c.getGreen(), out[3] = c.getBlue();
    }
    else if (pixels.pixelFormat == juce::Image::RGB)
    {
        const auto& c = *reinterpret_cast<const juce::PixelRGB*> (p);
        out[0] = 255.0f, out[1] = c.getRed(), out[2] = c.getGreen(), out[3] = c.getBlue();
    }
    else
    {
        out[0] = out[1] = out[2] = out[3] = *p;
    }
}
}

juce::Image NewsPictureDecoder::resize (const juce::Image& picture, int width, int height)
{
    if (! picture.isValid() || width < 1 || height < 1)
        return {};

    const juce::Image::BitmapData source (picture, juce::Image::BitmapData::readOnly);
    const ResizeSpans across (source.width, width), down (source.height, height);

    // Across first, into one row of four channels per cell for every source row.
    std::vector<float> rows ((size_t) source.height * (size_t) width * 4);

    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < width; ++x)
        {
            auto* sum = &rows[((size_t) y * (size_t) width + (size_t) x) * 4];

            for (int k = across.first[(size_t) x]; k < across.first[(size_t) x + 1]; ++k)
            {
                float pixel[4];
                readPixel (source, across.start[(size_t) x] + k - across.first[(size_t) x], y, pixel);

                for (int c = 0; c < 4; ++c)
                    sum[c] += across.weights[(size_t) k] * pixel[c];
            }
        }

    juce::Image result (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData target (result, juce::Image::BitmapData::writeOnly);

    // Then down: each target pixel sums the weighted cells of the column pass.
    for (int y = 0; y < height; ++y)
    {
        auto* line = reinterpret_cast<juce::PixelARGB*> (target.getLinePointer (y));

        for (int x = 0; x < width; ++x)
        {
            float sum[4] = {};

            for (int k = down.first[(size_t) y]; k < down.first[(size_t) y + 1]; ++k)
            {
                const auto* cell = &rows[((size_t) (down.start[(size_t) y] + k - down.first[(size_t) y]) * (size_t) width + (size_t) x) * 4];

                for (int c = 0; c < 4; ++c)
                    sum[c] += down.weights[(size_t) k] * cell[c];
            }

            const auto channel = [&sum] (int c) { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (sum[c])); };
            const auto alpha = channel (0);
            // Colour channels are capped at alpha, so the result stays valid premultiplied ARGB.
            line[x].setARGB (alpha, juce::jmin (alpha, channel (1)), juce::jmin (alpha, channel (2)), juce::jmin (alpha, channel (3)));
        }
    }

    return result;
}

// A null decode function falls back to UntrustedImage::decode; owner lets serve reach this decoder
// until it is destroyed.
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
        // Clearing owner under the lock stops serve from queueing results or calling this object;
        // results already queued are dropped.
        state->owner = nullptr;
        state->results.clear();
    }

    pictureThread->remove (state.get(), nullptr);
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

    // The scale fits the area times the pixel scale, capped at 1 so pictures are never enlarged.
    // Example: 400 by 200 into 100 by 100 at scale 2 gives fit 0.5, so 200 by 100.
    const auto fit = juce::jmin (1.0, (double) area.getWidth() * scale / pictureSize.getWidth(),
                                 (double) area.getHeight() * scale / pictureSize.getHeight());

    return { juce::jmax (1, juce::roundToInt (pictureSize.getWidth() * fit)),
             juce::jmax (1, juce::roundToInt (pictureSize.getHeight() * fit)) };
}

bool NewsPictureDecoder::request (Client& client, const Announcement& announcement, juce::Rectangle<int> size)
{
    // A new request replaces the client's earlier one and frees its pixel share first.
    cancel (client);

    const auto pixels = (juce::int64) size.getWidth() * size.getHeight();

    // Refused when the pixels of all live requests would pass maxTotalPixels.
    if (! announcement.hasSmallPicture() || size.isEmpty() || totalPixels + pixels > maxTotalPixels)
        return false;

    const auto ticket = ++nextTicket;
    // The share lasts until cancel; delivering the result does not free it.
    shares[&client] = { ticket, pixels };
    totalPixels += pixels;

    // The job holds the state and the shared picture bytes, so both stay alive while it waits or
    // runs.
    pictureThread->add (state.get(), &client, [job = Job { state, &client, ticket, announcement.getSharedSmallPicture(), size }] { serve (job); });
    return true;
}

void NewsPictureDecoder::cancel (Client& client)
{
    const auto share = shares.find (&client);

    if (share == shares.end())
        return;

    totalPixels -= share->second.pixels;
    shares.erase (share);

    // Asks pictureThread to drop the client's job, then erases any result already waiting, so
    // nothing older reaches the client.
    pictureThread->remove (state.get(), &client);

    const std::lock_guard<std::mutex> l (state->lock);
    const auto isTheClients = [&client] (const auto& item) { return item.client == &client; };
    state->results.erase (std::remove_if (state->results.begin(), state->results.end(), isTheClients), state->results.end());
}

void NewsPictureDecoder::handleAsyncUpdate()
{
    std::deque<State::Result> ready;

    {
        const std::lock_guard<std::mutex> l (state->lock);
        // Results are swapped out under the lock and delivered after it, so pictureDecoded can
        // call request or cancel without locking the same mutex twice.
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
