/*
 * Drives UpdateChecker against a local HTTPS test server whose certificate authority the fetcher
 * accepts through a test seam. The fixture builds the checker on the message thread with a
 * change-log cache file in a temporary folder, points it at the server's versions and change-log
 * paths and registers a CheckRecorder. Tests trigger checks or fetches on the message thread and
 * then wait on the recorder's atomic counters. They cover delivery on the message thread,
 * rejection of failed answers, the CRLF change-log cache, skipped versions, missing addresses and
 * a prompt shutdown while a request is still running.
 */
#include <gtest/gtest.h>

#include "online/HttpsTestServer.h"
#include "online/OnlineSettingsFixture.h"
#include "online/UpdateChecker.h"
#include "online/UpdateOffer.h"
#include "support/HttpsFetcherTestSeam.h"
#include "support/TestEnvironment.h"

#include <atomic>

using thud::test::HttpsTestServer;
using thud::test::TestEnvironment;

namespace
{
using thud::test::changeLogPath;
using thud::test::versionsPath;

// Builds a versions answer with Mac and Windows release numbers and dates and a Windows beta
// number but no Mac beta keys, so tests can see missing keys keep their defaults. Only the Windows
// release number varies.
juce::String versionsJson (const juce::String& windows)
{
    return "{\"latest_version_number_mac\":\"1.3.5\",\"latest_version_release_date_mac\":\"2026-11-02T10:00:00Z\","
           "\"latest_version_number_win\":\""
        + windows + "\",\"latest_version_release_date_win\":\"2026-11-03T10:00:00Z\","
                    "\"latest_beta_version_number_win\":\"1.3.6b2\"}";
}

// Callbacks run on the message thread while the test body runs elsewhere, so string and time
// fields are guarded by lock and the counts are atomics the test can poll.
struct CheckRecorder : UpdateChecker::Listener
{
    juce::CriticalSection lock;
    std::atomic<int> versionCalls { 0 }, changeLogCalls { 0 };
    std::atomic<bool> calledOffTheMessageThread { false };
    juce::String windows, windowsBeta, macBeta, changeLog;
    juce::Time windowsDate, macBetaDate;
    // Optional hook run after the versions are stored, letting a test call back into the checker
    // from inside the callback.
    std::function<void (UpdateChecker&)> onVersions;

    // Arguments arrive as Mac release, Windows release, Mac beta and Windows beta, each followed
    // by its date; the Mac release, its date and the Windows beta date go unused.
    void latestVersionsReceived (UpdateChecker& checker, const juce::String&, juce::Time,
                                 const juce::String& w, juce::Time wDate, const juce::String& mb, juce::Time mbDate,
                                 const juce::String& wb, juce::Time) override
    {
        check();
        {
            const juce::ScopedLock sl (lock);
            windows = w;
            windowsDate = wDate;
            windowsBeta = wb;
            macBeta = mb;
            macBetaDate = mbDate;
        }
        // Counted only after the fields are stored, so a waiter that sees the new count finds them
        // filled in.
        ++versionCalls;

        if (onVersions)
            onVersions (checker);
    }

    void changeLogReceived (UpdateChecker&, const juce::String& text) override
    {
        check();
        const juce::ScopedLock sl (lock);
        changeLog = text;
        ++changeLogCalls;
    }

    // A sticky flag: once any callback runs off the message thread it stays true, and the first
    // test asserts it never does.
    void check()
    {
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            calledOffTheMessageThread = true;
    }

    juce::String get (juce::String& field)
    {
        const juce::ScopedLock sl (lock);
        return field;
    }
};

struct UpdateCheckerTest : ::testing::Test
{
    HttpsTestServer server;
    // Declared after server, and members are built in declaration order, so the certificate
    // authority exists when the seam takes it.
    HttpsFetcherTestSeam trustServer { server.getCertificateAuthority() };
    juce::TemporaryFile folder;
    // The cache lives inside folder, whose path SetUp turns into a directory.
    juce::File cache = folder.getFile().getChildFile ("changelog");
    CheckRecorder recorder;
    std::unique_ptr<UpdateChecker> checker;

    void SetUp() override
    {
        ASSERT_TRUE (server.isRunning());
        folder.getFile().createDirectory();

        UpdateChecker::Options options;
        options.answerDeadlineMs = TestEnvironment::generousTimeoutMs;   // only a closing ends a request early

        // The checker is built, configured and destroyed only on the message thread.
        TestEnvironment::runOnMessageThread ([&] {
            checker = std::make_unique<UpdateChecker> (cache, options);
            checker->setUrls (server.getAddress (versionsPath), server.getAddress (changeLogPath));
            checker->addListener (&recorder);
        });
    }

