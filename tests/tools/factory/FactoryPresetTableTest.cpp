/*
 * Checks the preset table against the processor and the generated library. Each preset must have a
 * well-formed, unique path and a category with ranges. It may name only parameters of the
 * processor, in range, and none the generator derives. It must enable velocity, keep its shape
 * within limits, and name only existing content files. A second test checks that KickShape's pitch
 * and amplitude nodes lie on the logarithmic time axis and that the pitch follows its law.
 */
#include "GeneratedLibraryTest.h"
#include "FactoryPresetTable.h"
#include "parameters/PluginParameter.h"
#include "processor/Thud2AudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Gives the test the generated library and nothing more.
class FactoryPresetTableTest : public thud::test::GeneratedLibraryTest<true>
{
};
}

// The presets can only name what exists: parameters of the processor, in range,
// and content files of the generated library; and they fill the library's layout.
TEST_F (FactoryPresetTableTest, PresetsNameExistingParametersAndLibraryFiles)
{
    ASSERT_TRUE (written);

    Thud2AudioProcessor processor;
    std::map<juce::String, PluginParameter*> parameters;

    // Indexes the parameters by ID so each preset entry can be looked up.
    for (auto* p : processor.getPluginParameters())
        parameters[p->getParameterID()] = p;

    juce::StringArray paths, factoryCategories, packs;

    for (auto* preset = FactoryPresetTable::begin(); preset != FactoryPresetTable::end(); ++preset)
    {
        SCOPED_TRACE (preset->path);
        const auto parts = juce::StringArray::fromTokens (preset->path, "/", {});
        // The path is Factory/category/name or DLC/pack/category/name, for example "DLC/Night
        // Shift/Club/Laser".
        EXPECT_TRUE ((parts.size() == 3 && parts[0] == "Factory") || (parts.size() == 4 && parts[0] == "DLC"));
        // addIfNotAlreadyThere returns false for a duplicate; lower-casing makes paths that differ
        // only in case collide.
        EXPECT_TRUE (paths.addIfNotAlreadyThere (juce::String (preset->path).toLowerCase()));
        EXPECT_NE (FactoryPresetTable::rangesFor (preset->getCategory()), nullptr);

        if (parts[0] == "Factory")
            factoryCategories.addIfNotAlreadyThere (parts[1]);
        else
            packs.addIfNotAlreadyThere (parts[1]);

        bool velocity = false;

        for (const auto& [id, value] : preset->parameters)
        {
            SCOPED_TRACE (id);
            const auto found = parameters.find (id);
            // An unknown ID ends the test, since found is dereferenced below.
            ASSERT_NE (found, parameters.end());
            EXPECT_GE (value, found->second->getMinimum());
            EXPECT_LE (value, found->second->getMaximum());

            // The generator sets these itself.
            for (auto* derived : { "maxEnvPitch", "maxEnvTime", "outGain", "rendererKey", "rendererVelocity" })
                EXPECT_NE (juce::String (id), derived);

            // Once a positive velocitySensitivity is seen, the flag stays true.
            velocity = velocity || (juce::String (id) == "velocitySensitivity" && value > 0.0f);
        }

        EXPECT_TRUE (velocity) << "every preset answers to velocity";
        EXPECT_GE (preset->shape.maxPitch(), 50.0f);
        EXPECT_LE (preset->shape.maxPitch(), 20000.0f);
        EXPECT_GE (preset->shape.lengthMs, 50.0f);
        EXPECT_LE (preset->shape.lengthMs, 3000.0f);

        const auto expectFile = [&] (const char* folder, const juce::String& path) {
            // An empty path marks an unused slot and is not checked.
            if (path.isNotEmpty())
                EXPECT_TRUE (library->getChildFile (folder).getChildFile (path).existsAsFile()) << folder << "/" << path;
        };

        for (auto* click : preset->clicks)
            expectFile ("Clicks", click);

        expectFile ("Subs", preset->sub);
        expectFile ("Curves", preset->getSubPitchCurve());
        expectFile ("Curves", preset->getSubAmpCurve());

        for (auto* curve : preset->clickAmpCurves)
            expectFile ("Curves", curve);

        expectFile ("EQs", preset->eq);
    }

    EXPECT_GE (paths.size(), 16);
    EXPECT_TRUE (paths.contains ("factory/analog/default"));
    EXPECT_GE (factoryCategories.size(), 4);
    // All DLC presets must belong to exactly one pack.
    EXPECT_EQ (packs.size(), 1);
}

// A shape's curves are drawn on the envelopes' logarithmic time axis, and the pitch
// curve follows the sub's law, pitch = 20 Hz (max / 20 Hz)^y.
TEST (KickShapeTest, CurvesFollowTheTimeAxisAndThePitchLaw)
{
    const KickShape shapes[] = { { 300.0f, 55.0f, 15.0f, 50.0f, 5.0f, 300.0f, 550.0f },
                                 { 120.0f, 52.0f, 45.0f, 36.0f, 0.0f, 1150.0f, 1900.0f } };

    for (const auto& shape : shapes)
    {
        SCOPED_TRACE (shape.lengthMs);
        // Maps x in [0,1] to milliseconds: x = 0 gives 0, x = 1 gives lengthMs, and x = 0.5 gives
        // (√60 − 1)/59 ≈ 0.114 of the length.
        const auto timeOf = [&] (float x) { return (std::pow (60.0, (double) x) - 1.0) / 59.0 * shape.lengthMs; };

        for (const auto& nodes : { shape.pitchNodes(), shape.ampNodes() })
        {
            ASSERT_GE (nodes.size(), 3u);
            EXPECT_LE (nodes.size(), 8u) << "every node has its host parameters";
            EXPECT_EQ (nodes.front().x, 0.0f);
            EXPECT_EQ (nodes.back().x, 1.0f);

            // x values must rise strictly; two nodes may not share a time.
            for (size_t i = 1; i < nodes.size(); ++i)
                EXPECT_GT (nodes[i].x, nodes[i - 1].x);
        }

        for (const auto& node : shape.pitchNodes())
        {
            // y = 0 gives 20 Hz and y = 1 gives maxPitch. For example, with a maxPitch of 320 Hz,
            // y = 0.5 gives 20·√16 = 80 Hz.
            const auto hz = 20.0 * std::pow (shape.maxPitch() / 20.0, (double) node.y);
            // The tolerance is relative: 0.1 % of the expected frequency.
            EXPECT_NEAR (hz, shape.pitchAt (timeOf (node.x)), 1.0e-3 * hz) << node.x;
        }

        EXPECT_NEAR (shape.pitchAt (0.0), shape.startHz, 1.0e-3);
        EXPECT_EQ (shape.pitchNodes().front().y, 1.0f);

        // Full level at the start, -20 dB at the decay time, silence at the end.
        const auto amp = shape.ampNodes();
        EXPECT_EQ (amp.front().y, 1.0f);
        EXPECT_EQ (amp.back().y, 0.0f);
        // An amplitude of 0.1 is −20 dB, since 20·log10(0.1) = −20.
        const auto twenty = std::find_if (amp.begin(), amp.end(), [] (const EnvelopeNode& n) { return std::abs (n.y - 0.1f) < 1.0e-6f; });
        ASSERT_NE (twenty, amp.end());
        // That node's time must match decayMs within 0.01 ms.
        EXPECT_NEAR (timeOf (twenty->x), shape.decayMs, 0.01);
    }
}
