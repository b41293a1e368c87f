/*
 * Tests for the news panel (NewsFeedComponent) and its rows (AnnouncementComponent). The tests
 * cover the panel's pixel layout, its close behaviour, the rows' text, picture and link layout,
 * the read dot, the mark-as-read path into NewsReadState, and which links may be opened. The read
 * and shown id lists, kept in a settings file, decide whether a row starts out read and whether a
 * list counts as unseen news. The last test runs the whole path. An HTTPS test server serves a
 * feed and a picture, NewsFeedDownloader fetches them, and a listener hands the list to the panel,
 * which decodes the picture once it is drawn.
 */
#include <gtest/gtest.h>

#include "GUI/kit/KitTestSupport.h"
#include "GUI/kit/ThudLookAndFeel.h"
#include "online/HttpsTestServer.h"
#include "support/HttpsFetcherTestSeam.h"
#include "GUI/online/NewsFeedComponent.h"
#include "online/NewsFeedDownloader.h"
#include "online/OnlineSettingsFixture.h"
#include "online/OnlineTestData.h"
#include "files/UntrustedImage.h"
#include "support/LaunchLog.h"

using thud::test::HttpsTestServer;
using thud::test::LaunchLog;
using thud::test::OnlineTestData;
using thud::test::TestEnvironment;
using thud::test::mouseEvent;

namespace
{
// The only host whose https links a row will show and open.
const juce::String siteHost = "www.tavorquillon.example";

// Builds an announcement from a JSON object literal.
Announcement announcementFrom (const juce::String& json)
{
    return Announcement (juce::JSON::parse (json));
}

// Attaches a generated PNG of w x h pixels as the row's small picture.
Announcement withPicture (Announcement a, int w = 40, int h = 30)
{
    a.setSmallPicture (OnlineTestData::png (w, h));
    return a;
}

// Builds minimal announcements, each with only an id and a title of the form "News <id>".
juce::Array<Announcement> withIds (std::initializer_list<int> ids)
{
    juce::Array<Announcement> list;

    for (auto id : ids)
        list.add (announcementFrom ("{\"id\":" + juce::String (id) + ",\"title\":\"News " + juce::String (id) + "\"}"));

    return list;
}

// A press then a release at the same point is what makes the button fire its click.
void click (juce::Button& button)
{
    const juce::Point<float> centre (1.0f, 1.0f);
    static_cast<juce::Component&> (button).mouseDown (mouseEvent (button, centre));
    static_cast<juce::Component&> (button).mouseUp (mouseEvent (button, centre, juce::ModifierKeys(), centre));
}

/** The final bounds of a row, wherever its glide has got to. */
juce::Rectangle<int> destinationOf (NewsFeedComponent& panel, int row)
{
    return panel.getAnimator().getComponentDestination (panel.getRow (row));
}

// Keeps every reported id in order, duplicates included, so a repeated report shows up.
struct IdRecorder : NewsFeedComponent::Listener
{
    juce::Array<int> ids;
    void announcementMarkedAsRead (NewsFeedComponent&, int id) override { ids.add (id); }
};
}

