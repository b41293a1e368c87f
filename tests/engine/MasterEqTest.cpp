#include <gtest/gtest.h>

#include "engine/MasterEq.h"
#include "support/ParameterOwnerProcessor.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace
{
float toDb (double ratio)   { return (float) (20.0 * std::log10 (ratio)); }

/** Feeds two seconds of a signal through the equaliser in stereo blocks of 256
    and returns the output/input level ratio over the last second, in dB. */
float measureGainDb (MasterEq& eq, double rate, std::function<float (int)> signal)
{
    const auto total = (int) (2 * rate), window = (int) rate;
    std::vector<float> left (256), right (256);
    double inPower = 0.0, outPower = 0.0;

    for (int start = 0; start < total; start += 256)
    {
        const auto n = std::min (256, total - start);

        for (int i = 0; i < n; ++i)
            left[(size_t) i] = right[(size_t) i] = signal (start + i);

        eq.processStereo (left.data(), right.data(), n);

        for (int i = 0; i < n; ++i)
        {
            EXPECT_EQ (left[(size_t) i], right[(size_t) i]);

            if (start + i >= total - window)
            {
                inPower += juce::square ((double) signal (start + i));
                outPower += juce::square ((double) left[(size_t) i]);
            }
        }
    }

    return toDb (std::sqrt (outPower / inPower));
}

float measureSineGainDb (MasterEq& eq, double rate, double hz)
{
    return measureGainDb (eq, rate, [=] (int n) { return 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * n / rate); });
}

struct MasterEqTest : public ::testing::Test
{
    void setBand (int band, float hz, float q, float gainDb, bool bypassed = false)
    {
        eq.setBandFreq (band, hz);
        eq.setBandQ (band, q);
        eq.setBandGain (band, std::pow (10.0f, gainDb / 20.0f));
        eq.setBandBypassed (band, bypassed);
    }

    float gainDb (int band) const   { return eq.getGainParameter (band)->getRealValue(); }

    thud::test::ParameterOwnerProcessor owner;
    MasterEq eq { owner, nullptr };
};
}

TEST_F (MasterEqTest, PeakBandGivesItsGainAtItsCentre)
{
    struct Case { int band; float gainDb, q; };
    const Case cases[] = { { 1, 6.0f, 0.707f }, { 2, 6.0f, 4.0f }, { 1, -12.0f, 1.5f }, { 2, 25.0f, 0.3f } };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (juce::String::formatted ("band %d, %g dB, Q %g", t.band, t.gainDb, t.q).toStdString());
        thud::test::ParameterOwnerProcessor freshOwner;
        MasterEq freshEq (freshOwner, nullptr);
        freshEq.prepare (48000.0f);
        freshEq.setBandFreq (t.band, 1000.0f);
        freshEq.setBandQ (t.band, t.q);
        freshEq.setBandGain (t.band, std::pow (10.0f, t.gainDb / 20.0f));

        EXPECT_NEAR (measureSineGainDb (freshEq, 48000.0, 1000.0), t.gainDb, 0.01f);
        EXPECT_NEAR (freshEq.getBandResponseDb (t.band, 1000.0f), t.gainDb, 0.01f);
        EXPECT_NEAR (freshEq.getResponseDb (1000.0f), t.gainDb, 0.01f);
    }
}

TEST_F (MasterEqTest, ShelvesReachTheirGains)
{
    eq.prepare (48000.0f);
    setBand (0, 200.0f, 0.707f, 12.0f);
    setBand (3, 2000.0f, 0.707f, -9.0f);

    EXPECT_NEAR (measureGainDb (eq, 48000.0, [] (int) { return 0.1f; }), 12.0f, 0.01f);
    EXPECT_NEAR (measureGainDb (eq, 48000.0, [] (int n) { return n % 2 == 0 ? 0.1f : -0.1f; }), -9.0f, 0.01f);
    EXPECT_NEAR (eq.getBandResponseDb (0, 1.0f), 12.0f, 0.01f);
    EXPECT_NEAR (eq.getBandResponseDb (3, 23999.0f), -9.0f, 0.01f);
}

