/*
 * Checks PeakMeterComponent as it polls a LevelCapture. It must repaint only when the level moves
 * by more than a threshold that depends on the meter's minimum dB, and decay down to that minimum.
 * It must also poll only while visible and keep finite values after NaN input. Further tests cover
 * the compressor and limiter threshold look-and-feels, and the output meter's levelToY mapping and
 * colour zones. The Meter fixture wires a capture to a meter and installs a RepaintCounter as the
 * meter's cached image, so repaint requests are counted without drawing.
 */
#include <gtest/gtest.h>

#include "GUI/kit/KitTestSupport.h"
#include "GUI/kit/ThudCompressorThresholdLookAndFeel.h"
#include "GUI/kit/ThudLimiterThresholdLookAndFeel.h"
#include "GUI/kit/ThudOutputMeterLookAndFeel.h"
#include "engine/LevelCapture.h"

#include <cmath>

using namespace thud::test;

namespace
{
/** One block of a constant level written into a capture. */
void writeBlock (LevelCapture& capture, float value)
{
    // 512 samples matches the block size passed to prepare; updateLevel after copyBlock is what
    // the meter reads on its next poll.
    std::vector<float> block (512, value);
    capture.copyBlock (block.data(), (int) block.size());
    capture.updateLevel();
}

struct Meter
{
    // capture is declared before meter, so it is built first and the meter gets the address of an
    // already-built capture.
    explicit Meter (float minimumDb = -60.0f) : meter (&capture, minimumDb)
    {
        capture.prepare (48000.0, 512);
        meter.setVisible (true);
        // The component takes ownership of the counter, and the fixture keeps a raw pointer to
        // read it; the count is reset after installing so that only repaints made by the test are
        // counted.
        meter.setCachedComponentImage (counter = new RepaintCounter());
        counter->count = 0;
    }

    LevelCapture capture;
    PeakMeterComponent meter;
    RepaintCounter* counter;
};
}

TEST (PeakMeterComponent, RepaintsOnlyWhenTheLevelMovesBeyondTheThreshold)
{
    TestEnvironment::runOnMessageThread ([] {
        Meter m;
        // At a minimum of -60 dB the threshold is 0.001, the linear value of -60 dB.
        EXPECT_NEAR (m.meter.getThreshold(), 0.001f, 1.0e-7f);

        m.meter.poll();
        EXPECT_FLOAT_EQ (m.meter.getDbLevel(), -60.0f) << "silence shows the minimum";
        EXPECT_EQ (m.counter->count, 0) << "a silent meter repaints nothing";

        // 0.0005 is below the 0.001 threshold, so the shown level stays 0 and nothing is
        // repainted.
        writeBlock (m.capture, 0.0005f);
        m.meter.poll();
        EXPECT_EQ (m.counter->count, 0);
        EXPECT_FLOAT_EQ (m.meter.getLevel(), 0.0f);

        // 0.002 exceeds the threshold: one repaint, and 20 * log10(0.002) is about -53.98 dB.
        writeBlock (m.capture, 0.002f);
        m.meter.poll();
        EXPECT_EQ (m.counter->count, 1);
        EXPECT_FLOAT_EQ (m.meter.getLevel(), 0.002f);
        EXPECT_NEAR (m.meter.getDbLevel(), -53.98f, 0.01f);
    });
}

TEST (PeakMeterComponent, FollowsTheDecayDownToTheMinimum)
{
    TestEnvironment::runOnMessageThread ([] {
        Meter m;
        writeBlock (m.capture, 1.0f);
        m.meter.poll();
        // A full-scale block reads as 0 dB.
        EXPECT_FLOAT_EQ (m.meter.getDbLevel(), 0.0f);

        float previous = m.meter.getLevel();

        for (int block = 0; block < 100; ++block)
        {
            writeBlock (m.capture, 0.0f);
            m.meter.poll();
            const auto step = previous - m.meter.getLevel();
            // Each silent block either leaves the level unchanged or lowers it by more than the
            // threshold, so the decay never repaints for a change too small to matter.
            EXPECT_TRUE (step == 0.0f || step > m.meter.getThreshold());
            previous = m.meter.getLevel();
        }

        EXPECT_LT (m.meter.getLevel(), m.meter.getThreshold());
        // After 100 silent blocks the level is under the threshold, and the dB value is held at
        // the minimum.
        EXPECT_FLOAT_EQ (m.meter.getDbLevel(), -60.0f);
    });
}

