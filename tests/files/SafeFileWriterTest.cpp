/*
 * Checks SafeFileWriter::write in its two modes: createNew fails when the target exists, and
 * replace swaps in the new bytes. A failed write, here forced by a per-process file size limit,
 * must leave the old file and no extra entries. A write must never go through a symbolic link at
 * the target. Temporary names are a dot, the target's name, two hex numbers joined by a dash, then
 * ".tmp". The last test varies each part to show which names a write removes.
 */
#include "files/SafeFileWriter.h"
#include "support/HostileFiles.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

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

    // Counts every entry, files and folders alike, so a stray temporary file would raise it.
    int numFiles() const { return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"); }

    juce::File folder;
};

// The same seed always gives the same bytes, and blocks made with different seeds differ.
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
    // A large first file and a 3-byte second one, so old bytes kept past the new end would show.
    const auto first = bytes (100000, 1), second = bytes (3, 2);

    EXPECT_TRUE (SafeFileWriter::write (target, first, SafeFileWriter::Mode::createNew));
    // Refused because the target exists; the read below shows the first content untouched.
    EXPECT_FALSE (SafeFileWriter::write (target, second, SafeFileWriter::Mode::createNew));
    juce::MemoryBlock read;
    ASSERT_TRUE (target.loadFileAsData (read));
    EXPECT_EQ (read, first);

    EXPECT_TRUE (SafeFileWriter::write (target, second, SafeFileWriter::Mode::replace));
    juce::MemoryBlock replaced;
    ASSERT_TRUE (target.loadFileAsData (replaced));
    EXPECT_EQ (replaced, second);
    // One entry only: no temporary file is left after replacing.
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
        // 40000 bytes against a 20480-byte limit: both the replacement and the new file must fail.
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
    // The link points to elsewhere.txt, which does not exist yet, so it dangles.
    ASSERT_TRUE (elsewhere.createSymbolicLink (link, true));

    // A dangling link: creating must not make its target appear.
    EXPECT_FALSE (SafeFileWriter::write (link, "x", 1, SafeFileWriter::Mode::createNew));
    EXPECT_FALSE (SafeFileWriter::write (link, "x", 1, SafeFileWriter::Mode::replace));
    EXPECT_FALSE (elsewhere.exists());

    ASSERT_TRUE (elsewhere.replaceWithText ("theirs"));
    EXPECT_FALSE (SafeFileWriter::write (link, "x", 1, SafeFileWriter::Mode::replace));
    // The other file's text and the link itself are both unchanged: replace neither wrote through
    // the link nor put a file in its place.
    EXPECT_EQ (elsewhere.loadFileAsString(), "theirs");
    EXPECT_TRUE (link.isSymbolicLink());
    elsewhere.deleteFile();
}

// A writer killed before it removed its temporary file leaves it beside the target. The
// next write of that target removes such a file once it is older than any write lasts;
// a fresh one (a writer at work in another process), a link, a folder and any other name
// stay, and nothing a link leads to is touched. (A target's folder is looked through once
// in a while: these targets are written by no other test.)
TEST_F (SafeFileWriterTest, AWriteRemovesTheOldTemporaryFilesAKilledWriterLeft)
{
    const auto elsewhere = thud::test::TestEnvironment::getHome().getChildFile ("leftover elsewhere.bin");
    ASSERT_TRUE (elsewhere.replaceWithData (bytes (64, 7).getData(), 64));

    // Backdates both times by the given seconds; AT_SYMLINK_NOFOLLOW changes a link itself, not
    // the file it leads to.
    const auto age = [] (const juce::File& file, long long seconds) {
        const auto when = (time_t) (::time (nullptr) - seconds);
        const timespec times[2] = { { when, 0 }, { when, 0 } };
        return ::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, AT_SYMLINK_NOFOLLOW) == 0;
    };
    // One minute past the limit; the "almost old enough" case is one minute short of it, so the
    // limit falls between them.
    const auto old = SafeFileWriter::leftoverAgeSeconds + 60;

    const struct
    {
        const char* name;
        std::function<bool (const juce::File&)> make;
        long long ageSeconds;
        bool removed;
    } cases[] = {
        { ".left.bin.1f2e-3.tmp", [] (const juce::File& f) { return f.replaceWithData (bytes (18651, 8).getData(), 18651); }, old, true },
        { ".left.bin.7fffffff-ffffffff.tmp", [] (const juce::File& f) { return f.create().wasOk(); }, old, true },
        { ".left.bin.1f2e-4.tmp", [] (const juce::File& f) { return f.replaceWithText ("a writer at work"); }, 0, false },
        { ".left.bin.1f2e-5.tmp", [] (const juce::File& f) { return f.replaceWithText ("almost old enough"); }, SafeFileWriter::leftoverAgeSeconds - 60, false },
        { ".left.bin.1f2e-6.tmp", [&elsewhere] (const juce::File& f) { return elsewhere.createSymbolicLink (f, true); }, old, false },
        { ".left.bin.1f2e-7.tmp", [] (const juce::File& f) { return f.createDirectory().wasOk(); }, old, false },
        { ".right.bin.1f2e-8.tmp", [] (const juce::File& f) { return f.replaceWithText ("another target's"); }, old, false },
        { ".left.bin.1f2g-9.tmp", [] (const juce::File& f) { return f.replaceWithText ("not a number"); }, old, false },
        { ".left.bin.1f2e.tmp", [] (const juce::File& f) { return f.replaceWithText ("one number"); }, old, false },
        { "left.bin.1f2e-a.tmp", [] (const juce::File& f) { return f.replaceWithText ("not hidden"); }, old, false },
        { ".left.bin.1f2e-b.tmp.keep", [] (const juce::File& f) { return f.replaceWithText ("another ending"); }, old, false },
        { ".left.bin.123456789-c.tmp", [] (const juce::File& f) { return f.replaceWithText ("too long a number"); }, old, false },
    };

    for (const auto& c : cases)
    {
        const auto leftover = folder.getChildFile (c.name);
        ASSERT_TRUE (c.make (leftover)) << c.name;
        ASSERT_TRUE (age (leftover, c.ageSeconds)) << c.name;
    }

    EXPECT_TRUE (SafeFileWriter::write (folder.getChildFile ("left.bin"), bytes (10, 9), SafeFileWriter::Mode::createNew));

    for (const auto& c : cases)
    {
        const auto leftover = folder.getChildFile (c.name);
        // exists() follows links, so isSymbolicLink() is needed to see a link that stayed.
        EXPECT_EQ (leftover.exists() || leftover.isSymbolicLink(), ! c.removed) << c.name;
    }

    EXPECT_EQ (elsewhere.getSize(), 64);

    // Replacing cleans up after its own target the same way.
    EXPECT_TRUE (SafeFileWriter::write (folder.getChildFile ("right.bin"), bytes (10, 10), SafeFileWriter::Mode::replace));
    // This leftover was aged past the limit but left alone by the write of left.bin, since it
    // belongs to another target.
    EXPECT_FALSE (folder.getChildFile (".right.bin.1f2e-8.tmp").exists());

    elsewhere.deleteFile();
}
