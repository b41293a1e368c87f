/*
 * Checks FileSafety's helpers for untrusted input. It tests strict UTF-8 checking and repair, and
 * whether text can be used in a path. It tests whether a path resolves, through links, to
 * somewhere strictly inside a folder. It also tests reading only regular files within a size
 * limit, with the reason and errno reported when a read gives nothing. The file tests build a tree
 * under the test home with links, a fifo and a link loop, and remove the tree at the end.
 */
#include "files/FileSafety.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

using thud::test::TestEnvironment;

TEST (FileSafetyTest, Utf8IsCheckedStrictlyAndRepaired)
{
    struct Case
    {
        std::string bytes;
        bool valid;
        std::string repaired;
    };
    const Case cases[] = {
        { "plain", true, "plain" },
        { "Ton\xC3\xA1l", true, "Ton\xC3\xA1l" },
        { "Ton\xE1l", false, "Ton\xEF\xBF\xBDl" },                                           // a lead byte before an ASCII letter
        { "\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD" },                                   // overlong "/"
        { "\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" },                   // a surrogate
        { "\xF4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" },   // above U+10FFFF
        { "\xF0\x9F\x8E\xB5", true, "\xF0\x9F\x8E\xB5" },
        { "end\xE2\x82", false, "end\xEF\xBF\xBD\xEF\xBF\xBD" },
    };

    // Each case's expected repaired bytes serve as the trace label, so a failure shows which case
    // it was.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.repaired);
        EXPECT_EQ (FileSafety::isValidUtf8 (c.bytes.data(), c.bytes.size()), c.valid);
        const auto text = FileSafety::fromUntrustedUtf8 (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (std::string (text.toRawUTF8()), c.repaired);
        // Even repaired text must be usable in a path; the newline case below shows text that is
        // not.
        EXPECT_TRUE (FileSafety::isUsablePathText (text));
    }

    EXPECT_FALSE (FileSafety::isUsablePathText ("a\nb"));
}

TEST (FileSafetyTest, ContainmentFollowsLinksAndReadingTakesRegularFilesOnly)
{
    const auto home = TestEnvironment::getHome();
    const auto inside = home.getChildFile ("safety/inside");
    const auto outside = home.getChildFile ("safety/outside");
    home.getChildFile ("safety").deleteRecursively();
    ASSERT_TRUE (inside.getChildFile ("real").createDirectory());
    ASSERT_TRUE (outside.createDirectory());
    // "out" inside the folder leads outside it, while "alias" below leads to "real" inside.
    ASSERT_TRUE (outside.createSymbolicLink (inside.getChildFile ("out"), true));
    ASSERT_TRUE (inside.getChildFile ("real").createSymbolicLink (inside.getChildFile ("alias"), true));

    // The file and its "new" folder do not exist, yet the path still counts as inside.
    EXPECT_TRUE (FileSafety::isInside (inside.getChildFile ("real/new/file.wav"), inside));
    EXPECT_TRUE (FileSafety::isInside (inside.getChildFile ("alias/file.wav"), inside));
    EXPECT_FALSE (FileSafety::isInside (inside.getChildFile ("out/file.wav"), inside));
    EXPECT_FALSE (FileSafety::isInside (inside.getChildFile ("out/deeper/file.wav"), inside));
    EXPECT_FALSE (FileSafety::isInside (inside, inside));
    EXPECT_EQ (FileSafety::realPath (inside.getChildFile ("alias/x")), inside.getChildFile ("real/x"));

    const auto fifo = inside.getChildFile ("pipe.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    juce::MemoryBlock data;
    EXPECT_FALSE (FileSafety::isRegularFile (fifo));
    EXPECT_FALSE (FileSafety::readRegularFile (fifo, data, 100));
    EXPECT_FALSE (FileSafety::readRegularFile (inside, data, 100));

    const auto file = inside.getChildFile ("real/ten.bin");
    ASSERT_TRUE (file.replaceWithText ("0123456789"));
    EXPECT_TRUE (FileSafety::readRegularFile (file, data, 10));
    EXPECT_EQ (data.getSize(), 10u);
    // The same 10-byte file fails against a 9-byte limit, and the failed read leaves the buffer
    // empty.
    EXPECT_FALSE (FileSafety::readRegularFile (file, data, 9));
    EXPECT_EQ (data.getSize(), 0u);

    // Why a read gave nothing: only ENOENT is a missing file.
    struct Case
    {
        juce::File file;
        FileSafety::Reading reading;
        int errorNumber;
    };
    const Case cases[] = {
        { file, FileSafety::Reading::read, 0 },
        { inside.getChildFile ("none.bin"), FileSafety::Reading::missing, ENOENT },
        { file.getChildFile ("below.bin"), FileSafety::Reading::failed, ENOTDIR },
        { inside.getChildFile ("loop"), FileSafety::Reading::failed, ELOOP },
        { fifo, FileSafety::Reading::notRegularFile, 0 },
        { inside, FileSafety::Reading::notRegularFile, 0 },
    };
    // A link to itself gives ELOOP. It is made after the table because the table's File objects
    // are only paths.
    ASSERT_TRUE (inside.getChildFile ("loop").createSymbolicLink (inside.getChildFile ("loop"), true));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFullPathName());
        // Starts at -1 so that the check below sees the call set it, to 0 as well.
        int errorNumber = -1;
        EXPECT_EQ (FileSafety::readRegularFileReporting (c.file, data, 10, errorNumber), c.reading);
        EXPECT_EQ (errorNumber, c.errorNumber);
        // Cleared so that the errno check below sees only what readRegularFile left.
        errno = 0;
        EXPECT_EQ (FileSafety::readRegularFile (c.file, data, 10), c.reading == FileSafety::Reading::read);

        if (c.errorNumber != 0)
            EXPECT_EQ (errno, c.errorNumber) << "the errno is kept";
    }

    home.getChildFile ("safety").deleteRecursively();
}
