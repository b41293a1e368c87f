#include <gtest/gtest.h>

#include "SynthTestRig.h"
#include "presets/PluginPresetManager.h"
#include "files/DataFolders.h"
#include "processor/Thud2AudioProcessor.h"
#include "support/HeldWorker.h"
#include "support/HostileFiles.h"
#include "support/RendererWaitTestSeam.h"
#include "support/TestEnvironment.h"

#include <atomic>
#include <cmath>
#include <thread>

using thud::test::TestEnvironment;

namespace
{
void setReal (PluginParameter* parameter, float realValue)
{
    parameter->setValue (parameter->convertTo0to1 (realValue));
}

void setOn (BoolParameter* parameter, bool on)
{
    parameter->setValue (on ? 1.0f : 0.0f);
}

struct WavContent
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    unsigned int bitsPerSample = 0;
};

WavContent readWav (const juce::String& path)
{
    WavContent content;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (juce::File (path).createInputStream().release(), true));

    if (reader != nullptr)
    {
        content.sampleRate = reader->sampleRate;
        content.bitsPerSample = reader->bitsPerSample;
        content.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&content.audio, 0, (int) reader->lengthInSamples, 0, true, true);
    }

    return content;
}

float maxDifference (const float* a, const float* b, int numSamples)
{
    auto worst = 0.0f;

    for (int i = 0; i < numSamples; ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));

    return worst;
}

/** A click: a decaying 900 Hz burst, louder on the left. */
juce::AudioBuffer<float> makeClick (double rate)
{
    juce::AudioBuffer<float> click (2, 4000);

    for (int i = 0; i < click.getNumSamples(); ++i)
    {
        const auto value = (float) (std::sin (juce::MathConstants<double>::twoPi * 900.0 * i / rate) * std::exp (-i / 800.0));
        click.setSample (0, i, 0.8f * value);
        click.setSample (1, i, 0.5f * value);
    }

    return click;
}

/** A prepared processor with an audible sub and a click layer, the limiter on. */
class ThudWholeSoundRendererTest : public ::testing::Test
{
protected:
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;

    void SetUp() override
    {
        processor = std::make_unique<Thud2AudioProcessor>();
        processor->prepareToPlay (rate, blockSize);

        setOn (params().limiterActive, true);
        setReal (params().threshold, -6.0f);

        const auto clickFile = juce::File::createTempFile (".wav");
        ASSERT_TRUE (thud::test::writeTestWav (clickFile, makeClick (rate), rate));
        processor->getSynth().setClickFile (0, clickFile.getFullPathName());

        // Every envelope's first table too: an export must not race a table still being drawn.
        ASSERT_TRUE (TestEnvironment::waitUntil ([this] {
            const auto* click = processor->getClick (0);

            // every envelope's first table, so that none changes between two exports
            for (auto* envelope : { &processor->getSubPitchEnvelope(), &processor->getSubAmpEnvelope(), processor->getClickAmpEnvelope (0),
                                    processor->getClickAmpEnvelope (1), processor->getClickAmpEnvelope (2) })
                if (std::abs (envelope->getTable()[0] - 0.5f) > 1.0e-6f)
                    return false;

            return click != nullptr && click->getSample() != nullptr;
        }));

        settle();
    }

    void TearDown() override
    {
        processor.reset();
    }

    const ProductParameters& params() const { return processor->getProductParameters(); }
    ThudWholeSoundRenderer& renderer() { return processor->getRenderer(); }

    /** Silent blocks, so that the engine and every live ramp reach the parameters' values. */
    void settle()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int i = 0; i < 8; ++i)
            processor->processBlock (buffer, midi);

        TestEnvironment::flushMessageThread();   // the new latency reaches the host
    }

    WavContent exportHit()
    {
        const auto path = renderer().renderToFile();
        EXPECT_TRUE (path.isNotEmpty());
        return readWav (path);
    }

    /** Full blocks of 1024 that fit into three seconds. */
    static int fullLength (double sampleRate) { return (int) (sampleRate * 3.0) / 1024 * 1024; }

    std::unique_ptr<Thud2AudioProcessor> processor;
};
}

