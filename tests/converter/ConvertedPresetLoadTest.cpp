/*
 * Converts an old-format preset and checks that loading the result into a processor sets each
 * converted parameter, three envelopes and the click. oldPreset builds the source with
 * Thud1PresetWriter, PresetConverter writes the converted file, and load runs the preset manager
 * on the message thread. A second processor is first given other values, clicks and extra envelope
 * nodes. It is saved and reloaded with those, then loaded with the converted preset. Its state XML
 * must then equal the fresh processor's, so nothing of the earlier preset may survive.
 */
#include "converter/PresetConverter.h"
#include "converter/Thud1PresetWriter.h"
#include "presets/PluginPresetManager.h"
#include "processor/Thud2AudioProcessor.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using thud::test::OldClickLibrary;
using thud::test::TestEnvironment;
using thud::test::Thud1PresetWriter;

namespace
{
// This is a linear search by parameter ID that returns the real, not normalised, value. An unknown
// ID fails the test and yields 0.
float valueOf (const Thud2AudioProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getPluginParameters())
        if (p->getParameterID() == id)
            return p->getRealValue();

    ADD_FAILURE() << id;
    return 0.0f;
}

// setValueNotifyingHost takes a 0..1 value, so the real value is converted first. An unknown ID is
// silently skipped.
void setValue (Thud2AudioProcessor& processor, const juce::String& id, float realValue)
{
    for (auto* p : processor.getPluginParameters())
        if (p->getParameterID() == id)
            p->setValueNotifyingHost (p->convertTo0to1 (realValue));
}

void load (Thud2AudioProcessor& processor, const juce::File& preset)
{
    TestEnvironment::runOnMessageThread ([&] { processor.getPresetManager().loadPreset (preset); });
}

// The state is serialised to a string so two processors can be compared exactly.
juce::String stateOf (Thud2AudioProcessor& processor)
{
    juce::XmlElement state ("Thud2");
    processor.writeStateToXml (state);
    return state.toString();
}

/** An old preset that sets every converted value and all three envelopes. */
Thud1PresetWriter oldPreset()
{
    Thud1PresetWriter writer;
    // Each set stores one value under its old-format key. These are the values whose converted
    // forms appear in the expected table below.
    writer.set (256, 5000.0f).set (257, 700.0f).set (770, 6.0f).set (771, 2000.0f).set (772, 40.0f).set (773, 100.0f).set (774, 50.0f).set (775, 100.0f).set (776, 1.0f).set (777, 1.0f).set (779, 0.0f).set (780, 0.0f).set (781, 30.0f).set (782, 75.0f).set (783, 20.0f);
    // The three record groups, of three, two and two calls, supply the three envelopes. The first
    // group's three records match the three nodes expected on the sub pitch envelope.
    writer.record (0, 0.0f, 1.0f, 40.0f).record (4, 0.4f, 0.2f).record (8, 1.0f, 0.0f);
    writer.record (258, 0.0f, 1.0f).record (262, 1.0f, 0.0f);
    writer.record (514, 0.0f, 0.8f, -50.0f).record (518, 0.6f, 0.0f);
    // The old click name is a colon-separated path inside the old click library.
    writer.clickName = "Bass:Low01.wav";
    return writer;
}
}

