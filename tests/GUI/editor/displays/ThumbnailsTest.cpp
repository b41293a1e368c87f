/*
 * Checks two waveform displays. ClickThumbnail draws a click's sample as it will be played, shaped
 * by the click's settings and its amplitude envelope. ThudWholeWaveformDisplay shows a rendered
 * hit and drags the rendered file out. Test audio is written as WAV files by writeWav. Click
 * settings and sample loads change on other threads and reach the thumbnail through the message
 * thread, so the tests wait for loading and idle envelopes and flush the message thread before
 * reading anything. The drag is replaced by a recording override, so no real external drag starts.
 */
#include <gtest/gtest.h>

#include "GUI/editor/displays/ClickThumbnail.h"
#include "GUI/editor/displays/ThudWholeWaveformDisplay.h"
#include "engine/ThudClick.h"
#include "files/FileUri.h"
#include "processor/Thud2AudioProcessor.h"
#include "support/TestEnvironment.h"

using namespace thud::test;

namespace
{
/** Writes a mono 48 kHz WAV whose every sample is value(i). */
juce::File writeWav (const juce::String& name, int frames, std::function<float (int)> value)
{
    // Deleted first so every run starts from an empty file.
    const auto file = TestEnvironment::getHome().getChildFile (name);
    file.deleteFile();
    juce::WavAudioFormat wav;
    // Mono, 24-bit, at 48 kHz. The writer owns the stream and finishes the file when it is
    // destroyed at the end of the function, so the returned file is complete.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 24, {}, 0));
    juce::AudioBuffer<float> buffer (1, frames);
    for (int i = 0; i < frames; ++i)
        buffer.setSample (0, i, value (i));
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    return file;
}

struct ClickThumbnailTest : public ::testing::Test
{
    Thud2AudioProcessor processor;
    // The processor's first click and its amplitude envelope, which every test changes.
    ThudClick& click = *processor.getClick (0);
    ThudEnvelope& envelope = *processor.getClickAmpEnvelope (0);
    // A cache with room for 10 thumbnails, shared by every thumbnail a test creates.
    juce::AudioThumbnailCache cache { 10 };
    std::unique_ptr<ClickThumbnail> thumb;

    void SetUp() override
    {
        click.setStart (0.0f);
        click.setLengthFraction (1.0f);
        click.setLengthMs (3000.0f);
        click.setPitch (1.0f);
        click.setPhaseInvert (false);
        // One second of constant level: 0.5 for the first half and 0.25 for the second, so levels
        // and lengths can be read straight off the thumbnail.
        load (writeWav ("dc.wav", 48000, [] (int i) { return i < 24000 ? 0.5f : 0.25f; }));

        // Idle as well: the envelope's change message, which rebuilds the thumbnail on the
        // message thread, is queued by then and worked off before the tests read it.
        envelope.resetNodes (1.0f, 1.0f);
        // Polls until both ends of the table are 1, meaning the reset has been rendered into the
        // table.
        ASSERT_TRUE (TestEnvironment::waitUntil ([this] { auto t = envelope.getTable(); return t[0] == 1.0f && t[t.size() - 1] == 1.0f && envelope.isIdle(); }));
        TestEnvironment::flushMessageThread();
        // Created only after the click and envelope have settled, so it starts from the settings
        // above.
        TestEnvironment::runOnMessageThread ([this] { thumb = std::make_unique<ClickThumbnail> (cache, click, envelope); });
    }

    void TearDown() override
    {
        TestEnvironment::runOnMessageThread ([this] { thumb.reset(); });
    }

    void load (const juce::File& file)
    {
        click.setFile (file.getFullPathName());
        // setFile loads in the background; waiting until a sample is there and loading has ended
        // means the new file is the one in use.
        ASSERT_TRUE (TestEnvironment::waitUntil ([this] { return click.getSample() != nullptr && ! click.isLoading(); }));
        TestEnvironment::flushMessageThread();
    }