TEST (NewsFeedComponent, A500PixelPanelHasA20PixelBarAnd87PixelRowsAndTheSixthGetsTheRest)
{
    TestEnvironment::runOnMessageThread ([] {
        NewsFeedComponent panel;
        panel.setSize (300, 500);

        // An empty panel shows the empty-list label in the first row's place.
        EXPECT_TRUE (panel.getEmptyListLabel().isVisible());
        EXPECT_EQ (panel.getEmptyListLabel().getText(), "no new notification");
        // The label is inset 4 on each side of the 300 width, giving 292. It starts 4 below the
        // 20-pixel bar, at y 24.
        EXPECT_EQ (panel.getEmptyListLabel().getBounds(), juce::Rectangle<int> (4, 24, 292, 20));
        EXPECT_EQ (panel.getCloseButton().getBounds(), juce::Rectangle<int> (10, 0, 20, 20));
        EXPECT_EQ (panel.getCloseButton().getButtonText(), "X");

        for (const auto& a : withIds ({ 1, 2, 3, 4, 5, 6 }))
            panel.addAnnouncement (a);

        EXPECT_FALSE (panel.getEmptyListLabel().isVisible());
        ASSERT_EQ (panel.getNumRows(), 6);

        // Row i starts at 24 + 91 i: each row is 87 high, with a 4-pixel gap below it.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (destinationOf (panel, i), juce::Rectangle<int> (4, 24 + 91 * i, 292, 87)) << i;

        // 472 px of list minus five rows and their gaps leaves 17.
        EXPECT_EQ (destinationOf (panel, 5), juce::Rectangle<int> (4, 479, 292, 17));

        // Clearing drops all rows and brings the empty-list label back.
        panel.clear();
        EXPECT_EQ (panel.getNumRows(), 0);
        EXPECT_TRUE (panel.getEmptyListLabel().isVisible());
    });

    // The glide ends where the layout put the rows.
    std::unique_ptr<NewsFeedComponent> panel;
    TestEnvironment::runOnMessageThread ([&] {
        // The panel is on the heap here so it can outlive one message-thread call and be destroyed
        // on that thread later.
        panel = std::make_unique<NewsFeedComponent>();
        panel->setSize (300, 500);
        panel->addAnnouncement (withIds ({ 1 })[0]);
    });
    // This polls until the row's glide ends. isAnimating is read on the message thread, where the
    // animator runs.
    EXPECT_TRUE (TestEnvironment::waitUntil ([&] {
        bool done = false;
        TestEnvironment::runOnMessageThread ([&] { done = ! panel->getAnimator().isAnimating(); });
        return done;
    }));
    TestEnvironment::runOnMessageThread ([&] {
        EXPECT_EQ (panel->getRow (0)->getBounds(), juce::Rectangle<int> (4, 24, 292, 87));
        panel.reset();
    });
}

TEST (NewsFeedComponent, CloseButtonCallsTheCallbackOrElseHidesThePanel)
{
    TestEnvironment::runOnMessageThread ([] {
        NewsFeedComponent panel;
        panel.setSize (300, 500);
        panel.setVisible (true);

        // With no close callback set, the close button hides the panel.
        click (panel.getCloseButton());
        EXPECT_FALSE (panel.isVisible());

        panel.setVisible (true);
        int calls = 0;
        // Once a callback is set it replaces the hiding, so the panel stays visible.
        panel.setCloseCallback ([&] { ++calls; });
        click (panel.getCloseButton());
        EXPECT_EQ (calls, 1);
        EXPECT_TRUE (panel.isVisible());
    });
}

