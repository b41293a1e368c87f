/*
 * Tests ThudClick, a click layer that reads an audio file on a shared BackgroundWorker and
 * publishes it as a sample that readers fetch with getSample and keep while they use it. The
 * fixture makes a fresh temporary folder per test and writes WAV or AIFF files into it with known
 * values. loadAndWait requests a file and polls isLoading until the load is over. ChangeCounter
 * counts the change messages a layer sends, so tests can demand exactly one message per load or
 * setter. ThudClickLoadingTest blocks the worker with a job of its own to test queued, replaced
 * and abandoned loads.
 */
#include <gtest/gtest.h>

#include "engine/ThudClick.h"
#include "support/ChangeCounter.h"
#include "support/TestEnvironment.h"

#include <atomic>
#include <functional>
#include <thread>

using thud::test::ChangeCounter;
using thud::test::TestEnvironment;

namespace
{
/** Writes an audio file whose sample (channel, frame) is value (channel, frame). */
juce::File writeAudioFile (const juce::File& file, juce::AudioFormat& format, double rate,
                           int numChannels, int numFrames,
                           const std::function<float (int, int)>& value)
{
    // The old file is deleted first so that the new stream starts from an empty file rather than
    // after the old contents.
    file.deleteFile();
    juce::AudioBuffer<float> buffer (numChannels, numFrames);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numFrames; ++i)
            buffer.setSample (c, i, value (c, i));

    // The writer takes over the released stream. 24-bit depth is what exactValue is built to
    // survive without rounding.
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (file.createOutputStream().release(),
                                                                             rate, (unsigned int) numChannels,
                                                                             24, {}, 0));
    // EXPECT rather than ASSERT, so the file is still returned and the test can go on.
    EXPECT_NE (writer, nullptr);

    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (buffer, 0, numFrames);

    return file;
}

juce::File writeWav (const juce::File& file, double rate, int numChannels, int numFrames,
                     const std::function<float (int, int)>& value)
{
    juce::WavAudioFormat wav;
    return writeAudioFile (file, wav, rate, numChannels, numFrames, value);
}

/** A value that 24-bit files keep exactly: n / 2^12 for small n. */
float exactValue (int channel, int frame)
{
    // Values run from −500 to 499 plus 7 per channel, over 4096. Channel 1, frame 1001 gives (1 −
    // 500 + 7) / 4096 = −492 / 4096.
    return (float) ((frame % 1000) - 500 + channel * 7) / 4096.0f;
}

class ThudClickTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // getNonexistentSibling gives each test a folder that does not exist yet, so leftovers
        // from other runs cannot interfere.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("clicks")
                     .getNonexistentSibling();
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override
    {
        folder.deleteRecursively();
    }

    static void loadAndWait (ThudClick& click, const juce::String& path)
    {
        click.setFile (path);
        ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return ! click.isLoading(); }));
    }

    BackgroundWorker worker;
    juce::File folder;
};
}

TEST_F (ThudClickTest, LoadsAtMostThreeSecondsOfAStereoFile)
{
    // 480000 frames is ten seconds at 48000 Hz. The three-second cap keeps 3 × 48000 = 144000
    // frames.
    const auto file = writeWav (folder.getChildFile ("long.wav"), 48000.0, 2, 480000, exactValue);

    ThudClick click (worker);
    loadAndWait (click, file.getFullPathName());

    const auto sample = click.getSample();
    ASSERT_NE (sample, nullptr);
    EXPECT_EQ (sample->getNumFrames(), 144000);
    EXPECT_EQ (sample->getBuffer().getNumChannels(), 2);
    EXPECT_EQ (sample->getSampleRate(), 48000.0);
    EXPECT_EQ (click.getFileSampleRate(), 48000.0f);

    // These are the first, second, a middle and the last loaded frame.
    for (int i : { 0, 1, 999, 143999 })
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (sample->getBuffer().getSample (0, i), exactValue (0, i));
        EXPECT_EQ (sample->getBuffer().getSample (1, i), exactValue (1, i));
    }
}

