#include "files/BundleResources.h"
#include "files/LibraryInstaller.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
class LibraryInstallerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.deleteRecursively();
        for (const auto& [path, text] : libraryFiles)
        {
            const auto file = library.getChildFile (path);
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (file.replaceWithText (text));
        }
        ASSERT_TRUE (data.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::String textAt (const juce::String& path) const { return data.getChildFile (path).loadFileAsString(); }

    juce::File folder = thud::test::TestEnvironment::getHome().getChildFile ("installing");
    juce::File library = folder.getChildFile ("bundle/Resources/Library");
    juce::File data = folder.getChildFile ("data/Tavor Quillon/Thud 2");

    const std::pair<const char*, const char*> libraryFiles[4] = {
        { "presets/Factory/Analog/default.preset", "<preset/>" },
        { "Clicks/Factory/Sticks/stick.wav", "RIFF click" },
        { "GUI/Default/layout.xml", "<thudlayout/>" },
        { "Licences/Fonts/LICENSE.txt", "free" },
    };
};
}

// A first start puts the whole library in place and marks its version; the next start
// only reads the mark.
TEST_F (LibraryInstallerTest, InstallsEverythingOnceAndMarksTheVersion)
{
    const auto first = LibraryInstaller::install (library, data, "1.1.4");
    EXPECT_TRUE (first.complete);
    EXPECT_EQ (first.filesWritten, 4);

    for (const auto& [path, text] : libraryFiles)
        EXPECT_EQ (textAt (path), text) << path;
    EXPECT_EQ (textAt (LibraryInstaller::markerName), "1.1.4");

    data.getChildFile ("Clicks/Factory/Sticks/stick.wav").deleteFile();
    const auto again = LibraryInstaller::install (library, data, "1.1.4");
    EXPECT_TRUE (again.complete);
    EXPECT_EQ (again.filesWritten, 0);
    EXPECT_FALSE (data.getChildFile ("Clicks/Factory/Sticks/stick.wav").exists()) << "a deleted factory file stays deleted";

    const auto newer = LibraryInstaller::install (library, data, "1.2.0");
    EXPECT_TRUE (newer.complete);
    EXPECT_EQ (newer.filesWritten, 1);
    EXPECT_EQ (textAt ("Clicks/Factory/Sticks/stick.wav"), "RIFF click");
    EXPECT_EQ (textAt (LibraryInstaller::markerName), "1.2.0");
}

// Whatever the data folder holds at a name is the user's: an edited preset, an older
// skin, a link (even one that leads nowhere) are never replaced or written through.
TEST_F (LibraryInstallerTest, NeverReplacesWhatIsThere)
{
    ASSERT_TRUE (data.getChildFile ("presets/Factory/Analog").createDirectory());
    ASSERT_TRUE (data.getChildFile ("presets/Factory/Analog/default.preset").replaceWithText ("the user's edit"));
    ASSERT_TRUE (data.getChildFile ("GUI/Default").createDirectory());
    const auto elsewhere = folder.getChildFile ("elsewhere.xml");
    ASSERT_TRUE (elsewhere.createSymbolicLink (data.getChildFile ("GUI/Default/layout.xml"), true));

    const auto outcome = LibraryInstaller::install (library, data, "1.1.4");
    EXPECT_TRUE (outcome.complete);
    EXPECT_EQ (outcome.filesWritten, 2);
    EXPECT_EQ (textAt ("presets/Factory/Analog/default.preset"), "the user's edit");
    EXPECT_TRUE (data.getChildFile ("GUI/Default/layout.xml").isSymbolicLink());
    EXPECT_FALSE (elsewhere.exists());
    EXPECT_EQ (textAt ("Clicks/Factory/Sticks/stick.wav"), "RIFF click");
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