TEST (PeakMeterComponent, PollsOnlyWhileShownAndSurvivesNonFiniteLevels)
{
    TestEnvironment::runOnMessageThread ([] {
        Meter m;
        // componentVisibilityChanged is called by hand after each visibility change so that
        // polling starts and stops inside the test.
        m.meter.componentVisibilityChanged();
        EXPECT_TRUE (m.meter.isPolling());

        m.meter.setVisible (false);
        m.meter.componentVisibilityChanged();
        EXPECT_FALSE (m.meter.isPolling());

        writeBlock (m.capture, 0.5f);
        m.meter.setVisible (true);
        m.meter.componentVisibilityChanged();
        EXPECT_TRUE (m.meter.isPolling());
        // The 0.5 block written while hidden is read as soon as the meter is shown, before any
        // timer tick.
        EXPECT_FLOAT_EQ (m.meter.getLevel(), 0.5f) << "polled at once when shown";

        // A NaN block must leave both the linear and the dB level finite.
        writeBlock (m.capture, std::nanf (""));
        m.meter.poll();
        EXPECT_TRUE (std::isfinite (m.meter.getLevel()));
        EXPECT_TRUE (std::isfinite (m.meter.getDbLevel()));

        Meter deep (-100.0f);
        // At a minimum of -100 dB the expected threshold is 0, so even a 1e-7 block counts as a
        // change.
        EXPECT_FLOAT_EQ (deep.meter.getThreshold(), 0.0f);
        writeBlock (deep.capture, 1.0e-7f);
        deep.meter.poll();
        EXPECT_EQ (deep.counter->count, 1) << "with no threshold every change repaints";
    });
}

