/*
 * Tests for NewsPictureDecoder, which decodes the news rows' pictures off the message thread at
 * the size they are drawn. The tests cover the size rule, decoding only once drawn, a total pixel
 * budget, and reuse of kept copies so a picture is decoded once. They also check shutdown.
 * Deleting a decoder waits for a decode in progress only when it holds the last reference to the
 * shared PictureThread, including while the process exits. Damaged GIFs give no picture, and
 * resizing averages the area that each new pixel covers.
 */
#include <gtest/gtest.h>

#include "GUI/online/NewsFeedComponent.h"
#include "GUI/online/NewsPictureDecoder.h"
#include "files/PictureThread.h"
#include "online/OnlineTestData.h"
#include "support/ChildTestProcess.h"
#include "support/TestEnvironment.h"

#include <chrono>
#include <iostream>

using thud::test::ChildTestProcess;
using thud::test::OnlineTestData;
using thud::test::TestEnvironment;

namespace
{
// Gives the announcement the bytes as its small picture; the id keeps the rows apart.
Announcement announcementWithPicture (int id, const juce::MemoryBlock& png)
{
    Announcement a (juce::JSON::parse ("{\"id\":" + juce::String (id) + ",\"title\":\"News\"}"));
    a.setSmallPicture (png);
    return a;
}

/** The rows' decoded pictures, read on the message thread. */
juce::Array<juce::Image> picturesOf (NewsFeedComponent& panel)
{
    // Images are read on the message thread, where the rows are updated.
    juce::Array<juce::Image> pictures;
    TestEnvironment::runOnMessageThread ([&] {
        for (int i = 0; i < panel.getNumRows(); ++i)
            pictures.add (panel.getRow (i)->getPicture().getImage());
    });
    return pictures;
}
}

TEST (NewsPictureDecoder, APictureIsDecodedAtTheSizeItIsDrawnNeverLarger)
{
    struct Case
    {
        juce::Rectangle<int> picture, area;
        float scale;
        juce::Rectangle<int> expected;
    };
    // A 1024 x 1024 picture in a 48 x 74 area is fitted to 48 x 48 and then scaled: 96 x 96 at 2.
    // At 1.5, 1024 x 512 fits to 48 x 24, which gives 72 x 36. A 16 x 12 picture stays 16 x 12. An
    // empty area or picture gives an empty size.
    const Case cases[] = {
        { { 1024, 1024 }, { 48, 74 }, 1.0f, { 48, 48 } },
        { { 1024, 1024 }, { 48, 74 }, 2.0f, { 96, 96 } },
        { { 1024, 512 }, { 48, 74 }, 1.5f, { 72, 36 } },
        { { 16, 12 }, { 48, 74 }, 2.0f, { 16, 12 } },   // never enlarged: the place scales it
        { { 16, 12 }, { 0, 74 }, 1.0f, {} },
        { {}, { 48, 74 }, 1.0f, {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (NewsPictureDecoder::getDecodedSize (c.picture, c.area, c.scale), c.expected) << c.picture.toString() << " " << c.scale;
}

TEST (NewsPictureDecoder, PicturesAreDecodedOnlyOnceDrawnAtTheirDrawnSizeWithinTheBudget)
{
    // The cache of the case: 50 announcements, each with a stored 1024 x 1024 PNG.
    std::unique_ptr<NewsFeedComponent> panel;
    TestEnvironment::runOnMessageThread ([&] {
        panel = std::make_unique<NewsFeedComponent>();
        panel->setSize (300, 500);

        // Each picture's colour differs by i, so no two pictures have the same content.
        for (int i = 0; i < 50; ++i)
            panel->addAnnouncement (announcementWithPicture (i, OnlineTestData::png (1024, 1024, juce::Colour ((juce::uint32) (0xff000000 + i)))));

        panel->getAnimator().cancelAllAnimations (true);
    });

    // Built, laid out, never drawn: nothing decoded, though every row keeps the picture's place.
    TestEnvironment::flushMessageThread();
    for (const auto& picture : picturesOf (*panel))
        EXPECT_TRUE (picture.isNull());

    for (const auto scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        int drawnRows = 0;
        juce::Array<juce::Rectangle<int>> expected;

        TestEnvironment::runOnMessageThread ([&] {
            // Drawing at this scale is what sends the decode requests.
            panel->createComponentSnapshot (panel->getLocalBounds(), true, scale);

            for (int i = 0; i < panel->getNumRows(); ++i)
            {
                auto& place = panel->getRow (i)->getPicture();
                EXPECT_TRUE (place.isVisible());
                // The expected size is worked out the same way as in the size test, from each
                // row's picture place. An empty result means the row gets nothing.
                expected.add (NewsPictureDecoder::getDecodedSize ({ 1024, 1024 }, place.getLocalBounds(), scale));
                drawnRows += expected.getLast().isEmpty() ? 0 : 1;
            }
        });

        // Six rows fit the panel (the last in part); the rest have no room and get nothing.
        EXPECT_EQ (drawnRows, 6);
        ASSERT_TRUE (TestEnvironment::waitUntil ([&] {
            const auto pictures = picturesOf (*panel);
            for (int i = 0; i < pictures.size(); ++i)
                if (pictures[i].getBounds() != expected[i])
                    return false;
            return true;
        }));

        juce::int64 pixels = 0;
        for (const auto& picture : picturesOf (*panel))
            pixels += (juce::int64) picture.getWidth() * picture.getHeight();
        // The total number of kept pixels stays within the decoder's budget at both scales.
        EXPECT_LE (pixels, NewsPictureDecoder::maxTotalPixels);

        // Each picture was decoded once, when first drawn; the other sizes come from the kept copy.
        EXPECT_EQ (panel->getPictureDecoder().getNumDecodes(), 6);
    }

    // A new list with the same pictures (as a cache read brings them: new bytes, same content)
    // is drawn from what was kept.
    TestEnvironment::runOnMessageThread ([&] {
        // The new list has freshly generated bytes with the same pixels. The kept copies are still
        // found.
        panel->clear();
        for (int i = 0; i < 50; ++i)
            panel->addAnnouncement (announcementWithPicture (i, OnlineTestData::png (1024, 1024, juce::Colour ((juce::uint32) (0xff000000 + i)))));
        panel->getAnimator().cancelAllAnimations (true);
        panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f);
    });
    // Row 5 is the last drawn row, so once it has a picture all six are done.
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return picturesOf (*panel)[5].isValid(); }));
    EXPECT_EQ (panel->getPictureDecoder().getNumDecodes(), 6);

    TestEnvironment::runOnMessageThread ([&] { panel.reset(); });
}