//==============================================================================
TEST_F (ThudWholeSoundRendererTest, FileIsNamedAfterPresetKeyAndTimeInTheInstancesFolder)
{
    const auto preset = TestEnvironment::getHome().getChildFile ("Analog/default.preset");
    TestEnvironment::runOnMessageThread ([&] { processor->getPresetManager().setCurrentPresetFile (preset); });

    const struct
    {
        int key;
        juce::String noteName;
    } cases[] = { { 9, "C0" }, { 58, "C#4" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.noteName);
        params().rendererKey->setValue (params().rendererKey->convertTo0to1 ((float) c.key));

        const auto before = juce::Time::currentTimeMillis();
        const juce::File file (renderer().renderToFile());
        const auto after = juce::Time::currentTimeMillis();

        EXPECT_EQ (file.getParentDirectory(), processor->getRenderedHitsFolder().getInstanceFolder());
        EXPECT_EQ (file.getParentDirectory().getParentDirectory().getParentDirectory(), DataFolders::getTemporaryFolder());
        const auto prefix = "default_" + c.noteName + "_";
        ASSERT_TRUE (file.getFileName().startsWith (prefix)) << file.getFileName();
        ASSERT_TRUE (file.getFileName().endsWith (".wav"));

        const auto millis = file.getFileNameWithoutExtension().fromFirstOccurrenceOf (prefix, false, false);
        EXPECT_TRUE (millis.containsOnly ("0123456789"));
        EXPECT_GE (millis.getLargeIntValue(), before);
        EXPECT_LE (millis.getLargeIntValue(), after);
    }

    // A preset name that getChildFile would take for a home folder stays a name.
    const juce::File tilde (TestEnvironment::getHome().getFullPathName() + "/Analog/~root.preset");
    TestEnvironment::runOnMessageThread ([&] { processor->getPresetManager().setCurrentPresetFile (tilde); });
    const juce::File file (renderer().renderToFile());
    EXPECT_EQ (file.getParentDirectory(), processor->getRenderedHitsFolder().getInstanceFolder());
    EXPECT_TRUE (file.getFileName().startsWith ("~root_")) << file.getFullPathName();
    EXPECT_TRUE (file.existsAsFile());
}

TEST_F (ThudWholeSoundRendererTest, FileHoldsTheRenderedBlocksLessTheLookAhead)
{
    // The default hit lasts the whole maximum time: the export is cut at the last whole block.
    const struct
    {
        double sampleRate;
        bool limiter;
    } cases[] = { { 48000.0, true }, { 48000.0, false }, { 44100.0, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + (c.limiter ? " limiter" : " no limiter"));
        processor->prepareToPlay (c.sampleRate, blockSize);
        setOn (params().limiterActive, c.limiter);
        settle();

        const auto lookAhead = c.limiter ? processor->getLimiter().getLatencySamples() : 0;
        EXPECT_EQ (processor->getLatencySamples(), lookAhead);

        const auto file = exportHit();
        EXPECT_EQ (file.sampleRate, c.sampleRate);
        EXPECT_EQ (file.bitsPerSample, 16u);
        EXPECT_EQ (file.audio.getNumChannels(), 2);
        EXPECT_EQ (file.audio.getNumSamples(), fullLength (c.sampleRate) - lookAhead);

        if (c.limiter)
            EXPECT_GT (lookAhead, 0);
    }

    // A short hit ends within the buffer, on a block boundary.
    processor->prepareToPlay (rate, blockSize);
    setReal (params().maxEnvTime, 200.0f);
    settle();
    const auto shortHit = exportHit();
    const auto rendered = shortHit.audio.getNumSamples() + processor->getLimiter().getLatencySamples();
    EXPECT_EQ (rendered % 1024, 0);
    EXPECT_GE (rendered, (int) (0.2 * rate));
    EXPECT_LT (rendered, fullLength (rate));
}