    void TearDown() override
    {
        TestEnvironment::runOnMessageThread ([&] { checker.reset(); });
        folder.getFile().deleteRecursively();
    }

    // Capturing fn by reference relies on runOnMessageThread returning only after the lambda has
    // run.
    void onMessageThread (std::function<void (UpdateChecker&)> fn)
    {
        TestEnvironment::runOnMessageThread ([&] { fn (*checker); });
    }

    // After the counter reaches value, the message thread is flushed so anything queued along with
    // the last callback has run before the test reads the recorder; returns whether the wait
    // succeeded in time.
    bool waitFor (std::atomic<int>& counter, int value)
    {
        const auto ok = TestEnvironment::waitUntil ([&] { return counter >= value; });
        TestEnvironment::flushMessageThread();
        return ok;
    }
};
}

TEST_F (UpdateCheckerTest, DeliversTheLatestVersionsOnTheMessageThread)
{
    server.setJson (versionsPath, versionsJson ("1.3.5"));
    onMessageThread ([] (UpdateChecker& c) { c.checkForUpdates(); });

    ASSERT_TRUE (waitFor (recorder.versionCalls, 1));
    EXPECT_EQ (recorder.get (recorder.windows), "1.3.5");
    EXPECT_EQ (recorder.get (recorder.windowsBeta), "1.3.6b2");
    EXPECT_EQ (recorder.get (recorder.macBeta), "0.0.0");   // missing keys keep their defaults
    EXPECT_EQ (recorder.windowsDate, juce::Time::fromISO8601 ("2026-11-03T10:00:00Z"));
    // The Mac beta date is also absent from the answer, so it arrives as a default juce::Time.
    EXPECT_EQ (recorder.macBetaDate, juce::Time());
    EXPECT_FALSE (recorder.calledOffTheMessageThread);
}

TEST_F (UpdateCheckerTest, AFailedCheckIsNeverTakenForTheLatestVersion)
{
    HttpsTestServer::Route html;
    html.contentType = "text/html";
    html.body = HttpsTestServer::bytesOf ("<html><body>Not here</body></html>");

    struct Case
    {
        const char* name;
        std::function<void()> prepare;
    };
    // An error status, an HTML body with success status, a body cut off mid-transfer, JSON with no
    // versions, the wrong top-level type, a number where a string belongs, and a version text that
    // is not well formed.
    const Case cases[] = {
        { "404", [&] { auto r = html; r.status = 404; server.setRoute (versionsPath, r); } },
        { "HTML with 200", [&] { server.setRoute (versionsPath, html); } },
        { "truncated", [&] { HttpsTestServer::Route r; r.body = HttpsTestServer::bytesOf (versionsJson ("1.3.4")); r.mode = "truncate"; server.setRoute (versionsPath, r); } },
        { "empty object", [&] { server.setJson (versionsPath, "{}"); } },
        { "an array", [&] { server.setJson (versionsPath, "[\"1.3.4\"]"); } },
        { "a number for the version", [&] { server.setJson (versionsPath, "{\"latest_version_number_win\":114}"); } },
        { "no version", [&] { server.setJson (versionsPath, versionsJson ("x.y.z")); } },
    };

    // After each failure a good answer follows: the listener must hear of that one only.
    int expected = 0;

    for (const auto& c : cases)
    {
        c.prepare();
        onMessageThread ([] (UpdateChecker& ch) { ch.checkForUpdates(); });
        // Each round makes two requests, one bad and one good, so after expected rounds the server
        // has seen expected * 2; waiting for more than that shows the bad request has arrived.
        // Round 0 waits for more than 0, round 1 for more than 2.
        ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return server.countRequests (versionsPath) > expected * 2; }));

        server.setJson (versionsPath, versionsJson ("1.3.4"));
        onMessageThread ([] (UpdateChecker& ch) { ch.checkForUpdates(); });
        // Waiting for expected calls and then checking the count equals it shows the bad answer
        // added no call of its own.
        ASSERT_TRUE (waitFor (recorder.versionCalls, ++expected)) << c.name;
        EXPECT_EQ (recorder.versionCalls, expected) << c.name;
        EXPECT_EQ (recorder.get (recorder.windows), "1.3.4") << c.name;
    }
}

