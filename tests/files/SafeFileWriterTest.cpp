#include "files/SafeFileWriter.h"
#include "support/HostileFiles.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
class SafeFileWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = thud::test::TestEnvironment::getHome().getChildFile ("writer");
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    int numFiles() const { return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"); }

    juce::File folder;
};

juce::MemoryBlock bytes (size_t size, int seed)
{
    juce::MemoryBlock block (size);
    juce::Random random (seed);

    for (size_t i = 0; i < size; ++i)
        block[i] = (char) random.nextInt (256);

    return block;
}
}

TEST_F (SafeFileWriterTest, WritesNewFilesAndReplacesOldOnes)
{
    const auto target = folder.getChildFile ("a.bin");
    const auto first = bytes (100000, 1), second = bytes (3, 2);

    EXPECT_TRUE (SafeFileWriter::write (target, first, SafeFileWriter::Mode::createNew));
    EXPECT_FALSE (SafeFileWriter::write (target, second, SafeFileWriter::Mode::createNew));
    juce::MemoryBlock read;
    ASSERT_TRUE (target.loadFileAsData (read));
    EXPECT_EQ (read, first);

    EXPECT_TRUE (SafeFileWriter::write (target, second, SafeFileWriter::Mode::replace));
    juce::MemoryBlock replaced;
    ASSERT_TRUE (target.loadFileAsData (replaced));
    EXPECT_EQ (replaced, second);
    EXPECT_EQ (numFiles(), 1);
}

TEST_F (SafeFileWriterTest, AFullDiskReportsFailureAndKeepsTheOldFile)
{
    const auto target = folder.getChildFile ("preset.preset");
    const auto old = bytes (31061, 3);
    ASSERT_TRUE (SafeFileWriter::write (target, old, SafeFileWriter::Mode::replace));

    {
        // 20 KB left: the new, larger file cannot be written whole.
        thud::test::ScopedFileSizeLimit limit (20480);
        EXPECT_FALSE (SafeFileWriter::write (target, bytes (40000, 4), SafeFileWriter::Mode::replace));
        EXPECT_FALSE (SafeFileWriter::write (folder.getChildFile ("new.wav"), bytes (40000, 5), SafeFileWriter::Mode::createNew));
    }

    juce::MemoryBlock read;
    ASSERT_TRUE (target.loadFileAsData (read));
    EXPECT_EQ (read, old);
    EXPECT_EQ (numFiles(), 1);   // no temporary file and no cut copy left behind
}

TEST_F (SafeFileWriterTest, NeverWritesThroughALinkAtTheTarget)
{
    const auto elsewhere = thud::test::TestEnvironment::getHome().getChildFile ("elsewhere.txt");
    elsewhere.deleteFile();
    const auto link = folder.getChildFile ("link.txt");
    ASSERT_TRUE (elsewhere.createSymbolicLink (link, true));

    // A dangling link: creating must not make its target appear.
    EXPECT_FALSE (SafeFileWriter::write (link, "x", 1, SafeFileWriter::Mode::createNew));
    EXPECT_FALSE (SafeFileWriter::write (link, "x", 1, SafeFileWriter::Mode::replace));
    EXPECT_FALSE (elsewhere.exists());

    ASSERT_TRUE (elsewhere.replaceWithText ("theirs"));
    EXPECT_FALSE (SafeFileWriter::write (link, "x", 1, SafeFileWriter::Mode::replace));
    EXPECT_EQ (elsewhere.loadFileAsString(), "theirs");
    EXPECT_TRUE (link.isSymbolicLink());
    elsewhere.deleteFile();
}
