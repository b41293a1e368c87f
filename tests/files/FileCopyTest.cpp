/*
 * Checks that FileCopy::copyWithoutReplacing puts a copy at the target or at the first free
 * numbered name beside it, and that FileCopy::replaceWithCopy swaps in only a complete copy. Each
 * test starts from a fresh "copies" folder that holds from/kick.wav with known text and an empty
 * to/ folder. The tests then compare the returned file, its bytes and the sorted names left in
 * to/. Across the cases, an existing file, a folder or a link at the target's name is never
 * overwritten or written through.
 */
#include "files/FileCopy.h"
#include "support/HostileFiles.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
class FileCopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = thud::test::TestEnvironment::getHome().getChildFile ("copies");
        // Leftovers from an earlier run would change the names that namesIn reports, so the folder
        // is cleared before it is rebuilt.
        folder.deleteRecursively();
        ASSERT_TRUE (source.getParentDirectory().createDirectory());
        ASSERT_TRUE (target.getParentDirectory().createDirectory());
        ASSERT_TRUE (source.replaceWithText ("the new click"));
    }

    void TearDown() override { folder.deleteRecursively(); }

    // Lists only the direct children of f, both files and folders, because the iterator is not
    // recursive. The list is sorted case-sensitively so that it can be compared with the rows'
    // fixed lists. A space sorts before a dot, so "kick (2).wav" comes before "kick.wav".
    juce::StringArray namesIn (const juce::File& f) const
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (f, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        names.sort (false);
        return names;
    }

    juce::File folder = thud::test::TestEnvironment::getHome().getChildFile ("copies");
    juce::File source = folder.getChildFile ("from/kick.wav");
    juce::File target = folder.getChildFile ("to/kick.wav");
    // Byte limit for every copy; the "too large" row writes cap + 1 = 1025 bytes to go just past
    // it.
    static constexpr size_t cap = 1024;
};
}

TEST_F (FileCopyTest, NeverReplacesAFile)
{
    struct Row
    {
        const char* what;
        std::function<void()> prepare;
        const char* expected;   // the name that holds the copy, "" for none
        // Names expected directly in to/ after the copy, in namesIn's sorted order.
        juce::StringArray namesAfter;
    };

    const auto to = target.getParentDirectory();
    const Row rows[] {
        { "nothing there", [] {}, "kick.wav", { "kick.wav" } },
        { "the same bytes", [&] { target.replaceWithText ("the new click"); }, "kick.wav", { "kick.wav" } },
        { "other bytes", [&] { target.replaceWithText ("an old click"); }, "kick (2).wav", { "kick (2).wav", "kick.wav" } },
        { "other bytes, an identical numbered copy",
          [&] { target.replaceWithText ("an old click"); to.getChildFile ("kick (2).wav").replaceWithText ("the new click"); },
          "kick (2).wav",
          { "kick (2).wav", "kick.wav" } },
        { "other bytes twice", [&] { target.replaceWithText ("an old click"); to.getChildFile ("kick (2).wav").replaceWithText ("older"); }, "kick (3).wav", { "kick (2).wav", "kick (3).wav", "kick.wav" } },
        { "a folder of that name", [&] { target.createDirectory(); }, "kick (2).wav", { "kick (2).wav", "kick.wav" } },
        { "a dangling link", [&] { folder.getChildFile ("gone.wav").createSymbolicLink (target, true); }, "kick (2).wav", { "kick (2).wav", "kick.wav" } },
        { "a source too large", [&] { source.replaceWithText (juce::String::repeatedString ("x", (int) cap + 1)); }, "", {} },
        { "a missing source", [&] { source.deleteFile(); }, "", {} },
        { "a source that is a folder", [&] { source.deleteFile(); source.createDirectory(); }, "", {} },
    };

    // Rows change the source and to/, so both are rebuilt before each row runs its prepare step.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        to.deleteRecursively();
        folder.getChildFile ("from").deleteRecursively();
        ASSERT_TRUE (to.createDirectory());
        ASSERT_TRUE (source.getParentDirectory().createDirectory());
        ASSERT_TRUE (source.replaceWithText ("the new click"));
        row.prepare();

        // Keeps the old text of a regular file at the target; for a folder, a dangling link or no
        // file this stays empty, and the check below is skipped.
        const auto before = target.existsAsFile() ? target.loadFileAsString() : juce::String();
        const auto result = FileCopy::copyWithoutReplacing (source, target, cap);

        // For no copy the result is a default File, whose file name is empty and so matches a
        // row's "".
        EXPECT_EQ (result.getFileName(), juce::String (row.expected));
        if (result != juce::File())
            EXPECT_EQ (result.loadFileAsString(), "the new click");
        EXPECT_EQ (namesIn (to), row.namesAfter);
        if (before.isNotEmpty())
            EXPECT_EQ (target.loadFileAsString(), before) << "an existing file is never replaced";
        // In the dangling-link row, target is a link to gone.wav; a copy written through it would
        // create gone.wav, so its absence is checked on every row.
        EXPECT_FALSE (folder.getChildFile ("gone.wav").exists());
    }
}

TEST_F (FileCopyTest, AMissingTargetFolderGivesNoCopy)
{
    // Neither call may create the missing folder; the last line checks that it is still absent.
    EXPECT_EQ (FileCopy::copyWithoutReplacing (source, folder.getChildFile ("missing/kick.wav"), cap), juce::File());
    EXPECT_FALSE (FileCopy::replaceWithCopy (source, folder.getChildFile ("missing/kick.wav"), cap));
    EXPECT_FALSE (folder.getChildFile ("missing").exists());
}

TEST_F (FileCopyTest, ReplacesOnlyWithAWholeCopy)
{
    ASSERT_TRUE (target.replaceWithText ("the user's file"));
    ASSERT_TRUE (FileCopy::replaceWithCopy (source, target, cap));
    EXPECT_EQ (target.loadFileAsString(), "the new click");

    // a full disk: the write is cut short, the old file stays and no temporary is left
    ASSERT_TRUE (source.replaceWithText (juce::String::repeatedString ("y", 1000)));
    ASSERT_TRUE (target.replaceWithText ("the user's file"));
    {
        // The limit lasts only inside these braces, so the writes and reads after the block are
        // not affected by it.
        thud::test::ScopedFileSizeLimit limit (500);
        EXPECT_FALSE (FileCopy::replaceWithCopy (source, target, cap));
    }
    EXPECT_EQ (target.loadFileAsString(), "the user's file");
    // A single name in the folder means no temporary or partial file was left beside the target.
    EXPECT_EQ (namesIn (target.getParentDirectory()), juce::StringArray ("kick.wav"));

    // nothing readable to copy: the target stays
    EXPECT_FALSE (FileCopy::replaceWithCopy (folder.getChildFile ("none.wav"), target, cap));
    EXPECT_EQ (target.loadFileAsString(), "the user's file");

    // a link at the target's name is not written through
    const auto linked = folder.getChildFile ("linked.wav");
    ASSERT_TRUE (linked.replaceWithText ("behind the link"));
    ASSERT_TRUE (target.deleteFile());
    // Replaces the target with a link that points to linked.wav, so a write that followed the link
    // would change linked.wav's text.
    ASSERT_TRUE (linked.createSymbolicLink (target, true));
    EXPECT_FALSE (FileCopy::replaceWithCopy (source, target, cap));
    EXPECT_EQ (linked.loadFileAsString(), "behind the link");
}
