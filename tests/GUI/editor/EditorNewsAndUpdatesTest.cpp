#include <gtest/gtest.h>

#include "GUI/editor/EditorTestSupport.h"
#include "GUI/editor/Thud2Editor.h"
#include "online/HttpsFetcher.h"
#include "online/HttpsTestServer.h"
#include "online/OnlineTestData.h"
#include "online/WebService.h"
#include "processor/Thud2AudioProcessor.h"
#include "support/HttpsFetcherTestSeam.h"
#include "support/JpegTestData.h"
#include "support/TestEnvironment.h"
#include "ProductIdentity.h"

#include <sys/stat.h>

using namespace thud::test;

namespace
{

const juce::String announcementsPath = "/products/thud-2/announcements";

const char* const onlineKeys[] { WebService::serviceHostKey, WebService::siteHostKey, "newsAlreadySeen",
                                 "newsAlreadyShown", "skip", "lastUpdateCheck", "layout", "defaultUIscaleOption" };

/** The running version, and a later one that the update check offers. */
const juce::String runningVersion (ProductIdentity::versionString);
const juce::String newerVersion (juce::String (runningVersion.upToFirstOccurrenceOf (".", false, false).getIntValue() + 1) + ".0.0");

juce::String twoAnnouncements()
{
    return "[{\"id\":12,\"title\":\"New kicks\",\"description\":\"Forty new presets.\",\"date\":\"2026-11-02T10:00:00Z\"},"
           "{\"id\":15,\"title\":\"Version 1.1.5\",\"description\":\"Faster loading.\",\"date\":\"2026-11-20T10:00:00Z\"}]";
}

juce::String versions (const juce::String& windows)
{
    return "{\"latest_version_number_win\":\"" + windows + "\",\"latest_version_release_date_win\":\"2026-11-03T10:00:00Z\"}";
}

/** An editor over a processor with the Default skin installed; the caches and the online
        settings keys are cleared around each test. */
struct EditorNewsAndUpdatesTest : public ::testing::Test
{
    void SetUp() override
    {
        processor = makeProcessorWithDefaultSkin();
        clear();
    }

    void TearDown() override
    {
        onMessageThread ([this] { editor.reset(); });
        TestEnvironment::flushMessageThread();
        clear();
        processor.reset();
    }

    void clear()
    {
        onMessageThread ([this] { for (auto key : onlineKeys) settings().removeValue (key); });
        NewsFeedDownloader::getDefaultCacheFile().deleteFile();
        UpdateChecker::getDefaultCacheFile().deleteFile();
    }

    juce::PropertiesFile& settings() { return processor->getGlobalProperties(); }

    Thud2Editor& open()
    {
        return openEditor (editor, *processor);
    }

    void close()
    {
        onMessageThread ([this] { editor.reset(); });
    }

    /** Runs fn on the message thread; false when it has not returned within the generous
        bound (a message thread that hangs). */
    static bool returnsOnMessageThread (std::function<void()> fn)
    {
        auto done = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([fn = std::move (fn), done] { fn(); *done = true; });
        return TestEnvironment::waitUntil ([done] { return done->load(); });
    }

    /** Makes the local server answer the path with this status, body and delivery. */
    void answer (const juce::String& path, int status, const juce::String& body, const char* mode)
    {
        HttpsTestServer::Route route;
        route.status = status;
        route.body = HttpsTestServer::bytesOf (body);
        route.mode = mode;
        server.setRoute (path, route);
    }

    /** Points the editor's web service at the local server, which answers news, versions and change log. */
    void serve (const juce::String& latestVersion)
    {
        ASSERT_TRUE (server.isRunning());
        server.setJson (announcementsPath, twoAnnouncements());
        server.setJson (versionsPath, versions (latestVersion));
        server.setJson (changeLogPath, "{\"change_log\":\"- Faster loading\\n- Two new kits\"}");
        onMessageThread ([this] {
            settings().setValue (WebService::serviceHostKey, server.getHost());
            settings().setValue (WebService::siteHostKey, "www.tavorquillon.example");
        });
    }

    juce::Button& button (const juce::String& name) { return *dynamic_cast<juce::Button*> (editor->findChild (name)); }

    bool waitOnMessageThread (std::function<bool()> condition, const char* file = __builtin_FILE(),
                              int line = __builtin_LINE())
    {
        return TestEnvironment::waitUntil (
            [&] {
                bool holds = false;
                onMessageThread ([&] { holds = condition(); });
                return holds;
            },
            TestEnvironment::generousTimeoutMs, file, line);
    }