TEST (AnnouncementComponent, RowLayoutWithPictureLinkAndReadButton)
{
    TestEnvironment::runOnMessageThread ([] {
        const auto a = withPicture (announcementFrom (
            "{\"id\":12,\"title\":\"New kicks\",\"description\":\"Forty new presets.\","
            "\"url\":\"https://www.tavorquillon.example/news/12\",\"date\":\"2026-11-02T10:00:00\"}"));

        // Passing the site host lets this row's https url on that host appear as a link.
        AnnouncementComponent row (a, siteHost);
        row.setSize (292, 87);

        // The header is the announcement date formatted day/month/two-digit year, then " - ", then
        // the title.
        EXPECT_EQ (row.getHeader().getText(), "02/11/26 - New kicks");
        EXPECT_EQ (row.getTextBox().getText(), "Forty new presets.");
        EXPECT_TRUE (row.getTextBox().isReadOnly());
        EXPECT_FALSE (row.getTextBox().getWantsKeyboardFocus());
        EXPECT_EQ (row.getTextBox().getFont().getHeight(), 12.0f);   // 87 / 7

        // s = 13: header band 13 high, 13 px for the dot, read button 78 wide.
        EXPECT_EQ (row.getReadButton().getBounds(), juce::Rectangle<int> (214, 0, 78, 13));
        EXPECT_EQ (row.getHeader().getBounds(), juce::Rectangle<int> (13, 0, 201, 13));
        EXPECT_TRUE (row.getPicture().isVisible());
        // The picture place is 48 wide and 74 high, filling the 87-pixel row below the 13-pixel
        // header band.
        EXPECT_EQ (row.getPicture().getBounds(), juce::Rectangle<int> (5, 13, 48, 74));
        ASSERT_TRUE (row.getLink().isVisible());
        EXPECT_EQ (row.getLink().getButtonText(), "open link");
        // The link sits at the bottom. It ends at 83, which leaves the row's 4-pixel bottom gap.
        EXPECT_EQ (row.getLink().getBounds(), juce::Rectangle<int> (58, 70, 58, 13));
        // The text box is 57 high and stops at the link's top, y 70, to the right of the picture.
        EXPECT_EQ (row.getTextBox().getBounds(), juce::Rectangle<int> (58, 13, 234, 57));

        // Without url and picture the text takes the whole width down to the bottom gap.
        AnnouncementComponent plain (announcementFrom ("{\"id\":3,\"title\":\"Plain\",\"date\":\"not a date\"}"), siteHost);
        plain.setSize (292, 87);
        EXPECT_FALSE (plain.hasLink());
        EXPECT_FALSE (plain.getLink().isVisible());
        EXPECT_FALSE (plain.getPicture().isVisible());
        // The text is 70 high: 87 minus the 13 header and the 4-pixel gap.
        EXPECT_EQ (plain.getTextBox().getBounds(), juce::Rectangle<int> (0, 13, 292, 70));
        // An unparseable date falls back to time 0, formatted the same way.
        EXPECT_EQ (plain.getHeader().getText(),
                   juce::Time (0).formatted ("%d/%m/%y") + " - Plain");
    });
}

TEST (AnnouncementComponent, MarkAsReadHidesTheButtonDropsTheDotAndReportsTheIdOnce)
{
    TestEnvironment::runOnMessageThread ([] {
        juce::TemporaryFile file (".settings");
        auto settings = thud::test::makeTestSettings (file.getFile());
        NewsReadState state (*settings);

        NewsFeedComponent panel;
        panel.setSize (300, 500);
        IdRecorder recorder;
        panel.addListener (&recorder);

        // Forwards each reported id into NewsReadState, so the settings file shows what was
        // stored.
        struct Store : NewsFeedComponent::Listener
        {
            NewsReadState& state;
            explicit Store (NewsReadState& s) : state (s) {}
            void announcementMarkedAsRead (NewsFeedComponent&, int id) override { state.markRead (id); }
        } store (state);
        panel.addListener (&store);

        auto* row = panel.addAnnouncement (announcementFrom ("{\"id\":15,\"title\":\"Version 1.1.5\"}"));
        // Cancelling with true puts the row straight at its destination, so bounds and pixels can
        // be checked at once.
        panel.getAnimator().cancelAllAnimations (true);
        ASSERT_EQ (row->getBounds(), juce::Rectangle<int> (4, 24, 292, 87));

        auto image = row->createComponentSnapshot (row->getLocalBounds(), true, 1.0f);
        EXPECT_EQ (image.getPixelAt (6, 6), juce::Colour (0xffff0000));                                     // the red dot
        EXPECT_EQ (image.getPixelAt (150, 60), juce::Colour (0xff2f2f2f));                                  // the row
        EXPECT_EQ (image.getPixelAt (1, 1).withAlpha (1.0f), juce::Colour (0xff464646).withAlpha (1.0f));   // header band

        ASSERT_TRUE (row->getReadButton().isVisible());
        EXPECT_EQ (row->getReadButton().getButtonText(), "Mark As Read");
        click (row->getReadButton());

        EXPECT_TRUE (row->isRead());
        EXPECT_FALSE (row->getReadButton().isVisible());
        // Without the dot the header starts at 0 instead of 13.
        EXPECT_EQ (row->getHeader().getX(), 0);
        EXPECT_EQ (recorder.ids, juce::Array<int> ({ 15 }));
        // Read ids are stored in the seen key, each followed by ';'.
        EXPECT_EQ (settings->getValue (NewsReadState::seenKey), "15;");

        image = row->createComponentSnapshot (row->getLocalBounds(), true, 1.0f);
        EXPECT_NE (image.getPixelAt (6, 6), juce::Colour (0xffff0000));

        // The hidden button cannot report again; a read row never goes back.
        row->buttonClicked (&row->getReadButton());
        row->setRead (false);
        EXPECT_TRUE (row->isRead());
        EXPECT_EQ (settings->getValue (NewsReadState::seenKey), "15;");
        EXPECT_EQ (recorder.ids, juce::Array<int> ({ 15, 15 }));   // setRead reports the state again; storing it changes nothing

        // Panel paint: the bar and the pane.
        auto whole = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
        // At the right edge, y 5 lies in the 20-pixel bar and y 300 lies in the pane behind the
        // rows. The two are painted with different alpha.
        EXPECT_EQ (whole.getPixelAt (299, 5).getAlpha(), 0xe6);
        EXPECT_EQ (whole.getPixelAt (299, 300).getAlpha(), 0x66);
    });
}

