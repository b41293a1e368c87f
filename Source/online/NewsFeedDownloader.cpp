#include "online/NewsFeedDownloader.h"
#include "online/CacheFile.h"
#include "files/DataFolders.h"
#include "online/HttpsFetcher.h"
#include "files/UntrustedImage.h"
#include "online/UntrustedJson.h"
#include "ProductIdentity.h"

namespace
{
/** The first maxAnnouncements elements of an array, as a new array. */
/** What an announcements list may be: an array of elements whose texts and numbers are read;
    deeper values and the elements after the last one read are checked and dropped. */
UntrustedJson::Limits feedLimits (size_t maxBytes)
{
    UntrustedJson::Limits limits { maxBytes };
    limits.maxKeptDepth = 2;
    limits.maxKeptElements = NewsFeedDownloader::maxAnnouncements;
    return limits;
}

juce::var firstElements (const juce::var& array)
{
    juce::Array<juce::var> kept;

    for (int i = 0; i < juce::jmin (array.size(), NewsFeedDownloader::maxAnnouncements); ++i)
        kept.add (array[i]);

    return juce::var (kept);
}
}

juce::File NewsFeedDownloader::getDefaultCacheFile()
{
    return DataFolders::getUserDataFolder (ProductIdentity::maker, ProductIdentity::name).getChildFile ("newsfeed");
}

NewsFeedDownloader::NewsFeedDownloader (const juce::File& file)
    : NewsFeedDownloader (file, Options {})
{
}

NewsFeedDownloader::NewsFeedDownloader (const juce::File& file, Options o)
    : juce::Thread ("Web connection"), cacheFile (file), options (std::move (o))
{
}

NewsFeedDownloader::~NewsFeedDownloader()
{
    // Every step of the thread (a transfer, a parse, a cache read or write) sees the exit
    // flag within a few milliseconds, so the thread is joined, never killed.
    signalThreadShouldExit();
    notify();
    stopThread (-1);
    cancelPendingUpdate();
}

void NewsFeedDownloader::setUrl (const juce::String& address)
{
    const juce::ScopedLock sl (requestLock);
    feedAddress = address;
}

void NewsFeedDownloader::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void NewsFeedDownloader::startDownload (bool readCacheFirst)
{
    juce::uint64 requestGeneration = 0;
    bool threadIsEnding = false;

    {
        const juce::ScopedLock sl (requestLock);
        requestGeneration = ++generation;
        pending = { requestGeneration, readCacheFirst, feedAddress };
        requestPending = true;
        std::swap (threadIsEnding, ending);
    }

    {
        const juce::ScopedLock sl (listLock);
        announcements.clear();
        listGeneration = requestGeneration;
    }

    // Also the cache alone is read on the thread: the file may be large, slow or no
    // regular file at all, and the window must not wait for it. A thread that only read
    // the cache ends when it is done; one that has said so is past its last request.
    if (threadIsEnding)
        waitForThreadToExit (-1);

    if (! isThreadRunning())
        startThread();

    notify();
}

int NewsFeedDownloader::getNumAnnouncements() const
{
    const juce::ScopedLock sl (listLock);
    return announcements.size();
}

Announcement NewsFeedDownloader::getAnnouncement (int index) const
{
    const juce::ScopedLock sl (listLock);
    return announcements[index];
}

juce::Array<Announcement> NewsFeedDownloader::getAnnouncements() const
{
    const juce::ScopedLock sl (listLock);
    return announcements;
}

bool NewsFeedDownloader::shouldContinueDownload() const
{
    return ! threadShouldExit();
}