TEST (SpecialisedLookAndFeels, CompressorMarkersAndLimiterDisabledColour)
{
    TestEnvironment::runOnMessageThread ([] {
        ThudCompressorThresholdLookAndFeel compressor;
        juce::Slider fader (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
        // The compressor fader's thumb radius is a fixed 4 for a fader that has not been sized.
        EXPECT_EQ (compressor.getSliderThumbRadius (fader), 4);

        juce::Image image (juce::Image::ARGB, 20, 200, true);
        {
            juce::Graphics g (image);
            // Draws at slider position 100 on a 20 x 200 track; the markers are expected at that
            // row.
            compressor.drawLinearSlider (g, 0, 0, 20, 200, 100.0f, 0, 0, juce::Slider::LinearVertical, fader);
        }

        const juce::Colour marker (0xff598da8);
        // Markers are drawn at both edges of the track at y 100, with the middle column left
        // empty.
        EXPECT_EQ (image.getPixelAt (0, 100), marker);
        EXPECT_GT (image.getPixelAt (19, 100).getAlpha(), 0xf0);
        EXPECT_EQ (image.getPixelAt (10, 100).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (0, 94).getAlpha(), 0);
        // getMarkers for width 20 at position 100 spans the full width and 8 rows centred on the
        // position, 96 to 104, which is why row 94 stays empty.
        EXPECT_EQ (compressor.getMarkers (20.0f, 100.0f).getBounds(), juce::Rectangle<float> (0.0f, 96.0f, 20.0f, 8.0f));

        ThudLimiterThresholdLookAndFeel limiter;
        limiter.scale = 2.0f;
        // At scale 2 the limiter thumb radius is 68, which is 34 at scale 1.
        EXPECT_EQ (limiter.getSliderThumbRadius (fader), 68);

        juce::Component parent;
        parent.addAndMakeVisible (fader);
        // Disabling the parent makes the limiter draw in its disabled colour.
        parent.setEnabled (false);

        juce::Image lim (juce::Image::ARGB, 30, 200, true);
        {
            juce::Graphics g (lim);
            limiter.drawLinearSlider (g, 0, 0, 30, 200, 100.0f, 0, 0, juce::Slider::LinearVertical, fader);
        }

        const juce::Colour disabled (0xff3c3c3c);
        EXPECT_EQ (lim.getPixelAt (0, 50), disabled) << "line";
        // The tick at row 1 covers x 0 to 13, 14 pixels, which is 7 times scale 2, so x 14 is
        // empty.
        EXPECT_EQ (lim.getPixelAt (13, 1), disabled) << "tick, 7 x scale long";
        EXPECT_EQ (lim.getPixelAt (14, 1).getAlpha(), 0);
        EXPECT_EQ (lim.getPixelAt (3, 100), disabled) << "triangle";
    });
}

TEST (SpecialisedLookAndFeels, OutputMeterZones)
{
    TestEnvironment::runOnMessageThread ([] {
        // On a 106-pixel meter with a -60 dB minimum, -3, -6 and -12 dB map to rows 11, 16 and 26;
        // these rows are the zone borders checked below.
        EXPECT_EQ (ThudOutputMeterLookAndFeel::levelToY (-3.0f, 106, -60.0f), 11);
        EXPECT_EQ (ThudOutputMeterLookAndFeel::levelToY (-6.0f, 106, -60.0f), 16);
        EXPECT_EQ (ThudOutputMeterLookAndFeel::levelToY (-12.0f, 106, -60.0f), 26);

        ThudOutputMeterLookAndFeel lf;
        PeakMeterComponent meter (nullptr, -60.0f);
        meter.setLookAndFeel (&lf);
        meter.setSize (8, 106);

        auto render = [&] (float dB) {
            juce::Image image (juce::Image::ARGB, 8, 106, true);
            juce::Graphics g (image);
            lf.drawPeakMeter (g, meter, 0.0f, dB);
            return image;
        };

        const auto high = juce::Colour (0xffb34a4a), mid = juce::Colour (0xff9f9038), low = juce::Colour (0xff598441);
        const auto base = juce::Colour (0xff3e7180), clip = juce::Colour (0xff962024);

        const auto at6 = render (-6.0f);
        // At -6 dB the bar starts at row 16, so row 15 is empty; the low zone runs to row 25, and
        // the base colour fills from row 26 to the bottom.
        EXPECT_EQ (at6.getPixelAt (3, 15).getAlpha(), 0);
        EXPECT_EQ (at6.getPixelAt (3, 16), low);
        EXPECT_EQ (at6.getPixelAt (3, 25), low);
        EXPECT_EQ (at6.getPixelAt (3, 26), base);
        EXPECT_EQ (at6.getPixelAt (3, 105), base);

        const auto over = render (2.0f);
        // Above 0 dB, rows 0 to 3 show the clip colour, rows 4 and 5 are a gap, and the high, mid
        // and low zones start at rows 6, 11 and 16.
        EXPECT_EQ (over.getPixelAt (3, 0), clip);
        EXPECT_EQ (over.getPixelAt (3, 3), clip);
        EXPECT_EQ (over.getPixelAt (3, 4).getAlpha(), 0);
        EXPECT_EQ (over.getPixelAt (3, 5).getAlpha(), 0);
        EXPECT_EQ (over.getPixelAt (3, 6), high);
        EXPECT_EQ (over.getPixelAt (3, 11), mid);
        EXPECT_EQ (over.getPixelAt (3, 16), low);
        EXPECT_EQ (over.getPixelAt (3, 26), base);

        // -70 dB is below the -60 dB minimum, so no pixel of the bar is drawn.
        const auto quiet = render (-70.0f);
        for (int y = 0; y < 106; ++y)
            ASSERT_EQ (quiet.getPixelAt (3, y).getAlpha(), 0) << y;

        meter.setLookAndFeel (nullptr);
    });
}