    juce::int64 rebuiltSamples()
    {
        juce::int64 n = 0;
        // Setters flag their change for the message thread; let it land first.
        TestEnvironment::flushMessageThread();
        // Rebuilds directly on the message thread and counts the samples the thumbnail holds,
        // which are output samples after pitch and length are applied.
        TestEnvironment::runOnMessageThread ([&] { thumb->rebuild(); n = thumb->getThumbnail().getNumSamplesFinished(); });
        return n;
    }
};
}

TEST_F (ClickThumbnailTest, LengthFollowsPitchEnvelopeTableAndPlayablePart)
{
    // Pitch 1 with the whole one-second file gives 48000 samples, 1.0 s.
    EXPECT_EQ (rebuiltSamples(), 48000);
    EXPECT_DOUBLE_EQ (thumb->getThumbnail().getTotalLength(), 1.0);

    click.setPitch (2.0f);
    EXPECT_EQ (rebuiltSamples(), 24000) << "pitch 2 halves the samples";

    click.setPitch (0.5f);
    click.setLengthMs (1000.0f);
    // Pitch 0.5 would stretch the file to 96000 samples, but the 1000 ms length caps the output at
    // 48000.
    EXPECT_EQ (rebuiltSamples(), 48000) << "the envelope table ends after one second of output";

    click.setPitch (1.0f);
    click.setLengthMs (3000.0f);
    click.setLengthFraction (0.25f);
    // A quarter of the file at pitch 1 is 12000 samples, shorter than the 3000 ms length.
    EXPECT_EQ (rebuiltSamples(), 12000) << "the playable part ends first";

    click.setLengthFraction (1.0f);
    click.setStart (0.5f);
    // Starting half way leaves the second half, about 24000 samples.
    EXPECT_NEAR ((double) rebuiltSamples(), 24000.0, 1.0);
}

TEST_F (ClickThumbnailTest, PhaseEnvelopeAndDrawing)
{
    float lo = 0, hi = 0;
    rebuiltSamples();
    // The first 0.4 s falls in the 0.5 part of the file, so both extremes sit near 0.5.
    thumb->getThumbnail().getApproximateMinMax (0.0, 0.4, 0, lo, hi);
    EXPECT_NEAR (hi, 0.5f, 0.02f);
    EXPECT_GE (lo, 0.45f);

    click.setPhaseInvert (true);
    rebuiltSamples();
    thumb->getThumbnail().getApproximateMinMax (0.0, 0.4, 0, lo, hi);
    EXPECT_NEAR (lo, -0.5f, 0.02f);
    EXPECT_LE (hi, -0.45f);

    // The envelope's table shapes the level: a node half way down halves it.
    envelope.resetNodes (0.5f, 0.5f);
    ASSERT_TRUE (TestEnvironment::waitUntil ([this] { return std::abs (envelope.getTable()[0] - 0.5f) < 1e-6f && envelope.isIdle(); }));
    rebuiltSamples();
    thumb->getThumbnail().getApproximateMinMax (0.0, 0.4, 0, lo, hi);
    // Still inverted from above, so the halved level shows as about -0.25.
    EXPECT_NEAR (lo, -0.25f, 0.02f);

    // Drawn on the frames' time axis between 20-pixel margins.
    TestEnvironment::runOnMessageThread ([this] {
        // The thumbnail spans 200 pixels for 2 s of time, so the one-second click fills only the
        // left part of it.
        thumb->setSize (200, 100);
        thumb->setTimeSpan (2.0f);
        thumb->setColour (juce::Colours::white);
        juce::Image image (juce::Image::ARGB, 200, 100, true);
        {
            juce::Graphics g (image);
            thumb->paintEntireComponent (g, false);
        }
        // Phase inversion draws the level below the middle line, at y 50.
        EXPECT_GT (image.getPixelAt (50, 55).getAlpha(), 0) << "sound below the middle (inverted)";
        EXPECT_EQ (image.getPixelAt (50, 10).getAlpha(), 0) << "top margin";
        EXPECT_EQ (image.getPixelAt (150, 55).getAlpha(), 0) << "past the click's second of two";
    });
}