TEST (NewsPictureDecoder, DeletingADecoderWaitsForTheDecodeInProgressOnlyWhenItIsTheLastHolderOfTheThread)
{
    // Counts deliveries; a delivery after its decoder is gone would show as a non-zero count.
    struct Receiver : NewsPictureDecoder::Client
    {
        std::atomic<int> calls { 0 };
        void pictureDecoded (const juce::Image&) override { ++calls; }
    };

    // A decode that goes on until the test lets it end, and then takes a while.
    auto started = std::make_shared<std::atomic<bool>> (false);
    auto release = std::make_shared<std::atomic<bool>> (false);
    auto done = std::make_shared<std::atomic<bool>> (false);
    const auto slowDecode = [started, release, done] (const juce::MemoryBlock&) {
        *started = true;
        TestEnvironment::waitUntil ([release] { return release->load(); });
        // Filling a large image makes the decode take a while after it is released.
        juce::Image large (juce::Image::ARGB, 2048, 2048, false);
        large.clear (large.getBounds(), juce::Colours::red);
        *done = true;
        return juce::Image (juce::Image::ARGB, 8, 8, true);
    };

    const auto a = announcementWithPicture (1, OnlineTestData::png (64, 64));
    Receiver first, second;
    std::unique_ptr<NewsPictureDecoder> decoder;

    // The plug-in instance, which outlives its window, holds the thread as well.
    auto instance = std::make_unique<juce::SharedResourcePointer<PictureThread>>();

    TestEnvironment::runOnMessageThread ([&] {
        decoder = std::make_unique<NewsPictureDecoder> (slowDecode);
        // Both requests are accepted. The second waits behind the first, whose decode blocks.
        EXPECT_TRUE (decoder->request (first, a, { 8, 8 }));
        EXPECT_TRUE (decoder->request (second, announcementWithPicture (2, OnlineTestData::png (32, 32)), { 8, 8 }));
    });
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return started->load(); }));

    // The editor closes while the picture is being decoded: the decoder goes at once.
    TestEnvironment::runOnMessageThread ([&] { decoder.reset(); });
    EXPECT_FALSE (release->load());

    // The thread is still running because the instance holds it.
    EXPECT_EQ (TestEnvironment::countThreadsNamed ("News pictures"), 1);

    // The instance goes last: the decode in flight is waited for, and the thread ends.
    *release = true;
    // The instance is the last holder. Destroying it waits for the decode, so done is already true
    // on the next line.
    instance.reset();
    EXPECT_TRUE (done->load());
    EXPECT_TRUE (TestEnvironment::waitUntil ([] { return TestEnvironment::countThreadsNamed ("News pictures") == 0; }));
    // Any callbacks posted to the message thread would have run by now. None reach either
    // receiver.
    TestEnvironment::flushMessageThread();
    EXPECT_EQ (first.calls.load(), 0);
    EXPECT_EQ (second.calls.load(), 0);
}

