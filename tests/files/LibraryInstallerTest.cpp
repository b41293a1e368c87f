#include "files/BundleResources.h"
#include "files/LibraryInstaller.h"
#include "support/ChildTestProcess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
class LibraryInstallerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.deleteRecursively();
        for (const auto& [path, text] : libraryFiles)
            ASSERT_TRUE (writeText (library.getChildFile (path), text));
        ASSERT_TRUE (data.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    static bool writeText (const juce::File& file, const juce::String& text)
    {
        return file.getParentDirectory().createDirectory() && file.replaceWithText (text);
    }

    juce::String textAt (const juce::String& path) const { return data.getChildFile (path).loadFileAsString(); }

    juce::File folder = thud::test::TestEnvironment::getHome().getChildFile ("installing");
    juce::File library = folder.getChildFile ("bundle/Resources/Library");
    juce::File data = folder.getChildFile ("data/Tavor Quillon/Thud 2");

    const std::pair<const char*, const char*> libraryFiles[5] = {
        { "presets/Factory/Analog/default.preset", "<preset/>" },
        { "presets/Factory/Analog/soft.preset", "<preset soft=\"1\"/>" },
        { "Clicks/Factory/Sticks/stick.wav", "RIFF click" },
        { "GUI/Default/layout.xml", "<thudlayout/>" },
        { "Licences/Fonts/LICENSE.txt", "free" },
    };
};
}

// A first start puts the whole library in place and marks its version; the next start
// only reads the mark. A factory file the user deleted stays deleted, with this version
// and the next ones.
TEST_F (LibraryInstallerTest, InstallsEverythingOnceAndMarksTheVersion)
{
    const auto first = LibraryInstaller::install (library, data, "1.1.4");
    EXPECT_TRUE (first.complete);
    EXPECT_EQ (first.filesWritten, 5);

    for (const auto& [path, text] : libraryFiles)
        EXPECT_EQ (textAt (path), text) << path;
    EXPECT_EQ (textAt (LibraryInstaller::markerName), "1.1.4");
    EXPECT_TRUE (LibraryInstaller::isUpToDate (data, "1.1.4"));

    ASSERT_TRUE (data.getChildFile ("Clicks/Factory/Sticks/stick.wav").deleteFile());

    for (const auto* version : { "1.1.4", "1.2.0" })
    {
        const auto again = LibraryInstaller::install (library, data, version);
        EXPECT_TRUE (again.complete) << version;
        EXPECT_EQ (again.filesWritten + again.filesUpdated + again.filesBeside, 0) << version;
        EXPECT_FALSE (data.getChildFile ("Clicks/Factory/Sticks/stick.wav").exists()) << version;
    }

    EXPECT_EQ (textAt (LibraryInstaller::markerName), "1.2.0");
}

