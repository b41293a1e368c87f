/*
 * Tests PresetConverter::convertFolder over a small source tree, along with the static helpers it
 * relies on. SetUp fills the source with three old presets in nested folders, a junk .preset and a
 * text file. The sink records every log line and progress value, and can ask the run to stop after
 * a given number of lines. Together the tests show where each preset lands and which destination
 * contents refuse a run. They also show how the refusal text wraps, how categories are named, and
 * how missing folders and a stop end a run.
 */
#include "converter/PresetConverter.h"
#include "converter/Thud1PresetWriter.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

using thud::test::OldClickLibrary;
using thud::test::Thud1PresetWriter;

namespace
{
// Stores each log text as one entry, so a preset's report is the entry right after its converting
// line.
struct FolderRunSink : PresetConverter::LogSink
{
    void addToLog (const juce::String& text) override { lines.add (text); }
    void reportProgress (double done) override { progress.push_back (done); }
    // At -1 the run is never stopped; at 2 it stops once two lines have come.
    bool shouldStop() override { return stopAfter >= 0 && lines.size() >= stopAfter; }

    // Counts entries starting with the text, so a message constant matches the line that begins
    // with it.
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
        // Kick.preset names this click and finds it; Gone.preset names a file the library lacks.
        library.addClick ("Factory/Bass/Low01.wav");

        Thud1PresetWriter withClick;
        withClick.clickName = "Bass:Low01.wav";
        withClick.writeTo (source.getChildFile ("Kick.preset"));
        // 773 set to 100 comes out as pitchClick0 12, marking which output this preset became.
        Thud1PresetWriter().set (773, 100.0f).writeTo (source.getChildFile ("Deep/Low.preset"));

        Thud1PresetWriter missing;
        missing.clickName = "Bass:Gone.wav";
        missing.writeTo (source.getChildFile ("Deep/Deeper/Gone.preset"));

        // Junk.preset is tried and refused; notes.txt is not a .preset and is never tried.
        source.getChildFile ("Deep/Junk.preset").replaceWithText ("not a preset");
        source.getChildFile ("notes.txt").replaceWithText ("notes");
        destination.createDirectory();
    }

    OldClickLibrary library;
    PresetConverter converter { library.maker };
    juce::File source { library.maker.getChildFile ("old") }, destination { library.maker.getChildFile ("new") };
};
}

TEST_F (PresetFolderConversionTest, EveryPresetLandsInTheCategoryOfItsFolder)
{
    destination.getChildFile (".directory").replaceWithText ("hidden");   // a lone hidden file is no content
    destination.getChildFile ("User Presets").createDirectory();          // other categories may be there
    ASSERT_TRUE (destination.getChildFile ("User Presets/Mine.preset").replaceWithText ("<thud2/>"));

    FolderRunSink sink;
    ASSERT_TRUE (converter.convertFolder (source, destination, sink));

    // Three presets plus the junk one.
    EXPECT_EQ (sink.count ("> converting "), 4);
    EXPECT_TRUE (sink.lines.contains ("> converting Deep/Deeper/Gone.preset..\n"));
    EXPECT_EQ (sink.count (PresetConverter::notThud1Text), 1);
    // Only Gone.preset lacks its click.
    EXPECT_EQ (sink.count (PresetConverter::clickNotFoundText), 1);
    EXPECT_EQ (sink.lines[sink.lines.size() - 1], "done!");
    // Progress ends at exactly 1.0.
    EXPECT_EQ (sink.progress.back(), 1.0);

    // A converted preset's own line is empty when there was nothing to report.
    const auto kick = sink.lines.indexOf ("> converting Kick.preset..\n");
    ASSERT_GE (kick, 0);
    EXPECT_EQ (sink.lines[kick + 1], "");

    // The top of the source goes to the default category; folders, nested ones joined, to their own.
    for (auto path : { "Thud 1 Presets/Kick.preset", "Deep/Low.preset", "Deep - Deeper/Gone.preset" })
    {
        const auto document = juce::XmlDocument::parse (destination.getChildFile (path));
        ASSERT_NE (document, nullptr) << path;
        EXPECT_EQ (document->getTagName(), "thud2");
    }

    // Deep/Low.preset is the one with 773 set, so its pitchClick0 reads 12.
    EXPECT_EQ (juce::XmlDocument::parse (destination.getChildFile ("Deep/Low.preset"))->getStringAttribute ("pitchClick0"), "12");
    EXPECT_FALSE (destination.getChildFile ("Deep/Junk.preset").exists());
    EXPECT_FALSE (destination.getChildFile ("Thud 1 Presets/notes.txt").exists());
    // A category the source does not fill is left as it was.
    EXPECT_EQ (destination.getChildFile ("User Presets/Mine.preset").loadFileAsString(), "<thud2/>");

    // The categories are no longer empty: a second run is refused and changes nothing.
    const auto before = destination.getChildFile ("Thud 1 Presets/Kick.preset").loadFileAsString();
    FolderRunSink again;
    EXPECT_FALSE (converter.convertFolder (source, destination, again));
    // The refusal is the only line, listing the categories the source would fill that now hold
    // files.
    EXPECT_EQ (again.lines, juce::StringArray (PresetConverter::getCategoriesInUseText ({ "Deep", "Deep - Deeper", "Thud 1 Presets" })));
    EXPECT_EQ (destination.getChildFile ("Thud 1 Presets/Kick.preset").loadFileAsString(), before);
}

