/*
 * Fetches the release versions and change logs as JSON on its own thread and hands them to
 * listeners on the message thread. Each public call sets one atomic request flag and wakes the
 * thread. run() takes one flag at a time in a fixed order, fetches or reads the cache, stores the
 * result under resultLock with a received flag, and triggers an async update. handleAsyncUpdate
 * takes and clears the received flags under the same lock and calls the listeners with copies.
 * Addresses are shared with setUrls under addressLock; the change log cache is written only after
 * a good fetch.
 */
#include "online/UpdateChecker.h"
#include "online/CacheFile.h"
#include "files/DataFolders.h"
#include "online/HttpsFetcher.h"
#include "online/UntrustedJson.h"
#include "online/VersionNumber.h"
#include "ProductIdentity.h"

namespace
{
// Gives the trimmed string when the key holds a well-formed version, else "0.0.0", so a missing or
// malformed entry still yields a version string instead of failing the answer.
juce::String readVersion (const juce::var& document, const char* key)
{
    const auto& value = document[key];

    if (value.isString() && VersionNumber::isWellFormed (value.toString()))
        return value.toString().trim();

    return "0.0.0";
}

// A missing value, a non-string or a string over 64 characters gives a default-constructed Time
// without being parsed; anything else is whatever juce::Time::fromISO8601 makes of it.
juce::Time readDate (const juce::var& document, const char* key)
{
    const auto& value = document[key];

    if (! value.isString() || value.toString().length() > 64)
        return {};

    return juce::Time::fromISO8601 (value.toString());
}
}

juce::File UpdateChecker::getDefaultCacheFile()
{
    return DataFolders::getUserDataFolder (ProductIdentity::maker, ProductIdentity::name).getChildFile ("changelog");
}

UpdateChecker::UpdateChecker (const juce::File& file)
    : UpdateChecker (file, Options {})
{
}

UpdateChecker::UpdateChecker (const juce::File& file, Options o)
    : juce::Thread ("Web connection"), cacheFile (file), options (std::move (o))
{
}

UpdateChecker::~UpdateChecker()
{
    // Every step of the thread sees the exit flag within a few milliseconds: joined, never killed.
    signalThreadShouldExit();
    // notify wakes a thread parked in wait(-1) so that it sees the exit flag; cancelPendingUpdate
    // drops a callback queued before the join.
    notify();
    stopThread (-1);
    cancelPendingUpdate();
}

void UpdateChecker::setUrls (const juce::String& versionsUrl, const juce::String& changeLogUrl)
{
    const juce::ScopedLock sl (addressLock);
    versionsAddress = versionsUrl;
    changeLogAddress = changeLogUrl;
}

void UpdateChecker::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void UpdateChecker::request (std::atomic<bool>& flag)
{
    // Without an address there is nothing to fetch: no thread is started for it
    // (it would find nothing to serve either). The cache needs none.
    if (&flag != &cachedChangeLogRequested)
    {
        const juce::ScopedLock sl (addressLock);

        // The flag's identity picks the address that must be set: versionsRequested needs
        // versionsAddress, and the two fetching change log flags need changeLogAddress.
        if ((&flag == &versionsRequested ? versionsAddress : changeLogAddress).isEmpty())
            return;
    }

    // Set before the thread is started or woken, so its next exchange finds it; a second request
    // made before the first is served merges into the same flag.
    flag = true;

    // The thread waits for requests once started, so none is lost to a run
    // that is just ending.
    if (! isThreadRunning())
        startThread();

    notify();
}

void UpdateChecker::checkForUpdates()
{
    request (versionsRequested);
}

void UpdateChecker::fetchChangeLog (bool fromCache)
{
    request (fromCache ? cachedChangeLogRequested : changeLogRequested);
}

void UpdateChecker::fetchBetaChangeLog()
{
    request (betaChangeLogRequested);
}

juce::String UpdateChecker::loadCachedChangeLog (const std::function<bool()>& shouldStop) const
{
    juce::MemoryBlock bytes;

    // The read is capped at eight bytes per allowed character plus 16; a failed read, a stop or an
    // empty file gives an empty string, the same as no cache at all.
    if (! CacheFile::read (cacheFile, (size_t) maxChangeLogLength * 8 + 16, bytes, shouldStop) || bytes.isEmpty())
        return {};

    auto* data = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();

    // Skips a UTF-8 byte order mark, so a file saved with one still reads.
    if (size >= 3 && (juce::uint8) data[0] == 0xef && (juce::uint8) data[1] == 0xbb && (juce::uint8) data[2] == 0xbf)
    {
        data += 3;
        size -= 3;
    }

    // Invalid UTF-8 gives an empty log, not a partly decoded one.
    if (! juce::CharPointer_UTF8::isValidString (data, (int) size))
        return {};

    return juce::String::fromUTF8 (data, (int) size);
}

