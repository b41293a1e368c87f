#include "converter/PresetConverter.h"
#include "converter/Thud1PresetFile.h"
#include "converter/Thud1PresetWriter.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using thud::test::OldClickLibrary;
using thud::test::ScopedFileSizeLimit;
using thud::test::Thud1PresetWriter;

namespace
{
struct RecordingSink : PresetConverter::LogSink
{
    void addToLog (const juce::String& text) override { log << text << "\n"; }
    bool shouldStop() override { return ++stopChecks >= stopAtCheck; }

    juce::String log;
    int stopChecks = 0;
    int stopAtCheck = std::numeric_limits<int>::max();
};

int occurrences (const juce::String& text, const juce::String& part)
{
    int count = 0;

    for (auto i = text.indexOf (part); i >= 0; i = text.indexOf (i + 1, part))
        ++count;

    return count;
}

/** Every file below the folder, hidden ones included, by relative path. */
juce::StringArray filesBelow (const juce::File& folder)
{
    juce::StringArray paths;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        paths.add (file.getRelativePathFrom (folder));

    paths.sort (false);
    return paths;
}

class PresetConverterHostileFilesTest : public ::testing::Test
{
protected:
    OldClickLibrary library;
    PresetConverter converter { library.maker };
    juce::File source { library.maker.getChildFile ("old") }, destination { library.maker.getChildFile ("new") };
};
}