// The refusal is shown in a message box that wraps its text to balanced lines: at every
// width a name fits, each quoted name stays on one line.
TEST (PresetConverterRefusal, WrappingKeepsEveryQuotedNameOnOneLine)
{
    const juce::StringArray categories { "Bank A", "Deep - Nested", "Thud 1 Presets", "Long - Deeper - Deepest" };
    const auto text = PresetConverter::getCategoriesInUseText (categories);
    const juce::Font font (juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::plain);

    for (float width = 120.0f; width <= 720.0f; width += 20.0f)
    {
        juce::AttributedString attributed;
        attributed.append (text, font);
        juce::TextLayout layout;
        layout.createLayoutWithBalancedLineLengths (attributed, width);

        for (const auto& name : categories)
        {
            // Each name is quoted with its spaces made no-break spaces (U+00A0), so the layout
            // cannot break inside it; the test searches for that form.
            const auto quoted = "\"" + name.replaceCharacter (' ', (juce::juce_wchar) 0x00a0) + "\"";
            const auto start = text.indexOf (quoted);
            ASSERT_GE (start, 0) << name << " is quoted whole";
            // Widths too narrow for the name and its comma are skipped, since no wrapping could
            // keep it whole.
            if (font.getStringWidthFloat (quoted + ",") > width)
                continue;

            // A name is on one line when some line's character range holds its whole span.
            const juce::Range<int> span (start, start + quoted.length());
            bool onOneLine = false;
            for (int i = 0; i < layout.getNumLines(); ++i)
                onOneLine = onOneLine || layout.getLine (i).stringRange.getIntersectionWith (span) == span;
            EXPECT_TRUE (onOneLine) << name << " at width " << width;
        }
    }
}

TEST_F (PresetFolderConversionTest, CategoryNames)
{
    // The top of the source maps to Thud 1 Presets, and nested folders are joined with " - ".
    const std::pair<const char*, const char*> rows[] {
        { "Kick.preset", "Thud 1 Presets" },
        { "Kicks/test2.preset", "Kicks" },
        { "Kicks/Deep/Sub/x.preset", "Kicks - Deep - Sub" },
    };

    for (const auto& [relative, category] : rows)
        EXPECT_EQ (PresetConverter::getCategoryFor (relative), category) << relative;
}

TEST_F (PresetFolderConversionTest, AMissingSourceEndsTheRunAMissingDestinationIsCreatedAndAStopEndsIt)
{
    FolderRunSink sink;
    // A missing source and a destination that is a file both end the run with false.
    EXPECT_FALSE (converter.convertFolder (source.getChildFile ("none"), destination, sink));
    const auto aFile = destination.getChildFile ("a file");
    ASSERT_TRUE (aFile.replaceWithText ("x"));
    EXPECT_FALSE (converter.convertFolder (source, aFile, sink));
    ASSERT_TRUE (aFile.deleteFile());

    // A destination two levels deep that does not exist is made.
    const auto created = destination.getChildFile ("new/User");
    EXPECT_TRUE (converter.convertFolder (source, created, sink));
    EXPECT_TRUE (created.getChildFile ("Thud 1 Presets/Kick.preset").existsAsFile());

    // Asked to stop after the first preset's lines.
    FolderRunSink stopping;
    // The two lines are the first preset's converting line and its report, so the stop comes
    // before a second preset.
    stopping.stopAfter = 2;
    EXPECT_FALSE (converter.convertFolder (source, destination, stopping));
    EXPECT_EQ (stopping.count ("> converting "), 1);
    EXPECT_FALSE (stopping.lines.contains ("done!"));
}

TEST_F (PresetFolderConversionTest, OnlyCategoriesWithVisibleEntriesRefuseTheRun)
{
    // With nothing in the destination, no category is in use.
    EXPECT_TRUE (PresetConverter::findCategoriesInUse (source, destination).isEmpty());

    // A hidden entry, an empty category and a category the source does not fill all leave the run
    // allowed.
    destination.getChildFile ("Deep/.hidden").createDirectory();
    destination.getChildFile ("Thud 1 Presets").createDirectory();
    destination.getChildFile ("Other").createDirectory();
    ASSERT_TRUE (destination.getChildFile ("Other/Some.preset").replaceWithText ("<thud2/>"));
    EXPECT_TRUE (PresetConverter::findCategoriesInUse (source, destination).isEmpty());

    // A visible folder inside a category the source would fill puts it in use.
    destination.getChildFile ("Deep - Deeper/Folder").createDirectory();
    EXPECT_EQ (PresetConverter::findCategoriesInUse (source, destination), juce::StringArray ("Deep - Deeper"));

    // An existing empty folder counts as empty; a missing one does not.
    EXPECT_TRUE (PresetConverter::isEmptyDestination (destination.getChildFile ("Thud 1 Presets")));
    EXPECT_FALSE (PresetConverter::isEmptyDestination (destination.getChildFile ("missing")));
}