TEST (NewsPictureDecoder, RequestsBeyondTheBudgetGetNoPictureUntilAShareIsFreed)
{
    struct Receiver : NewsPictureDecoder::Client
    {
        std::atomic<int> calls { 0 };
        juce::Image picture;
        void pictureDecoded (const juce::Image& p) override
        {
            picture = p;
            ++calls;
        }
    };

    const auto a = announcementWithPicture (1, OnlineTestData::png (1024, 1024));
    Receiver first, second;
    std::unique_ptr<NewsPictureDecoder> decoder;

    TestEnvironment::runOnMessageThread ([&] {
        decoder = std::make_unique<NewsPictureDecoder>();
        EXPECT_TRUE (decoder->request (first, a, { 1024, 1024 }));   // the whole budget
        // Even a 1 x 1 request is refused while the first request holds the whole budget.
        EXPECT_FALSE (decoder->request (second, a, { 1, 1 }));
        EXPECT_FALSE (decoder->request (second, Announcement(), { 10, 10 }));   // no picture at all
    });
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return first.calls.load() == 1; }));

    TestEnvironment::runOnMessageThread ([&] {
        EXPECT_EQ (first.picture.getBounds(), juce::Rectangle<int> (1024, 1024));
        // Cancelling the first receiver gives its share back, so a 64 x 64 request fits.
        decoder->cancel (first);
        EXPECT_TRUE (decoder->request (second, a, { 64, 64 }));
    });
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return second.calls.load() == 1; }));
    TestEnvironment::runOnMessageThread ([&] {
        EXPECT_EQ (second.picture.getBounds(), juce::Rectangle<int> (64, 64));
        decoder.reset();
    });
    // The first receiver is not called again after being cancelled.
    EXPECT_EQ (first.calls.load(), 1);
}

TEST (NewsPictureDecoder, HostileGifsGiveRowsWithoutPicturesAndAWholeOneGivesItsPicture)
{
    // Pixel index is row % 2, so even rows use colour 0 (red) and odd rows use colour 1 (blue).
    std::vector<int> indices;
    for (int i = 0; i < 48 * 48; ++i)
        indices.push_back ((i / 48) % 2);
    const juce::MemoryBlock pictures[] = {
        OnlineTestData::codeTableLoopGif(),
        OnlineTestData::cutGif(),
        OnlineTestData::gifWithCodes (48, 48, OnlineTestData::gifLiterals (indices), true, { juce::Colours::red, juce::Colours::blue }),
    };

    std::unique_ptr<NewsFeedComponent> panel;
    TestEnvironment::runOnMessageThread ([&] {
        panel = std::make_unique<NewsFeedComponent>();
        panel->setSize (300, 500);
        for (int i = 0; i < (int) std::size (pictures); ++i)
            panel->addAnnouncement (announcementWithPicture (i, pictures[i]));
        panel->getAnimator().cancelAllAnimations (true);
        panel->createComponentSnapshot (panel->getLocalBounds());
    });

    // Failed decodes count too, so 3 means every picture was tried.
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return panel->getPictureDecoder().getNumDecodes() == 3 && picturesOf (*panel)[2].isValid(); }));
    TestEnvironment::flushMessageThread();
    const auto shown = picturesOf (*panel);
    EXPECT_TRUE (shown[0].isNull());
    EXPECT_TRUE (shown[1].isNull());
    // Pixel (0, 0) is in row 0, so it is red.
    EXPECT_EQ (shown[2].getPixelAt (0, 0), juce::Colours::red);
    TestEnvironment::runOnMessageThread ([&] { panel.reset(); });
}

