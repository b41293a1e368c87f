/*
 * Checks the processor's host parameter list against a hand-written table, then checks
 * value-to-text conversions, skews and the render key names. expectedTable lists the rows in the
 * same order the processor must register its parameters, so EveryHostParameterInOrder can compare
 * each index directly. The rows add up to 180: 16 filter, 1 gate, 3 keytrack, 10 middle, 27 click,
 * 6 sub, 16 harmonic, 21 rest and 80 envelope-node rows. That total is checked against
 * getParameters().
 */
#include <gtest/gtest.h>

#include "processor/Thud2AudioProcessor.h"

namespace
{
// The expected parameter class of a row, checked by dynamic_cast against FloatParameter,
// IntParameter and BoolParameter; it also decides the expected decimal count.
enum Kind
{
    F,
    I,
    B
};

// One expected parameter. The fields are in brace-initializer order, so rows can leave out
// decimals and automatable, which then default to 2 and true.
struct Row
{
    juce::String id, name;
    Kind kind;
    // Real-unit range and default; def is compared after the normalised default is converted back
    // with convertFrom0to1.
    float min, max, def;
    juce::String label;
    int decimals = 2;
    bool automatable = true;
};

std::vector<Row> expectedTable()
{
    std::vector<Row> rows;
    // Default frequency of each band, read with b - 1 because bands count from 1.
    const float bandFreq[] = { 50, 200, 1000, 5000 };

    for (int b = 1; b <= 4; ++b)
    {
        // Gives ids such as "filter1Q" and names such as "Filter 1 Q".
        const auto id = "filter" + juce::String (b), name = "Filter " + juce::String (b);
        rows.push_back ({ id + "Q", name + " Q", F, 0.1f, 25, 0.707f, "" });
        rows.push_back ({ id + "Freq", name + " Freq", F, 20, 24000, bandFreq[b - 1], "Hz" });
        rows.push_back ({ id + "Gain", name + " Gain", F, -25, 25, 0, "dB" });
        rows.push_back ({ id + "Bypass", name + " Bypass", B, 0, 1, 0, "" });
    }

    rows.push_back ({ "gate", "Gate", B, 0, 1, 0, "" });
    // Ids count from 0 and names from 1, so k = 0 gives "click0Keytrack" named "Click 1 Keytrack".
    for (int k = 0; k < 3; ++k)
        rows.push_back ({ "click" + juce::String (k) + "Keytrack", "Click " + juce::String (k + 1) + " Keytrack", B, 0, 1, 0, "" });

    // curveAlgo is the only row in this group that expects isAutomatable() to be false.
    const std::vector<Row> middle = {
        { "subKeytrack", "Sub Keytrack", B, 0, 1, 0, "" },
        { "limiterActive", "Limiter on/off", B, 0, 1, 0, "" },
        { "threshold", "Limiter Threshold", F, -60, 0, 0, "" },
        { "limiterReleaseTime", "Limiter Release Time", I, 0, 2, 0, "", 0 },
        { "limiterLookahead", "Limiter Lookahead", I, 0, 2, 0, "", 0 },
        { "curveAlgo", "Curve Algo", I, 0, 1, 0, "", 0, false },
        { "outGain", "Output Gain", F, -61, 0, 0, "dB" },
        { "velocitySensitivity", "Velocity Sensitivity", F, 0, 100, 0, "%", 0 },
        { "rendererKey", "Render Key", I, 0, 120, 9, "", 0 },
        { "rendererVelocity", "Render Velocity", I, 0, 127, 100, "", 0 },
    };
    rows.insert (rows.end(), middle.begin(), middle.end());

    for (int k = 0; k < 3; ++k)
    {
        // Same numbering split: k = 0 gives ids like "pitchClick0" and names like "Click 1 Pitch".
        const auto id = juce::String (k), name = "Click " + juce::String (k + 1) + " ";
        const std::vector<Row> click = {
            { "pitchClick" + id, name + "Pitch", F, -12, 12, 0, "st" },
            { "gainClick" + id, name + "Gain", F, -60, 15, 0, "dB" },
            { "panClick" + id, name + "Pan", F, -50, 50, 0, "" },
            { "startClick" + id, name + "Start", F, 0, 100, 0, "%" },
            { "lengthClick" + id, name + "Length", F, 0, 100, 100, "%" },
            { "toneClick" + id, name + "LP/HP", F, 0, 1, 0.5f, "" },
            { "muteClick" + id, name + "Mute", B, 0, 1, 0, "" },
            { "soloClick" + id, name + "Solo", B, 0, 1, 0, "" },
            { "phaseClick" + id, name + "Phase", B, 0, 1, 0, "" },
        };
        rows.insert (rows.end(), click.begin(), click.end());
    }

    const std::vector<Row> sub = {
        { "subPitch", "Sub Pitch", F, -12, 12, 0, "st" },
        { "subHarmoMaster", "Sub Harmonics", F, 0, 1, 0, "" },
        { "subHarmoLock", "Sub Harm Lock", B, 0, 1, 0, "" },
        { "subGain", "Sub Gain", F, -60, 15, 0, "dB" },
        { "subPan", "Sub Pan", F, -50, 50, 0, "" },
        { "maxEnvTime", "Max Time", F, 50, 3000, 3000, "ms", 0 },
    };
    rows.insert (rows.end(), sub.begin(), sub.end());

    // Only the first harmonic defaults to 1. Names are padded with a literal "0", so k = 0 is "Sub
    // Harm 01".
    for (int k = 0; k < 8; ++k)
        rows.push_back ({ "subHarmo" + juce::String (k), "Sub Harm 0" + juce::String (k + 1), F, 0, 1, k == 0 ? 1.0f : 0.0f, "" });
    // The ratio defaults to k + 1, so the eight partials start at ratios 1 to 8.
    for (int k = 0; k < 8; ++k)
        rows.push_back ({ "subFreqRatio" + juce::String (k), "Sub Freq Ratio 0" + juce::String (k + 1), F, 1, 100, (float) (k + 1), "" });

    const std::vector<Row> rest = {
        { "muteSub", "Sub Mute", B, 0, 1, 0, "" },
        { "soloSub", "Sub Solo", B, 0, 1, 0, "" },
        { "invertPhaseSub", "Sub Phase", B, 0, 1, 0, "" },
        { "maxEnvPitch", "Max Pitch", F, 50, 20000, 20000, "Hz" },
        { "dist", "Dist Amount", F, 0, 100, 0, "%" },
        { "distTone", "Dist LP/HP", F, -0.5f, 0.5f, 0, "" },
        { "distMix", "Dist Mix", F, 0, 100, 50, "%" },
        { "clickDistoBypass", "Click Dist bypass", B, 0, 1, 0, "" },
        { "subDistoBypass", "Sub Dist bypass", B, 0, 1, 0, "" },
        { "distAlgo", "Dist Type", I, 0, 3, 0, "", 0 },
        { "driveAmount", "Drive Amount", F, 0, 100, 0, "%" },
        { "compressorOnOff", "Comp on/off", B, 0, 1, 0, "" },
        { "compThreshold", "Comp Threshold", F, -40, 0, 0, "dB" },
        { "compRatio", "Comp Ratio", F, 1, 20, 1, ": 1" },
        { "compAttack", "Comp Attack", F, 0.1f, 500, 1, "ms" },
        { "compRelease", "Comp Release", F, 100, 4000, 200, "ms" },
        { "compMakeup", "Comp MakeUp", F, 0, 40, 0, "dB" },
        { "slider", "Slide", B, 0, 1, 0, "" },
        { "portaTime", "Porta Time", F, 0, 1000, 0, "ms" },
        { "eqOnOff", "EQ on/off", B, 0, 1, 1, "" },
        { "distoOnOff", "Dist on/off", B, 0, 1, 1, "" },
    };
    rows.insert (rows.end(), rest.begin(), rest.end());

    // Five envelopes with 8 nodes each and an X and a Y row per node give the last 80 rows.
    for (auto env : { "subPitch", "subAmp", "clickAmp1", "clickAmp2", "clickAmp3" })
    {
        for (int n = 1; n <= 8; ++n)
        {
            const auto node = "node" + juce::String (n);
            // Node 1's X defaults to 0 and is the only non-automatable node row; every other X
            // defaults to 1. The id for "subPitch", node 1 is "subPitchnode1X", named "subPitch
            // node1 X".
            rows.push_back ({ env + node + "X", juce::String (env) + " " + node + " X", F, 0, 1, n == 1 ? 0.0f : 1.0f, "", 2, n != 1 });
            rows.push_back ({ env + node + "Y", juce::String (env) + " " + node + " Y", F, 0, 1, 0, "" });
        }
    }

    return rows;
}
}

