/*
 * Drives NewsFeedDownloader against a local HTTPS server whose answers each test scripts through
 * routes. It checks three things: the list the listener receives, what the cache file holds
 * afterwards, and how many requests reached the server. Every downloader is built, started and
 * destroyed on the message thread through the fixture's helpers. runOnce waits for exactly one
 * listener call and checks that it came on that thread. The fixture hands the server's certificate
 * authority to HttpsFetcherTestSeam and gives each test a fresh cache file in a temporary folder.
 * The hostile-input cases run inside PeakMemory::measure so that a memory bound can be asserted
 * alongside the results.
 */
#include <gtest/gtest.h>

#include "online/HttpsTestServer.h"
#include "online/NewsFeedDownloader.h"
#include "online/OnlineTestData.h"
#include "files/UntrustedImage.h"
#include "support/HttpsFetcherTestSeam.h"
#include "support/PeakMemory.h"
#include "support/TestEnvironment.h"

#include <atomic>

using thud::test::HttpsTestServer;
using thud::test::OnlineTestData;
using thud::test::PeakMemory;
using thud::test::TestEnvironment;

namespace
{
const juce::String feedPath = "/products/thud-2/announcements";

// Counts listener calls and copies the announcements under a lock, because the test thread reads
// them while the message thread may write them. calledOffTheMessageThread stays set once any call
// arrives from another thread.
struct FeedRecorder : NewsFeedDownloader::Listener
{
    std::atomic<int> calls { 0 };
    std::atomic<bool> calledOffTheMessageThread { false };
    juce::CriticalSection lock;
    juce::Array<Announcement> last;

    // Copies the list at the moment of the call, so a later download cannot change what the test
    // checks.
    void newsFeedDownloaded (NewsFeedDownloader& downloader) override
    {
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            calledOffTheMessageThread = true;

        const juce::ScopedLock sl (lock);
        last = downloader.getAnnouncements();
        ++calls;
    }

    // Returns a copy taken under the lock, so the test thread never reads the array while a
    // callback is replacing it.
    juce::Array<Announcement> getLast()
    {
        const juce::ScopedLock sl (lock);
        return last;
    }
};

// Member order matters: server is constructed before trustServer, which reads its certificate
// authority, and cache takes its path from folder, declared just before it.
struct NewsFeedDownloaderTest : ::testing::Test
{
    HttpsTestServer server;
    HttpsFetcherTestSeam trustServer { server.getCertificateAuthority() };
    juce::TemporaryFile folder;
    juce::File cache = folder.getFile().getChildFile ("newsfeed");
    NewsFeedDownloader::Options options;

    void SetUp() override
    {
        ASSERT_TRUE (server.isRunning());
        // A TemporaryFile only names a path, so the folder has to be created before the downloader
        // can write the cache file inside it.
        folder.getFile().createDirectory();
        // Only the cases about deadlines make them short: a loaded machine may take seconds to answer.
        options.answerDeadlineMs = TestEnvironment::generousTimeoutMs;
        options.pictureDeadlineMs = TestEnvironment::generousTimeoutMs;
    }

    void TearDown() override
    {
        // Deletes the folder with its contents, the cache included, so no test sees another's
        // cache.
        folder.getFile().deleteRecursively();
    }

    // The recorder is taken by address and must outlive the returned downloader. Construction,
    // address and listener are all set on the message thread before any download is started.
    std::unique_ptr<NewsFeedDownloader> make (FeedRecorder& recorder, const juce::String& address)
    {
        std::unique_ptr<NewsFeedDownloader> downloader;

        TestEnvironment::runOnMessageThread ([&] {
            downloader = std::make_unique<NewsFeedDownloader> (cache, options);
            downloader->setUrl (address);
            downloader->addListener (&recorder);
        });

        return downloader;
    }

    static void destroy (std::unique_ptr<NewsFeedDownloader>& downloader)
    {
        // Destruction runs on the message thread like construction;
        // ClosingDuringATrickleEndsTheRequest times this call while an answer is still arriving.
        TestEnvironment::runOnMessageThread ([&] { downloader.reset(); });
    }

