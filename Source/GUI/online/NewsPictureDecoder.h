#pragma once

#include "files/PictureThread.h"
#include "online/Announcement.h"

#include <juce_events/juce_events.h>
#include <functional>
#include <map>
#include <memory>

/**
    Decodes the news panel's small pictures away from the message thread, each
    at the size it is drawn, so that neither opening the editor nor showing
    the panel decodes anything on the message thread.

    Each picture is decoded at most once per decoder (the panel's, one per
    editor): the result is kept, reduced to at most keptSide pixels a side,
    and every drawn size is made from that copy; a picture that could not be
    decoded is remembered as such. The last maxKeptPictures pictures are kept.
    All drawn pictures of one decoder together hold at most maxTotalPixels; a
    request beyond that gets no picture (the row stays without one).

    The work is done by the process's PictureThread ("News pictures"), shared
    by every decoder and every plug-in instance. Deleting a decoder drops its
    queued work and the result of a decode in progress; it waits for that
    decode (one picture within UntrustedImage's limits) only when it is the
    last holder of the thread, never while its instance lives. The thread's
    work uses no graphics context or font: pictures are resized by averaging
    their pixels, so a decode in progress needs nothing of JUCE's that goes
    when JUCE shuts down.

    A row asks with request() when it is drawn and hears the picture with
    Client::pictureDecoded on the message thread; cancel() (a row that goes)
    drops its queued work and its result.

    Message thread: everything public, but getNumDecodes (any thread).
*/
class NewsPictureDecoder : private juce::AsyncUpdater
{
public:
    struct Client
    {
        virtual ~Client() = default;
        virtual void pictureDecoded (const juce::Image& picture) = 0;
    };

    /** Turns a picture's bytes into an image (a null one when they are none). */
    using Decode = std::function<juce::Image (const juce::MemoryBlock&)>;

    /** 4 MB of ARGB pixels. */
    static constexpr juce::int64 maxTotalPixels = 1 << 20;
    static constexpr int keptSide = 256;
    static constexpr int maxKeptPictures = 64;

    /** Without a decode function, pictures are decoded by UntrustedImage within the news limits. */
    explicit NewsPictureDecoder (Decode decode = {});
    ~NewsPictureDecoder() override;

    /** Queues the announcement's picture for decoding at that size in pixels
        (replacing the client's earlier request); false when it has no picture,
        the size is empty or the budget is spent. */
    bool request (Client& client, const Announcement& announcement, juce::Rectangle<int> size);

    /** Drops the client's queued request and any result not yet delivered, and frees its share of the budget. */
    void cancel (Client& client);

    /** How many pictures this decoder has decoded (or tried to). */
    int getNumDecodes() const noexcept;

    /** The size a picture of this size gets when drawn into the area at this pixel scale:
        fitted, aspect kept, never larger than the picture itself. */
    static juce::Rectangle<int> getDecodedSize (juce::Rectangle<int> pictureSize, juce::Rectangle<int> area, float scale);

    /** The picture at that size, each pixel the average of the pixels of the area it
        covers (partly covered ones by their share); no graphics context is used. */
    static juce::Image resize (const juce::Image& picture, int width, int height);

private:
    struct State;
    struct Job;

    void handleAsyncUpdate() override;
    static void serve (const Job& job);

    const juce::SharedResourcePointer<PictureThread> pictureThread;   // first: let go of last
    std::shared_ptr<State> state;                                     // shared with the thread's queued and running work

    // Message thread only.
    struct Share
    {
        juce::uint64 ticket = 0;
        juce::int64 pixels = 0;
    };

    std::map<Client*, Share> shares;
    juce::int64 totalPixels = 0;
    juce::uint64 nextTicket = 0;

    JUCE_DECLARE_NON_COPYABLE (NewsPictureDecoder)
};
