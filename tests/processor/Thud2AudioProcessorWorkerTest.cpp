#include <gtest/gtest.h>

#include "processor/Thud2AudioProcessor.h"
#include "engine/SynthTestRig.h"
#include "support/TestEnvironment.h"

using thud::test::TestEnvironment;

namespace
{
/** The largest click file a layer reads whole: three seconds of stereo at the highest rate. */
juce::File writeLargestClick()
{
    const auto file = TestEnvironment::getHome().getChildFile ("largest-click.wav");
    juce::AudioBuffer<float> content (2, (int) (ThudClick::maximumSeconds * ThudClick::maximumFileRate));

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < content.getNumSamples(); ++i)
            content.setSample (c, i, (float) (i % 100) / 200.0f);

    EXPECT_TRUE (thud::test::writeTestWav (file, content, ThudClick::maximumFileRate));
    return file;
}
}

// An instance that closes while its worker is busy (a click file being read, envelope
// tables, an export) stops the job that runs, drops the jobs that wait, and leaves
// nothing running on what it has destroyed. The sanitizer trees check the last part.
TEST (Thud2AudioProcessorWorker, ClosingWhileTheWorkerIsBusyIsClean)
{
    const auto largest = writeLargestClick();

    enum class Moment
    {
        whileTheJobsWait,
        whileTheClickIsRead
    };

    for (const auto moment : { Moment::whileTheJobsWait, Moment::whileTheClickIsRead })
    {
        SCOPED_TRACE (moment == Moment::whileTheJobsWait ? "jobs waiting" : "click being read");

        // Outlive the processor: the holding job reads them until the worker stops it.
        juce::WaitableEvent held, released { true };
        auto processor = std::make_unique<Thud2AudioProcessor>();
        auto& worker = processor->getWorker();
        processor->prepareToPlay (48000.0, 256);
        ASSERT_TRUE (worker.waitUntilIdle (TestEnvironment::generousTimeoutMs));

        if (moment == Moment::whileTheJobsWait)
        {
            worker.post (&held, [&] {
                held.signal();

                while (! released.wait (1) && ! worker.shouldStop())
                    ;
            });

            ASSERT_TRUE (held.wait (TestEnvironment::generousTimeoutMs));
        }

        processor->getSynth().setClickFile (0, largest.getFullPathName());
        processor->getSubAmpEnvelope().resetNodes (1.0f, 0.0f);
        processor->getClickAmpEnvelope (1)->addNode (0.4f, 0.3f);
        processor->getRenderer().startRendering();

        if (moment == Moment::whileTheJobsWait)
            EXPECT_FALSE (worker.isIdle());
        else
            ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return processor->getClick (0)->getFileSampleRate() != 0.0f; }));

        processor.reset();
    }
}

// CLEAR CACHE while the worker renders hit after hit: a hit written during the removal is a
// new hit, not one that could not be removed. Every hit here can be removed, so no clearing
// may report a failure, whenever in the clearing the worker's file lands. (The moment is not
// steered: a clearing that counted afterwards what stayed recorded failed about once in
// three hundred renderings.)
TEST (Thud2AudioProcessorWorker, AHitWrittenWhileTheCacheIsClearedIsNoFailure)
{
    Thud2AudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    processor.getSubAmpEnvelope().resetNodes (1.0f, 0.0f);   // a short hit: many renderings

    auto& renderer = processor.getRenderer();
    int clearings = 0, failed = 0, removed = 0;

    for (int hit = 0; hit < 50; ++hit)
    {
        renderer.startRendering();

        while (renderer.isRendering())
        {
            const auto cleared = processor.clearRenderedHits();
            failed += cleared.failed;
            removed += cleared.removed;
            ++clearings;
        }
    }

    const auto last = processor.clearRenderedHits();
    EXPECT_EQ (failed + last.failed, 0) << "in " << clearings << " clearings";
    EXPECT_GT (removed + last.removed, 0);
    EXPECT_TRUE (renderer.getWrittenFiles().isEmpty());
}
