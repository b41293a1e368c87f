/*
 * Checks that presets converted from old-format folders land in the plug-in's User library, where
 * its browser lists them. listedUserPresets drives ThudPresetsBrowserContentsLists on the message
 * thread and waits after each asynchronous scan. It returns every listed preset as a sorted path
 * relative to the presets folder. The first test compares what a conversion wrote with what the
 * browser newly lists. The second checks that the default category folder appears only when a
 * source has presets at its top level.
 */
#include "converter/PresetConverter.h"
#include "converter/Thud1PresetWriter.h"
#include "presets/PluginPresetManager.h"
#include "presets/ThudPresetsBrowserContentsLists.h"
#include "processor/Thud2AudioProcessor.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using thud::test::OldClickLibrary;
using thud::test::TestEnvironment;
using thud::test::Thud1PresetWriter;

namespace
{
// The sink keeps the log so a failed conversion can print it.
struct NullSink : PresetConverter::LogSink
{
    void addToLog (const juce::String& text) override { log << text << "\n"; }
    juce::String log;
};

/** Every preset the plug-in's browser lists in its User library: each category, then its items. */
juce::StringArray listedUserPresets (const juce::File& presetsFolder)
{
    juce::StringArray listed;
    ThudPresetsBrowserContentsLists::Ptr lists;
    // Waiting runs off the message thread. A scan that never finishes is reported through
    // EXPECT_TRUE rather than stopping the listing.
    const auto loaded = [&] { return TestEnvironment::waitUntil ([&] { return ! lists->isStillLoading(); }); };

    TestEnvironment::runOnMessageThread ([&] {
        // The lists object is created, configured and released on the message thread only.
        lists = new ThudPresetsBrowserContentsLists ("*.preset");
        lists->setFactoryFolder (presetsFolder.getChildFile ("Factory"));
        lists->setCategoriesDirectory (presetsFolder.getChildFile ("User"));
    });
    EXPECT_TRUE (loaded());

    juce::Array<juce::File> categories;
    TestEnvironment::runOnMessageThread ([&] {
        // The categories are copied out first, so each can then be scanned in turn.
        for (int i = 0; i < lists->getCategoriesList().getNumFiles(); ++i)
            categories.add (lists->getCategoriesList().getFile (i));
    });

    for (const auto& category : categories)
    {
        // Setting a presets directory starts a new scan, hence the second wait.
        TestEnvironment::runOnMessageThread ([&] { lists->setPresetsDirectory (category); });
        EXPECT_TRUE (loaded());
        TestEnvironment::runOnMessageThread ([&] {
            auto& items = lists->getItemsList();

            for (int i = 0; i < items.getNumFiles(); ++i)
                listed.add (items.getFile (i).getRelativePathFrom (presetsFolder));
        });
    }

    TestEnvironment::runOnMessageThread ([&] { lists = nullptr; });
    listed.sort (false);
    return listed;
}
}

TEST (ConvertedPresetsListedTest, EveryConvertedPresetIsListedByThePluginsBrowser)
{
    OldClickLibrary library;
    const auto source = library.maker.getChildFile ("old presets");

    // The plug-in's own User library is where the converter puts them by default.
    auto processor = std::make_unique<Thud2AudioProcessor>();
    const auto presets = processor->getPresetManager().getPresetsFolder();
    const auto user = processor->getPresetManager().getUserFolder();
    // The converter's default destination must be the same User folder the browser reads.
    ASSERT_EQ (PresetConverter::getDefaultThud2PresetsFolder(), user);

    // These are the categories that the cases below produce. Removing them first keeps output from
    // earlier runs from counting as already listed.
    const auto removeConverted = [&user] {
        for (auto category : { "Kicks", "Kicks - Deep", "Snares - Old - Older", "Thud 1 Presets" })
            user.getChildFile (category).deleteRecursively();
    };

    const struct
    {
        const char* what;
        juce::StringArray sources;
    } cases[] {
        { "every preset in a subfolder", { "Kicks/test2.preset", "Kicks/Deep/Sub.preset", "Snares/Old/Older/Rim.preset" } },
        { "presets at the top and below", { "Top.preset", "Kicks/test3.preset" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        source.deleteRecursively();
        removeConverted();

        for (const auto& path : c.sources)
            Thud1PresetWriter().set (773, 100.0f).writeTo (source.getChildFile (path));

        // Snapshot of what was listed before the conversion, so only new entries are compared.
        const auto before = listedUserPresets (presets);
        NullSink sink;
        ASSERT_TRUE (PresetConverter (library.maker).convertFolder (source, user, sink)) << sink.log;

        // what the conversion wrote, and what the browser lists now that it did not before
        juce::StringArray written;

        // Every .preset under User that was not listed before is counted as written by this
        // conversion.
        for (const auto& file : user.findChildFiles (juce::File::findFiles, true, "*.preset"))
            if (! before.contains (file.getRelativePathFrom (presets)))
                written.add (file.getRelativePathFrom (presets));

        juce::StringArray added;

        for (const auto& path : listedUserPresets (presets))
            if (! before.contains (path))
                added.add (path);

        written.sort (false);
        // Each source preset must give exactly one converted file.
        EXPECT_EQ (written.size(), c.sources.size());
        // The browser must list exactly the files written, no more and no fewer.
        EXPECT_EQ (added, written);
    }

    // Only a conversion with presets at the top of its source made the default category.
    EXPECT_TRUE (user.getChildFile ("Thud 1 Presets/Top.preset").existsAsFile());
    removeConverted();
}

TEST (ConvertedPresetsListedTest, TheDefaultCategoryIsMadeOnlyByAConversionIntoIt)
{
    OldClickLibrary library;
    const auto user = PresetConverter::getDefaultThud2PresetsFolder();
    const auto category = user.getChildFile (PresetConverter::defaultCategory);
    // The category is removed first so its existence afterwards can only come from the conversions
    // below.
    category.deleteRecursively();

    const auto source = library.maker.getChildFile ("old presets");
    Thud1PresetWriter().writeTo (source.getChildFile ("Kicks/Only.preset"));
    NullSink sink;
    ASSERT_TRUE (PresetConverter (library.maker).convertFolder (source, user, sink));
    // With presets only in subfolders, no default category is made.
    EXPECT_FALSE (category.exists());

    Thud1PresetWriter().writeTo (source.getChildFile ("Top.preset"));
    user.getChildFile ("Kicks").deleteRecursively();
    ASSERT_TRUE (PresetConverter (library.maker).convertFolder (source, user, sink));
    // Adding a preset at the top of the source makes the category, and the preset lands in it.
    EXPECT_TRUE (category.getChildFile ("Top.preset").existsAsFile());

    // Both folders are removed because they sit in the real default User folder.
    user.getChildFile ("Kicks").deleteRecursively();
    category.deleteRecursively();
}