    /** Where the animator sends the news panel: in the window's right 35 %, or just outside it. */
    juce::Rectangle<int> panelTarget (bool shown) const
    {
        const auto w = editor->getWidth(), h = editor->getHeight();
        const auto d = (int) (0.35 * w), e = (int) (0.1 * h);
        return { shown ? w - d : w, e, d, h - e };
    }

    juce::Rectangle<int> panelDestination()
    {
        auto& animator = editor->getOnline().getAnimator();
        auto& panel = editor->getOnline().getNewsPanel();
        return animator.isAnimating (&panel) ? animator.getComponentDestination (&panel) : panel.getBounds();
    }

    HttpsTestServer server;
    HttpsFetcherTestSeam trustServer { server.getCertificateAuthority() };
    std::unique_ptr<Thud2AudioProcessor> processor;
    std::unique_ptr<Thud2Editor> editor;
};
}

TEST_F (EditorNewsAndUpdatesTest, WithoutAServiceHostOpeningAndClosingTheEditorSendsNoRequestAndLeavesNoThreadRunning)
{
    const auto before = HttpsFetcher::getNumRequestsSent();

    for (int round = 0; round < 2; ++round)
    {
        processor->setFeedDownloaded (false);
        open();
        // the news has been answered from the (missing) cache, read on a thread that then ends
        ASSERT_TRUE (waitOnMessageThread ([this] { return processor->hasFeedBeenDownloaded(); }));
        TestEnvironment::flushMessageThread();
        EXPECT_TRUE (TestEnvironment::waitUntil ([] { return TestEnvironment::countThreadsNamed ("Web connection") == 0; }));
        onMessageThread ([this] {
            EXPECT_EQ (editor->getOnline().getNewsPanel().getNumRows(), 0);
            EXPECT_FALSE (editor->getOnline().getUpdatePopup().isVisible());
            EXPECT_FALSE (editor->findChild ("updateStillAvailableButton")->isVisible());
        });
        close();
    }

    EXPECT_EQ (HttpsFetcher::getNumRequestsSent(), before);
    EXPECT_TRUE (server.getRequests().isEmpty());

    // the same editor with the host set does reach the network: the count is not blind
    onMessageThread ([this] { settings().setValue (WebService::serviceHostKey, server.getHost()); });
    open();
    EXPECT_TRUE (TestEnvironment::waitUntil ([this] {
        return server.countRequests (announcementsPath) == 1 && server.countRequests (versionsPath) == 1;
    }));
    EXPECT_EQ (TestEnvironment::countThreadsNamed ("Web connection"), 2);
    close();
    EXPECT_GE (HttpsFetcher::getNumRequestsSent(), before + 2);
}

TEST_F (EditorNewsAndUpdatesTest, WithoutAServiceHostTheCachedNewsIsShownAndTheButtonsBlinkOnceASecond)
{
    NewsFeedDownloader::getDefaultCacheFile().replaceWithText (twoAnnouncements());
    onMessageThread ([this] { settings().setValue ("newsAlreadySeen", "12;"); });
    open();
    ASSERT_TRUE (waitOnMessageThread ([this] { return editor->getOnline().getNewsPanel().getNumRows() == 2; }));

    onMessageThread ([this] {
        EXPECT_TRUE (editor->getOnline().hasUnseenNews());   // 15 was never shown (12 counts as shown: it was read)
        EXPECT_TRUE (processor->hasFeedBeenDownloaded());

        // the pair takes turns every 25 ticks, exactly one of them showing
        auto& lit = button ("newsFeedButton");
        auto& cleared = button ("newsFeedClearedButton");
        int ticksToSwap = 0;
        for (const auto start = lit.isVisible(); lit.isVisible() == start && ticksToSwap < 30; ++ticksToSwap)
            editor->timerCallback();
        EXPECT_LE (ticksToSwap, 25);

        for (int swap = 0; swap < 3; ++swap)
        {
            const auto state = lit.isVisible();
            for (int tick = 1; tick <= 25; ++tick)
            {
                editor->timerCallback();
                EXPECT_NE (lit.isVisible(), cleared.isVisible());
                EXPECT_EQ (lit.isVisible(), tick == 25 ? ! state : state) << "tick " << tick;
            }
        }

        // sliding the panel in records both ids as shown and stops the blinking
        editor->buttonClicked (&cleared);
        EXPECT_TRUE (editor->getOnline().isNewsPanelShown());
        EXPECT_FALSE (editor->getOnline().hasUnseenNews());
        EXPECT_EQ (settings().getValue ("newsAlreadyShown"), "12;15;");
        editor->timerCallback();
        EXPECT_FALSE (lit.isVisible());
        EXPECT_TRUE (cleared.isVisible());
    });

    // a later window of the same instance reads the cache and has nothing new
    close();
    open();
    ASSERT_TRUE (waitOnMessageThread ([this] { return editor->getOnline().getNewsPanel().getNumRows() == 2; }));
    onMessageThread ([this] { EXPECT_FALSE (editor->getOnline().hasUnseenNews()); });
    EXPECT_TRUE (server.getRequests().isEmpty());
}