TEST (ConvertedPresetLoadTest, AConvertedPresetLoadsItsValuesItsClickAndNothingOfThePresetBefore)
{
    OldClickLibrary library;
    const auto oldClick = library.addClick ("Factory/Bass/Low01.wav", 100.0);
    const auto converted = library.maker.getChildFile ("converted/Kick.preset");
    // convertPreset returns an empty string on success, so any text here is the error.
    ASSERT_EQ (PresetConverter (library.maker).convertPreset (oldPreset().writeTo (library.maker.getChildFile ("Kick.preset")), converted), "");

    auto fresh = std::make_unique<Thud2AudioProcessor>();
    const auto clicks = fresh->getClicksFolder();
    // The clicks folder is emptied so that the click can only come from the data embedded in the
    // converted preset.
    clicks.deleteRecursively();
    load (*fresh, converted);

    const std::pair<const char*, float> expected[] = {
        { "maxEnvPitch", 5000.0f },
        { "maxEnvTime", 700.0f },
        { "filter2Gain", 6.0f },
        { "filter2Freq", 2000.0f },
        { "filter2Q", 1.0f },
        { "filter2Bypass", 0.0f },
        { "driveAmount", 40.0f },
        { "pitchClick0", 12.0f },
        { "gainClick0", 0.0f },
        { "gate", 1.0f },
        { "subKeytrack", 1.0f },
        { "click2Keytrack", 1.0f },
        { "muteClick0", 0.0f },
        { "dist", 30.0f },
        { "distMix", 75.0f },
        { "distTone", 0.1f },
        { "filter1Bypass", 1.0f },
        { "limiterActive", 1.0f },
        { "limiterLookahead", 2.0f },
        { "distAlgo", 2.0f },
        { "outGain", 0.0f },
        { "pitchClick1", 0.0f },
    };

    for (const auto& [id, value] : expected)
        EXPECT_FLOAT_EQ (valueOf (*fresh, id), value) << id;

    // Sub gain is expected in decibels: 20 × log10(0.25) ≈ -12.04 dB.
    EXPECT_NEAR (valueOf (*fresh, "subGain"), 20.0 * std::log10 (0.25), 1.0e-5);

    EXPECT_EQ (fresh->getSubPitchEnvelope().getNumNodes(), 3);
    EXPECT_FLOAT_EQ (fresh->getSubPitchEnvelope().getNodeX (1), 0.4f);
    EXPECT_FLOAT_EQ (fresh->getSubPitchEnvelope().getNodeCurve (1), 0.4f);
    EXPECT_FLOAT_EQ (fresh->getClickAmpEnvelope (0)->getNodeCurve (1), -0.5f);

    // The click is written into the plug-in's library from the embedded copy and plays it.
    const auto written = clicks.getChildFile ("User/Bass/Low01.wav");
    // There are three click slots, and only the first is set, so the other two must be empty
    // strings.
    EXPECT_EQ (fresh->getClickFiles(), juce::StringArray (written.getFullPathName(), "", ""));
    ASSERT_TRUE (written.existsAsFile());
    EXPECT_TRUE (written.hasIdenticalContentTo (oldClick));
    // The sample loads asynchronously, so the test waits for it before reading.
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return fresh->getClick (0)->getSample() != nullptr; }));
    const auto sample = fresh->getClick (0)->getSample();
    // A magnitude above 0.45 shows that real audio was decoded, not silence.
    EXPECT_GT (sample->getBuffer().getMagnitude (0, 0, sample->getNumFrames()), 0.45f);

    // A processor that had a different preset loaded ends in the same state.
    auto used = std::make_unique<Thud2AudioProcessor>();
    {
        // Each of these values differs from the converted one, so a value left over from this
        // preset would show up in the final comparison.
        for (const auto& [id, value] : { std::pair { "outGain", -12.0f }, { "pitchClick1", 5.0f }, { "compressorOnOff", 1.0f }, { "subHarmo3", 0.7f }, { "filter2Bypass", 1.0f }, { "subGain", 3.0f } })
            setValue (*used, id, value);

        const auto otherClick = clicks.getChildFile ("Factory/Other.wav");
        OldClickLibrary::writeWav (otherClick, 900.0);
        // All three slots are filled here, so the converted load must also clear slots two and
        // three.
        used->getSynth().setClickFiles ({ otherClick.getFullPathName(), otherClick.getFullPathName(), otherClick.getFullPathName() });

        // Four extra nodes go on each of the five envelopes.
        for (auto* envelope : { &used->getSubPitchEnvelope(), &used->getSubAmpEnvelope(), used->getClickAmpEnvelope (0),
                                used->getClickAmpEnvelope (1), used->getClickAmpEnvelope (2) })
            for (auto x : { 0.1f, 0.3f, 0.5f, 0.7f })
                envelope->addNode (x, 0.9f, 0.5f);

        const auto before = library.maker.getChildFile ("before.preset");
        ASSERT_TRUE (used->getPresetManager().savePreset (before));
        load (*used, before);
        // The reload keeps the added nodes, which shows the earlier preset really took hold before
        // the converted one replaces it.
        ASSERT_EQ (used->getSubPitchEnvelope().getNumNodes(), 6);
    }

    load (*used, converted);
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return used->getClick (0)->getSample() != nullptr; }));
    // The used processor must end in exactly the fresh processor's state.
    EXPECT_EQ (stateOf (*used), stateOf (*fresh));

    // Both processors are destroyed on the message thread. The clicks folder is removed afterwards
    // because the loads wrote into it.
    TestEnvironment::runOnMessageThread ([&] { fresh.reset(); used.reset(); });
    clicks.deleteRecursively();
}