TEST_F (ThudClickTest, ShortFilesLoadWholeAndGiveTwoChannels)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;

    struct Case
    {
        const char* name;
        juce::AudioFormat& format;
        int channels;
    };
    const Case cases[] = { { "mono.wav", wav, 1 },
                           { "stereo.aiff", aiff, 2 },
                           { "four.wav", wav, 4 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // 5000 frames is well under three seconds at 44100 Hz, so the whole file is expected.
        const auto file = writeAudioFile (folder.getChildFile (c.name), c.format, 44100.0, c.channels, 5000, exactValue);

        ThudClick click (worker);
        loadAndWait (click, file.getFullPathName());

        const auto sample = click.getSample();
        ASSERT_NE (sample, nullptr);
        ASSERT_EQ (sample->getNumFrames(), 5000);
        EXPECT_EQ (sample->getSampleRate(), 44100.0);

        // A mono file plays its one channel on both sides; wider files give their first two.
        const auto rightSource = c.channels == 1 ? 0 : 1;

        for (int i = 0; i < 5000; i += 499)
        {
            EXPECT_EQ (sample->getBuffer().getSample (0, i), exactValue (0, i));
            EXPECT_EQ (sample->getBuffer().getSample (1, i), exactValue (rightSource, i));
        }
    }
}

TEST_F (ThudClickTest, FilesWithoutSoundLeaveNoSampleAndSendOneChangeMessage)
{
    const auto good = writeWav (folder.getChildFile ("good.wav"), 48000.0, 1, 1000, exactValue);
    // A stereo file with zero frames.
    const auto empty = writeWav (folder.getChildFile ("empty.wav"), 48000.0, 2, 0, exactValue);
    const auto corrupt = folder.getChildFile ("corrupt.wav");
    corrupt.replaceWithText ("RIFF this is not a wave file at all, only text");
    const auto truncated = folder.getChildFile ("truncated.wav");
    {
        juce::MemoryBlock bytes;
        good.loadFileAsData (bytes);
        // Only the first 30 bytes of a valid file are kept, which cuts it off inside its header.
        truncated.replaceWithData (bytes.getData(), 30);
    }
    const auto noBytes = folder.getChildFile ("nothing.wav");
    noBytes.create();

    struct Case
    {
        const char* name;
        juce::String path;
    };
    const Case cases[] = { { "missing file", folder.getChildFile ("missing.wav").getFullPathName() },
                           { "empty path", {} },
                           { "folder", folder.getFullPathName() },
                           { "no frames", empty.getFullPathName() },
                           { "not audio", corrupt.getFullPathName() },
                           { "truncated header", truncated.getFullPathName() },
                           { "zero bytes", noBytes.getFullPathName() } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        ThudClick click (worker);
        // A good file is loaded first, so each failing load must also clear an existing sample.
        loadAndWait (click, good.getFullPathName());
        ASSERT_NE (click.getSample(), nullptr);

        // The counter is attached after the good load, so it counts only the failing load's
        // messages.
        ChangeCounter changes (click);
        loadAndWait (click, c.path);

        EXPECT_EQ (click.getSample(), nullptr);
        EXPECT_EQ (click.getStartSample(), 0);
        EXPECT_EQ (click.getPlayableLength(), 0);
        EXPECT_EQ (changes.delivered(), 1);
    }
}

TEST_F (ThudClickTest, SettingTheSamePathAgainDoesNotReload)
{
    const auto file = writeWav (folder.getChildFile ("a.wav"), 48000.0, 1, 1000, exactValue);

    // The path is given to the constructor here rather than through setFile.
    ThudClick click (worker, file.getFullPathName());
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return ! click.isLoading(); }));
    const auto first = click.getSample();
    ASSERT_NE (first, nullptr);

    ChangeCounter changes (click);
    // The file on disk is rewritten with 2000 frames. Requesting the same path must not read it
    // again.
    writeWav (file, 48000.0, 1, 2000, exactValue);
    loadAndWait (click, file.getFullPathName());

    EXPECT_EQ (click.getSample(), first);
    EXPECT_EQ (changes.delivered(), 0);
}