TEST_F (ThudWholeSoundRendererTest, StereoOffGivesIdenticalChannels)
{
    setReal (params().subPan, -50.0f);

    for (const auto stereo : { true, false })
    {
        SCOPED_TRACE (stereo ? "stereo" : "mono");
        processor->setProcessingStereo (stereo);
        const auto file = exportHit();
        const auto n = file.audio.getNumSamples();

        ASSERT_GT (n, 0);
        EXPECT_GT (file.audio.getMagnitude (0, n), 0.05f);
        const auto difference = maxDifference (file.audio.getReadPointer (0), file.audio.getReadPointer (1), n);

        if (stereo)
            EXPECT_GT (difference, 0.01f);
        else
            EXPECT_EQ (difference, 0.0f);
    }
}

TEST_F (ThudWholeSoundRendererTest, ExportsInARowAreIdentical)
{
    // Every stage that keeps a state is in the chain; the hit outlasts the buffer.
    setOn (params().compressorOnOff, true);
    setReal (params().compThreshold, -20.0f);
    setReal (params().driveAmount, 0.7f);
    settle();

    const auto first = exportHit();
    const auto second = exportHit();
    const auto n = first.audio.getNumSamples();

    ASSERT_EQ (second.audio.getNumSamples(), n);
    EXPECT_GT (first.audio.getMagnitude (0, n), 0.05f);

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (maxDifference (first.audio.getReadPointer (ch), second.audio.getReadPointer (ch), n), 0.0f) << ch;
}

TEST_F (ThudWholeSoundRendererTest, ExportEqualsLivePlayingAlignedByTheLatency)
{
    setReal (params().rendererKey, 21.0f);   // note 36
    setReal (params().rendererVelocity, 90.0f);
    setReal (params().velocitySensitivity, 100.0f);
    setReal (params().maxEnvTime, 400.0f);
    setReal (params().subPan, -20.0f);
    setReal (params().driveAmount, 0.6f);
    setReal (params().outGain, -3.0f);
    setOn (params().compressorOnOff, true);
    setReal (params().compThreshold, -18.0f);
    setReal (params().compMakeup, 4.0f);
    setReal (params().dist, 60.0f);

    // Stereo, then summed to mono: the sum sits before the limiter on both paths.
    for (const auto stereo : { true, false })
    {
        SCOPED_TRACE (stereo ? "stereo" : "mono");
        processor->setProcessingStereo (stereo);
        settle();

        const auto exported = exportHit().audio;
        const auto hit = renderer().getLastHit();
        const auto n = exported.getNumSamples();
        const auto latency = processor->getLatencySamples();
        ASSERT_GT (n, 0);
        ASSERT_GT (latency, 0);
        ASSERT_EQ (hit.getNumSamples(), n);

        juce::AudioBuffer<float> live (2, n + latency + blockSize);
        live.clear();

        for (int start = 0; start + blockSize <= live.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (live.getArrayOfWritePointers(), 2, start, blockSize);
            juce::MidiBuffer midi;

            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 90), 0);

            processor->processBlock (block, midi);
        }

        EXPECT_GT (exported.getMagnitude (0, n), 0.05f);

        for (int ch = 0; ch < 2; ++ch)
        {
            // the file holds 16-bit samples, the hit the floats they were written from
            EXPECT_LT (maxDifference (exported.getReadPointer (ch), live.getReadPointer (ch) + latency, n), 1.0e-4f) << ch;
            // The compressor's gain smoother, fed a gain of 1 through silence, stops anywhere within
            // a few parts in a million of its rest state, where an export starts exactly.
            EXPECT_LE (maxDifference (hit.getReadPointer (ch), live.getReadPointer (ch) + latency, n), 1.0e-5f) << ch;
        }

        settle();
    }
}