TEST_F (EditorNewsAndUpdatesTest, NewsAndUpdateButtonsSlideThePanelAndTogglePopup)
{
    serve (newerVersion);
    open();

    // the list arrives in the panel and the newer version opens the popup with its change log
    ASSERT_TRUE (waitOnMessageThread ([this] { return editor->getOnline().getNewsPanel().getNumRows() == 2 && editor->getOnline().getUpdatePopup().isVisible(); }));

    onMessageThread ([this] {
        auto& popup = editor->getOnline().getUpdatePopup();
        EXPECT_EQ (popup.getChangeLogText(), "- Faster loading\n- Two new kits");
        EXPECT_EQ (popup.getUpdateUrl(), "https://www.tavorquillon.example/products/thud-2/update?version=" + runningVersion);
        EXPECT_EQ (popup.getBounds(), editor->getLocalBounds());
        EXPECT_TRUE (editor->getOnline().hasUnseenNews());
        EXPECT_EQ (panelDestination(), panelTarget (false));

        // a news button hides the popup and slides the panel in; again slides it out
        editor->buttonClicked (&button ("newsFeedButton"));
        EXPECT_FALSE (popup.isVisible());
        EXPECT_TRUE (editor->getOnline().isNewsPanelShown());
        EXPECT_EQ (panelDestination(), panelTarget (true));
        EXPECT_TRUE (editor->getOnline().getNewsPanel().isVisible());
        editor->buttonClicked (&button ("newsFeedClearedButton"));
        EXPECT_FALSE (editor->getOnline().isNewsPanelShown());
        EXPECT_EQ (panelDestination(), panelTarget (false));

        // the update button slides the panel out and toggles the popup
        editor->buttonClicked (&button ("newsFeedButton"));
        editor->buttonClicked (&button ("updateStillAvailableButton"));
        EXPECT_FALSE (editor->getOnline().isNewsPanelShown());
        EXPECT_TRUE (popup.isVisible());
        editor->buttonClicked (&button ("updateStillAvailableButton"));
        EXPECT_FALSE (popup.isVisible());

        // a resize closes the panel
        editor->buttonClicked (&button ("newsFeedButton"));
        editor->setSize (editor->getWidth() + 2, editor->getHeight());
        EXPECT_FALSE (editor->getOnline().isNewsPanelShown());
        EXPECT_EQ (panelDestination(), panelTarget (false));

        // remind later: the popup goes, the button stays, the time is stored
        popup.setVisible (true);
        popup.buttonClicked (&popup.getRemindLaterButton());
        EXPECT_FALSE (popup.isVisible());
        EXPECT_TRUE (button ("updateStillAvailableButton").isVisible());
        EXPECT_GT (settings().getValue ("lastUpdateCheck").getLargeIntValue(), 0);

        // marking a row read stores its id
        editor->getOnline().getNewsPanel().getRow (1)->buttonClicked (&editor->getOnline().getNewsPanel().getRow (1)->getReadButton());
        EXPECT_EQ (settings().getValue ("newsAlreadySeen"), "15;");
    });

    // the panel glides to its place
    ASSERT_TRUE (waitOnMessageThread ([this] { return ! editor->getOnline().getAnimator().isAnimating(); }));
    onMessageThread ([this] { EXPECT_EQ (editor->getOnline().getNewsPanel().getBounds(), panelTarget (false)); });
}

