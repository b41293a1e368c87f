#pragma once

#include "online/Announcement.h"
#include <juce_events/juce_events.h>

/**
    Fetches the maker's announcements on its own thread ("Web connection"),
    keeps the last good answer in a cache file and tells its listeners on the
    message thread when a list is ready.

    The feed address is set by the owner (the announcements path on the
    web-service host of the settings); pictures are fetched only from https
    addresses on that same host. With no address there is no request at all:
    the cache is all there is.

    A good answer (status 200, a JSON array within the caps) replaces the
    cache, atomically, with its first maxAnnouncements elements, each
    carrying the bytes of the picture fetched for it under
    "small_image_data". Anything else leaves the cache as it was and gives
    an empty list. Reading the cache never fetches anything.

    Every request is served on the thread, a cache read too (the message
    thread never opens or parses the cache), and every step of it (transfer,
    parse, cache read and write) sees the thread's exit flag within a few
    milliseconds: the destructor joins the thread, it never has to kill it.
    Pictures are kept as their checked bytes, not decoded here.

    Message thread: everything public. The thread only serves the requests
    the message thread queues, one after the other; a request made while one
    is being served is served after it, once.
*/
class NewsFeedDownloader : private juce::Thread,
                           private juce::AsyncUpdater
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void newsFeedDownloaded (NewsFeedDownloader& downloader) = 0;
    };

    struct Options
    {
        int answerDeadlineMs = 4000;
        int pictureDeadlineMs = 1000;
    };

    static constexpr size_t maxAnswerBytes = 1024 * 1024;
    static constexpr int maxAnnouncements = 50;
    /** A cached answer plus a stored picture for every element. */
    static constexpr size_t maxCacheBytes = maxAnswerBytes + (size_t) maxAnnouncements * (300 * 1024 * 4 / 3);

    /** The cache file the editor passes: "newsfeed" in the per-user data folder. */
    static juce::File getDefaultCacheFile();

    explicit NewsFeedDownloader (const juce::File& cacheFile);
    NewsFeedDownloader (const juce::File& cacheFile, Options options);
    ~NewsFeedDownloader() override;

    void setUrl (const juce::String& feedAddress);
    void addListener (Listener* listener);

    /** Empties the list and queues a request: with readCacheFirst a cache
        holding a list answers it without the network; otherwise (or when the
        cache holds no list) the feed is downloaded. Without a feed address only
        the cache is read. Returns at once; the listeners hear the list. */
    void startDownload (bool readCacheFirst);

    int getNumAnnouncements() const;
    Announcement getAnnouncement (int index) const;
    juce::Array<Announcement> getAnnouncements() const;

private:
    struct Request
    {
        juce::uint64 generation = 0;
        bool readCacheFirst = false;
        juce::String address;
    };

    void run() override;
    void handleAsyncUpdate() override;

    bool shouldContinueDownload() const;
    bool readCache (juce::Array<Announcement>& result);
    juce::Array<Announcement> downloadFeed (const juce::String& address);
    void publish (juce::uint64 generation, const juce::Array<Announcement>& list);

    juce::Array<Listener*> listeners;
    const juce::File cacheFile;
    const Options options;

    juce::CriticalSection requestLock;
    juce::String feedAddress;
    bool requestPending = false;
    bool ending = false;   // the thread has served its last request and is returning
    Request pending;
    juce::uint64 generation = 0;

    mutable juce::CriticalSection listLock;
    juce::Array<Announcement> announcements;
    juce::uint64 listGeneration = 0;

    JUCE_DECLARE_NON_COPYABLE (NewsFeedDownloader)
};