TEST_F (MasterEqTest, AllBandsBypassedIsBitExact)
{
    eq.prepare (44100.0f);

    for (int b = 0; b < MasterEq::numBands; ++b)
        setBand (b, 300.0f * (float) (b + 1), 2.0f, 10.0f, true);

    juce::Random random (1);
    std::vector<float> left (4096), right (4096);

    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = random.nextFloat() * 2.0f - 1.0f;
        right[i] = random.nextFloat() * 2.0f - 1.0f;
    }

    auto expectedLeft = left, expectedRight = right, mono = left;

    for (size_t start = 0; start < left.size(); start += 512)
    {
        eq.processStereo (left.data() + start, right.data() + start, 512);
        eq.processMono (mono.data() + start, 512);
    }

    EXPECT_EQ (left, expectedLeft);
    EXPECT_EQ (right, expectedRight);
    EXPECT_EQ (mono, expectedLeft);
    EXPECT_EQ (eq.getResponseDb (900.0f), 0.0f);
    EXPECT_NEAR (eq.getBandResponseDb (2, 900.0f), 10.0f, 0.01f);
}

TEST_F (MasterEqTest, SettledBandsFilterExactlyAsJuceFiltersDo)
{
    // Reference: one juce::IIRFilter per band and channel, run band after band with processSamples.
    for (const auto bypassedBand : { -1, 0, 2 })
    {
        SCOPED_TRACE (bypassedBand);
        thud::test::ParameterOwnerProcessor caseOwner;
        MasterEq caseEq (caseOwner, nullptr);
        caseEq.prepare (48000.0f);

        const float settings[MasterEq::numBands][3] = { { 80.0f, 0.9f, 5.0f }, { 400.0f, 3.0f, -7.0f },
                                                       { 2000.0f, 0.5f, 9.0f }, { 9000.0f, 1.2f, -4.0f } };

        for (int b = 0; b < MasterEq::numBands; ++b)
        {
            caseEq.setBandFreq (b, settings[b][0]);
            caseEq.setBandQ (b, settings[b][1]);
            caseEq.setBandGain (b, std::pow (10.0f, settings[b][2] / 20.0f));
            caseEq.setBandBypassed (b, b == bypassedBand);
        }

        // Let the ramps run out on silence (the states stay 0), then have prepare install the targets.
        std::vector<float> silence (512, 0.0f);
        caseEq.processStereo (silence.data(), silence.data() + 256, 256);
        caseEq.prepare (48000.0f);

        juce::IIRFilter reference[MasterEq::numBands][3];

        for (int b = 0; b < MasterEq::numBands; ++b)
        {
            const auto f = (double) caseEq.getBandFreq (b), q = (double) caseEq.getBandQ (b);
            const auto g = caseEq.getBandGain (b);
            const auto c = b == 0 ? juce::IIRCoefficients::makeLowShelf (48000.0, f, q, g)
                         : b == 3 ? juce::IIRCoefficients::makeHighShelf (48000.0, f, q, g)
                                  : juce::IIRCoefficients::makePeakFilter (48000.0, f, q, g);

            for (auto& filter : reference[b])
                filter.setCoefficients (c);
        }

        juce::Random random (9);
        std::vector<float> left (2048), right (2048), mono (2048);

        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = random.nextFloat() - 0.5f;
            right[i] = random.nextFloat() - 0.5f;
            mono[i] = random.nextFloat() - 0.5f;
        }

        auto expectedLeft = left, expectedRight = right, expectedMono = mono;

        MasterEq monoEq (caseEq);

        for (size_t start = 0; start < left.size(); start += 256)
        {
            caseEq.processStereo (left.data() + start, right.data() + start, 256);
            monoEq.processMono (mono.data() + start, 256);

            for (int b = 0; b < MasterEq::numBands; ++b)
            {
                if (b == bypassedBand)
                    continue;

                reference[b][0].processSamples (expectedLeft.data() + start, 256);
                reference[b][1].processSamples (expectedRight.data() + start, 256);
                reference[b][2].processSamples (expectedMono.data() + start, 256);
            }
        }

        EXPECT_EQ (left, expectedLeft);
        EXPECT_EQ (right, expectedRight);
        EXPECT_EQ (mono, expectedMono);
    }
}

TEST_F (MasterEqTest, FrequenciesStayBelowHalfTheRate)
{
    // 24000 Hz at 44100 Hz is filtered, and displayed, at 0.49 × 44100 = 21609 Hz.
    eq.prepare (44100.0f);
    setBand (2, 24000.0f, 2.0f, 12.0f);

    EXPECT_NEAR (measureSineGainDb (eq, 44100.0, 21609.0), 12.0f, 0.02f);
    EXPECT_NEAR (eq.getBandResponseDb (2, 21609.0f), 12.0f, 0.01f);
    EXPECT_NEAR (eq.getResponseDb (21609.0f), 12.0f, 0.01f);
    EXPECT_EQ (eq.getBandFreq (2), 24000.0f);

    for (const auto hz : { 20.0f, 1000.0f, 22049.0f })
        EXPECT_TRUE (std::isfinite (eq.getResponseDb (hz))) << hz;
}