    /** One request from a fresh downloader; the list its listener got, after checking it got exactly one. */
    juce::Array<Announcement> runOnce (const juce::String& address, bool readCacheFirst,
                                       int timeoutMs = TestEnvironment::generousTimeoutMs)
    {
        FeedRecorder recorder;
        auto downloader = make (recorder, address);
        TestEnvironment::runOnMessageThread ([&] { downloader->startDownload (readCacheFirst); });

        // After the first call, flushing the message thread lets any second queued call arrive
        // before destroy, so the count of one checked below covers it.
        EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return recorder.calls > 0; }, timeoutMs));
        TestEnvironment::flushMessageThread();
        destroy (downloader);

        EXPECT_EQ (recorder.calls, 1);
        EXPECT_FALSE (recorder.calledOffTheMessageThread);
        return recorder.getLast();
    }

    juce::String feedAddress() const { return server.getAddress (feedPath); }

    juce::String twoAnnouncements() const
    {
        // The first element carries every field the reader keeps, a campaign key it drops, and a
        // picture address on this server. The second has the id as the string "15", which the
        // first test expects back as the number 15, and it has no picture.
        return "[{\"id\":12,\"title\":\"New kicks\",\"description\":\"Forty new presets.\","
               "\"url\":\"https://www.tavorquillon.example/news/12\",\"date\":\"2026-11-02T10:00:00Z\","
               "\"small_image\":\""
            + server.getAddress ("/pictures/12.png") + "\",\"campaign\":\"autumn\"},"
                                                       "{\"id\":\"15\",\"title\":\"Version 1.1.5\"}]";
    }
};
}

TEST_F (NewsFeedDownloaderTest, DownloadsTheFeedWithItsPictureAndServesItFromTheCacheLater)
{
    // An 8 x 6 PNG, so the picture size reported for the first announcement can be compared with
    // exact dimensions.
    const auto png = OnlineTestData::png (8, 6);
    server.setJson (feedPath, twoAnnouncements());
    HttpsTestServer::Route picture;
    picture.body = png;
    picture.contentType = "image/png";
    server.setRoute ("/pictures/12.png", picture);

    // false asks the server even though the cache file does not exist yet.
    const auto list = runOnce (feedAddress(), false);

    ASSERT_EQ (list.size(), 2);
    EXPECT_EQ (list[0].getId(), 12);
    EXPECT_EQ (list[0].getTitle(), "New kicks");
    EXPECT_EQ (list[0].getUrl(), "https://www.tavorquillon.example/news/12");
    EXPECT_EQ (list[0].getSmallPictureSize(), juce::Rectangle<int> (8, 6));
    EXPECT_EQ (list[0].getSmallPictureBytes(), png);
    EXPECT_EQ (list[1].getId(), 15);
    EXPECT_FALSE (list[1].hasSmallPicture());

    // The cache holds the answer on one line with the picture's bytes; keys nobody reads are
    // not kept (a sender's names never become names in this program).
    const auto cached = cache.loadFileAsString();
    EXPECT_FALSE (cached.containsChar ('\n'));
    const auto document = juce::JSON::parse (cached);
    ASSERT_TRUE (document.isArray());
    juce::MemoryBlock stored;
    // The picture is kept inside the cache as base-64 text under small_image_data, so a later
    // cache read needs neither the address nor the network.
    ASSERT_TRUE (UntrustedImage::decodeBase64 (document[0]["small_image_data"].toString(), stored));
    EXPECT_EQ (stored, png);
    EXPECT_FALSE (document[0].hasProperty ("campaign"));
    EXPECT_FALSE (document[1].hasProperty ("small_image_data"));

    // A later window with the server gone: the same list and picture, from the cache.
    server.stop();
    // The server is stopped, so this list can only come from the cache, and the picture count of
    // one below shows the picture was not fetched again.
    const auto fromCache = runOnce (feedAddress(), true);

    ASSERT_EQ (fromCache.size(), 2);
    EXPECT_EQ (fromCache[0].getId(), 12);
    EXPECT_EQ (fromCache[0].getSmallPictureBytes(), png);
    EXPECT_EQ (fromCache[1].getTitle(), "Version 1.1.5");
    EXPECT_EQ (server.countRequests ("/pictures/12.png"), 1);
}