TEST_F (ThudWholeSoundRendererTest, ExportsNeverTakeTheLiveSynthesisersLock)
{
    // The audio thread holds that lock for every block: an export must never make it wait.
    std::atomic<bool> exporting { true };
    std::atomic<int> attempts { 0 }, refused { 0 };

    std::thread audio ([&] {
        auto& lock = processor->getSynth().getNoteLock();

        while (exporting.load())
        {
            ++attempts;

            if (lock.tryEnter())
                lock.exit();
            else
                ++refused;
        }
    });

    setReal (params().slider, 1.0f);   // the voice reads the live glide state as it starts
    setReal (params().portaTime, 50.0f);

    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE (renderer().renderToFile().isNotEmpty());

    exporting = false;
    audio.join();

    EXPECT_GT (attempts.load(), 0);
    EXPECT_EQ (refused.load(), 0);
}

TEST_F (ThudWholeSoundRendererTest, ACallAfterARenderingThatOutlivedTheWaitGetsItsOwnFile)
{
    setReal (params().rendererKey, 9.0f);
    renderer().startRendering();
    const auto early = renderer().waitForFile (0);

    // Whatever the first call saw, it is a complete file or nothing.
    if (early.isNotEmpty())
        EXPECT_EQ (readWav (early).audio.getNumSamples(), fullLength (rate) - processor->getLatencySamples());

    ASSERT_TRUE (TestEnvironment::waitUntil ([this] { return ! renderer().isRendering(); }));

    setReal (params().rendererKey, 21.0f);
    const auto path = renderer().renderToFile();

    EXPECT_TRUE (juce::File (path).getFileName().contains ("_C1_")) << path;
    EXPECT_EQ (readWav (path).audio.getNumSamples(), fullLength (rate) - processor->getLatencySamples());
}

// The renderer's own bound, shortened here (the test programs lengthen it for loaded machines):
// a rendering that cannot finish, the worker held by other work, is given up after it, by a
// blocking wait and by a look at its progress alike. The bound is the one it was again after,
// the late rendering finishes once the worker is free, and the next one renders as before.
TEST_F (ThudWholeSoundRendererTest, ARenderingThatCannotFinishIsGivenUpAfterTheRenderersOwnBound)
{
    using Progress = ThudWholeSoundRenderer::Progress;
    const auto boundBefore = ThudWholeSoundRenderer::getWaitMs();
    thud::test::HeldWorker held (processor->getWorker());
    ASSERT_TRUE (held.isHeld);

    {
        const RendererWaitTestSeam shortBound (300);
        ASSERT_EQ (ThudWholeSoundRenderer::getWaitMs(), 300);

        juce::String progressPath;
        renderer().startRendering();
        EXPECT_EQ (renderer().getProgress (progressPath), Progress::rendering) << "within the bound";

        // The blocking wait runs on a thread of its own: a wait without its bound never returns.
        std::atomic<bool> returned { false };
        juce::String path { "no answer" };
        std::thread caller ([&] {
            path = renderer().renderToFile();
            returned = true;
        });
        const auto gaveUp = TestEnvironment::waitUntil ([&] { return returned.load(); }, 20000);
        const auto progress = renderer().getProgress (progressPath);
        held.release();
        caller.join();

        EXPECT_TRUE (gaveUp) << "the blocking wait gave up";
        EXPECT_EQ (path, "");
        EXPECT_EQ (progress, Progress::overdue);
    }

    EXPECT_EQ (ThudWholeSoundRenderer::getWaitMs(), boundBefore);

    ASSERT_TRUE (TestEnvironment::waitUntil ([this] { return ! renderer().isRendering(); }));
    juce::String late;
    EXPECT_EQ (renderer().getProgress (late), Progress::finished);
    EXPECT_TRUE (juce::File (late).existsAsFile()) << "the late rendering wrote its file";

    const auto path = renderer().renderToFile();
    EXPECT_EQ (readWav (path).audio.getNumSamples(), fullLength (rate) - processor->getLatencySamples());
}