juce::String UpdateChecker::withWindowsLineEnds (const juce::String& text, const std::function<bool()>& shouldStop)
{
    // One pass over the UTF-8 bytes: "\r\n", "\r" and "\n" each become "\r\n".
    const auto* const bytes = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();
    juce::MemoryOutputStream out (size + size / 8 + 16);

    // For "a\r\nb\nc\r" it writes "a", CRLF (skipping the paired "\n"), "b", CRLF, "c", CRLF and
    // then the empty tail, which gives "a\r\nb\r\nc\r\n".
    for (size_t i = 0, start = 0;; ++i)
    {
        if (i == size || bytes[i] == '\r' || bytes[i] == '\n')
        {
            out.write (bytes + start, i - start);

            if (i == size)
                break;

            out.write ("\r\n", 2);

            if (bytes[i] == '\r' && i + 1 < size && bytes[i + 1] == '\n')
                ++i;

            start = i + 1;
        }

        // Checked at byte 0 and then every 65536 bytes; a stop returns an empty string, and the
        // caller, which checks the same exit flag, then writes nothing.
        if ((i & 0xffff) == 0 && shouldStop && shouldStop())
            return {};
    }

    return out.toUTF8();
}

bool UpdateChecker::shouldContinueDownload() const
{
    return ! threadShouldExit();
}

bool UpdateChecker::fetchDocument (const juce::String& address, juce::var& document) const
{
    if (address.isEmpty())
        return false;

    // The fetcher is bound to the address's own authority and the body is capped at
    // maxAnswerBytes. The parse keeps only getAnswerKeys(), and anything but an object at the top
    // counts as failure. The transfer and the parse both end when the thread is asked to exit.
    const HttpsFetcher fetcher (HttpsFetcher::getAuthority (address));
    const auto answer = fetcher.get (address, maxAnswerBytes, options.answerDeadlineMs,
                                     [this] { return shouldContinueDownload(); });

    return answer.isOk()
        && UntrustedJson::parse (answer.body, { maxAnswerBytes }, getAnswerKeys(), document,
                                 [this] { return threadShouldExit(); })
        && document.isObject();
}

bool UpdateChecker::fetchVersions (Versions& result) const
{
    juce::var document;
    juce::String address;

    {
        const juce::ScopedLock sl (addressLock);
        // Copied under the lock, so setUrls on the message thread can change it while the fetch
        // runs unlocked.
        address = versionsAddress;
    }

    // Without the release version the answer says nothing: it must not pass
    // for "no newer version".
    if (! fetchDocument (address, document)
        || ! document["latest_version_number_win"].isString()
        || ! VersionNumber::isWellFormed (document["latest_version_number_win"].toString()))
        return false;

    // Every field but the Windows release version falls back on its own, to "0.0.0" or to a
    // default Time.
    result.mac = readVersion (document, "latest_version_number_mac");
    result.macDate = readDate (document, "latest_version_release_date_mac");
    result.windows = readVersion (document, "latest_version_number_win");
    result.windowsDate = readDate (document, "latest_version_release_date_win");
    result.macBeta = readVersion (document, "latest_beta_version_number_mac");
    result.macBetaDate = readDate (document, "latest_beta_version_release_date_mac");
    result.windowsBeta = readVersion (document, "latest_beta_version_number_win");
    result.windowsBetaDate = readDate (document, "latest_beta_version_release_date_win");
    return true;
}

bool UpdateChecker::hasChangeLogAddress() const
{
    const juce::ScopedLock sl (addressLock);
    return changeLogAddress.isNotEmpty();
}

bool UpdateChecker::fetchChangeLogText (const char* key, juce::String& result) const
{
    juce::var document;
    juce::String address;

    {
        const juce::ScopedLock sl (addressLock);
        address = changeLogAddress;
    }

    if (! fetchDocument (address, document) || ! document[key].isString())
        return false;

    // Truncated to maxChangeLogLength characters; the whole answer was already capped at
    // maxAnswerBytes.
    result = document[key].toString().substring (0, maxChangeLogLength);
    return true;
}