TEST_F (ThudClickTest, StartAndPlayableLengthFollowTheSample)
{
    const auto file = writeWav (folder.getChildFile ("ten.wav"), 48000.0, 1, 10, exactValue);

    ThudClick click (worker);
    loadAndWait (click, file.getFullPathName());
    const auto sample = click.getSample();
    ASSERT_NE (sample, nullptr);

    struct Case
    {
        float start, fraction;
        int startFrame, playable;
    };
    // The cases fit startFrame = start × 9 rounded down and playable = fraction × (10 −
    // startFrame) rounded down. For example, 0.5 gives frame 4, and 0.5 × 6 = 3 playable frames.
    const Case cases[] = { { 1.0f, 1.0f, 9, 1 },   // the last frame only
                           { 1.0f, 0.99f, 9, 0 },
                           { 0.0f, 1.0f, 0, 10 },
                           { 0.5f, 0.5f, 4, 3 },
                           { 0.0f, 0.0f, 0, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.start) + " " + juce::String (c.fraction));
        click.setStart (c.start);
        click.setLengthFraction (c.fraction);

        EXPECT_EQ (click.getStartSample (*sample), c.startFrame);
        EXPECT_EQ (click.getPlayableLength (*sample), c.playable);
        // The overloads without an argument must agree with the ones given the current sample.
        EXPECT_EQ (click.getStartSample(), c.startFrame);
        EXPECT_EQ (click.getPlayableLength(), c.playable);
    }
}