TEST_F (EditorNewsAndUpdatesTest, MenuChecksForUpdatesAndNotificationsAgain)
{
    serve (runningVersion);
    onMessageThread ([this] { settings().setValue ("skip", newerVersion); settings().setValue ("lastUpdateCheck", "12345"); });
    open();
    ASSERT_TRUE (waitOnMessageThread ([this] { return editor->getOnline().getNewsPanel().getNumRows() == 2; }));
    ASSERT_TRUE (TestEnvironment::waitUntil ([this] { return server.countRequests (versionsPath) == 1; }));
    TestEnvironment::flushMessageThread();

    onMessageThread ([this] {
        // the automatic check is quiet about the running version being the latest
        EXPECT_FALSE (editor->getOverlays().getInfoBox().isVisible());

        // "Check for Updates" forgets skip and reminder, and says so when nothing is newer
        editor->getMenus().mainMenuItemChosen (EditorMenus::checkForUpdatesItem);
        EXPECT_EQ (settings().getValue ("skip", "unset"), "");
        EXPECT_EQ (settings().getValue ("lastUpdateCheck", "unset"), "");
    });
    ASSERT_TRUE (waitOnMessageThread ([this] { return editor->getOverlays().getInfoBox().isVisible(); }));
    onMessageThread ([this] {
        auto& info = editor->getOverlays().getInfoBox();
        EXPECT_EQ (editor->getIndexOfChildComponent (&info), editor->getNumChildComponents() - 1);
        EXPECT_FALSE (editor->getOnline().getUpdatePopup().isVisible());
        info.setVisible (false);

        // "Check Notifications" downloads again, past the cache, and slides the panel in
        editor->getMenus().mainMenuItemChosen (EditorMenus::checkNotificationsItem);
        EXPECT_EQ (editor->getOnline().getNewsPanel().getNumRows(), 2) << "the panel keeps its rows until the new list is there";
    });
    ASSERT_TRUE (waitOnMessageThread ([this] { return editor->getOnline().isNewsPanelShown(); }));
    ASSERT_TRUE (TestEnvironment::waitUntil ([this] { return server.countRequests (announcementsPath) == 2; }));
    ASSERT_TRUE (waitOnMessageThread ([this] { return editor->getOnline().getNewsPanel().getNumRows() == 2; }));
    EXPECT_EQ (server.countRequests (versionsPath), 2);
}

TEST_F (EditorNewsAndUpdatesTest, ThePopupLookAndFeelTakesTheInterfaceScaleAndTheSkinFonts)
{
    onMessageThread ([this] { settings().setValue ("defaultUIscaleOption", 200); });
    open();
    onMessageThread ([this] {
        auto* popupLookAndFeel = dynamic_cast<PopupLookAndFeel*> (&editor->getOnline().getUpdatePopup().getLookAndFeel());
        auto* shared = dynamic_cast<ThudLookAndFeel*> (&editor->getLookAndFeel());
        ASSERT_NE (popupLookAndFeel, nullptr);
        ASSERT_NE (shared, nullptr);
        EXPECT_EQ (popupLookAndFeel->scale, 2.0f);

        const auto& layout = editor->getEditorLayout();
        EXPECT_EQ (popupLookAndFeel->getStoredComboBoxFont(), shared->getStoredComboBoxFont());
        EXPECT_EQ (popupLookAndFeel->getStoredPopupMenuFont(), shared->getStoredPopupMenuFont());
        EXPECT_FLOAT_EQ (popupLookAndFeel->getMainPresetFont().getHeight(), layout.getMainPresetFont().getHeight() * 2.0f);

        // the news buttons share the place beside the menu button, at the scale
        editor->resized();
        for (auto name : { "newsFeedButton", "newsFeedClearedButton" })
            EXPECT_EQ (editor->findChild (name)->getBounds(), juce::Rectangle<int> (934, 70, 40, 36)) << name;

        // the popup is skinned: its background picture at the editor's scale
        EXPECT_EQ (editor->getOnline().getUpdatePopup().getLayoutScale(), 2.0f);
        EXPECT_EQ (editor->getOnline().getUpdatePopup().getBackground().getWidth(), 2 * UpdateComponent::designWidth);
    });
}

