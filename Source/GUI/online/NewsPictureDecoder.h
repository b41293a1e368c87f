#pragma once

#include "online/Announcement.h"

#include <juce_events/juce_events.h>
#include <deque>
#include <map>

/**
    Decodes the news panel's small pictures on a thread of its own ("News
    pictures"), one at a time, each at the size it is drawn, so that neither
    opening the editor nor showing the panel decodes anything on the message
    thread, and only the drawn sizes stay in memory: a stored picture of
    1024 x 1024 pixels is decoded once (a few MB, briefly) and kept as the
    few thousand pixels its row shows.

    All the pictures of one decoder together hold at most maxTotalPixels; a
    request beyond that gets no picture (the row stays without one).

    A row asks with request() when it is drawn and hears the picture with
    Client::pictureDecoded on the message thread; cancel() (a row that goes)
    drops its queued work and its result. The destructor joins the thread: a
    decode in progress is one bounded picture, the queue is dropped.

    Message thread: everything public.
*/
class NewsPictureDecoder : private juce::Thread,
                           private juce::AsyncUpdater
{
public:
    struct Client
    {
        virtual ~Client() = default;
        virtual void pictureDecoded (const juce::Image& picture) = 0;
    };

    /** 4 MB of ARGB pixels. */
    static constexpr juce::int64 maxTotalPixels = 1 << 20;

    NewsPictureDecoder();
    ~NewsPictureDecoder() override;

    /** Queues the announcement's picture for decoding at that size in pixels
        (replacing the client's earlier request); false when it has no picture,
        the size is empty or the budget is spent. */
    bool request (Client& client, const Announcement& announcement, juce::Rectangle<int> size);

    /** Drops the client's queued request and any result not yet delivered, and frees its share of the budget. */
    void cancel (Client& client);

    /** The size a picture of this size gets when drawn into the area at this pixel scale:
        fitted, aspect kept, never larger than the picture itself. */
    static juce::Rectangle<int> getDecodedSize (juce::Rectangle<int> pictureSize, juce::Rectangle<int> area, float scale);

private:
    struct Job
    {
        Client* client = nullptr;
        juce::uint64 ticket = 0;
        Announcement announcement;
        juce::Rectangle<int> size;
    };

    struct Result
    {
        Client* client = nullptr;
        juce::uint64 ticket = 0;
        juce::Image picture;
    };

    void run() override;
    void handleAsyncUpdate() override;

    juce::CriticalSection lock;
    std::deque<Job> jobs;
    std::deque<Result> results;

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