void NewsFeedDownloader::run()
{
    while (! threadShouldExit())
    {
        Request request;

        {
            const juce::ScopedLock sl (requestLock);

            if (requestPending)
            {
                request = pending;
                requestPending = false;
            }
        }

        if (request.generation == 0)
        {
            wait (-1);
            continue;
        }

        juce::Array<Announcement> list;

        // Without a feed address there is no network: the cache is the answer.
        const bool answeredFromCache = (request.readCacheFirst || request.address.isEmpty())
            && readCache (list);

        if (! answeredFromCache)
        {
            list.clearQuick();

            if (request.address.isNotEmpty())
                list = downloadFeed (request.address);
        }

        if (threadShouldExit())
            return;

        publish (request.generation, list);

        // Without a feed address there is nothing to wait for: the thread ends.
        const juce::ScopedLock sl (requestLock);

        if (! requestPending && request.address.isEmpty())
        {
            ending = true;
            return;
        }
    }
}

void NewsFeedDownloader::publish (juce::uint64 requestGeneration, const juce::Array<Announcement>& list)
{
    {
        const juce::ScopedLock sl (listLock);

        // A newer request has emptied the list since: its own answer follows.
        if (requestGeneration != listGeneration)
            return;

        announcements = list;
    }

    triggerAsyncUpdate();
}

void NewsFeedDownloader::handleAsyncUpdate()
{
    for (int i = listeners.size(); --i >= 0;)
    {
        i = juce::jmin (i, listeners.size() - 1);

        if (i < 0)
            break;

        listeners.getUnchecked (i)->newsFeedDownloaded (*this);
    }
}

bool NewsFeedDownloader::readCache (juce::Array<Announcement>& result)
{
    result.clearQuick();
    juce::MemoryBlock bytes;
    juce::var document;

    const auto stop = [this] { return threadShouldExit(); };

    if (! CacheFile::read (cacheFile, maxCacheBytes, bytes, stop)
        || ! UntrustedJson::parse (bytes, feedLimits (maxCacheBytes), Announcement::getKeys(), document, stop)
        || ! document.isArray())
        return false;

    const auto elements = firstElements (document);

    for (const auto& element : *elements.getArray())
    {
        if (threadShouldExit())
            return false;

        result.add (Announcement (element));
    }

    return true;
}

juce::Array<Announcement> NewsFeedDownloader::downloadFeed (const juce::String& address)
{
    if (threadShouldExit() || address.isEmpty())
        return {};

    const HttpsFetcher fetcher (HttpsFetcher::getAuthority (address));
    const auto keepGoing = [this] { return shouldContinueDownload(); };

    const auto stop = [this] { return threadShouldExit(); };

    const auto answer = fetcher.get (address, maxAnswerBytes, options.answerDeadlineMs, keepGoing);
    juce::var document;

    // Only a whole array replaces what the cache holds.
    if (! answer.isOk() || ! UntrustedJson::parse (answer.body, feedLimits (maxAnswerBytes), Announcement::getKeys(), document, stop)
        || ! document.isArray())
        return {};

    const auto elements = firstElements (document);
    juce::Array<Announcement> list;

    for (const auto& element : *elements.getArray())
    {
        if (threadShouldExit())
            return {};

        Announcement announcement (element);
        const auto& pictureAddress = announcement.getSmallImageAddress();

        // The picture is stored as it came; the panel decodes it when it shows it.
        if (! announcement.hasSmallPicture() && element.isObject() && fetcher.isAllowed (pictureAddress))
        {
            const auto picture = fetcher.get (pictureAddress, UntrustedImage::maxBytes, options.pictureDeadlineMs, keepGoing);

            if (picture.isOk() && picture.body.getSize() > 0)
            {
                announcement.setSmallPicture (picture.body);
                element.getDynamicObject()->setProperty ("small_image_data", picture.body.toBase64Encoding());
            }
        }

        list.add (announcement);
    }

    // Written element by element, so that an exit request is seen between them.
    juce::MemoryOutputStream text;
    text << "[";

    for (const auto& element : *elements.getArray())
    {
        if (threadShouldExit())
            return {};

        text << (text.getDataSize() > 1 ? "," : "") << juce::JSON::toString (element, true, 20);
    }

    text << "]";

    if (! threadShouldExit())
        CacheFile::write (cacheFile, text.getData(), text.getDataSize());

    return list;
}