// An upgrade: the factory files the user left as they were become the new version's,
// one the user edited is kept with the new version beside it, a deleted one stays
// deleted, a file new in this version is added. An older version started later (another
// format of the plug-in not yet updated) changes nothing.
TEST_F (LibraryInstallerTest, AnUpgradeReplacesOnlyWhatTheUserLeftAsItWas)
{
    ASSERT_TRUE (LibraryInstaller::install (library, data, "1.1.4").complete);
    ASSERT_TRUE (writeText (data.getChildFile ("presets/Factory/Analog/default.preset"), "the user's edit"));
    ASSERT_TRUE (data.getChildFile ("Clicks/Factory/Sticks/stick.wav").deleteFile());

    const std::pair<const char*, const char*> newer[] = {
        { "presets/Factory/Analog/default.preset", "<preset version=\"2\"/>" },
        { "presets/Factory/Analog/soft.preset", "<preset soft=\"2\"/>" },
        { "Clicks/Factory/Sticks/stick.wav", "RIFF click 2" },
        { "GUI/Default/layout.xml", "<thudlayout knob=\"new\"/>" },
        { "presets/Factory/Digital/new.preset", "<preset new=\"1\"/>" },
    };
    for (const auto& [path, text] : newer)
        ASSERT_TRUE (writeText (library.getChildFile (path), text));

    const auto upgrade = LibraryInstaller::install (library, data, "1.2.0");
    EXPECT_TRUE (upgrade.complete);
    EXPECT_EQ (textAt ("presets/Factory/Analog/soft.preset"), "<preset soft=\"2\"/>");
    EXPECT_EQ (textAt ("GUI/Default/layout.xml"), "<thudlayout knob=\"new\"/>");
    EXPECT_EQ (textAt ("presets/Factory/Analog/default.preset"), "the user's edit");
    EXPECT_EQ (textAt ("presets/Factory/Analog/default (1.2.0).preset"), "<preset version=\"2\"/>");
    EXPECT_FALSE (data.getChildFile ("Clicks/Factory/Sticks/stick.wav").exists());
    EXPECT_EQ (textAt ("presets/Factory/Digital/new.preset"), "<preset new=\"1\"/>");
    EXPECT_EQ (textAt ("Licences/Fonts/LICENSE.txt"), "free");
    EXPECT_EQ (textAt (LibraryInstaller::markerName), "1.2.0");
    EXPECT_EQ (upgrade.filesUpdated, 2);
    EXPECT_EQ (upgrade.filesBeside, 1);
    EXPECT_EQ (upgrade.filesWritten, 1);

    const auto olderLibrary = folder.getChildFile ("older bundle/Resources/Library");
    for (const auto& [path, text] : libraryFiles)
        ASSERT_TRUE (writeText (olderLibrary.getChildFile (path), text));
    const auto older = LibraryInstaller::install (olderLibrary, data, "1.1.4");
    EXPECT_TRUE (older.complete) << "a newer library is in place";
    EXPECT_EQ (older.filesWritten + older.filesUpdated + older.filesBeside, 0);
    EXPECT_EQ (textAt ("presets/Factory/Analog/soft.preset"), "<preset soft=\"2\"/>");
    EXPECT_EQ (textAt (LibraryInstaller::markerName), "1.2.0");
    EXPECT_FALSE (LibraryInstaller::isUpToDate (data, "1.3.0"));

    // The user's edit stays theirs at the next upgrade too; the beside copy of 1.2.0 is theirs now.
    ASSERT_TRUE (writeText (library.getChildFile ("presets/Factory/Analog/soft.preset"), "<preset soft=\"3\"/>"));
    const auto next = LibraryInstaller::install (library, data, "1.3.0");
    EXPECT_TRUE (next.complete);
    EXPECT_EQ (textAt ("presets/Factory/Analog/soft.preset"), "<preset soft=\"3\"/>");
    EXPECT_EQ (textAt ("presets/Factory/Analog/default.preset"), "the user's edit");
    EXPECT_EQ (textAt ("presets/Factory/Analog/default (1.3.0).preset"), "<preset version=\"2\"/>");
    EXPECT_FALSE (data.getChildFile ("Clicks/Factory/Sticks/stick.wav").exists());
}

// Without a list of what an earlier version installed (one older than the list, or the
// list damaged), a file that differs from the new version may be the user's: it is
// kept and the new version put beside it. Files that are missing are installed.
TEST_F (LibraryInstallerTest, WithoutAListOfWhatWasInstalledNothingDifferentIsReplaced)
{
    const struct
    {
        const char* name;
        std::function<bool (const juce::File&)> damage;
    } cases[] = {
        { "missing", [] (const juce::File& f) { return f.deleteFile(); } },
        { "unreadable text", [] (const juce::File& f) { return f.replaceWithText ("thud factory library\n1.1.4\nnot a line\n"); } },
        { "cut short", [] (const juce::File& f) { return f.replaceWithText (f.loadFileAsString().dropLastCharacters (5)); } },
        { "a folder", [] (const juce::File& f) { return f.deleteFile() && f.createDirectory(); } },
    };

    for (const auto& c : cases)
    {
        SetUp();
        ASSERT_TRUE (LibraryInstaller::install (library, data, "1.1.4").complete) << c.name;
        ASSERT_TRUE (c.damage (data.getChildFile (LibraryInstaller::manifestName))) << c.name;
        ASSERT_TRUE (data.getChildFile ("Clicks/Factory/Sticks/stick.wav").deleteFile());
        ASSERT_TRUE (writeText (library.getChildFile ("presets/Factory/Analog/soft.preset"), "<preset soft=\"2\"/>"));

        const auto upgrade = LibraryInstaller::install (library, data, "1.2.0");
        EXPECT_EQ (textAt ("presets/Factory/Analog/soft.preset"), "<preset soft=\"1\"/>") << c.name;
        EXPECT_EQ (textAt ("presets/Factory/Analog/soft (1.2.0).preset"), "<preset soft=\"2\"/>") << c.name;
        EXPECT_EQ (textAt ("Clicks/Factory/Sticks/stick.wav"), "RIFF click") << c.name;
        EXPECT_EQ (upgrade.filesUpdated, 0) << c.name;
    }
}