void UpdateChecker::run()
{
    while (! threadShouldExit())
    {
        bool served = false;

        // Marked before a request's flag is taken, so that isIdle() never sees neither.
        serving = true;

        // One request is served per pass, in the order versions, cached change log, change log,
        // beta; the loop comes back for the rest before it waits.
        if (versionsRequested.exchange (false))
        {
            Versions fetched;

            // A failed fetch leaves served false, so listeners hear nothing and the earlier
            // versions stay stored.
            if (fetchVersions (fetched))
            {
                const juce::ScopedLock sl (resultLock);
                versions = fetched;
                versionsReceived = served = true;
            }
        }
        else if (cachedChangeLogRequested.exchange (false))
        {
            // Delivered even when empty, so a cache request always gets an answer.
            const auto text = loadCachedChangeLog ([this] { return threadShouldExit(); });

            const juce::ScopedLock sl (resultLock);
            changeLog = text;
            changeLogReceived = served = true;
        }
        else if (changeLogRequested.exchange (false))
        {
            // If the address has been cleared since the request, nothing is delivered.
            if (! hasChangeLogAddress())
                continue;

            // A change log that cannot be fetched still lets the popup open, empty; the
            // cache keeps the last good one.
            juce::String text;

            if (fetchChangeLogText ("change_log", text))
            {
                // Only a good answer reaches the cache, stored with Windows line ends; the
                // listeners get the text as fetched.
                const auto stored = withWindowsLineEnds (text, [this] { return threadShouldExit(); });

                if (! threadShouldExit())
                    CacheFile::write (cacheFile, stored.toRawUTF8(), stored.getNumBytesAsUTF8());
            }

            const juce::ScopedLock sl (resultLock);
            changeLog = text;
            changeLogReceived = served = true;
        }
        else if (betaChangeLogRequested.exchange (false))
        {
            if (! hasChangeLogAddress())
                continue;

            juce::String text;
            // A failure leaves the text empty, and the beta log is never cached.
            fetchChangeLogText ("beta_change_log", text);

            const juce::ScopedLock sl (resultLock);
            betaChangeLog = text;
            betaChangeLogReceived = served = true;
        }
        else
        {
            serving = false;
            wait (-1);
            continue;
        }

        // Results stored before the callback runs are delivered together, since handleAsyncUpdate
        // reads every received flag.
        if (served && ! threadShouldExit())
            triggerAsyncUpdate();
    }

    serving = false;
}

bool UpdateChecker::isIdle() const
{
    // The requests first: the thread marks itself serving before it takes one.
    return ! versionsRequested.load() && ! changeLogRequested.load() && ! cachedChangeLogRequested.load()
        && ! betaChangeLogRequested.load() && ! serving.load();
}

void UpdateChecker::handleAsyncUpdate()
{
    bool haveVersions = false, haveChangeLog = false, haveBeta = false;
    Versions v;
    juce::String log, beta;

    {
        // The swaps clear the received flags while the results are copied, so each result is
        // delivered once, and listeners run without the lock while the thread may store newer
        // results.
        const juce::ScopedLock sl (resultLock);
        std::swap (haveVersions, versionsReceived);
        std::swap (haveChangeLog, changeLogReceived);
        std::swap (haveBeta, betaChangeLogReceived);
        v = versions;
        log = changeLog;
        beta = betaChangeLog;
    }

    if (haveVersions)
    {
        // Walks backwards and clamps the index every round, so a list that shrinks during a
        // callback is never indexed past its end.
        for (int i = listeners.size(); --i >= 0;)
        {
            i = juce::jmin (i, listeners.size() - 1);

            if (i < 0)
                break;

            listeners.getUnchecked (i)->latestVersionsReceived (*this, v.mac, v.macDate, v.windows, v.windowsDate,
                                                                v.macBeta, v.macBetaDate, v.windowsBeta, v.windowsBetaDate);
        }
    }

    // Both logs go to changeLogReceived; when both have arrived, the release log comes before the
    // beta one.
    if (haveChangeLog)
        callChangeLogListeners (log);

    if (haveBeta)
        callChangeLogListeners (beta);
}

const UntrustedJson::Names& UpdateChecker::getAnswerKeys()
{
    // Built once on first use; the same key set filters both the versions answer and the change
    // log answer, so the parse drops any other key in either.
    static const UntrustedJson::Names keys {
        "latest_version_number_mac", "latest_version_release_date_mac",
        "latest_version_number_win", "latest_version_release_date_win",
        "latest_beta_version_number_mac", "latest_beta_version_release_date_mac",
        "latest_beta_version_number_win", "latest_beta_version_release_date_win",
        "change_log", "beta_change_log"
    };
    return keys;
}

void UpdateChecker::callChangeLogListeners (const juce::String& text)
{
    for (int i = listeners.size(); --i >= 0;)
    {
        i = juce::jmin (i, listeners.size() - 1);

        if (i < 0)
            break;

        listeners.getUnchecked (i)->changeLogReceived (*this, text);
    }
}
