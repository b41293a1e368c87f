/*
 * Checks the factory preset table against the processor and against the library that
 * FactoryContent writes. Every preset path must be Factory/category/name or a DLC path with four
 * parts, unique when case is ignored, and each parameter it sets must exist with a value in that
 * parameter's range. Every non-empty file it names has to exist in the matching library folder. It
 * also requires at least 16 presets, at least four factory categories, exactly one DLC pack and
 * factory/analog/default.
 */
#include "FactoryContent.h"
#include "FactoryPresetTable.h"
#include "processor/PluginParameter.h"
#include "processor/Thud2AudioProcessor.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using thud::test::TestEnvironment;

// The presets can only name what exists: parameters of the processor, in range,
// and files of the generated library; and they fill the library's layout.
TEST (FactoryPresetTableTest, PresetsNameExistingParametersAndLibraryFiles)
{
    // A fresh library is written, so the file checks do not depend on an installed one.
    const auto library = TestEnvironment::getHome().getChildFile ("preset-table-library");
    ASSERT_TRUE (FactoryContent::write (library));

    Thud2AudioProcessor processor;
    std::map<juce::String, PluginParameter*> parameters;

    for (auto* p : processor.getPluginParameters())
        parameters[p->getParameterID()] = p;

    juce::StringArray paths, factoryCategories, packs;

    for (auto* preset = FactoryPresetTable::begin(); preset != FactoryPresetTable::end(); ++preset)
    {
        SCOPED_TRACE (preset->path);
        const auto parts = juce::StringArray::fromTokens (preset->path, "/", {});
        EXPECT_TRUE ((parts.size() == 3 && parts[0] == "Factory") || (parts.size() == 4 && parts[0] == "DLC"));
        // addIfNotAlreadyThere returns false on a repeat, so two paths that differ only in case
        // fail here.
        EXPECT_TRUE (paths.addIfNotAlreadyThere (juce::String (preset->path).toLowerCase()));

        if (parts[0] == "Factory")
            factoryCategories.addIfNotAlreadyThere (parts[1]);
        else
            packs.addIfNotAlreadyThere (parts[1]);

        for (const auto& [id, value] : preset->parameters)
        {
            SCOPED_TRACE (id);
            const auto found = parameters.find (id);
            ASSERT_NE (found, parameters.end());
            EXPECT_GE (value, found->second->getMinimum());
            EXPECT_LE (value, found->second->getMaximum());
        }

        const auto expectFile = [&] (const char* folder, const char* path)
        {
            // An empty name means the preset uses no file in that slot.
            if (juce::String (path).isNotEmpty())
                EXPECT_TRUE (library.getChildFile (folder).getChildFile (path).existsAsFile()) << folder << "/" << path;
        };

        for (auto* click : preset->clicks)
            expectFile ("Clicks", click);

        expectFile ("Subs", preset->sub);
        expectFile ("Curves", preset->subPitchCurve);
        expectFile ("Curves", preset->subAmpCurve);

        for (auto* curve : preset->clickAmpCurves)
            expectFile ("Curves", curve);

        expectFile ("EQs", preset->eq);
    }

    EXPECT_GE (paths.size(), 16);
    EXPECT_TRUE (paths.contains ("factory/analog/default"));
    EXPECT_GE (factoryCategories.size(), 4);
    EXPECT_EQ (packs.size(), 1);
    library.deleteRecursively();
}