// Whatever the data folder holds at a name and the library did not put there is the
// user's: an edited preset, an older skin, a link (even one that leads nowhere) are
// never replaced or written through; the library's version goes beside them.
TEST_F (LibraryInstallerTest, NeverReplacesWhatIsThere)
{
    ASSERT_TRUE (writeText (data.getChildFile ("presets/Factory/Analog/default.preset"), "the user's edit"));
    ASSERT_TRUE (writeText (data.getChildFile ("presets/Factory/Analog/soft.preset"), "<preset soft=\"1\"/>"));
    ASSERT_TRUE (data.getChildFile ("GUI/Default").createDirectory());
    const auto elsewhere = folder.getChildFile ("elsewhere.xml");
    ASSERT_TRUE (elsewhere.createSymbolicLink (data.getChildFile ("GUI/Default/layout.xml"), true));

    const auto outcome = LibraryInstaller::install (library, data, "1.1.4");
    EXPECT_TRUE (outcome.complete);
    EXPECT_EQ (outcome.filesWritten, 2);
    EXPECT_EQ (outcome.filesBeside, 2);
    EXPECT_EQ (textAt ("presets/Factory/Analog/default.preset"), "the user's edit");
    EXPECT_EQ (textAt ("presets/Factory/Analog/default (1.1.4).preset"), "<preset/>");
    EXPECT_FALSE (data.getChildFile ("presets/Factory/Analog/soft (1.1.4).preset").exists()) << "the same bytes are in place";
    EXPECT_TRUE (data.getChildFile ("GUI/Default/layout.xml").isSymbolicLink());
    EXPECT_EQ (textAt ("GUI/Default/layout (1.1.4).xml"), "<thudlayout/>");
    EXPECT_FALSE (elsewhere.exists());
    EXPECT_EQ (textAt ("Clicks/Factory/Sticks/stick.wav"), "RIFF click");
}

// Only a name that does not exist is missing. When the system says no (here a file
// where a folder of the library should be), the start changes nothing it cannot finish
// and marks nothing; a later start, with the obstacle gone, completes the install.
TEST_F (LibraryInstallerTest, AFailedLookIsTriedAgainNextStart)
{
    ASSERT_TRUE (LibraryInstaller::install (library, data, "1.1.4").complete);
    ASSERT_TRUE (writeText (library.getChildFile ("presets/Factory/Analog/soft.preset"), "<preset soft=\"2\"/>"));
    const auto sticks = data.getChildFile ("Clicks/Factory/Sticks");
    ASSERT_TRUE (sticks.deleteRecursively());
    ASSERT_TRUE (sticks.replaceWithText ("not a folder"));

    const auto blocked = LibraryInstaller::install (library, data, "1.2.0");
    EXPECT_FALSE (blocked.complete);
    EXPECT_EQ (textAt (LibraryInstaller::markerName), "1.1.4");
    EXPECT_EQ (sticks.loadFileAsString(), "not a folder");

    ASSERT_TRUE (sticks.deleteFile() && sticks.createDirectory());
    const auto later = LibraryInstaller::install (library, data, "1.2.0");
    EXPECT_TRUE (later.complete);
    EXPECT_EQ (textAt ("presets/Factory/Analog/soft.preset"), "<preset soft=\"2\"/>");
    EXPECT_FALSE (sticks.getChildFile ("stick.wav").exists()) << "the user deleted it";
}

