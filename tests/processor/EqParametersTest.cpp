/*
 * Checks that EqParameters keeps each band's Q, frequency, gain and bypass parameters and the
 * shared MasterEq::Settings in step. Parameters can change through the host, through undoable
 * setters, by undo, by resetGains and by bands loaded with EqFile. The fixture wires owner,
 * product parameters, settings, the MasterEq that reads them and the EqParameters under test, in
 * that order. The last test automates parameters on one thread while another processes audio and
 * reads responses.
 */
#include <gtest/gtest.h>

#include "processor/EqParameters.h"
#include "support/ParameterOwnerProcessor.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

namespace
{
struct EqParametersTest : public ::testing::Test
{
    // Compares every band's settings with its parameters' real values, exactly and not
    // approximately.
    void expectSettingsFollowParameters()
    {
        for (int b = 0; b < EqParameters::numBands; ++b)
        {
            SCOPED_TRACE (b);
            EXPECT_EQ (settings.getQ (b), eq.getQParameter (b)->getRealValue());
            EXPECT_EQ (settings.getFrequency (b), eq.getFreqParameter (b)->getRealValue());
            EXPECT_EQ (settings.getGainDb (b), eq.getGainParameter (b)->getRealValue());
            EXPECT_EQ (settings.isBypassed (b), eq.getBypassParameter (b)->isOn());
        }
    }

    // Declaration order is construction order: eq is last because it uses every member above.
    thud::test::ParameterOwnerProcessor owner;
    ProductParameters parameters { owner };
    juce::UndoManager undo;
    MasterEq::Settings settings;
    MasterEq display { settings };
    EqParameters eq { parameters, settings, display, &undo };
};
}