TEST_F (EditorNewsAndUpdatesTest, AManualCheckThatFailsSaysNothing)
{
    // Read as answers, the 404 and the truncated one would say the running version is the latest.
    const auto runningIsLatest = "{\"latest_version_number_win\":\"" + runningVersion + "\"}";
    struct Case
    {
        const char* what;
        int status;
        juce::String body;
        const char* mode;
    };
    const Case cases[] {
        { "404", 404, runningIsLatest, "normal" },
        { "an HTML page", 200, "<html><body>Maintenance</body></html>", "normal" },
        { "a truncated answer", 200, runningIsLatest, "truncate" },
        { "an empty object", 200, "{}", "normal" },
    };

    serve (runningVersion);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        answer (versionsPath, c.status, c.body, c.mode);

        const auto before = server.countRequests (versionsPath);
        open();
        onMessageThread ([this] { editor->getMenus().mainMenuItemChosen (EditorMenus::checkForUpdatesItem); });

        // The editor's own check and the manual one may be served by one fetch when the
        // second comes before the first is taken: the manual check is answered either way.
        // Once the checker is idle, the answer is read and dropped, and anything it would
        // show is queued.
        ASSERT_TRUE (waitOnMessageThread ([this] { return editor->getOnline().getUpdateChecker().isIdle(); }));
        EXPECT_GE (server.countRequests (versionsPath), before + 1);
        TestEnvironment::flushMessageThread();
        onMessageThread ([this] {
            EXPECT_FALSE (editor->getOverlays().getInfoBox().isVisible());
            EXPECT_FALSE (editor->getOnline().getUpdatePopup().isVisible());
        });
        close();
    }
}

TEST_F (EditorNewsAndUpdatesTest, AChangeLogThatCannotBeFetchedStillOpensThePopupEmpty)
{
    struct Case
    {
        const char* what;
        int status;
        const char* body;
        const char* mode;
    };
    const Case cases[] {
        { "404", 404, "{\"change_log\":\"- Faster loading\"}", "normal" },
        { "a truncated answer", 200, "{\"change_log\":\"- Faster loading\"}", "truncate" },
        { "no change log in the answer", 200, "{\"beta_change_log\":\"Beta.\"}", "normal" },
    };

    serve (newerVersion);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        answer (changeLogPath, c.status, c.body, c.mode);

        const auto before = server.countRequests (changeLogPath);
        open();
        ASSERT_TRUE (waitOnMessageThread ([this] { return editor->getOnline().getUpdatePopup().isVisible(); }));
        EXPECT_GT (server.countRequests (changeLogPath), before);

        onMessageThread ([this] {
            auto& popup = editor->getOnline().getUpdatePopup();
            EXPECT_EQ (popup.getChangeLogText(), "");

            // the offer goes on as with a change log: remind later leaves the button
            popup.buttonClicked (&popup.getRemindLaterButton());
            EXPECT_FALSE (popup.isVisible());
            EXPECT_TRUE (button ("updateStillAvailableButton").isVisible());
            settings().removeValue ("lastUpdateCheck");
        });
        close();
    }
}

TEST_F (EditorNewsAndUpdatesTest, ClosingTheEditorDuringAnyAnswerStopsEveryJobAndJoinsItsThreads)
{
    const juce::String manyKeys (OnlineTestData::manyKeysObject (1 << 20));
    const auto fiftyMegabyteLog = "{\"change_log\":\"" + juce::String::repeatedString ("- fix\\n", 50 * 1024 * 1024 / 7) + "\"}";

    struct Case
    {
        const char* what;
        juce::String news, latest, changeLog;
        const char* mode;
        juce::String lastPath;   // closed once this has been asked for
    };
    const Case cases[] {
        { "1 MB objects of 96 000 keys", manyKeys, manyKeys, manyKeys, "normal", versionsPath },
        { "a trickle", twoAnnouncements(), versions (newerVersion), "{}", "trickle", versionsPath },
        { "a 50 MB change log", twoAnnouncements(), versions (newerVersion), fiftyMegabyteLog, "normal", changeLogPath },
    };

    serve (newerVersion);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto before = server.countRequests (c.lastPath);
        answer (announcementsPath, 200, c.news, c.mode);
        answer (versionsPath, 200, c.latest, c.lastPath == versionsPath ? c.mode : "normal");
        answer (changeLogPath, 200, c.changeLog, c.mode);

        processor->setFeedDownloaded (false);
        open();
        ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return server.countRequests (c.lastPath) > before; }));

        // Every job sees the exit request: the threads are joined, none is killed and
        // none outlives the objects it works for (a sanitizer would report that).
        ASSERT_TRUE (returnsOnMessageThread ([this] { editor.reset(); }));
        EXPECT_TRUE (TestEnvironment::waitUntil ([] { return TestEnvironment::countThreadsNamed ("Web connection") == 0; }));
    }
}