TEST_F (ThudClickTest, SettersClampAndTellListenersOfChanges)
{
    struct Case
    {
        const char* name;
        std::function<void (ThudClick&)> set;
        std::function<float (const ThudClick&)> get;
        float expected;
        int messages;
    };

    // A message is expected only when the clamped value differs from a fresh layer's value. The
    // zero-message cases thus expect a default pitch of 1, a length of 3000 ms, a start of 1 and a
    // gain of 1. Pan, tone and keytrack expect no message at all.
    const Case cases[] = {
        { "pitch floor", [] (ThudClick& c) { c.setPitch (0.05f); }, [] (const ThudClick& c) { return c.getPitch(); }, 0.1f, 1 },
        { "pitch unchanged", [] (ThudClick& c) { c.setPitch (1.0f); }, [] (const ThudClick& c) { return c.getPitch(); }, 1.0f, 0 },
        { "length ms floor", [] (ThudClick& c) { c.setLengthMs (10.0f); }, [] (const ThudClick& c) { return c.getLengthMs(); }, 50.0f, 1 },
        { "length ms ceiling", [] (ThudClick& c) { c.setLengthMs (5000.0f); }, [] (const ThudClick& c) { return c.getLengthMs(); }, 3000.0f, 0 },
        { "start above 1", [] (ThudClick& c) { c.setStart (1.5f); }, [] (const ThudClick& c) { return c.getStart(); }, 1.0f, 0 },
        { "start below 0", [] (ThudClick& c) { c.setStart (-0.5f); }, [] (const ThudClick& c) { return c.getStart(); }, 0.0f, 1 },
        { "fraction below 0", [] (ThudClick& c) { c.setLengthFraction (-2.0f); }, [] (const ThudClick& c) { return c.getLengthFraction(); }, 0.0f, 1 },
        { "gain", [] (ThudClick& c) { c.setGain (0.25f); }, [] (const ThudClick& c) { return c.getGain(); }, 0.25f, 1 },
        { "gain unchanged", [] (ThudClick& c) { c.setGain (1.0f); }, [] (const ThudClick& c) { return c.getGain(); }, 1.0f, 0 },
        { "phase", [] (ThudClick& c) { c.setPhaseInvert (true); }, [] (const ThudClick& c) { return c.getPhaseInvert() ? 1.0f : 0.0f; }, 1.0f, 1 },
        { "pan is silent", [] (ThudClick& c) { c.setPan (0.0f); }, [] (const ThudClick& c) { return c.getPan(); }, 0.0f, 0 },
        { "tone is silent", [] (ThudClick& c) { c.setTone (0.9f); }, [] (const ThudClick& c) { return c.getTone(); }, 0.9f, 0 },
        { "keytrack is silent", [] (ThudClick& c) { c.setKeytrack (true); }, [] (const ThudClick& c) { return c.getKeytrack() ? 1.0f : 0.0f; }, 1.0f, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ThudClick click (worker);
        ChangeCounter changes (click);

        c.set (click);

        EXPECT_EQ (c.get (click), c.expected);
        EXPECT_EQ (changes.delivered(), c.messages);
    }
}

// Swaps the layer's file again and again while another thread renders from
// whatever sample is current, as a voice does once per block. Every buffer a
// reader holds must stay whole and alive until the reader lets it go.
TEST_F (ThudClickTest, SwappingFilesWhileAVoiceRendersIsSafe)
{
    constexpr int numFiles = 4;
    juce::StringArray paths;

    for (int f = 0; f < numFiles; ++f)
    {
        // File f holds the level (f + 1) / 8 in every frame and has 2000 + 20000 × f frames. Odd f
        // gives a stereo file.
        const auto level = (float) (f + 1) / 8.0f;
        const auto frames = 2000 + f * 20000;
        paths.add (writeWav (folder.getChildFile ("click" + juce::String (f) + ".wav"),
                             48000.0, 1 + f % 2, frames, [level] (int, int) { return level; })
                       .getFullPathName());
    }

    // A missing path is also in the rotation, so the sample regularly drops to null.
    paths.add (folder.getChildFile ("missing.wav").getFullPathName());

    ThudClick click (worker);
    // Start 0 makes the reader check every playable frame from the first one.
    click.setStart (0.0f);
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, torn { 0 };

    std::thread voice ([&] {
        while (! stop.load())
        {
            // The reader keeps this sample for the whole check while other loads publish newer
            // ones.
            const auto sample = click.getSample();

            if (sample == nullptr)
            {
                ++blocks;
                continue;
            }

            // A whole sample holds one level in every frame of both channels.
            const auto& buffer = sample->getBuffer();
            const auto level = buffer.getSample (0, 0);
            // The end is worked out from the same sample the reader holds, so it cannot exceed
            // that buffer.
            const auto end = click.getStartSample (*sample) + click.getPlayableLength (*sample);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < end; ++i)
                    if (buffer.getSample (c, i) != level)
                        ++torn;

            ++blocks;
        }
    });

    // 100 swaps go in rotation. Every tenth one waits for its load to finish, so some loads
    // publish while others are replaced before they are done.
    for (int i = 0; i < 100; ++i)
    {
        click.setFile (paths[i % paths.size()]);

        if (i % 10 == 0)
            ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return ! click.isLoading(); }));
    }

    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return ! click.isLoading(); }));
    stop = true;
    voice.join();

    EXPECT_EQ (torn.load(), 0);
    EXPECT_GT (blocks.load(), 0);

    // Once the swaps are over, a load behaves as always.
    loadAndWait (click, paths[1]);
    const auto sample = click.getSample();
    ASSERT_NE (sample, nullptr);
    EXPECT_EQ (sample->getNumFrames(), 22000);
    EXPECT_EQ (sample->getBuffer().getSample (1, 21999), 0.25f);
}

//==============================================================================
// The worker that loads the files is shared with other work: a load waits its turn,
// a newer file replaces or stops an older one, and a layer that goes takes its load
// with it.
class ThudClickLoadingTest : public ThudClickTest
{
protected:
    // The holding job reads the events below: it ends before they go.
    ~ThudClickLoadingTest() override { worker.stop(); }