TEST_F (EqParametersTest, TheSettingsFollowEveryWayAParameterChanges)
{
    expectSettingsFollowParameters();

    struct Case
    {
        const char* name;
        std::function<void()> change;
    };
    // Each case runs in its own transaction, so undo reverts the setters case, putting band 2 back
    // to 1000 Hz as checked at the end.
    const Case cases[] = {
        { "host", [this] { eq.getGainParameter (1)->setValueNotifyingHost (0.9f); eq.getBypassParameter (2)->setValueNotifyingHost (1.0f); } },
        { "host, unnotified", [this] { eq.getQParameter (3)->setValue (0.3f); eq.getFreqParameter (0)->setValue (0.01f); } },
        { "setters", [this] { eq.setBandFreq (2, 3000.0f); eq.setBandGain (0, 0.5f); eq.setBandQ (1, 4.0f); eq.setBandBypassed (3, true); } },
        { "undo", [this] { undo.undo(); } },
        { "reset gains", [this] { eq.resetGains(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        undo.beginNewTransaction();
        c.change();
        expectSettingsFollowParameters();
    }

    EXPECT_EQ (settings.getGainDb (0), 0.0f);
    EXPECT_EQ (settings.getFrequency (2), 1000.0f);
}

TEST_F (EqParametersTest, SettersAreUndoableAndKeptInRange)
{
    undo.beginNewTransaction();
    // Setters take linear gain: 20·log10(2) ≈ 6.0206 dB. The 30000 Hz frequency is kept at 24000.
    eq.setBandGain (2, 2.0f);
    eq.setBandFreq (2, 30000.0f);
    undo.beginNewTransaction();
    eq.setBandBypassed (3, true);
    // A Q of 0 is kept at 0.1.
    eq.setBandQ (3, 0.0f);

    EXPECT_NEAR (eq.getGainParameter (2)->getRealValue(), 6.0206f, 1.0e-3f);
    EXPECT_EQ (eq.getBandFreq (2), 24000.0f);
    EXPECT_TRUE (eq.isBandBypassed (3));
    EXPECT_NEAR (eq.getBandQ (3), 0.1f, 1.0e-6f);

    // The first undo reverts the second transaction only, putting band 3 back to its 0.707 Q and
    // no bypass.
    undo.undo();
    EXPECT_FALSE (eq.isBandBypassed (3));
    EXPECT_NEAR (eq.getBandQ (3), 0.707f, 1.0e-6f);
    undo.undo();
    EXPECT_NEAR (eq.getGainParameter (2)->getRealValue(), 0.0f, 1.0e-5f);
    EXPECT_EQ (eq.getBandFreq (2), 1000.0f);

    undo.beginNewTransaction();
    eq.setBandGain (0, 0.5f);
    eq.setBandGain (1, 0.0f);   // no level in dB: the quietest setting
    // NaN leaves band 3 at the 0 dB it already had.
    eq.setBandGain (3, std::numeric_limits<float>::quiet_NaN());
    EXPECT_NEAR (eq.getGainParameter (1)->getRealValue(), -25.0f, 1.0e-5f);
    EXPECT_NEAR (eq.getGainParameter (3)->getRealValue(), 0.0f, 1.0e-5f);

    undo.beginNewTransaction();
    // The reset is one step, and undoing it brings back band 0's 0.5, which is −6.0206 dB.
    eq.resetGains();

    for (int b = 0; b < EqParameters::numBands; ++b)
        EXPECT_NEAR (eq.getGainParameter (b)->getRealValue(), 0.0f, 1.0e-5f);

    undo.undo();
    EXPECT_NEAR (eq.getGainParameter (0)->getRealValue(), -6.0206f, 1.0e-3f);

    // There are four bands, so index 4 and index −1 give nullptr.
    EXPECT_EQ (eq.getQParameter (4), nullptr);
    EXPECT_EQ (eq.getBypassParameter (-1), nullptr);
}

TEST_F (EqParametersTest, FileBandsAreSetWithinRangeAndNaNKeepsAValue)
{
    struct Band
    {
        float q, hz, gainDb;
        bool bypassed;
    };
    // Every band starts here, so that a kept value shows.
    const Band start { 2.0f, 700.0f, 3.0f, true };

    struct Case
    {
        const char* name;
        const char* xml;
        Band expected[EqParameters::numBands];
    };

    // The g attribute is linear: 2 is +6.0206 dB, 0.5 is −6.0206 dB and 10 is +20 dB. Filters fill
    // bands by their position among the children, so another tag still takes its band's slot and
    // fills nothing. A missing bypass reads off, and a non-finite number, 1e999 included, keeps
    // the band's value. Ranges are 0.1 to 25 for Q, 20 to 24000 Hz and −25 to +25 dB, and text
    // that is not a number reads as 0.
    const Case cases[] = {
        { "two filters", R"(<eq><filter q="1" f="100" g="2" bypass="0"/><filter q="3" f="300" g="0.5" bypass="1"/></eq>)", { { 1.0f, 100.0f, 6.0206f, false }, { 3.0f, 300.0f, -6.0206f, true }, start, start } },

        { "four filters", R"(<eq><filter q="1" f="100" g="1" bypass="0"/><filter q="2" f="200" g="1" bypass="0"/>)"
                          R"(<filter q="3" f="300" g="1" bypass="0"/><filter q="4" f="400" g="10" bypass="1"/></eq>)",
          { { 1.0f, 100.0f, 0.0f, false }, { 2.0f, 200.0f, 0.0f, false }, { 3.0f, 300.0f, 0.0f, false }, { 4.0f, 400.0f, 20.0f, true } } },

        { "other tags keep their band", R"(<eq><filter q="1" f="100" g="1"/><band q="5" f="5000" g="3"/></eq>)", { { 1.0f, 100.0f, 0.0f, false }, start, start, start } },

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

        for (int b = 0; b < EqParameters::numBands; ++b)
        {
            eq.setBandQ (b, start.q);
            eq.setBandFreq (b, start.hz);
            // The start gain is given in dB and converted to linear for the setter: 10^(3/20) ≈
            // 1.4125.
            eq.setBandGain (b, std::pow (10.0f, start.gainDb / 20.0f));
            eq.setBandBypassed (b, start.bypassed);
        }

        const auto xml = juce::parseXML (t.xml);
        ASSERT_NE (xml, nullptr);
        // read parses the bands from the element, and setBands applies them to the parameters.
        eq.setBands (EqFile::read (xml.get()));

        for (int b = 0; b < EqParameters::numBands; ++b)
        {
            SCOPED_TRACE (b);
            EXPECT_NEAR (eq.getBandQ (b), t.expected[b].q, 1.0e-4f);
            EXPECT_NEAR (eq.getBandFreq (b), t.expected[b].hz, 1.0e-2f);
            EXPECT_NEAR (eq.getGainParameter (b)->getRealValue(), t.expected[b].gainDb, 1.0e-3f);
            EXPECT_EQ (eq.isBandBypassed (b), t.expected[b].bypassed);
        }

        expectSettingsFollowParameters();
    }
}

TEST_F (EqParametersTest, BandsWrittenAndReadBackAreTheSameParameterValues)
{
    const struct
    {
        float hz, q, gainDb;
        bool bypassed;
    } bands[] = {
        { 63.5f, 0.9f, -3.25f, false }, { 440.0f, 7.0f, 11.0f, true }, { 2500.0f, 0.2f, -24.0f, false }, { 18000.0f, 1.3f, 4.5f, false }
    };

    for (int b = 0; b < EqParameters::numBands; ++b)
    {
        eq.setBandFreq (b, bands[b].hz);
        eq.setBandQ (b, bands[b].q);
        eq.setBandGain (b, std::pow (10.0f, bands[b].gainDb / 20.0f));
        eq.setBandBypassed (b, bands[b].bypassed);
    }

    thud::test::ParameterOwnerProcessor otherOwner;
    ProductParameters otherParameters { otherOwner };
    MasterEq::Settings otherSettings;
    MasterEq otherDisplay { otherSettings };
    // The second EqParameters has no undo manager and only takes the bands read back.
    EqParameters other { otherParameters, otherSettings, otherDisplay, nullptr };
    // Bands are written to XML text, parsed and read back, so the values go through their file
    // form.
    other.setBands (EqFile::read (juce::parseXML (EqFile::write (eq.getBands(), "eq")->toString()).get()));

    for (int b = 0; b < EqParameters::numBands; ++b)
    {
        SCOPED_TRACE (b);
        EXPECT_FLOAT_EQ (other.getBandQ (b), eq.getBandQ (b));
        EXPECT_FLOAT_EQ (other.getBandFreq (b), eq.getBandFreq (b));
        EXPECT_NEAR (other.getGainParameter (b)->getRealValue(), eq.getGainParameter (b)->getRealValue(), 1.0e-4f);
        EXPECT_EQ (other.isBandBypassed (b), eq.isBandBypassed (b));
    }
}

TEST_F (EqParametersTest, EachLoadedBandIsOneUndoStep)
{
    const auto xml = juce::parseXML (R"(<eq><filter q="1" f="100" g="2" bypass="1"/><filter q="3" f="300" g="0.5" bypass="1"/></eq>)");
    eq.setBands (EqFile::read (xml.get()));
    ASSERT_EQ (eq.getBandFreq (1), 300.0f);

    undo.undo();
    // One undo reverts band 1 alone, to its 200 Hz default with no bypass, and band 0 keeps its
    // loaded values.
    EXPECT_EQ (eq.getBandFreq (1), 200.0f);
    EXPECT_FALSE (eq.isBandBypassed (1));
    EXPECT_EQ (eq.getBandFreq (0), 100.0f);
    EXPECT_TRUE (eq.isBandBypassed (0));

    undo.undo();
    // The second undo reverts band 0 to its 50 Hz and 0.707 Q defaults.
    EXPECT_EQ (eq.getBandFreq (0), 50.0f);
    EXPECT_NEAR (eq.getBandQ (0), 0.707f, 1.0e-6f);
    expectSettingsFollowParameters();
}

// Automation on an audio thread sets the parameters while that thread's equaliser
// reads the settings and the display draws from them.
TEST_F (EqParametersTest, ParameterChangesBesideTheAudioAndTheDisplay)
{
    // The equaliser is prepared for 48 kHz before any audio is processed.
    display.prepare (48000.0f);
    std::atomic<bool> done { false };

    // Keeps changing gains and reading responses until the audio loop sets done.
    std::thread editor ([&] {
        for (int i = 0; ! done; ++i)
        {
            eq.getGainParameter (i % 4)->setValueNotifyingHost ((float) (i % 7) / 7.0f);
            // In the thread's lambda ASSERT_TRUE returns from the lambda only, which ends the
            // editor loop.
            ASSERT_TRUE (std::isfinite (eq.getResponseDb (1000.0f)));
            ASSERT_TRUE (std::isfinite (eq.getBandResponseDb (i % 4, 100.0f)));
        }
    });

    std::vector<float> left (256), right (256);

    for (int block = 0; block < 200; ++block)
    {
        // The test thread stands in for the audio thread: each block it moves one bypass and one
        // frequency, then processes the block.
        eq.getBypassParameter (block % 4)->setValueNotifyingHost (block % 3 == 0 ? 1.0f : 0.0f);
        eq.getFreqParameter ((block + 1) % 4)->setValueNotifyingHost ((float) (block % 5) / 5.0f);

        for (size_t i = 0; i < left.size(); ++i)
            left[i] = right[i] = 0.5f * (float) std::sin (0.01 * (double) (block * 256 + (int) i));

        display.processStereo (left.data(), right.data(), 256);

        for (auto x : left)
            ASSERT_TRUE (std::isfinite (x));
    }

    // The editor is stopped and joined before the final check, so no parameter is still changing
    // while it runs.
    done = true;
    editor.join();
    expectSettingsFollowParameters();
}