TEST (NewsPictureDecoder, APictureInFlightWhileJuceShutsDownIsWaitedForWhenTheLastDecoderGoes)
{
    // A child process whose one decoder is deleted while its picture is being decoded; the
    // process then ends as it would, JUCE shutting down and the exit handlers running. The
    // decode goes on until the decoder is being deleted, then gives a picture that is made
    // smaller to be kept and larger again to be drawn.
    if (ChildTestProcess::role() == "in flight")
    {
        // These are static so the decode lambda and the wait condition can reach them without
        // capturing.
        static std::atomic<bool> started { false }, deleting { false };
        const juce::Image large (juce::Image::ARGB, 1024, 1024, true);
        const auto slowDecode = [large] (const juce::MemoryBlock&) {
            started = true;
            // The decode blocks until just before the decoder is reset, so the reset happens with
            // the decode in flight.
            TestEnvironment::waitUntil ([] { return deleting.load(); });
            return large;
        };

        struct Receiver : NewsPictureDecoder::Client
        {
            void pictureDecoded (const juce::Image&) override {}
        } receiver;

        std::unique_ptr<NewsPictureDecoder> decoder;
        const auto a = announcementWithPicture (1, OnlineTestData::png (1024, 1024));
        TestEnvironment::runOnMessageThread ([&] {
            decoder = std::make_unique<NewsPictureDecoder> (slowDecode);
            EXPECT_TRUE (decoder->request (receiver, a, { 1000, 1000 }));
        });
        ASSERT_TRUE (TestEnvironment::waitUntil ([] { return started.load(); }));

        TestEnvironment::runOnMessageThread ([&] {
            const auto before = std::chrono::steady_clock::now();
            deleting = true;
            // This is the last reference to the thread, so the reset waits for the decode. The
            // time taken is printed to the log.
            decoder.reset();
            std::cout << "closed in " << std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - before).count() << " ms" << std::endl;
        });
        // The child ends here, and its normal exit runs JUCE shutdown and the exit handlers.
        return;
    }

    ChildTestProcess child ("in flight");
    // The child must exit with 0. On failure its log is shown.
    EXPECT_EQ (child.waitForExit(), 0) << child.getLog();
    const auto log = child.getLog();
    // These are the report lines of sanitizers, JUCE's leak detector and its assertions, and
    // runtime checks.
    for (auto* report : { "Sanitizer", "Leaked objects", "JUCE Assertion", "runtime error" })
        EXPECT_FALSE (log.contains (report)) << log;
    // This echoes the child's timing line into the parent's output.
    std::cout << log.fromFirstOccurrenceOf ("closed in", true, false).upToFirstOccurrenceOf ("\n", false, false) << std::endl;
}

TEST (NewsPictureDecoder, APictureIsResizedByAveragingTheAreaEachPixelCovers)
{
    // Fills the image row by row from the listed ARGB values.
    const auto picture = [] (int w, int h, std::initializer_list<juce::uint32> pixels, juce::Image::PixelFormat format = juce::Image::ARGB) {
        juce::Image image (format, w, h, true);
        int i = 0;
        for (auto argb : pixels)
            image.setPixelAt (i % w, i / w, juce::Colour (argb)), ++i;
        return image;
    };
    struct Case
    {
        const char* name;
        juce::Image source;
        int w, h;
        std::vector<juce::uint32> expected;   // row by row
    };
    const Case cases[] = {
        { "halves kept", picture (4, 2, { 0xffff0000, 0xffff0000, 0xff0000ff, 0xff0000ff, 0xffff0000, 0xffff0000, 0xff0000ff, 0xff0000ff }), 2, 1, { 0xffff0000, 0xff0000ff } },
        { "two parts red, one blue", picture (3, 1, { 0xffff0000, 0xffff0000, 0xff0000ff }), 1, 1, { 0xffaa0055 } },
        { "a third of each pixel", picture (2, 1, { 0xffff0000, 0xff0000ff }, juce::Image::RGB), 3, 1, { 0xffff0000, 0xff800080, 0xff0000ff } },
        { "enlarged", picture (2, 1, { 0xff00ff00, 0xff000000 }), 4, 2, { 0xff00ff00, 0xff00ff00, 0xff000000, 0xff000000, 0xff00ff00, 0xff00ff00, 0xff000000, 0xff000000 } },
        { "half clear", picture (2, 1, { 0xffffffff, 0x00000000 }), 1, 1, { 0x80ffffff } },
    };

    for (const auto& c : cases)
    {
        const auto resized = NewsPictureDecoder::resize (c.source, c.w, c.h);
        ASSERT_EQ (resized.getBounds(), juce::Rectangle<int> (c.w, c.h)) << c.name;
        for (int i = 0; i < c.w * c.h; ++i)
            EXPECT_EQ (resized.getPixelAt (i % c.w, i / c.w).getARGB(), c.expected[(size_t) i]) << c.name << " pixel " << i;
    }

    // A null image resizes to a null image.
    EXPECT_TRUE (NewsPictureDecoder::resize ({}, 4, 4).isNull());
}