TEST_F (ThudWholeSoundRendererTest, PrepareDuringARenderingStopsItFirst)
{
    renderer().startRendering();
    processor->prepareToPlay (44100.0, blockSize);
    EXPECT_FALSE (renderer().isRendering());

    settle();
    const auto file = exportHit();
    EXPECT_EQ (file.sampleRate, 44100.0);
    EXPECT_EQ (file.audio.getNumSamples(), fullLength (44100.0) - processor->getLatencySamples());
}

TEST (ThudWholeSoundRenderer, DestroyingTheProcessorDuringARenderingIsClean)
{
    for (int i = 0; i < 4; ++i)
    {
        auto processor = std::make_unique<Thud2AudioProcessor>();
        processor->prepareToPlay (48000.0, 256);
        processor->getRenderer().startRendering();
        juce::Thread::sleep (i);   // at different points of the rendering; any of them must be clean
        processor.reset();
    }
}

TEST_F (ThudWholeSoundRendererTest, ARenderCutByAFullDiskGivesNoFileAndLeavesNothingBehind)
{
    const auto folder = processor->getRenderedHitsFolder().getInstanceFolder();
    const auto filesIn = [&folder] {
        juce::StringArray names;

        for (const auto& file : folder.findChildFiles (juce::File::findFiles | juce::File::findDirectories, false, "*"))
            names.add (file.getFileName());

        names.sort (false);
        return names;
    };

    const juce::File good (renderer().renderToFile());
    ASSERT_TRUE (good.existsAsFile());
    const auto before = filesIn();
    const auto written = renderer().getWrittenFiles();

    // The disk fills up a little before the end of the file, as in the field.
    {
        thud::test::ScopedFileSizeLimit limit ((rlim_t) good.getSize() - 1024);
        EXPECT_EQ (renderer().renderToFile(), "");
    }

    EXPECT_EQ (filesIn(), before);
    EXPECT_EQ (renderer().getWrittenFiles(), written);
    EXPECT_EQ (renderer().getLastHit().getNumSamples(), 0);

    // with room again it renders as before
    const juce::File again (renderer().renderToFile());
    ASSERT_TRUE (again.existsAsFile());
    EXPECT_EQ (again.getSize(), good.getSize());
}

TEST (ThudWholeSoundRenderer, OnlyAWholeWavFileHasItsDataSize)
{
    juce::AudioBuffer<float> hit (2, 1001);
    hit.clear();
    hit.setSample (0, 10, 0.5f);

    const auto wav = ThudWholeSoundRenderer::encodeWav (hit, 1, 1000, 48000.0);
    ASSERT_EQ (ThudWholeSoundRenderer::getWavDataBytes (wav), 2 * 1000 * 2);

    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (wav, false), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, 1000);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->bitsPerSample, 16u);
    }

    const auto changed = [&wav] (std::function<void (juce::MemoryBlock&)> change) {
        auto copy = wav;
        change (copy);
        return ThudWholeSoundRenderer::getWavDataBytes (copy);
    };

    EXPECT_EQ (changed ([] (juce::MemoryBlock& b) { b.setSize (b.getSize() - 1); }), -1);   // cut by a full disk
    EXPECT_EQ (changed ([] (juce::MemoryBlock& b) { b.setSize (b.getSize() - 1128); }), -1);
    EXPECT_EQ (changed ([] (juce::MemoryBlock& b) { b.append ("xx", 2); }), -1);   // longer than its header
    EXPECT_EQ (changed ([] (juce::MemoryBlock& b) { b.setSize (11); }), -1);
    EXPECT_EQ (changed ([] (juce::MemoryBlock& b) { b[0] = 'X'; }), -1);
    EXPECT_EQ (changed ([] (juce::MemoryBlock& b) { b.setSize (0); }), -1);
}