TEST_F (ClickThumbnailTest, SettingAndNodeChangesRebuild)
{
    rebuiltSamples();
    click.setPitch (2.0f);
    // No explicit rebuild here: the pitch change alone must reach the thumbnail.
    EXPECT_TRUE (TestEnvironment::waitUntil ([this] { return thumb->getThumbnail().getNumSamplesFinished() == 24000; }));

    envelope.addNode (0.5f, 0.0f, 0.0f);
    // The node at (0.5, 0) pulls the envelope down, so the lowest level in the first half second
    // drops below 0.3.
    EXPECT_TRUE (TestEnvironment::waitUntil ([this] {
        float lo = 0, hi = 0;
        TestEnvironment::runOnMessageThread ([&] { thumb->getThumbnail().getApproximateMinMax (0.0, 0.5, 0, lo, hi); });
        return lo < 0.3f;
    }));
}

TEST_F (ClickThumbnailTest, NoSampleZeroLengthAndSwapsDuringRebuildsAndALoadAfterDestruction)
{
    {
        // A click made from the worker with no file set, so it has no sample.
        ThudClick empty (processor.getWorker());
        TestEnvironment::runOnMessageThread ([&] {
            ClickThumbnail none (cache, empty, envelope);
            EXPECT_EQ (none.getThumbnail().getTotalLength(), 0.0) << "a click without a sample shows nothing";
        });
    }

    const auto a = writeWav ("a.wav", 4800, [] (int i) { return std::sin ((float) i * 0.1f); });
    const auto b = writeWav ("b.wav", 96000, [] (int i) { return (i & 1) ? 0.3f : -0.3f; });

    // Swaps files 100 times and rebuilds on every third swap, so rebuilds run while loads are
    // still going on.
    for (int i = 0; i < 100; ++i)
    {
        click.setFile ((i % 2 == 0 ? a : b).getFullPathName());
        if (i % 3 == 0)
            rebuiltSamples();
    }

    ASSERT_TRUE (TestEnvironment::waitUntil ([this] { return ! click.isLoading(); }));
    TestEnvironment::flushMessageThread();
    // The last swap, i = 99, is odd and picks b, so the thumbnail must show all 96000 of its
    // samples.
    EXPECT_EQ (rebuiltSamples(), 96000);

    // After the thumbnail is gone, a load and a node change still send their change messages;
    // flushing works them off with no thumbnail left to receive them.
    TestEnvironment::runOnMessageThread ([this] { thumb.reset(); });
    load (a);
    envelope.addNode (0.3f, 0.2f, 0.0f);
    ASSERT_TRUE (TestEnvironment::waitUntil ([this] { return envelope.getNumNodes() == 3; }));
    TestEnvironment::flushMessageThread();
}

//==============================================================================
namespace
{
struct FakeEditor : public ThudWholeWaveformDisplay::ExportFileSource
{
    // The display asks for this file when pressed; dragWhileRendering counts each press refused
    // during a render.
    juce::File getExportFile() override { return file; }
    void dragWhileRendering() override { ++refusedDrags; }
    juce::File file;
    int refusedDrags = 0;
};

struct RecordingDisplay : public ThudWholeWaveformDisplay
{
    using ThudWholeWaveformDisplay::ThudWholeWaveformDisplay;
    // Records the dragged files joined by "|" instead of starting a drag outside the application.
    void startExternalFileDrag (const juce::StringArray& files) override { drags.add (files.joinIntoString ("|")); }
    juce::StringArray drags;
};
}

