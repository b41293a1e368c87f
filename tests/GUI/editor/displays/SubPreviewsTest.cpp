#include <gtest/gtest.h>

#include "GUI/editor/displays/ThudSubOnePeriodDisplay.h"
#include "GUI/editor/displays/ThudSubWaveDisplay.h"
#include "GUI/kit/KitTestSupport.h"
#include "engine/ThudSub.h"
#include "engine/ThudSynth.h"
#include "parameters/ProductParameters.h"
#include "processor/Thud2AudioProcessor.h"

using namespace thud::test;

namespace
{
struct SubPreviews : public ::testing::Test
{
    Thud2AudioProcessor processor;
    ThudSub& sub = processor.getSynth().getSound().getSub();
    const ProductParameters& params = processor.getProductParameters();

    /** Through the parameters, which the sub follows (a value written into the sub directly
        lasts until the next change of one of them). */
    void onlyPartial (int k, float ratio)
    {
        setReal (*params.subHarmoMaster, 1.0f);
        for (int i = 0; i < ThudSub::numPartials; ++i)
            setReal (*params.subHarmo[i], i == k ? 1.0f : 0.0f);
        setReal (*params.subFreqRatio[k], ratio);
    }

    /** Puts an envelope flat at y and waits for its table. */
    static void flatten (ThudEnvelope& envelope, float y)
    {
        envelope.resetNodes (y, y);
        ASSERT_TRUE (TestEnvironment::waitUntil ([&] {
            const auto t = envelope.getTable();
            auto near = [y] (float v) { return std::abs (v - y) < 1.0e-5f; };
            return near (t[0]) && near (t[t.size() / 2]) && near (t[t.size() - 1]);
        }));
    }

    static void setReal (PluginParameter& p, float real) { p.setValueNotifyingHost (p.convertTo0to1 (real)); }

    /** Frequency of a rendered signal from its rising zero crossings. */
    static double measuredFrequency (const ThudSubWaveDisplay& d, double rate)
    {
        int crossings = 0;
        for (int i = 1; i < d.getNumRenderedSamples(); ++i)
            crossings += (d.getRenderedSamples()[i - 1] < 0.0f && d.getRenderedSamples()[i] >= 0.0f) ? 1 : 0;
        return crossings * rate / d.getNumRenderedSamples();
    }
};
}

TEST_F (SubPreviews, OnePeriodFlatWithoutLevelsAndOneSinePeriodAtRatioOne)
{
    TestEnvironment::runOnMessageThread ([this] {
        ThudSubOnePeriodDisplay display (processor);
        display.setSize (100, 40);

        for (int i = 0; i < ThudSub::numPartials; ++i)
            sub.setPartialLevel (i, 0.0f);
        display.update();
        for (auto y : display.getPoints())
            EXPECT_EQ (y, 20.0f);

        onlyPartial (0, 1.0f);
        auto& repaints = RepaintCounter::attachTo (display);
        display.update();
        EXPECT_EQ (repaints.count, 1);
        const auto& points = display.getPoints();
        EXPECT_NEAR (points[0], 20.0f, 1e-3f);
        EXPECT_NEAR (points[25], 20.0f - 20.0f / 1.1f, 0.01f) << "peak at 1/1.1 of the half height";
        EXPECT_NEAR (points[50], 20.0f, 0.15f);
        EXPECT_NEAR (points[75], 20.0f + 20.0f / 1.1f, 0.01f);

        display.update();
        EXPECT_EQ (repaints.count, 1) << "unchanged partials render and repaint nothing";

        // A non-integer ratio wraps without restarting.
        sub.setPartialRatio (0, 1.5f);
        display.update();
        EXPECT_EQ (repaints.count, 2);
        EXPECT_NEAR (points[0], 20.0f, 1e-3f);
        EXPECT_LT (points[17], 15.0f) << "a half period rises over a third of the width";
    });
}

TEST_F (SubPreviews, WholeSubFollowsThePitchEnvelopeEndsAndNeverPasses20kHz)
{
    constexpr double rate = 48000.0;
    auto& pitch = processor.getSubPitchEnvelope();
    flatten (processor.getSubAmpEnvelope(), 1.0f);
    onlyPartial (0, 1.0f);
    setReal (*params.maxEnvTime, 1000.0f);

    ThudSubWaveDisplay* display = nullptr;
    TestEnvironment::runOnMessageThread ([&] {
        display = new ThudSubWaveDisplay (processor);
        display->setSize (300, 100);
        display->renderWave();
        // (the length passes through its parameter's 0..1 form: a sample may go)
        EXPECT_NEAR (display->getNumRenderedSamples(), 48000, 1) << "no sample rate yet: drawn at 48 kHz";
    });

    const struct
    {
        float y, maxPitch, tune;
        double hz;
    } cases[] = {
        { 0.0f, 5000.0f, 0.0f, 20.0 },
        { 0.0f, 5000.0f, 12.0f, 40.0 },
        { 1.0f, 1000.0f, 0.0f, 1000.0 },
        { 1.0f, 1000.0f, 12.0f, 2000.0 },
        { 1.0f, 20000.0f, 12.0f, 20000.0 },
    };

    for (auto c : cases)
    {
        flatten (pitch, c.y);
        setReal (*params.maxEnvPitch, c.maxPitch);
        setReal (*params.subPitch, c.tune);
        TestEnvironment::runOnMessageThread ([&] { display->renderWave(); });
        EXPECT_NEAR (display->getNumRenderedSamples(), 48000, 1);
        EXPECT_NEAR (measuredFrequency (*display, rate), c.hz, c.hz * 0.02 + 1.0) << c.y << " " << c.tune;
    }

    TestEnvironment::runOnMessageThread ([&] { delete display; });
}