TEST_F (MasterEqTest, RampsArriveAfter256SamplesOfTheBand)
{
    eq.prepare (48000.0f);
    std::vector<float> left (1000, 0.0f), right (1000, 0.0f);
    eq.processStereo (left.data(), right.data(), 256);
    ASSERT_FALSE (eq.isBandRamping (1));

    eq.setBandGain (1, 4.0f);
    eq.processStereo (left.data(), right.data(), 100);
    EXPECT_TRUE (eq.isBandRamping (1));

    // Bypassed, the band's ramp waits where it stopped.
    eq.setBandBypassed (1, true);
    eq.processStereo (left.data(), right.data(), 1000);
    EXPECT_TRUE (eq.isBandRamping (1));

    eq.setBandBypassed (1, false);
    eq.processStereo (left.data(), right.data(), 155);
    EXPECT_TRUE (eq.isBandRamping (1));
    eq.processMono (left.data(), 1);
    EXPECT_FALSE (eq.isBandRamping (1));

    // The last step installed the target: the band now gives exactly +12.04 dB at its centre.
    EXPECT_NEAR (measureSineGainDb (eq, 48000.0, 200.0), toDb (4.0), 0.01f);
}

TEST_F (MasterEqTest, RateChangeUpdatesEveryFilter)
{
    eq.prepare (44100.0f);
    setBand (0, 100.0f, 0.707f, -10.0f);
    setBand (2, 1000.0f, 1.0f, 6.0f);
    measureSineGainDb (eq, 44100.0, 1000.0);

    eq.prepare (96000.0f);
    EXPECT_NEAR (measureSineGainDb (eq, 96000.0, 1000.0), 6.0f + eq.getBandResponseDb (0, 1000.0f), 0.01f);
    // At DC the shelf's float coefficients (poles next to 1) hold the gain to about 0.02 dB.
    EXPECT_NEAR (measureGainDb (eq, 96000.0, [] (int) { return 0.1f; }), -10.0f, 0.02f);
}

TEST_F (MasterEqTest, DisplayBeforePrepareIsFlat)
{
    setBand (1, 1000.0f, 1.0f, 12.0f);

    EXPECT_EQ (eq.getResponseDb (1000.0f), 0.0f);
    EXPECT_EQ (eq.getBandResponseDb (1, 1000.0f), 0.0f);

    std::vector<float> left (256, 0.5f), right (256, 0.5f);
    eq.processStereo (left.data(), right.data(), 256);
    EXPECT_EQ (left, std::vector<float> (256, 0.5f));
}

TEST_F (MasterEqTest, CopySharesParametersAndFilters)
{
    eq.prepare (48000.0f);
    setBand (1, 1000.0f, 1.0f, 6.0f);
    measureSineGainDb (eq, 48000.0, 1000.0);

    MasterEq copy (eq);

    for (int b = 0; b < MasterEq::numBands; ++b)
    {
        EXPECT_EQ (copy.getQParameter (b), eq.getQParameter (b));
        EXPECT_EQ (copy.getBypassParameter (b), eq.getBypassParameter (b));
    }

    EXPECT_NEAR (measureSineGainDb (copy, 48000.0, 1000.0), 6.0f, 0.01f);
    EXPECT_NEAR (copy.getBandResponseDb (1, 1000.0f), 6.0f, 0.01f);
}

TEST_F (MasterEqTest, SettersAreUndoable)
{
    juce::UndoManager undo;
    thud::test::ParameterOwnerProcessor undoOwner;
    MasterEq undoEq (undoOwner, &undo);

    undo.beginNewTransaction();
    undoEq.setBandGain (2, 2.0f);
    undoEq.setBandFreq (2, 30000.0f);
    undo.beginNewTransaction();
    undoEq.setBandBypassed (3, true);
    undoEq.setBandQ (3, 0.0f);

    EXPECT_NEAR (undoEq.getGainParameter (2)->getRealValue(), 6.0206f, 1.0e-3f);
    EXPECT_EQ (undoEq.getBandFreq (2), 24000.0f);
    EXPECT_TRUE (undoEq.isBandBypassed (3));
    EXPECT_NEAR (undoEq.getBandQ (3), 0.1f, 1.0e-6f);

    undo.undo();
    EXPECT_FALSE (undoEq.isBandBypassed (3));
    EXPECT_NEAR (undoEq.getBandQ (3), 0.707f, 1.0e-6f);
    undo.undo();
    EXPECT_NEAR (undoEq.getGainParameter (2)->getRealValue(), 0.0f, 1.0e-5f);
    EXPECT_EQ (undoEq.getBandFreq (2), 1000.0f);

    undo.beginNewTransaction();
    undoEq.setBandGain (0, 0.5f);
    undoEq.setBandGain (1, 0.0f);     // no level in dB: the quietest setting
    EXPECT_NEAR (undoEq.getGainParameter (1)->getRealValue(), -25.0f, 1.0e-5f);

    undo.beginNewTransaction();
    undoEq.resetGains();

    for (int b = 0; b < MasterEq::numBands; ++b)
        EXPECT_NEAR (undoEq.getGainParameter (b)->getRealValue(), 0.0f, 1.0e-5f);

    undo.undo();
    EXPECT_NEAR (undoEq.getGainParameter (0)->getRealValue(), -6.0206f, 1.0e-3f);
}