TEST (ParameterTable, EveryHostParameterInOrder)
{
    Thud2AudioProcessor processor;
    const auto params = processor.getPluginParameters();
    const auto rows = expectedTable();

    // Both the raw JUCE list and the plugin parameter list must match the table length, so a
    // missing or extra parameter fails here before the per-row checks.
    ASSERT_EQ (processor.getParameters().size(), 180);
    ASSERT_EQ ((size_t) params.size(), rows.size());

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& r = rows[i];
        auto* p = params[(int) i];
        // Tags each failure with the row index and id, since the loop checks about a dozen
        // properties per row.
        SCOPED_TRACE ("index " + std::to_string (i) + " " + r.id.toStdString());

        EXPECT_EQ (p->getParameterID(), r.id);
        EXPECT_EQ (p->getName (100), r.name);
        EXPECT_EQ (p->getLabel(), r.label);
        EXPECT_EQ (p->getParameterIndex(), (int) i);
        EXPECT_FLOAT_EQ (p->getMinimum(), r.min);
        EXPECT_FLOAT_EQ (p->getMaximum(), r.max);
        // Defaults are held normalised, so each is mapped back to real units and compared with a
        // small tolerance.
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), r.def, 1.0e-4f);
        // Node parameters mirror their envelope, which starts at (0, 0.5) and (1, 0).
        EXPECT_FLOAT_EQ (p->getValue(), r.id.endsWith ("node1Y") ? 0.5f : p->getDefaultValue());
        EXPECT_EQ (p->getDecimals(), r.kind == F ? r.decimals : (r.kind == I ? 0 : 2));
        EXPECT_EQ (p->isAutomatable(), r.automatable);
        EXPECT_FALSE (p->isMetaParameter());

        // The nested conditional picks the one cast that matches the row kind.
        const bool kindMatches = r.kind == F ? dynamic_cast<FloatParameter*> (p) != nullptr
            : r.kind == I                    ? dynamic_cast<IntParameter*> (p) != nullptr
                                             : dynamic_cast<BoolParameter*> (p) != nullptr;
        EXPECT_TRUE (kindMatches);
    }
}