TEST_F (SubPreviews, WholeSubLevelsPhaseStepCapAndTinyLengths)
{
    flatten (processor.getSubAmpEnvelope(), 1.0f);
    flatten (processor.getSubPitchEnvelope(), 0.5f);
    setReal (*params.maxEnvTime, 500.0f);

    TestEnvironment::runOnMessageThread ([this] {
        ThudSubWaveDisplay display (processor);
        display.setSize (200, 100);

        setReal (*params.subHarmo[0], 0.0f);
        display.renderWave();
        for (int j = 0; j < 200; ++j)
            ASSERT_EQ (display.getMaxima()[(size_t) j], 0.0f) << "no levels: flat";

        // Two partials: the level sum normalises the drawing to the band.
        onlyPartial (0, 1.0f);
        setReal (*params.subHarmo[1], 1.0f);
        display.renderWave();
        const auto maxima = display.getMaxima(), minima = display.getMinima();
        EXPECT_LE (*std::max_element (maxima.begin(), maxima.end()), 1.0f);
        EXPECT_GT (*std::max_element (maxima.begin(), maxima.end()), 0.5f);

        // The phase switch mirrors the outline.
        setReal (*params.invertPhaseSub, 1.0f);
        EXPECT_TRUE (display.parametersChanged());
        display.renderWave();
        for (int j = 0; j < 200; ++j)
            EXPECT_FLOAT_EQ (display.getMaxima()[(size_t) j], -minima[(size_t) j]);
        setReal (*params.invertPhaseSub, 0.0f);

        // A step past half the table advances by half the table: sin 0, sin pi, ...
        setReal (*params.maxEnvPitch, 20000.0f);
        flatten (processor.getSubPitchEnvelope(), 1.0f);
        onlyPartial (0, 10.0f);
        display.renderWave();
        for (int i = 0; i < display.getNumRenderedSamples(); ++i)
            ASSERT_NEAR (display.getRenderedSamples()[i], 0.0f, 1e-5f) << i;

        // Far more columns than samples: every window stays inside the samples (a length
        // below the parameter's range, written into the sub).
        onlyPartial (0, 1.0f);
        sub.setLengthMs (1.0f);
        display.setSize (2000, 100);
        display.renderWave();
        EXPECT_EQ (display.getNumRenderedSamples(), 48);
        EXPECT_EQ (display.getMaxima().size(), 2000u);
        EXPECT_FLOAT_EQ (display.getMaxima().back(), display.getRenderedSamples()[47]);

        sub.setLengthMs (0.0f);
        display.renderWave();
        EXPECT_EQ (display.getNumRenderedSamples(), 0);
        EXPECT_EQ (display.getMaxima().back(), 0.0f);
    });
}

TEST_F (SubPreviews, WholeSubRendersOnlyOnChangesAndRepaintsNothingWhenSteady)
{
    onlyPartial (0, 1.0f);
    sub.setLengthMs (300.0f);
    flatten (processor.getSubAmpEnvelope(), 1.0f);
    flatten (processor.getSubPitchEnvelope(), 0.2f);
    TestEnvironment::flushMessageThread();

    TestEnvironment::runOnMessageThread ([this] {
        ThudSubWaveDisplay display (processor);
        display.setSize (200, 100);
        display.update();
        EXPECT_GT (display.getNumRenderedSamples(), 0);
        EXPECT_FALSE (display.getOutline().isEmpty());

        auto& repaints = RepaintCounter::attachTo (display);
        display.update();
        display.update();
        EXPECT_EQ (repaints.count, 0);

        sub.setTune (3.0f);
        display.update();
        EXPECT_GE (repaints.count, 1);

        // The outline keeps to the middle band with a 20-pixel margin.
        const auto bounds = display.getOutline().getBounds();
        EXPECT_GE (bounds.getY(), 19.0f);
        EXPECT_LE (bounds.getBottom(), 81.0f);
    });
}

// Before the host prepares the plug-in (a Standalone app without an audio device)
// the sub is drawn at 48 kHz, stays still while nothing changes, and is drawn again
// at the rate a host gives later (its length set through its parameter, which the
// host's prepare writes into the sub again).
TEST_F (SubPreviews, WholeSubWithoutSampleRateDrawsAt48kHzUntilTheRateIsKnown)
{
    onlyPartial (0, 1.0f);
    setReal (*params.maxEnvTime, 300.0f);
    TestEnvironment::flushMessageThread();

    TestEnvironment::runOnMessageThread ([this] {
        ThudSubWaveDisplay display (processor);
        display.setSize (200, 100);
        display.update();
        EXPECT_EQ (display.getNumRenderedSamples(), 14400);

        float peak = 0.0f;
        for (int i = 0; i < display.getNumRenderedSamples(); ++i)
            peak = std::max (peak, std::abs (display.getRenderedSamples()[i]));
        EXPECT_GT (peak, 0.1f) << "a waveform, not a flat line";

        auto& repaints = RepaintCounter::attachTo (display);
        display.update();
        display.update();
        EXPECT_EQ (repaints.count, 0);

        processor.prepareToPlay (44100.0, 512);
        display.update();
        EXPECT_EQ (display.getNumRenderedSamples(), 13230);
        EXPECT_GE (repaints.count, 1);
    });
}