    /** Holds the worker with a job of its own until release() (or until the worker stops). */
    void holdWorker()
    {
        // The job is posted under the key &held. It signals that it runs, then polls every
        // millisecond until it is released or the worker stops.
        worker.post (&held, [this] {
            held.signal();

            while (! released.wait (1) && ! worker.shouldStop())
                ;
        });

        // Waiting for held ensures the worker is busy before the test requests any load.
        ASSERT_TRUE (held.wait (TestEnvironment::generousTimeoutMs));
    }

    void release() { released.signal(); }

    /** The largest file a layer reads whole: three seconds at the highest rate. */
    juce::File writeLargestFile()
    {
        // The frame count is maximumSeconds × maximumFileRate, the most a layer keeps from a file.
        const auto frames = (int) (ThudClick::maximumSeconds * ThudClick::maximumFileRate);
        return writeWav (folder.getChildFile ("largest.wav"), ThudClick::maximumFileRate, 2, frames, exactValue);
    }

    // released is manual-reset, so once signalled it stays signalled. held is auto-reset.
    juce::WaitableEvent held, released { true };
};

TEST_F (ThudClickLoadingTest, TheLastFileAskedForWins)
{
    const auto a = writeWav (folder.getChildFile ("a.wav"), 48000.0, 1, 1000, exactValue);
    const auto b = writeWav (folder.getChildFile ("b.wav"), 48000.0, 1, 2000, exactValue);
    const auto largest = writeLargestFile();

    // Asked for while the worker is busy: only the last one is read.
    ThudClick click (worker);
    ChangeCounter changes (click);
    holdWorker();
    click.setFile (a.getFullPathName());
    click.setFile (b.getFullPathName());
    // A load that is only queued already counts as loading.
    EXPECT_TRUE (click.isLoading());
    release();

    ASSERT_TRUE (worker.waitUntilIdle (TestEnvironment::generousTimeoutMs));
    EXPECT_FALSE (click.isLoading());
    ASSERT_NE (click.getSample(), nullptr);
    EXPECT_EQ (click.getSample()->getNumFrames(), 2000);
    EXPECT_EQ (changes.delivered(), 1) << "one load, one message";

    // Asked for while an older file is being read: the older load stops unpublished.
    click.setFile (largest.getFullPathName());
    // The large file's rate becomes visible before the whole file is read, which the test takes as
    // the sign that the read is under way.
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return click.getFileSampleRate() == (float) ThudClick::maximumFileRate; }));
    click.setFile (a.getFullPathName());

    ASSERT_TRUE (worker.waitUntilIdle (TestEnvironment::generousTimeoutMs));
    ASSERT_NE (click.getSample(), nullptr);
    EXPECT_EQ (click.getSample()->getNumFrames(), 1000);
}

TEST_F (ThudClickLoadingTest, ALayerThatGoesWhileItsFileLoadsStopsTheLoad)
{
    const auto largest = writeLargestFile();

    // While the file is read: the destructor stops the load and returns once it has ended.
    for (int i = 0; i < 3; ++i)
    {
        auto click = std::make_unique<ThudClick> (worker, largest.getFullPathName());
        ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return click->getFileSampleRate() != 0.0f; }));
        click.reset();
        // The worker is idle right after the reset, so the destructor returned only after the load
        // had ended.
        EXPECT_TRUE (worker.isIdle());
    }

    // While the load still waits for the worker: it never starts, and the destructor
    // does not wait for the other work.
    holdWorker();
    auto click = std::make_unique<ThudClick> (worker, largest.getFullPathName());
    click.reset();
    release();
    // Once released, the holding job ends and the worker runs no load for the layer that is gone.
    EXPECT_TRUE (worker.waitUntilIdle (TestEnvironment::generousTimeoutMs));
}