TEST_F (EditorNewsAndUpdatesTest, TheNewsCacheNeverHoldsUpOpeningTheEditor)
{
    const auto cache = NewsFeedDownloader::getDefaultCacheFile();
    juce::String largestCache = "[";
    const auto description = juce::String::repeatedString ("d", (int) ((NewsFeedDownloader::maxCacheBytes - 4096) / 50 - 64));
    for (int i = 0; i < 50; ++i)
        largestCache << (i > 0 ? "," : "") << "{\"id\":" << i << ",\"description\":\"" << description << "\"}";
    largestCache << "]";
    ASSERT_LE ((size_t) largestCache.getNumBytesAsUTF8(), NewsFeedDownloader::maxCacheBytes);

    struct Case
    {
        const char* what;
        std::function<bool()> makeCache;
        int rows;
    };
    const Case cases[] {
        { "a FIFO", [&] { return ::mkfifo (cache.getFullPathName().toRawUTF8(), 0600) == 0; }, 0 },
        { "a 1 MB object of 96 000 keys", [&] { return cache.replaceWithText (OnlineTestData::manyKeysObject (1 << 20)); }, 0 },
        { "the largest allowed cache", [&] { return cache.replaceWithText (largestCache); }, 50 },
        { "50 stored pictures of 1024 x 1024", [&] { return cache.replaceWithText (OnlineTestData::pictureCache (50, 1024)); }, 50 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        cache.deleteFile();
        ASSERT_TRUE (cache.getParentDirectory().createDirectory());
        ASSERT_TRUE (c.makeCache());

        // Without a service host the cache is all there is; the window opens without it
        // and the panel fills in when it has been read.
        processor->setFeedDownloaded (false);
        ASSERT_TRUE (returnsOnMessageThread ([this] { editor = std::make_unique<Thud2Editor> (*processor); }));
        ASSERT_TRUE (waitOnMessageThread ([this] { return processor->hasFeedBeenDownloaded(); }));
        onMessageThread ([&] { EXPECT_EQ (editor->getOnline().getNewsPanel().getNumRows(), c.rows); });
        ASSERT_TRUE (returnsOnMessageThread ([this] { editor.reset(); }));
    }

    cache.deleteFile();
}

TEST_F (EditorNewsAndUpdatesTest, PicturesThatWouldHoldTheDecoderForSecondsAreRefusedAndTheEditorClosesAtOnce)
{
    // Twenty pictures of 256 KB, each 21 664 scans (about 20 s of decoding), in the cache.
    const auto flood = JpegTestData::scanFlood (1024, 21662).toBase64Encoding();
    juce::String cache = "[";
    for (int i = 0; i < 20; ++i)
        cache << (i > 0 ? "," : "") << "{\"id\":" << i << ",\"title\":\"News\",\"small_image_data\":\"" << flood << "\"}";
    cache << "]";
    ASSERT_TRUE (NewsFeedDownloader::getDefaultCacheFile().replaceWithText (cache));

    open();
    ASSERT_TRUE (waitOnMessageThread ([this] { return processor->hasFeedBeenDownloaded(); }));
    auto& panel = editor->getOnline().getNewsPanel();
    onMessageThread ([&] {
        editor->getOnline().setNewsPanelVisible (true);
        editor->getOnline().getAnimator().cancelAllAnimations (true);
        panel.getAnimator().cancelAllAnimations (true);
        ASSERT_EQ (panel.getNumRows(), 20);
        panel.createComponentSnapshot (panel.getLocalBounds());

        // Drawn, with no place for a picture: nothing went to the decoder.
        for (int i = 0; i < panel.getNumRows(); ++i)
            EXPECT_FALSE (panel.getRow (i)->getPicture().isVisible());
    });
    TestEnvironment::flushMessageThread();
    EXPECT_EQ (panel.getPictureDecoder().getNumDecodes(), 0);

    // The close's time is measured by the benchmark; here it only has to end.
    ASSERT_TRUE (returnsOnMessageThread ([this] { editor.reset(); }));
    EXPECT_EQ (TestEnvironment::countThreadsNamed ("News pictures"), 0);
}