TEST_F (UpdateCheckerTest, AChangeLogRequestedFromTheVersionsAnswerIsServedOnce)
{
    server.setJson (versionsPath, versionsJson ("1.3.5"));
    server.setJson (changeLogPath, "{\"change_log\":\"Fixed the thud.\",\"beta_change_log\":\"Beta.\"}");

    // The editor asks for the change log from within the versions call, while the thread may be ending its run.
    recorder.onVersions = [] (UpdateChecker& c) { c.fetchChangeLog (false); };
    onMessageThread ([] (UpdateChecker& c) { c.checkForUpdates(); });

    // One change-log delivery proves the request made from inside the versions callback was not
    // lost.
    ASSERT_TRUE (waitFor (recorder.changeLogCalls, 1));
    EXPECT_EQ (recorder.get (recorder.changeLog), "Fixed the thud.");

    // Another round proves nothing more was queued.
    recorder.onVersions = nullptr;
    onMessageThread ([] (UpdateChecker& c) { c.fetchBetaChangeLog(); });
    ASSERT_TRUE (waitFor (recorder.changeLogCalls, 2));
    EXPECT_EQ (recorder.get (recorder.changeLog), "Beta.");

    EXPECT_EQ (recorder.changeLogCalls, 2);
    // Two server requests for two deliveries: the nested request was neither dropped nor doubled.
    EXPECT_EQ (server.countRequests (changeLogPath), 2);
    EXPECT_EQ (recorder.versionCalls, 1);
}

TEST_F (UpdateCheckerTest, TheCacheKeepsWindowsLineEndsWithoutMarkAndSurvivesAFailedFetch)
{
    // The release log mixes LF, CRLF and lone CR; the beta text never reaches the cache, as the
    // cache stays unchanged after the beta fetch below.
    server.setJson (changeLogPath, "{\"change_log\":\"Line one\\nLine two\\r\\nLine three\\rEnd\",\"beta_change_log\":\"never cached\"}");
    onMessageThread ([] (UpdateChecker& c) { c.fetchChangeLog (false); });
    ASSERT_TRUE (waitFor (recorder.changeLogCalls, 1));

    const juce::String expected = "Line one\r\nLine two\r\nLine three\r\nEnd";
    juce::MemoryBlock bytes;
    ASSERT_TRUE (cache.loadFileAsData (bytes));
    EXPECT_EQ (bytes, HttpsTestServer::bytesOf (expected));   // UTF-8, no byte-order mark

    onMessageThread ([] (UpdateChecker& c) { c.fetchBetaChangeLog(); });
    ASSERT_TRUE (waitFor (recorder.changeLogCalls, 2));
    // A beta fetch leaves the release log in the cache.
    EXPECT_EQ (cache.loadFileAsString(), expected);

    // Each failed fetch reaches the listeners as an empty change log and leaves the cache alone.
    struct Bad
    {
        const char* body;
        int status;
    };
    // Two deliveries so far; each failed fetch must add exactly one.
    int calls = 2;

    // A missing key, a number for the text, a body that is not JSON, and an error status carrying
    // an otherwise good body.
    for (const auto& bad : { Bad { "{}", 200 }, Bad { "{\"change_log\":7}", 200 }, Bad { "not json", 200 },
                             Bad { "{\"change_log\":\"x\"}", 404 } })
    {
        SCOPED_TRACE (bad.body);
        server.setJson (changeLogPath, bad.body, bad.status);
        onMessageThread ([] (UpdateChecker& c) { c.fetchChangeLog (false); });
        ASSERT_TRUE (waitFor (recorder.changeLogCalls, ++calls));
        EXPECT_EQ (recorder.get (recorder.changeLog), "");
        EXPECT_EQ (cache.loadFileAsString(), expected);
    }

    // A cached read reaches the listeners too, read on the checker's thread.
    onMessageThread ([] (UpdateChecker& c) { c.fetchChangeLog (true); });
    ASSERT_TRUE (waitFor (recorder.changeLogCalls, calls + 1));
    // The cached copy comes back with the CRLF ends it was stored with.
    EXPECT_EQ (recorder.get (recorder.changeLog), expected);
}