// With no address the downloader only reads the cache. A cached element comes back; once the file
// is removed, an empty list comes back; and the server never sees a request.
TEST_F (NewsFeedDownloaderTest, WithoutAnAddressThereIsNoRequestOnlyTheCache)
{
    server.setJson (feedPath, "[]");
    ASSERT_TRUE (cache.replaceWithText ("[{\"id\":7,\"title\":\"Cached\"}]"));

    const auto list = runOnce ({}, false);
    ASSERT_EQ (list.size(), 1);
    EXPECT_EQ (list[0].getTitle(), "Cached");

    cache.deleteFile();
    EXPECT_TRUE (runOnce ({}, false).isEmpty());
    EXPECT_TRUE (server.getRequests().isEmpty());
}

// The cases fail at different stages: connection, certificate, status, content type, body, JSON
// shape, redirect and deadline. Each must end the same way, with an empty list for the listener
// and the earlier cache left byte for byte.
TEST_F (NewsFeedDownloaderTest, AFailedAnswerGivesAnEmptyListAndLeavesTheCacheAlone)
{
    const juce::String previous = "[{\"id\":3,\"title\":\"Kept\"}]";

    HttpsTestServer::Route html;
    html.contentType = "text/html";
    html.body = HttpsTestServer::bytesOf ("<html><body>Oops</body></html>");

    struct Case
    {
        const char* name;
        juce::String address;
        std::function<void()> prepare;
    };
    // The cases run in order on one server, so each prepare replaces whatever route the case
    // before it left. The refused connection uses port 1 on the loopback address instead of the
    // server's port.
    const Case cases[] = {
        { "refused connection", "https://127.0.0.1:1" + feedPath, [] {} },
        { "self-signed certificate", server.getAddress (feedPath, HttpsTestServer::Certificate::selfSigned),
          [&] { server.setJson (feedPath, "[]"); } },
        { "certificate for another name", server.getAddress (feedPath, HttpsTestServer::Certificate::wrongName),
          [&] { server.setJson (feedPath, "[]"); } },
        { "404 HTML", feedAddress(), [&] { auto r = html; r.status = 404; server.setRoute (feedPath, r); } },
        { "500 HTML", feedAddress(), [&] { auto r = html; r.status = 500; server.setRoute (feedPath, r); } },
        { "200 HTML", feedAddress(), [&] { server.setRoute (feedPath, html); } },
        { "truncated body", feedAddress(), [&] { HttpsTestServer::Route r; r.body = HttpsTestServer::bytesOf ("[]"); r.mode = "truncate"; server.setRoute (feedPath, r); } },
        { "an object", feedAddress(), [&] { server.setJson (feedPath, "{}"); } },
        { "null", feedAddress(), [&] { server.setJson (feedPath, "null"); } },
        { "302 to http", feedAddress(), [&] { HttpsTestServer::Route r; r.status = 302; r.location = "http://" + server.getHost() + "/plain"; server.setRoute (feedPath, r); } },
        { "silent server", feedAddress(), [&] { HttpsTestServer::Route r; r.mode = "stall"; server.setRoute (feedPath, r); } },
    };

    options.answerDeadlineMs = 300;   // the silent server's case; the others fail also when it passes

    for (const auto& c : cases)
    {
        // The cache is rewritten before every case, so a case that overwrote it is caught by its
        // own comparison and not hidden by a later case.
        ASSERT_TRUE (cache.replaceWithText (previous));
        c.prepare();

        EXPECT_TRUE (runOnce (c.address, false).isEmpty()) << c.name;
        EXPECT_EQ (cache.loadFileAsString(), previous) << c.name;
    }

    // The 302 case pointed at a plain http address on the same server; a count of zero shows that
    // redirect was never followed.
    EXPECT_EQ (server.countRequests ("/plain"), 0);
    options.answerDeadlineMs = TestEnvironment::generousTimeoutMs;

    // An empty list is a good answer: it replaces the cache, and a later window reads it without the network.
    server.setJson (feedPath, "[]");
    EXPECT_TRUE (runOnce (feedAddress(), false).isEmpty());
    EXPECT_EQ (cache.loadFileAsString(), "[]");

    // Counting feed requests before and after shows that the cache read made no request.
    const auto requestsBefore = server.countRequests (feedPath);
    EXPECT_TRUE (runOnce (feedAddress(), true).isEmpty());
    EXPECT_EQ (server.countRequests (feedPath), requestsBefore);

    // A cache without a list makes a window download even when asked for the cache.
    ASSERT_TRUE (cache.replaceWithText ("null"));
    server.setJson (feedPath, "[{\"id\":1}]");
    EXPECT_EQ (runOnce (feedAddress(), true).size(), 1);
}

