#include "converter/PresetConverter.h"
#include "converter/Thud1PresetWriter.h"

#include <gtest/gtest.h>

using thud::test::OldClickLibrary;
using thud::test::Thud1PresetWriter;

namespace
{
struct RecordingSink : PresetConverter::LogSink
{
    void addToLog (const juce::String& text) override   { lines.add (text); }
    void reportProgress (double done) override          { progress.push_back (done); }
    bool shouldStop() override                          { return stopAfter >= 0 && lines.size() >= stopAfter; }

    int count (const juce::String& start) const
    {
        int n = 0;

        for (const auto& line : lines)
            n += line.startsWith (start) ? 1 : 0;

        return n;
    }

    juce::StringArray lines;
    std::vector<double> progress;
    int stopAfter = -1;
};

/** A source tree of three presets in nested folders, one junk ".preset" and a text file. */
class PresetFolderConversionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        library.addClick ("Factory/Bass/Low01.wav");

        Thud1PresetWriter withClick;
        withClick.clickName = "Bass:Low01.wav";
        withClick.writeTo (source.getChildFile ("Kick.preset"));
        Thud1PresetWriter().set (773, 100.0f).writeTo (source.getChildFile ("Deep/Low.preset"));

        Thud1PresetWriter missing;
        missing.clickName = "Bass:Gone.wav";
        missing.writeTo (source.getChildFile ("Deep/Deeper/Gone.preset"));

        source.getChildFile ("Deep/Junk.preset").replaceWithText ("not a preset");
        source.getChildFile ("notes.txt").replaceWithText ("notes");
        destination.createDirectory();
    }

    OldClickLibrary library;
    PresetConverter converter { library.maker };
    juce::File source { library.maker.getChildFile ("old") }, destination { library.maker.getChildFile ("new") };
};
}

TEST_F (PresetFolderConversionTest, EveryPresetIsConvertedToTheSameRelativePath)
{
    destination.getChildFile (".directory").replaceWithText ("hidden");   // a lone hidden file is no content

    RecordingSink sink;
    ASSERT_TRUE (converter.convertFolder (source, destination, sink));

    EXPECT_EQ (sink.count ("> converting "), 4);
    EXPECT_TRUE (sink.lines.contains ("> converting Deep/Deeper/Gone.preset..\n"));
    EXPECT_EQ (sink.count (PresetConverter::notThud1Text), 1);
    EXPECT_EQ (sink.count ("ERROR : Could not find file : "), 1);
    EXPECT_EQ (sink.lines[sink.lines.size() - 1], "done!");
    EXPECT_EQ (sink.progress.back(), 1.0);

    // A converted preset's own line is empty when there was nothing to report.
    const auto kick = sink.lines.indexOf ("> converting Kick.preset..\n");
    ASSERT_GE (kick, 0);
    EXPECT_EQ (sink.lines[kick + 1], "");

    for (auto path : { "Kick.preset", "Deep/Low.preset", "Deep/Deeper/Gone.preset" })
    {
        const auto document = juce::XmlDocument::parse (destination.getChildFile (path));
        ASSERT_NE (document, nullptr) << path;
        EXPECT_EQ (document->getTagName(), "thud2");
    }

    EXPECT_EQ (juce::XmlDocument::parse (destination.getChildFile ("Deep/Low.preset"))->getStringAttribute ("pitchClick0"), "12");
    EXPECT_FALSE (destination.getChildFile ("Deep/Junk.preset").exists());
    EXPECT_FALSE (destination.getChildFile ("notes.txt").exists());

    // The destination is no longer empty: a second run is refused and changes nothing.
    const auto before = destination.getChildFile ("Kick.preset").loadFileAsString();
    RecordingSink again;
    EXPECT_FALSE (converter.convertFolder (source, destination, again));
    EXPECT_EQ (again.lines, juce::StringArray (PresetConverter::notEmptyText));
    EXPECT_EQ (destination.getChildFile ("Kick.preset").loadFileAsString(), before);
}

TEST_F (PresetFolderConversionTest, MissingFoldersAndStopsEndTheRun)
{
    RecordingSink sink;
    EXPECT_FALSE (converter.convertFolder (source.getChildFile ("none"), destination, sink));
    EXPECT_FALSE (converter.convertFolder (source, destination.getChildFile ("none"), sink));
    EXPECT_FALSE (destination.getChildFile ("none").exists());

    // Asked to stop after the first preset's lines.
    RecordingSink stopping;
    stopping.stopAfter = 2;
    EXPECT_FALSE (converter.convertFolder (source, destination, stopping));
    EXPECT_EQ (stopping.count ("> converting "), 1);
    EXPECT_FALSE (stopping.lines.contains ("done!"));
}

TEST_F (PresetFolderConversionTest, TheDestinationMayNotHoldVisibleEntries)
{
    EXPECT_TRUE (PresetConverter::isEmptyDestination (destination));

    destination.getChildFile (".hidden").createDirectory();
    EXPECT_TRUE (PresetConverter::isEmptyDestination (destination));

    destination.getChildFile ("Folder").createDirectory();
    EXPECT_FALSE (PresetConverter::isEmptyDestination (destination));

    EXPECT_FALSE (PresetConverter::isEmptyDestination (destination.getChildFile ("missing")));
}