TEST (ParameterTable, ValueTextsAndSkews)
{
    Thud2AudioProcessor processor;
    const auto& pp = processor.getProductParameters();

    const struct
    {
        PluginParameter* p;
        float real;
        const char* text;
    } cases[] = {
        { pp.outGain, -61.0f, "-inf" },
        { pp.outGain, -60.0f, "-60.00 dB" },
        { pp.rendererKey, 9.0f, "C0" },
        { pp.rendererKey, 120.0f, "D#9" },
        { pp.distAlgo, 0.0f, "CLIP" },
        { pp.distAlgo, 1.0f, "TUBE" },
        { pp.distAlgo, 2.0f, "WAVE" },
        { pp.distAlgo, 3.0f, "TAPE" },
        { pp.limiterLookahead, 2.0f, "none" },
        { pp.limiterReleaseTime, 1.0f, "medium" },
        { pp.curveAlgo, 1.0f, "legacy" },
        { pp.compRatio, 4.0f, "4.00 : 1" },
        { pp.limiterActive, 1.0f, "on" },
        { pp.eqOnOff, 0.0f, "off" },
        { pp.velocitySensitivity, 50.0f, "50 %" },
        { pp.maxEnvTime, 3000.0f, "3000 ms" },
        { processor.getEq().getBypassParameter (2), 1.0f, "bypassed" },
        { processor.getEq().getBypassParameter (0), 0.0f, "active" },
    };

    // Each real value is normalised with convertTo0to1 before getText renders it. The id-free
    // message names the expected text, because the same parameter appears in several cases.
    for (auto c : cases)
        EXPECT_EQ (c.p->getText (c.p->convertTo0to1 (c.real), 100), juce::String (c.text)) << c.text;

    // These skews match a range whose midpoint maps to the values checked below. For maxEnvTime,
    // ln 0.5 / ln ((500 - 50) / (3000 - 50)) ≈ 0.3686. For compAttack, ln 0.5 / ln ((100 - 0.1) /
    // (500 - 0.1)) ≈ 0.4305.
    EXPECT_NEAR (pp.maxEnvTime->getSkew(), 0.36863f, 1.0e-5f);
    EXPECT_NEAR (pp.compAttack->getSkew(), 0.43046f, 1.0e-5f);
    EXPECT_NEAR (pp.maxEnvTime->convertFrom0to1 (0.5f), 500.0f, 1.0e-2f);
    EXPECT_NEAR (pp.compAttack->convertFrom0to1 (0.5f), 100.0f, 1.0e-2f);
}

TEST (ParameterTable, RenderKeyNames)
{
    const auto& names = ProductParameters::getRenderKeyNames();
    // One name for each render key value from 0 to 120.
    ASSERT_EQ (names.size(), 121);

    const struct
    {
        int value;
        const char* name;
    } cases[] = {
        { 0, "D#-1" }, { 1, "E-1" }, { 8, "B-1" }, { 9, "C0" }, { 21, "C1" }, { 45, "C3" }, { 46, "C#3" }, { 120, "D#9" }
    };

    for (auto c : cases)
        EXPECT_EQ (names[c.value], juce::String (c.name)) << c.value;
}