// The marker is a version and nothing else (white space around it aside). Anything more,
// a NUL with a version before it included, is no marker: the library is installed again
// (a file new in the bundle arrives) and the marker written anew.
TEST_F (LibraryInstallerTest, OnlyAVersionIsAMarker)
{
    using namespace std::string_literals;

    const struct
    {
        std::string bytes;
        bool marks;
    } cases[] = {
        { "1.1.4", true },
        { "1.1.4\n", true },
        { " 1.1.4\r\n", true },
        { "1.2", true },
        { "2.0.0b3", true },
        { "1.1.4\0"s, false },
        { "1.1.4\0\0\0\0"s, false },
        { "1.1.4\0garbage"s, false },
        { "9.9.9\0"s, false },
        { "1.1.4\x01", false },
        { "1.1.4 and more", false },
        { "\xef\xbb\xbf"
          "1.1.4",
          false },
        { "1.1.4\n1.1.4", false },
        { "", false },
        { "\n", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (c.bytes.data(), (int) c.bytes.size()));
        SetUp();
        ASSERT_TRUE (LibraryInstaller::install (library, data, "1.1.4").complete);
        const auto marker = data.getChildFile (LibraryInstaller::markerName);
        ASSERT_TRUE (marker.replaceWithData (c.bytes.data(), c.bytes.size()));
        ASSERT_TRUE (writeText (library.getChildFile ("presets/Factory/Digital/new.preset"), "<preset new=\"1\"/>"));

        EXPECT_EQ (LibraryInstaller::isUpToDate (data, "1.1.4"), c.marks);
        const auto again = LibraryInstaller::install (library, data, "1.1.4");
        EXPECT_TRUE (again.complete);
        EXPECT_EQ (again.filesWritten, c.marks ? 0 : 1);
        EXPECT_EQ (data.getChildFile ("presets/Factory/Digital/new.preset").exists(), ! c.marks);

        juce::MemoryBlock after;
        ASSERT_TRUE (marker.loadFileAsData (after));
        EXPECT_EQ (after.toString().toStdString(), c.marks ? c.bytes : "1.1.4");
        EXPECT_TRUE (LibraryInstaller::isUpToDate (data, "1.1.4"));
    }
}

// Without a library (a binary moved out of its bundle) or a data folder nothing is
// written and nothing is marked, so that a later start tries again.
TEST_F (LibraryInstallerTest, WithoutALibraryNothingIsMarked)
{
    const struct
    {
        juce::File from, to;
    } cases[] = { { juce::File(), data }, { folder.getChildFile ("no bundle"), data }, { library, folder.getChildFile ("no data") } };

    for (const auto& c : cases)
    {
        const auto outcome = LibraryInstaller::install (c.from, c.to, "1.1.4");
        EXPECT_FALSE (outcome.complete);
        EXPECT_EQ (outcome.filesWritten, 0);
        EXPECT_FALSE (data.getChildFile (LibraryInstaller::markerName).exists());
    }
}

