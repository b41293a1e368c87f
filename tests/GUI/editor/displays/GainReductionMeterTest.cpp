/*
 * Checks how gain-reduction meters turn a linear gain into a bar. A subclass with a fixed gain
 * lets the test set any gain and count the painted bar rows, for a 60 dB and a 40 dB range,
 * including gains that are out of range or not finite. The limiter and compressor meters are then
 * checked against the processor's own engines, and the test confirms they repaint only when the
 * fraction changes. Each meter needs setSize, then update(), before it is painted or its fraction
 * is read.
 */
#include <gtest/gtest.h>

#include "GUI/editor/displays/ThudCompressorMeterComponent.h"
#include "GUI/editor/displays/ThudLimiterMeterComponent.h"
#include "GUI/kit/KitTestSupport.h"
#include "engine/LookAheadLimiter.h"
#include "engine/MasterCompressor.h"
#include "processor/Thud2AudioProcessor.h"

using namespace thud::test;

namespace
{
/** Rows of a painted meter that carry the bar colour. */
int paintedRows (juce::Component& meter)
{
    // The last argument clears the image to transparent, so only pixels the meter paints can match
    // the bar colour.
    juce::Image image (juce::Image::ARGB, meter.getWidth(), meter.getHeight(), true);
    {
        // The Graphics lives in its own scope so it is destroyed, and its drawing finished, before
        // any pixel is read.
        juce::Graphics g (image);
        meter.paintEntireComponent (g, false);
    }

    int rows = 0;
    // Only column 1 is sampled, and only exact colour matches count, so background rows never add
    // to the total.
    for (int y = 0; y < image.getHeight(); ++y)
        rows += image.getPixelAt (1, y) == juce::Colour (0xff417787) ? 1 : 0;
    return rows;
}

// The gain comes from a plain field instead of an engine, so the test can set it; the constructor
// argument is the meter's range in dB.
struct FixedGainMeter : public GainReductionMeter
{
    using GainReductionMeter::GainReductionMeter;
    float readGain() const override { return gain; }
    float gain = 1.0f;
};
}

TEST (GainReductionMeter, BarForGainTable)
{
    TestEnvironment::runOnMessageThread ([] {
        // A gain of -30 dB as a linear value, about 0.0316.
        const float minus30 = std::pow (10.0f, -30.0f / 20.0f);
        const struct
        {
            float gain;
            int limiterRows, compressorRows;
        } cases[] = {
            { 1.0f, 0, 0 },          // no reduction
            { minus30, 50, 75 },     // 30 dB: half of 60, three quarters of 40
            { 1.0e-4f, 100, 100 },   // 80 dB: beyond both ranges, clipped to the bar
            { 2.0f, 0, 0 },          // gain above 1: a negative bar draws nothing
            { 0.0f, 100, 100 },      // -100 dB
            { -0.5f, 100, 100 },
            { NAN, 0, 0 },   // counts as no reduction
            { INFINITY, 0, 0 },
        };

        // For each case, rows = reduction in dB / range × 100, so 30 dB gives 30/60 → 50 rows and
        // 30/40 → 75 rows.
        for (auto c : cases)
        {
            // New meters for every case, so nothing is carried over from an earlier gain.
            FixedGainMeter limiterLike (60.0f), compressorLike (40.0f);
            for (auto* m : { &limiterLike, &compressorLike })
            {
                m->setSize (4, 100);
                m->gain = c.gain;
                // update() reads the gain and stores the fraction that the next paint draws.
                m->update();
            }

            EXPECT_EQ (paintedRows (limiterLike), c.limiterRows) << c.gain;
            EXPECT_EQ (paintedRows (compressorLike), c.compressorRows) << c.gain;
            // NaN and infinite gains must still leave a finite fraction.
            EXPECT_TRUE (std::isfinite (limiterLike.getFraction())) << c.gain;
        }
    });
}

TEST (GainReductionMeter, FollowsTheProcessorsLimiterAndCompressorAndRepaintsOnlyOnChange)
{
    Thud2AudioProcessor processor;
    auto& limiter = processor.getLimiter();
    auto& compressor = processor.getCompressor();

    TestEnvironment::runOnMessageThread ([&] {
        ThudLimiterMeterComponent limiterMeter (limiter);
        ThudCompressorMeterComponent compressorMeter (compressor);
        EXPECT_EQ (limiterMeter.getName(), "limiterMeter");
        EXPECT_EQ (compressorMeter.getName(), "compressorReductionMeter");
        // Both flags start true, so a false result shows that the call wrote it.
        bool self = true, children = true;
        limiterMeter.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self) << "clicks go to the components below";

        limiterMeter.setSize (5, 72);
        // The counter is attached after setSize, so any repaint caused by resizing is not counted.
        auto& repaints = RepaintCounter::attachTo (limiterMeter);

        // The limiter has done nothing yet, so its gain is 1 and the fraction stays 0.
        limiterMeter.update();
        EXPECT_EQ (limiterMeter.getFraction(), 0.0f);
        EXPECT_EQ (repaints.count, 0) << "a steady meter repaints nothing";

        // Drive the limiter hard, as the audio thread would.
        limiter.prepare (48000.0);
        limiter.setThreshold (-24.0f);
        std::vector<float> left (4096), right (4096);
        for (int block = 0; block < 8; ++block)
        {
            // A ±0.99 square wave that flips every 32 samples, far above the -24 dB threshold.
            // Eight blocks of 4096 samples (about 0.68 s at 48 kHz) give the smoothed gain time to
            // settle.
            for (size_t i = 0; i < left.size(); ++i)
                left[i] = right[i] = (i & 32) ? 0.99f : -0.99f;
            limiter.processStereo (left.data(), right.data(), (int) left.size());
        }

        limiterMeter.update();
        // The expected value uses the limiter meter's 60 dB range.
        const auto expected = -20.0f * std::log10 (limiter.getSmoothedGain()) / 60.0f;
        EXPECT_GT (limiterMeter.getFraction(), 0.3f);
        EXPECT_NEAR (limiterMeter.getFraction(), expected, 1e-6f);
        EXPECT_EQ (repaints.count, 1);

        limiterMeter.update();
        EXPECT_EQ (repaints.count, 1) << "unchanged gain";

        compressorMeter.update();
        // The compressor meter uses a 40 dB range.
        EXPECT_NEAR (compressorMeter.getFraction(), -20.0f * std::log10 (compressor.getCurrentGain()) / 40.0f, 1e-6f);
    });
}