TEST (WholeWaveformDisplay, DragsOnlyAnExistingRenderedFileAndShowsIt)
{
    const auto rendered = writeWav ("hit.wav", 4800, [] (int i) { return 0.8f * std::sin ((float) i * 0.05f); });
    juce::AudioThumbnailCache cache (10);
    FakeEditor editor;

    TestEnvironment::runOnMessageThread ([&] {
        RecordingDisplay display (editor, cache);
        display.setSize (100, 40);
        const auto press = [&display] {
            const auto now = juce::Time::getCurrentTime();
            // A plain press at the display's origin with no modifiers.
            display.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0,
                                                 &display, &display, now, {}, now, 1, false));
        };

        // An empty File, a file that does not exist, and a folder; none of them may start a drag.
        for (const auto& f : { juce::File(), rendered.getSiblingFile ("none.wav"), rendered.getParentDirectory() })
        {
            editor.file = f;
            press();
        }
        EXPECT_TRUE (display.drags.isEmpty()) << "no render yet, a missing file or a folder";

        editor.file = rendered;
        press();
        // The drag carries the file as a URI made by FileUri::fromPath.
        EXPECT_EQ (display.drags, juce::StringArray (FileUri::fromPath (rendered.getFullPathName())));

        display.setFile (rendered);
        // 4800 samples at 48 kHz is 0.1 s.
        EXPECT_DOUBLE_EQ (display.getThumbnail().getTotalLength(), 0.1);

        display.setFile ({});
        EXPECT_DOUBLE_EQ (display.getThumbnail().getTotalLength(), 0.0) << "no file: no waveform";
    });
}

// While a new hit renders the display says so in its own colour, over the previous hit drawn
// faintly, and a press drags nothing but has the source say the hit is still rendering; once
// it is over, the display is drawn as before.
TEST (WholeWaveformDisplay, WhileAHitRendersItSaysSoAndAPressDragsNothing)
{
    const auto rendered = writeWav ("rendering.wav", 4800, [] (int i) { return 0.8f * std::sin ((float) i * 0.05f); });
    juce::AudioThumbnailCache cache (10);
    FakeEditor editor;
    editor.file = rendered;
    std::unique_ptr<RecordingDisplay> display;

    const auto snapshot = [&display] { return display->createComponentSnapshot (display->getLocalBounds(), true, 1.0f); };
    // Counts pixels whose alpha is above alphaAbove.
    const auto litPixels = [] (const juce::Image& image, int alphaAbove) {
        int lit = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                lit += image.getPixelAt (x, y).getAlpha() > alphaAbove ? 1 : 0;
        return lit;
    };
    const auto press = [&display] {
        const auto now = juce::Time::getCurrentTime();
        display->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0,
                                              display.get(), display.get(), now, {}, now, 1, false));
    };

    TestEnvironment::runOnMessageThread ([&] {
        display = std::make_unique<RecordingDisplay> (editor, cache);
        display->setSize (120, 60);
        EXPECT_EQ (litPixels (snapshot(), 0), 0) << "nothing rendered yet";
        // With nothing loaded, the only ink is the rendering notice, drawn at an alpha above 200.
        display->setRendering (true);
        EXPECT_GT (litPixels (snapshot(), 200), 40) << "the word, in full colour";
        display->setRendering (false);
        display->setFile (rendered);
    });
    // The thumbnail loads in the background; polling on the message thread waits until the whole
    // file is in before anything is compared.
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return onMessageThread ([&] { return display->getThumbnail().isFullyLoaded(); }); }));

    TestEnvironment::runOnMessageThread ([&] {
        const auto shown = snapshot();
        display->setRendering (true);
        const auto rendering = snapshot();

        // A row through the waveform above the word: every lit pixel of it is faint while rendering.
        int full = 0, faint = 0;
        // Row 15 lies above the notice, so only waveform pixels are counted: those at full
        // strength before the render must all be faint, an alpha between 1 and 119, while
        // rendering.
        for (int x = 0; x < 120; ++x)
        {
            if (shown.getPixelAt (x, 15).getAlpha() <= 200)
                continue;
            ++full;
            const auto alpha = rendering.getPixelAt (x, 15).getAlpha();
            faint += alpha > 0 && alpha < 120 ? 1 : 0;
        }
        EXPECT_GT (full, 20);
        EXPECT_EQ (faint, full);

        // A press while rendering starts no drag and is counted once as refused.
        press();
        EXPECT_TRUE (display->drags.isEmpty());
        EXPECT_EQ (editor.refusedDrags, 1);

        display->setRendering (false);
        // When the render ends, the strong pixels match the picture from before it began.
        EXPECT_EQ (litPixels (snapshot(), 200), litPixels (shown, 200));
        press();
        EXPECT_EQ (display->drags.size(), 1);
        display.reset();
    });
}