TEST (NewsFeedComponent, ReadAndShownIdsDecideReadRowsAndUnseenNews)
{
    TestEnvironment::runOnMessageThread ([] {
        juce::TemporaryFile file (".settings");
        auto settings = thud::test::makeTestSettings (file.getFile());
        NewsReadState state (*settings);
        NewsFeedComponent panel;
        panel.setSize (300, 500);
        IdRecorder recorder;
        panel.addListener (&recorder);

        // First run: nothing stored, every row unread, news unseen.
        const auto list = withIds ({ 12, 15 });
        // showAnnouncements returns true when the list holds an id that is not yet stored as
        // shown. With nothing stored, both ids are new.
        EXPECT_TRUE (panel.showAnnouncements (list, state));
        ASSERT_EQ (panel.getNumRows(), 2);
        EXPECT_FALSE (panel.getRow (0)->isRead());
        EXPECT_FALSE (panel.getRow (1)->isRead());
        EXPECT_TRUE (recorder.ids.isEmpty());

        // Opening the panel stores what was shown; the same list is no longer news.
        state.markShown (list);
        EXPECT_FALSE (panel.showAnnouncements (list, state));
        EXPECT_TRUE (panel.showAnnouncements (withIds ({ 12, 15, 16 }), state));

        // Read ids count as shown when nothing was ever stored as shown; read rows have no dot.
        settings->removeValue (NewsReadState::shownKey);
        settings->setValue (NewsReadState::seenKey, "15;");
        // In {12, 15}, id 12 is in neither key, so the list counts as unseen.
        EXPECT_TRUE (panel.showAnnouncements (list, state));
        // {15} holds only a read id. It is not news, and it replaces the rows with a single read
        // row.
        EXPECT_FALSE (panel.showAnnouncements (withIds ({ 15 }), state));
        ASSERT_EQ (panel.getNumRows(), 1);
        auto* row = panel.getRow (0);
        EXPECT_TRUE (row->isRead());
        EXPECT_FALSE (row->getReadButton().isVisible());
        // The row is sized to its layout size so the header position and the snapshot match a
        // laid-out row.
        row->setSize (292, 87);
        EXPECT_EQ (row->getHeader().getX(), 0);
        const auto image = row->createComponentSnapshot (row->getLocalBounds(), true, 1.0f);
        EXPECT_NE (image.getPixelAt (6, 6), juce::Colour (0xffff0000));

        // An empty list is never news, and it brings back the empty-list label.
        EXPECT_FALSE (panel.showAnnouncements ({}, state));
        EXPECT_TRUE (panel.getEmptyListLabel().isVisible());
    });
}