// Each case is a hostile feed answered with status 200. Each must give the expected count, no
// picture at all, and titles and addresses within their caps, while the whole loop stays under 100
// MB of peak memory.
TEST_F (NewsFeedDownloaderTest, HostileFeedsNeitherCrashNorReachOtherHostsNorUseMuchMemory)
{
    const auto port = server.getHost().fromLastOccurrenceOf (":", false, false);
    // Colour type 6 at depth 8 is four bytes a pixel. A decoder sizing for the claim would need
    // 20000 x 20000 x 4 = 1.6 GB for the large bomb, and far more for the small one, which has no
    // pixel data at all.
    const auto bombSmall = OnlineTestData::pngClaiming (900000, 900000, 0);
    const auto bombLarge = OnlineTestData::pngClaiming (20000, 20000, 200000);

    // All three pictures are served, so any request for them would succeed and show up in the
    // counts checked after the loop.
    for (const auto& [path, bytes] : { std::pair<juce::String, juce::MemoryBlock> { "/pictures/bomb-small.png", bombSmall },
                                       { "/pictures/bomb-large.png", bombLarge },
                                       { "/pictures/elsewhere.png", OnlineTestData::png (2, 2) } })
    {
        HttpsTestServer::Route picture;
        picture.body = bytes;
        picture.contentType = "image/png";
        server.setRoute (path, picture);
    }

    // Builds one object with a numeric id and one string field; value is pasted in without
    // escaping, so callers pass text without quotes.
    const auto element = [] (int id, const juce::String& key, const juce::String& value) {
        return "{\"id\":" + juce::String (id) + ",\"" + key + "\":\"" + value + "\"}";
    };

    juce::String manyElements = "[";
    for (int i = 0; i < 10000; ++i)
        manyElements << (i > 0 ? "," : "") << "{\"id\":" << i << "}";
    manyElements << "]";

    struct Case
    {
        const char* name;
        juce::String feed;
        int expectedCount;
    };
    const Case cases[] = {
        { "pictures elsewhere",
          "[" + element (1, "small_image", "file:///etc/passwd") + ","
              + element (2, "small_image", "http://127.0.0.1:" + port + "/pictures/elsewhere.png") + ","
              + element (3, "small_image", "https://localhost:" + port + "/pictures/elsewhere.png") + ","
              + element (4, "small_image", "https://wrong.example/pictures/elsewhere.png") + ","
              + element (5, "small_image", "//127.0.0.1:" + port + "/pictures/elsewhere.png") + "]",
          5 },
        { "base-64 counts", "[" + element (1, "small_image_data", "-1.AAAA") + "," + element (2, "small_image_data", "999999999.AAAA") + "]", 2 },
        { "stored PNG bombs", "[" + element (1, "small_image_data", bombSmall.toBase64Encoding()) + "," + element (2, "small_image_data", bombLarge.toBase64Encoding()) + "]", 2 },
        { "downloaded PNG bombs", "[" + element (1, "small_image", server.getAddress ("/pictures/bomb-small.png")) + "," + element (2, "small_image", server.getAddress ("/pictures/bomb-large.png")) + "]", 2 },
        { "50 000 [", juce::String::repeatedString ("[", 50000), 0 },
        { "10 MB answer", "[\"" + juce::String::repeatedString ("x", 10 * 1024 * 1024) + "\"]", 0 },
        { "10 000 elements", manyElements, NewsFeedDownloader::maxAnnouncements },
        { "texts beyond their caps", "[{\"id\":99999999999,\"title\":\"" + juce::String::repeatedString ("t", 5000) + "\",\"url\":\"https://x/" + juce::String::repeatedString ("u", 5000) + "\"}]", 1 },
    };

    size_t peak = 0;
    // One peak covers every case together, so any single case that held a large decode would push
    // the whole run over the bound.
    ASSERT_TRUE (PeakMemory::measure ([&] {
        for (const auto& c : cases)
        {
            server.setJson (feedPath, c.feed);
            const auto list = runOnce (feedAddress(), false);

            EXPECT_EQ (list.size(), c.expectedCount) << c.name;

            for (const auto& a : list)
                EXPECT_FALSE (a.hasSmallPicture()) << c.name;

            for (const auto& a : list)
            {
                EXPECT_LE (a.getTitle().length(), Announcement::maxTitleLength) << c.name;
                EXPECT_LE (a.getUrl().length(), Announcement::maxAddressLength) << c.name;
            }
        }
    },
                                      peak))
        << "the peak memory cannot be read from /proc/self";
    EXPECT_LT (peak, (size_t) 100 * 1024 * 1024);

    EXPECT_EQ (runOnce (feedAddress(), true).size(), 1);   // the last good answer is the cache
    EXPECT_EQ (server.countRequests ("/pictures/elsewhere.png"), 0);
    // The downloaded-bombs case fetched bomb-small exactly once, so its refusal had to come after
    // it was downloaded.
    EXPECT_EQ (server.countRequests ("/pictures/bomb-small.png"), 1);

    for (const auto& request : server.getRequests())
        EXPECT_TRUE (request.endsWith (" " + server.getHost())) << request;
}