TEST_F (MasterEqTest, WritesTwentySignificantDigits)
{
    setBand (2, 1000.0f, 0.707f, 0.0f, true);
    const auto xml = eq.writeToXml ("eq");

    ASSERT_EQ (xml->getNumChildElements(), 4);
    EXPECT_TRUE (xml->hasTagName ("eq"));
    EXPECT_EQ (xml->getNumAttributes(), 0);

    const auto* band3 = xml->getChildElement (2);
    EXPECT_TRUE (band3->hasTagName ("filter"));
    ASSERT_EQ (band3->getNumAttributes(), 4);

    const char* const names[] = { "q", "f", "g", "bypass" };
    const char* const values[] = { "0.70700001716613769531", "1000", "1", "1" };

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (band3->getAttributeName (i), names[i]);
        EXPECT_EQ (band3->getAttributeValue (i), values[i]);
    }

    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("f"), "50");
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("bypass"), "0");
}

TEST_F (MasterEqTest, WrittenFileLoadsBackExactly)
{
    setBand (0, 63.5f, 0.9f, -3.25f);
    setBand (1, 440.0f, 7.0f, 11.0f, true);
    setBand (2, 2500.0f, 0.2f, -24.0f);
    setBand (3, 18000.0f, 1.3f, 4.5f);

    thud::test::ParameterOwnerProcessor otherOwner;
    MasterEq other (otherOwner, nullptr);
    other.loadFromXml (juce::parseXML (eq.writeToXml ("eq")->toString()).get());

    for (int b = 0; b < MasterEq::numBands; ++b)
    {
        SCOPED_TRACE (b);
        EXPECT_FLOAT_EQ (other.getBandQ (b), eq.getBandQ (b));
        EXPECT_FLOAT_EQ (other.getBandFreq (b), eq.getBandFreq (b));
        EXPECT_NEAR (other.getGainParameter (b)->getRealValue(), eq.getGainParameter (b)->getRealValue(), 1.0e-4f);
        EXPECT_EQ (other.isBandBypassed (b), eq.isBandBypassed (b));
    }
}