TEST_F (PresetConverterHostileFilesTest, SpecialFilesAreNeitherWaitedForNorReadForEver)
{
    // Among the presets: a FIFO nobody writes to and a link to an endless device;
    // in the click library: the same two under the names the presets ask for.
    Thud1PresetWriter().writeTo (source.getChildFile ("Good.preset"));
    ASSERT_EQ (::mkfifo (source.getChildFile ("Fifo.preset").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (source.getChildFile ("Zero.preset"), true));

    library.getClicksFolder().getChildFile ("Factory").createDirectory();
    ASSERT_EQ (::mkfifo (library.getClicksFolder().getChildFile ("Factory/Fifo.wav").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (library.getClicksFolder().getChildFile ("Factory/Zero.wav"), true));

    for (auto click : { "Fifo.wav", "Zero.wav" })
    {
        Thud1PresetWriter withClick;
        withClick.clickName = click;
        withClick.writeTo (source.getChildFile (juce::String ("Clicks/") + click + ".preset"));
    }

    RecordingSink sink;
    ASSERT_TRUE (converter.convertFolder (source, destination, sink)) << sink.log;

    EXPECT_TRUE (sink.log.contains ("> converting Fifo.preset..\n\n" + juce::String (PresetConverter::unreadableText)));
    EXPECT_TRUE (sink.log.contains ("> converting Zero.preset..\n\n" + juce::String (PresetConverter::unreadableText)));
    EXPECT_TRUE (sink.log.trimEnd().endsWith ("done!"));

    // The presets naming special clicks convert, naming the click without its data.
    // (a special file is no click: it is not found, not used)
    EXPECT_EQ (occurrences (sink.log, PresetConverter::clickMarkedMissingText), 2);
    EXPECT_EQ (filesBelow (destination),
               juce::StringArray ("Clicks/Fifo.wav.preset", "Clicks/Zero.wav.preset", "Thud 1 Presets/Good.preset"));

    for (auto path : { "Clicks/Fifo.wav.preset", "Clicks/Zero.wav.preset" })
    {
        const auto document = juce::XmlDocument::parse (destination.getChildFile (path));
        ASSERT_NE (document, nullptr) << path;
        ASSERT_NE (document->getChildByName ("clickFile0"), nullptr) << path;
        EXPECT_FALSE (document->getChildByName ("clickFile0")->hasAttribute ("data")) << path;
    }
}

TEST_F (PresetConverterHostileFilesTest, AStopEndsARunInTheMiddleOfReadingAPreset)
{
    // A regular file just under the size limit: it is read in pieces, asking between them.
    Thud1PresetWriter big;
    big.numValues = (int) (Thud1PresetFile::maximumFileSize / 4) - 64;
    big.writeTo (source.getChildFile ("Big.preset"));

    RecordingSink sink;
    sink.stopAtCheck = 3;   // the check before the file, one piece, then stop
    EXPECT_FALSE (converter.convertFolder (source, destination, sink));

    EXPECT_EQ (sink.log, "> converting Big.preset..\n\n");
    EXPECT_LE (sink.stopChecks, 4);
    EXPECT_TRUE (filesBelow (destination).isEmpty());
}

TEST_F (PresetConverterHostileFilesTest, AWriteCutByAFullDiskIsAnErrorAndLeavesNoFile)
{
    // A preset with an embedded click, so that its document is far larger than the limit.
    const auto click = library.addClick ("Factory/Bass/Low01.wav");
    Thud1PresetWriter withClick;
    withClick.clickName = "Bass:Low01.wav";
    withClick.writeTo (source.getChildFile ("Kick.preset"));

    RecordingSink sink;
    {
        ScopedFileSizeLimit limit (1024);
        EXPECT_TRUE (converter.convertFolder (source, destination, sink));
    }

    const auto output = destination.getChildFile ("Thud 1 Presets/Kick.preset");
    EXPECT_TRUE (sink.log.contains ("ERROR : Could not write file : " + output.getFullPathName() + "\n")) << sink.log;
    EXPECT_TRUE (filesBelow (destination).isEmpty()) << filesBelow (destination).joinIntoString (", ");
}

TEST_F (PresetConverterHostileFilesTest, TheOldClickLibraryIsListedOncePerConversion)
{
    // A library of many files and presets whose clicks are all somewhere else than they say.
    for (int i = 0; i < 300; ++i)
        library.getClicksFolder().getChildFile ("User/Pack " + juce::String (i % 10) + "/c" + juce::String (i) + ".wav").create();

    for (int i = 0; i < 40; ++i)
    {
        Thud1PresetWriter preset;
        preset.clickName = "Moved:c" + std::to_string (i * 7) + ".wav";
        preset.writeTo (source.getChildFile ("p" + juce::String (i) + ".preset"));
    }

    RecordingSink sink;
    ASSERT_TRUE (converter.convertFolder (source, destination, sink));
    EXPECT_TRUE (sink.log.contains ("Warning : Could not find file : "));
    EXPECT_FALSE (sink.log.contains ("ERROR"));
    EXPECT_EQ (converter.getNumClickLibraryScans(), 1);

    // The next conversion lists it afresh, and finds a click added meanwhile.
    library.addClick ("User/Late/late.wav");
    Thud1PresetWriter late;
    late.clickName = "Moved:late.wav";
    late.writeTo (source.getChildFile ("Late/late.preset"));
    destination.deleteRecursively();

    RecordingSink again;
    ASSERT_TRUE (converter.convertFolder (source, destination, again));
    EXPECT_EQ (converter.getNumClickLibraryScans(), 2);
    EXPECT_TRUE (again.log.contains ("using : " + library.getClicksFolder().getChildFile ("User/Late/late.wav").getFullPathName()));

    // A preset whose click is where it says lists nothing.
    const auto before = converter.getNumClickLibraryScans();
    library.addClick ("Factory/Bass/Low01.wav");
    Thud1PresetWriter found;
    found.clickName = "Bass:Low01.wav";
    EXPECT_EQ (converter.convertPreset (found.writeTo (source.getChildFile ("Found.preset")), destination.getChildFile ("x/Found.preset")), "");
    EXPECT_EQ (converter.getNumClickLibraryScans(), before);
}

TEST_F (PresetConverterHostileFilesTest, FolderAndFileNamesStartingWithATildeStayInsideTheDestination)
{
    // (getChildFile would take these names for paths below the home folder)
    Thud1PresetWriter().writeTo (juce::File (source.getFullPathName() + "/~kicks/~kick.preset"));
    Thud1PresetWriter().writeTo (juce::File (source.getFullPathName() + "/~top.preset"));

    RecordingSink sink;
    ASSERT_TRUE (converter.convertFolder (source, destination, sink)) << sink.log;
    EXPECT_EQ (filesBelow (destination), juce::StringArray ("Thud 1 Presets/~top.preset", "~kicks/~kick.preset"));
}
