#pragma once

#include "online/UntrustedJson.h"

#include <juce_events/juce_events.h>
#include <atomic>
#include <functional>

/**
    Asks the maker's web service for the latest versions and fetches change
    logs, on its own thread ("Web connection"); results reach the listeners on
    the message thread. The last release change log is kept in a cache file
    (UTF-8 without byte-order mark, "\r\n" line ends).

    Only good answers count: status 200 and a JSON object within the caps,
    with a well-formed "latest_version_number_win" for the versions and a
    "change_log" (or "beta_change_log") text for a change log. A versions
    answer that is anything else calls no listener. A change log that cannot
    be fetched reaches the listeners as an empty text, so that a pending offer
    is still shown; the cache keeps the last good one.

    Message thread: everything public but the static functions and
    loadCachedChangeLog (any thread). Requests are queued; the thread serves
    each one once, in the order versions, cached change log, change log, beta
    change log, also when one is made while another is being served. A
    request whose address is empty is dropped at once: the thread starts only
    when there is something to fetch or a cache to read. The message thread
    never reads the cache, and every step of the thread (transfer, parse,
    line-end conversion, cache read) sees the exit flag within a few
    milliseconds: the destructor joins the thread, it never has to kill it.
*/
class UpdateChecker : private juce::Thread,
                      private juce::AsyncUpdater
{
public:
    struct Listener
    {
        virtual ~Listener() = default;

        virtual void latestVersionsReceived (UpdateChecker& checker,
                                             const juce::String& macVersion, juce::Time macDate,
                                             const juce::String& windowsVersion, juce::Time windowsDate,
                                             const juce::String& macBetaVersion, juce::Time macBetaDate,
                                             const juce::String& windowsBetaVersion, juce::Time windowsBetaDate) = 0;

        virtual void changeLogReceived (UpdateChecker& checker, const juce::String& changeLog) = 0;
    };

    struct Options
    {
        int answerDeadlineMs = 4000;
    };

    static constexpr size_t maxAnswerBytes = 1024 * 1024;
    static constexpr int maxChangeLogLength = 100000;
    static constexpr int maxVersionLength = 40;

    /** The cache file the editor passes: "changelog" in the per-user data folder. */
    static juce::File getDefaultCacheFile();

    explicit UpdateChecker (const juce::File& cacheFile);
    UpdateChecker (const juce::File& cacheFile, Options options);
    ~UpdateChecker() override;

    void setUrls (const juce::String& versionsAddress, const juce::String& changeLogAddress);
    void addListener (Listener* listener);

    void checkForUpdates();

    /** From the cache: the listeners get the cached log, read on the thread.
        Otherwise the release change log is fetched. */
    void fetchChangeLog (bool fromCache);
    void fetchBetaChangeLog();

    /** True when no request waits and none is being served; by then the listeners'
        message for the last answer is queued. */
    bool isIdle() const;

    /** The cache file's text; empty when it is missing, unreadable or the read was stopped. */
    juce::String loadCachedChangeLog (const std::function<bool()>& shouldStop = {}) const;

    /** The text as the cache stores it: every line end "\r\n", in one pass; empty when
        shouldStop (asked every 64 KB) said stop. */
    static juce::String withWindowsLineEnds (const juce::String& text, const std::function<bool()>& shouldStop = {});

    /** The keys of the versions and change-log answers that are read. */
    static const UntrustedJson::Names& getAnswerKeys();

private:
    struct Versions
    {
        juce::String mac { "0.0.0" }, windows { "0.0.0" }, macBeta { "0.0.0" }, windowsBeta { "0.0.0" };
        juce::Time macDate, windowsDate, macBetaDate, windowsBetaDate;
    };

    void run() override;
    void handleAsyncUpdate() override;

    bool shouldContinueDownload() const;
    void request (std::atomic<bool>& flag);
    bool fetchDocument (const juce::String& address, juce::var& document) const;
    bool fetchVersions (Versions& result) const;
    bool hasChangeLogAddress() const;
    bool fetchChangeLogText (const char* key, juce::String& result) const;
    void callChangeLogListeners (const juce::String& text);

    juce::Array<Listener*> listeners;
    const juce::File cacheFile;
    const Options options;

    mutable juce::CriticalSection addressLock;
    juce::String versionsAddress, changeLogAddress;

    std::atomic<bool> versionsRequested { false }, changeLogRequested { false }, cachedChangeLogRequested { false },
        betaChangeLogRequested { false };
    std::atomic<bool> serving { false };

    juce::CriticalSection resultLock;
    bool versionsReceived = false, changeLogReceived = false, betaChangeLogReceived = false;
    Versions versions;
    juce::String changeLog, betaChangeLog;

    JUCE_DECLARE_NON_COPYABLE (UpdateChecker)
};