TEST (AnnouncementComponent, OnlyHttpsLinksOnTheWebSiteHostAreShownAndOpenedWithoutAShell)
{
    TestEnvironment::runOnMessageThread ([] {
        // Accepted urls are https on the site host, with the host matched without regard to case.
        // Rejected urls cover: other schemes, UNC and protocol-relative paths, plain http, other
        // hosts including one that only begins with the site's host, and paths holding $(),
        // backticks, quotes or spaces.
        const std::pair<juce::String, bool> cases[] = {
            { "https://www.tavorquillon.example/x", true },
            { "https://WWW.tavorquillon.example/news?id=3", true },
            { "javascript:alert(1)", false },
            { "file:///etc/passwd", false },
            { "\\\\\\\\server\\\\share", false },
            { "//www.tavorquillon.example/x", false },
            { "http://www.tavorquillon.example/x", false },
            { "https://elsewhere.example/x", false },
            { "https://www.tavorquillon.example.evil.example/x", false },
            { "https://www.tavorquillon.example/$(touch /tmp/owned)", false },
            { "https://www.tavorquillon.example/`id`", false },
            { "https://www.tavorquillon.example/\\\"a\\\"", false },
            { "https://www.tavorquillon.example/'a'", false },
            { "https://www.tavorquillon.example/a b", false },
            { "", false },
        };

        // Each case gets its own LaunchLog, so launches cannot carry over between cases.
        for (const auto& [url, shown] : cases)
        {
            LaunchLog log;
            // The url is spliced into the JSON as written. The backslashes in the cases are
            // escaped so that the text still parses, which the next line checks.
            auto element = juce::JSON::parse ("{\"id\":1,\"url\":\"" + url + "\"}");
            ASSERT_TRUE (element.isObject()) << url;
            AnnouncementComponent row (Announcement (element), siteHost, log.opener());
            row.setSize (292, 87);

            EXPECT_EQ (row.hasLink(), shown) << url;
            EXPECT_EQ (row.getLink().isVisible(), shown) << url;
            // The link button's own URL stays empty, so a click can only go through the opener
            // passed to the row.
            EXPECT_TRUE (row.getLink().getURL().isEmpty()) << url;   // never JUCE's shell launch

            click (row.getLink());

            if (shown)
            {
                ASSERT_EQ (log.launches.size(), 1u) << url;
                // Each launch is recorded as a separate program and argument: xdg-open and the
                // url.
                EXPECT_EQ (log.launches[0], juce::StringArray (juce::String ("xdg-open"), juce::String (row.getAnnouncement().getUrl()))) << url;
            }
            else
            {
                EXPECT_TRUE (log.launches.empty()) << url;
            }
        }

        // With no web-site host set, no link is shown at all.
        LaunchLog log;
        // An empty host turns every link off, even one that would match the site.
        AnnouncementComponent row (announcementFrom ("{\"url\":\"https://www.tavorquillon.example/x\"}"), {}, log.opener());
        EXPECT_FALSE (row.hasLink());
        click (row.getLink());
        EXPECT_TRUE (log.launches.empty());
    });
}