TEST_F (NewsFeedDownloaderTest, ClosingDuringATrickleEndsTheRequest)
{
    HttpsTestServer::Route trickle;
    trickle.mode = "trickle";
    server.setRoute (feedPath, trickle);
    ASSERT_TRUE (cache.replaceWithText ("[]"));

    FeedRecorder recorder;
    auto downloader = make (recorder, feedAddress());
    TestEnvironment::runOnMessageThread ([&] { downloader->startDownload (false); });
    // Waiting until the server has seen the request makes sure the destroy below cuts a request
    // already in flight.
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return server.countRequests (feedPath) > 0; }));

    // The server trickles its answer for 20 s and the deadline is later still: a closing
    // that waited for either would take far longer than this bound, which leaves a loaded
    // machine room.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    destroy (downloader);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;

    EXPECT_LT (elapsed, 5000.0);
    // A request ended by closing reaches no listener and leaves the cache as it was.
    EXPECT_EQ (recorder.calls, 0);
    EXPECT_EQ (cache.loadFileAsString(), "[]");
}

// Two starts in a row must still give exactly one listener call with the two-element list, and the
// downloader's own count must agree with it.
TEST_F (NewsFeedDownloaderTest, ANewRequestReplacesTheListOfAnEarlierOne)
{
    server.setJson (feedPath, "[{\"id\":1},{\"id\":2}]");
    FeedRecorder recorder;
    auto downloader = make (recorder, feedAddress());

    TestEnvironment::runOnMessageThread ([&] {
        downloader->startDownload (false);
        downloader->startDownload (false);   // "Check Notifications" while the first is under way
    });

    // At least one request, because whether the second start sends a request of its own is not
    // pinned; only the outcome is.
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return server.countRequests (feedPath) >= 1 && recorder.calls > 0; }));
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return recorder.getLast().size() == 2; }));
    TestEnvironment::flushMessageThread();

    int count = 0;
    // Read on the message thread, like every other call on the downloader in these tests.
    TestEnvironment::runOnMessageThread ([&] { count = downloader->getNumAnnouncements(); });
    EXPECT_EQ (count, 2);
    destroy (downloader);
    EXPECT_EQ (recorder.calls, 1);
}