// The editor draws with the data folder's Default skin once that folder's library is of
// this version or a later one; an older one (an install that could not finish) or none
// gives way to the skin the bundle carries.
TEST_F (LibraryInstallerTest, TheBundlesSkinIsUsedWhileTheDataFoldersIsOlder)
{
    const auto own = data.getChildFile ("GUI/Default");
    const auto carried = library.getChildFile ("GUI/Default");
    ASSERT_TRUE (writeText (own.getChildFile ("layout.xml"), "<thudlayout/>"));

    const struct
    {
        const char* mark;
        juce::File expected;
    } cases[] = {
        { nullptr, carried },
        { "1.1.4", carried },
        { "1.2.0", own },
        { "1.2", own },
        { "1.10.0", own },
        { "1.2.0b3", carried },
        { "1.2.0.1", carried },
        { "garbage", carried },
    };

    const auto marker = data.getChildFile (LibraryInstaller::markerName);

    for (const auto& c : cases)
    {
        ASSERT_TRUE (c.mark == nullptr ? marker.deleteFile() : marker.replaceWithText (c.mark));
        EXPECT_EQ (BundleResources::defaultSkinFolder (data, library, "1.2.0").getFullPathName(), c.expected.getFullPathName())
            << (c.mark ? c.mark : "no mark");
    }

    EXPECT_EQ (BundleResources::defaultSkinFolder (data, {}, "1.2.0").getFullPathName(), own.getFullPathName()) << "no bundle";
    ASSERT_TRUE (own.deleteRecursively());
    ASSERT_TRUE (marker.replaceWithText ("1.2.0"));
    EXPECT_EQ (BundleResources::defaultSkinFolder (data, library, "1.2.0").getFullPathName(), carried.getFullPathName())
        << "no skin in the data folder";
}

TEST (BundleResources, FindsTheLibraryOfEachFormat)
{
    const struct
    {
        const char* binary;
        const char* library;
    } cases[] = {
        { "/home/u/.vst3/Thud 2.vst3/Contents/x86_64-linux/Thud 2.so", "/home/u/.vst3/Thud 2.vst3/Contents/Resources/Library" },
        { "/home/u/.lv2/Thud 2.lv2/Thud 2.so", "/home/u/.lv2/Thud 2.lv2/Resources/Library" },
        { "/opt/Thud 2/Thud 2", "/opt/Thud 2/Resources/Library" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (BundleResources::libraryFolderFor (juce::File (c.binary)).getFullPathName(), c.library) << c.binary;
}

//==============================================================================
// Two hosts started together on an empty home install the same library at once, each
// in a process of its own (this test program started again, ChildTestProcess): whoever
// places a folder or a file, the mark is left. A few rounds, each on an empty folder.
TEST (LibraryInstallerProcesses, TwoInstallingAtOnceLeaveTheMark)
{
    using thud::test::ChildTestProcess;
    using thud::test::ProcessSignal;
    const auto folder = thud::test::TestEnvironment::getHome().getChildFile ("installing together");
    const auto library = folder.getChildFile ("Library");

    if (ChildTestProcess::role() == "installer")
    {
        const auto round = ChildTestProcess::argument().upToFirstOccurrenceOf (":", false, false);
        ProcessSignal::raise ("ready " + ChildTestProcess::argument());
        if (ProcessSignal::waitFor ("go " + round))
            LibraryInstaller::install (library, folder.getChildFile ("data " + round), "1.1.4");
        return;
    }

    folder.deleteRecursively();
    for (int bank = 0; bank < 24; ++bank)
        for (int kit = 0; kit < 4; ++kit)
            ASSERT_TRUE (library.getChildFile ("Bank " + juce::String (bank) + "/Kit " + juce::String (kit) + "/hit.preset")
                             .create());

    for (const juce::String round : { "1", "2", "3" })
    {
        const auto data = folder.getChildFile ("data " + round);
        ASSERT_TRUE (data.createDirectory());
        ChildTestProcess first ("installer", round + ":a"), second ("installer", round + ":b");
        ASSERT_TRUE (ProcessSignal::waitFor ("ready " + round + ":a") && ProcessSignal::waitFor ("ready " + round + ":b"));
        ProcessSignal::raise ("go " + round);

        EXPECT_EQ (first.waitForExit(), 0) << first.getLog();
        EXPECT_EQ (second.waitForExit(), 0) << second.getLog();
        EXPECT_EQ (data.getChildFile (LibraryInstaller::markerName).loadFileAsString(), "1.1.4") << "round " << round;
        EXPECT_EQ (data.getChildFile ("Bank 23/Kit 3/hit.preset").existsAsFile(), true) << "round " << round;
    }

    folder.deleteRecursively();
}