TEST (NewsFeedComponent, ShowsTheFeedFromTheServerWithItsPictureAndLink)
{
    HttpsTestServer server;
    ASSERT_TRUE (server.isRunning());
    // While this object lives, the HTTPS fetcher accepts the test server's certificate authority.
    const HttpsFetcherTestSeam trustServer (server.getCertificateAuthority());
    juce::TemporaryFile folder;
    folder.getFile().createDirectory();

    // The feed has two items. The first has a url and a small_image that points at the server's
    // own picture route; the second has neither.
    server.setJson ("/products/thud-2/announcements",
                    "[{\"id\":12,\"title\":\"New kicks\",\"description\":\"Forty new presets.\","
                    "\"url\":\"https://www.tavorquillon.example/news/12\",\"date\":\"2026-11-02T10:00:00\","
                    "\"small_image\":\""
                        + server.getAddress ("/pictures/12.png") + "\"},"
                                                                   "{\"id\":15,\"title\":\"Version 1.1.5\"}]");
    HttpsTestServer::Route picture;
    picture.body = OnlineTestData::png (16, 12);
    picture.contentType = "image/png";
    server.setRoute ("/pictures/12.png", picture);

    // Stands in for the app's listener. It hands the downloaded list to the panel and records
    // whether the list counted as unseen and how often it was called.
    struct Filler : NewsFeedDownloader::Listener
    {
        NewsFeedComponent& panel;
        NewsReadState& state;
        bool unseen = false;
        int calls = 0;
        Filler (NewsFeedComponent& p, NewsReadState& s) : panel (p), state (s) {}
        void newsFeedDownloaded (NewsFeedDownloader& d) override
        {
            unseen = panel.showAnnouncements (d.getAnnouncements(), state);
            ++calls;
        }
    };

    LaunchLog log;
    auto settings = thud::test::makeTestSettings (folder.getFile().getChildFile ("settings"));
    std::unique_ptr<NewsReadState> state;
    std::unique_ptr<NewsFeedComponent> panel;
    std::unique_ptr<Filler> filler;
    std::unique_ptr<NewsFeedDownloader> downloader;

    TestEnvironment::runOnMessageThread ([&] {
        state = std::make_unique<NewsReadState> (*settings);
        panel = std::make_unique<NewsFeedComponent>();
        panel->setSize (300, 500);
        panel->setLinkHost (siteHost, log.opener());
        filler = std::make_unique<Filler> (*panel, *state);

        // The downloader is given a file inside the temporary folder, so the test leaves nothing
        // behind once the folder is deleted.
        downloader = std::make_unique<NewsFeedDownloader> (folder.getFile().getChildFile ("newsfeed"));
        downloader->setUrl (server.getAddress ("/products/thud-2/announcements"));
        downloader->addListener (filler.get());
        downloader->startDownload (false);
    });

    // The listener is called on the message thread, so the count is read there as well.
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { int c = 0; TestEnvironment::runOnMessageThread ([&] { c = filler->calls; }); return c > 0; }));

    // Once drawn, the row's picture comes from the panel's decoder, at its own size (it is
    // smaller than its place).
    TestEnvironment::runOnMessageThread ([&] {
        // Rows are snapped into place, then drawn once, because pictures are only decoded once
        // drawn.
        panel->getAnimator().cancelAllAnimations (true);
        panel->createComponentSnapshot (panel->getLocalBounds());
    });
    // The decoded picture arrives later. It is 16 x 12, its own size, because that is smaller than
    // its 48 x 74 place.
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] {
        juce::Rectangle<int> drawn;
        TestEnvironment::runOnMessageThread ([&] { drawn = panel->getRow (0)->getPicture().getImage().getBounds(); });
        return drawn == juce::Rectangle<int> (16, 12);
    }));

    TestEnvironment::runOnMessageThread ([&] {
        EXPECT_TRUE (filler->unseen);
        ASSERT_EQ (panel->getNumRows(), 2);
        auto* first = panel->getRow (0);
        EXPECT_EQ (first->getHeader().getText(), "02/11/26 - New kicks");
        EXPECT_TRUE (first->getPicture().isVisible());
        // The announcement keeps the downloaded picture's size.
        EXPECT_EQ (first->getAnnouncement().getSmallPictureSize(), juce::Rectangle<int> (16, 12));
        EXPECT_TRUE (first->hasLink());
        EXPECT_FALSE (panel->getRow (1)->hasLink());

        click (first->getLink());
        ASSERT_EQ (log.launches.size(), 1u);
        EXPECT_EQ (log.launches[0], juce::StringArray (juce::String ("xdg-open"), juce::String ("https://www.tavorquillon.example/news/12")));

        // The downloader goes first so it cannot call the filler. The filler goes before the panel
        // and state that it refers to.
        downloader.reset();
        filler.reset();
        panel.reset();
        state.reset();
    });

    // This removes the downloader's file and the settings.
    folder.getFile().deleteRecursively();
}