// Wires UpdateOffer into the versions callback as an editor would: a skipped latest version gives
// stillAvailable, and the change log is then read from the cache rather than the server.
TEST_F (UpdateCheckerTest, ASkippedLatestVersionShowsTheCachedChangeLog)
{
    ASSERT_TRUE (cache.replaceWithText ("Cached log\r\n"));
    server.setJson (versionsPath, versionsJson ("1.3.5"));

    juce::TemporaryFile settingsFile (".settings");
    auto settings = thud::test::makeTestSettings (settingsFile.getFile());
    // Skips 1.3.5, exactly the version the server will send.
    settings->setValue (UpdateOffer::skipKey, "1.3.5");
    UpdateOffer offer (*settings);
    UpdateOffer::Action action = UpdateOffer::Action::nothing;

    recorder.onVersions = [&] (UpdateChecker& c) {
        // Presents the running build as release 1.3.4, not a beta, with the delivered Windows
        // release as latest and 0.0.0 as the beta.
        const auto decision = offer.latestVersionsReceived ("1.3.4", false, recorder.get (recorder.windows), "0.0.0");
        action = decision.action;

        if (action == UpdateOffer::Action::stillAvailable)
            c.fetchChangeLog (true);
    };

    onMessageThread ([] (UpdateChecker& c) { c.checkForUpdates(); });
    ASSERT_TRUE (waitFor (recorder.versionCalls, 1));
    ASSERT_TRUE (waitFor (recorder.changeLogCalls, 1));

    EXPECT_EQ (action, UpdateOffer::Action::stillAvailable);
    EXPECT_EQ (recorder.get (recorder.changeLog), "Cached log\r\n");
    EXPECT_FALSE (offer.isOfferPending());
    // No change-log request reached the server, so the log came only from the cache.
    EXPECT_EQ (server.countRequests (changeLogPath), 0);
}

TEST_F (UpdateCheckerTest, WithoutAddressesNothingIsRequested)
{
    onMessageThread ([] (UpdateChecker& c) {
        c.setUrls ({}, {});
        c.checkForUpdates();
        c.fetchChangeLog (false);
    });

    // With empty addresses both calls must do nothing; isIdle is polled on the message thread
    // until the checker has no work, then the flush lets any late callback show up before the
    // counts are read.
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { bool idle = false; onMessageThread ([&] (UpdateChecker& c) { idle = c.isIdle(); }); return idle; }));
    TestEnvironment::flushMessageThread();
    EXPECT_EQ (recorder.versionCalls, 0);
    EXPECT_EQ (recorder.changeLogCalls, 0);
    EXPECT_TRUE (server.getRequests().isEmpty());
}

TEST_F (UpdateCheckerTest, ClosingDuringATrickleEndsTheRequest)
{
    HttpsTestServer::Route trickle;
    trickle.mode = "trickle";
    server.setRoute (versionsPath, trickle);

    onMessageThread ([] (UpdateChecker& c) { c.checkForUpdates(); });
    // Waits until the request reaches the server, so the reset below happens mid-transfer.
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return server.countRequests (versionsPath) > 0; }));

    // The server trickles its answer for 20 s and the deadline is later still: a closing
    // that waited for either would take far longer than this bound, which leaves a loaded
    // machine room.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    TestEnvironment::runOnMessageThread ([&] { checker.reset(); });
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 5000.0);
    // A request ended by closing delivers no versions.
    EXPECT_EQ (recorder.versionCalls, 0);
}

TEST (UpdateCheckerLineEnds, EveryLineEndBecomesCrLfInOnePass)
{
    struct Case
    {
        juce::String text, expected;
    };
    // LF, CR and CRLF each become a single CRLF, and a CR directly followed by LF is taken as one
    // pair, so "\r\n\r" gives two line ends, not three.
    const Case cases[] = {
        { "", "" },
        { "no line end", "no line end" },
        { "a\nb", "a\r\nb" },
        { "a\r\nb", "a\r\nb" },
        { "a\rb", "a\r\nb" },
        { "\n\r\r\n\n\r", "\r\n\r\n\r\n\r\n\r\n" },
        { "\r\n\r", "\r\n\r\n" },
        { juce::String::fromUTF8 ("\xc3\xa9\n\xe2\x82\xac\r"), juce::String::fromUTF8 ("\xc3\xa9\r\n\xe2\x82\xac\r\n") },
        // The 1 MB change log of 100 000 line ends.
        { juce::String::repeatedString ("- fixes\n", 100000), juce::String::repeatedString ("- fixes\r\n", 100000) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (UpdateChecker::withWindowsLineEnds (c.text), c.expected) << c.text.substring (0, 40);

    // A stop request ends the conversion with nothing.
    int asked = 0;
    // Uses the 100 000-line case; the stop callback says stop on its second call, the result is
    // empty instead of a partial conversion, and no further poll follows.
    EXPECT_TRUE (UpdateChecker::withWindowsLineEnds (cases[8].text, [&asked] { return ++asked == 2; }).isEmpty());
    EXPECT_EQ (asked, 2);
}