TEST_F (MasterEqTest, ReadsEqFiles)
{
    struct Band { float q, hz, gainDb; bool bypassed; };
    // Every band starts here, so that a kept value shows.
    const Band start { 2.0f, 700.0f, 3.0f, true };

    struct Case { const char* name; const char* xml; Band expected[MasterEq::numBands]; };

    const Case cases[] = {
        { "two filters", R"(<eq><filter q="1" f="100" g="2" bypass="0"/><filter q="3" f="300" g="0.5" bypass="1"/></eq>)",
          { { 1.0f, 100.0f, 6.0206f, false }, { 3.0f, 300.0f, -6.0206f, true }, start, start } },

        { "four filters", R"(<eq><filter q="1" f="100" g="1" bypass="0"/><filter q="2" f="200" g="1" bypass="0"/>)"
                          R"(<filter q="3" f="300" g="1" bypass="0"/><filter q="4" f="400" g="10" bypass="1"/></eq>)",
          { { 1.0f, 100.0f, 0.0f, false }, { 2.0f, 200.0f, 0.0f, false }, { 3.0f, 300.0f, 0.0f, false }, { 4.0f, 400.0f, 20.0f, true } } },

        { "six filters", R"(<x><filter q="1" f="100" g="1"/><filter q="2" f="200" g="1"/><filter q="3" f="300" g="1"/>)"
                         R"(<filter q="4" f="400" g="1"/><filter q="5" f="500" g="1"/><filter q="6" f="600" g="1"/></x>)",
          { { 1.0f, 100.0f, 0.0f, false }, { 2.0f, 200.0f, 0.0f, false }, { 3.0f, 300.0f, 0.0f, false }, { 4.0f, 400.0f, 0.0f, false } } },

        { "other tags keep their band", R"(<eq><filter q="1" f="100" g="1"/><band q="5" f="5000" g="3"/></eq>)",
          { { 1.0f, 100.0f, 0.0f, false }, start, start, start } },

        { "non-finite and missing values", R"(<eq><filter q="nan" f="inf" g="-inf" bypass="1"/><filter/>)"
                                           R"(<filter f="1e999" g="NaN"/><filter f="-1e999"/></eq>)",
          { { 2.0f, 700.0f, 3.0f, true }, { 2.0f, 700.0f, 3.0f, false }, { 2.0f, 700.0f, 3.0f, false }, { 2.0f, 700.0f, 3.0f, false } } },

        { "out of range", R"(<eq><filter q="0" f="0" g="0"/><filter q="100" f="100000" g="1000"/>)"
                          R"(<filter q="-3" f="-50" g="-2"/><filter q="abc" f="1e30" g="junk"/></eq>)",
          { { 0.1f, 20.0f, -25.0f, false }, { 25.0f, 24000.0f, 25.0f, false }, { 0.1f, 20.0f, -25.0f, false }, { 0.1f, 24000.0f, -25.0f, false } } },

        { "no children", "<eq/>", { start, start, start, start } },
    };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (t.name);
        thud::test::ParameterOwnerProcessor caseOwner;
        MasterEq caseEq (caseOwner, nullptr);

        for (int b = 0; b < MasterEq::numBands; ++b)
        {
            caseEq.setBandQ (b, start.q);
            caseEq.setBandFreq (b, start.hz);
            caseEq.setBandGain (b, std::pow (10.0f, start.gainDb / 20.0f));
            caseEq.setBandBypassed (b, start.bypassed);
        }

        const auto xml = juce::parseXML (t.xml);
        ASSERT_NE (xml, nullptr);
        caseEq.loadFromXml (xml.get());

        for (int b = 0; b < MasterEq::numBands; ++b)
        {
            SCOPED_TRACE (b);
            EXPECT_NEAR (caseEq.getBandQ (b), t.expected[b].q, 1.0e-4f);
            EXPECT_NEAR (caseEq.getBandFreq (b), t.expected[b].hz, 1.0e-2f);
            EXPECT_NEAR (caseEq.getGainParameter (b)->getRealValue(), t.expected[b].gainDb, 1.0e-3f);
            EXPECT_EQ (caseEq.isBandBypassed (b), t.expected[b].bypassed);
        }
    }

    eq.loadFromXml (nullptr);
    EXPECT_EQ (eq.getBandFreq (0), 50.0f);
}

TEST_F (MasterEqTest, EachLoadedBandIsOneUndoStep)
{
    juce::UndoManager undo;
    thud::test::ParameterOwnerProcessor undoOwner;
    MasterEq undoEq (undoOwner, &undo);

    const auto xml = juce::parseXML (R"(<eq><filter q="1" f="100" g="2" bypass="1"/><filter q="3" f="300" g="0.5" bypass="1"/></eq>)");
    undoEq.loadFromXml (xml.get());
    ASSERT_EQ (undoEq.getBandFreq (1), 300.0f);

    undo.undo();
    EXPECT_EQ (undoEq.getBandFreq (1), 200.0f);
    EXPECT_FALSE (undoEq.isBandBypassed (1));
    EXPECT_EQ (undoEq.getBandFreq (0), 100.0f);
    EXPECT_TRUE (undoEq.isBandBypassed (0));

    undo.undo();
    EXPECT_EQ (undoEq.getBandFreq (0), 50.0f);
    EXPECT_NEAR (undoEq.getBandQ (0), 0.707f, 1.0e-6f);
}

TEST_F (MasterEqTest, DisplayAndSettersRunBesideTheAudio)
{
    eq.prepare (48000.0f);
    std::atomic<bool> done { false };

    std::thread display ([&]
    {
        for (int i = 0; ! done; ++i)
        {
            eq.setBandGain (i % 4, i % 2 == 0 ? 2.0f : 0.5f);
            eq.setBandBypassed ((i + 1) % 4, i % 5 == 0);
            ASSERT_TRUE (std::isfinite (eq.getResponseDb (1000.0f)));
            ASSERT_TRUE (std::isfinite (eq.getBandResponseDb (i % 4, 100.0f)));
        }
    });

    std::vector<float> left (256), right (256);

    for (int block = 0; block < 400; ++block)
    {
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = right[i] = 0.5f * (float) std::sin (0.01 * (double) (block * 256 + (int) i));

        eq.processStereo (left.data(), right.data(), 256);

        for (auto x : left)
            ASSERT_TRUE (std::isfinite (x));
    }

    done = true;
    display.join();
}