// The element has both a stored picture text that fails to decode and an address. A download falls
// back to the address and stores the bytes it fetched. A cache read that meets the same broken
// text leaves the element without a picture and makes no request.
TEST_F (NewsFeedDownloaderTest, ABrokenStoredPictureIsFetchedAgainByADownloadButNeverByACacheRead)
{
    const auto png = OnlineTestData::png (5, 5);
    HttpsTestServer::Route picture;
    picture.body = png;
    // The route keeps its default JSON content type, yet the test expects the bytes to decode as a
    // 5 x 5 picture.
    server.setRoute ("/pictures/1.png", picture);
    server.setJson (feedPath, "[{\"id\":1,\"small_image_data\":\"4.AAA\",\"small_image\":\"" + server.getAddress ("/pictures/1.png") + "\"}]");

    const auto downloaded = runOnce (feedAddress(), false);
    ASSERT_EQ (downloaded.size(), 1);
    EXPECT_EQ (downloaded[0].getSmallPictureSize(), juce::Rectangle<int> (5, 5));

    juce::MemoryBlock stored;
    EXPECT_TRUE (UntrustedImage::decodeBase64 (juce::JSON::parse (cache)[0]["small_image_data"].toString(), stored));
    EXPECT_EQ (stored, png);

    // Puts the broken text back in place of the good picture, so the cache read meets the same
    // fault the download did.
    ASSERT_TRUE (cache.replaceWithText (cache.loadFileAsString().replace (png.toBase64Encoding(), "4.AAA")));
    const auto cached = runOnce (feedAddress(), true);
    ASSERT_EQ (cached.size(), 1);
    EXPECT_FALSE (cached[0].hasSmallPicture());
    // Both counts are still one: the cache read requested neither the picture nor the feed.
    EXPECT_EQ (server.countRequests ("/pictures/1.png"), 1);
    EXPECT_EQ (server.countRequests (feedPath), 1);
}

// AddressSanitizer pads every allocation and holds freed memory back for a while: its
// peaks are a few times the plain build's.
#if defined(__SANITIZE_ADDRESS__)
static constexpr double newsCacheSanitizerAllowance = 3.0;
#else
static constexpr double newsCacheSanitizerAllowance = 1.0;
#endif

// Writes the largest cache of each costly shape just under maxCacheBytes and reads it with no
// address and readCacheFirst true. Peak memory is bounded by a multiple of the file size: 1.5 for
// the empty objects, of which nothing is kept, and 4.0 where descriptions are kept.
TEST_F (NewsFeedDownloaderTest, TheLargestCacheOfEveryShapeIsReadWithinASmallMultipleOfItsSize)
{
    using Shape = OnlineTestData::CacheShape;
    struct Case
    {
        const char* name;
        Shape shape;
        double maxTimesSize;
        int rows;
    };
    // The file is read whole; the list holds the texts it keeps; nothing of a shape
    // that no announcement reads is kept.
    const Case cases[] {
        { "arrays of empty objects", Shape::nestedEmptyObjects, 1.5, 50 },
        { "50 long descriptions", Shape::fiftyLongTexts, 4.0, 50 },
        { "one long description", Shape::oneLongText, 4.0, 1 },
        { "one long description of escaped bells", Shape::oneLongBellText, 4.0, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        size_t size = 0;
        {
            const auto text = OnlineTestData::largestCache (c.shape, NewsFeedDownloader::maxCacheBytes);
            size = text.size();
            ASSERT_LE (size, NewsFeedDownloader::maxCacheBytes);
            // Landing within 400 KB of the cap makes each shape test the bound near the largest
            // file the reader accepts.
            ASSERT_GT (size, NewsFeedDownloader::maxCacheBytes - 400 * 1024);
            // Deleted first because FileOutputStream appends to an existing file instead of
            // replacing it.
            cache.deleteFile();
            juce::FileOutputStream out (cache);
            ASSERT_TRUE (out.write (text.data(), text.size()));
            out.flush();
            ASSERT_TRUE (out.getStatus().wasOk());
        }

        // Reading the largest cache is seconds of work for one core of a debug build: among
        // eight tests a core it takes minutes.
        size_t peak = 0;
        juce::Array<Announcement> list;
        const auto readBoundMs = 4 * TestEnvironment::generousTimeoutMs;
        ASSERT_TRUE (PeakMemory::measure ([&] { list = runOnce ({}, true, readBoundMs); }, peak)) << "the peak memory cannot be read from /proc/self";
        EXPECT_EQ (list.size(), c.rows);
        EXPECT_LE ((double) peak, newsCacheSanitizerAllowance * c.maxTimesSize * (double) size)
            << peak / 1024 << " KB for " << size / 1024 << " KB";
    }
}
