/*
 * Checks SharedPropertiesFile, a properties file that several processes read and write under a
 * lock. writeChanges() merges a change set into the file as it stands at that moment and reports
 * written, failed or keptAside. With WhenBusy::keepAside and the lock held elsewhere, the changes
 * are left as a pending file for later writes to merge. readNow() reads the file afresh, and
 * readIfChanged() reports only writes by other instances. The tests cover damaged files (moved
 * aside to ".unreadable"), descriptor exhaustion and missing permission in child processes, round
 * trips of XML-like text, the maxValues limit, and pending entries that can never be merged.
 */
#include <gtest/gtest.h>

#include "files/FileLock.h"
#include "files/SharedPropertiesFile.h"
#include "support/ChildTestProcess.h"
#include "support/RefusedOpen.h"
#include "support/TestEnvironment.h"

#include <cstring>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using thud::test::ChildTestProcess;
using thud::test::RefusedOpen;
using thud::test::TestEnvironment;

namespace
{
// Sorted case-sensitively, so comparisons do not depend on the order the values are stored in.
juce::String linesOf (const SharedPropertiesFile::Values& values)
{
    juce::StringArray lines;

    for (int i = 0; i < values.size(); ++i)
        lines.add (values.getAllKeys()[i] + "=" + values.getAllValues()[i]);

    lines.sort (false);
    return lines.joinIntoString (" ");
}

// A change set that sets one key and removes none.
SharedPropertiesFile::Changes setting (const char* key, const juce::String& value)
{
    SharedPropertiesFile::Changes changes;
    changes.set.set (key, value);
    return changes;
}
}

TEST (SharedPropertiesFile, AWriteMergesIntoTheFileAsItIsThen)
{
    const auto folder = TestEnvironment::getHome().getChildFile ("shared");
    const auto map = juce::String ("<PluginMidiMap cc7=\"outGain\"/>");

    struct Case
    {
        const char* name;
        juce::String before;   // the file's text; "-" for no file
        const char* expected;
        bool movedAside;
    };
    const Case cases[] = {
        { "no file", "-", "b=2", false },
        { "empty file", "", "b=2", false },
        { "values and a stored element",
          "<PROPERTIES><VALUE name=\"A\" val=\"1\"/><VALUE name=\"midiMap\">" + map + "</VALUE></PROPERTIES>",
          "A=1 b=2 midiMap=<PluginMidiMap cc7=\"outGain\"/>", false },
        { "a key in another case is the same key", "<PROPERTIES><VALUE name=\"B\" val=\"1\"/></PROPERTIES>", "B=2", false },
        { "not XML", "<<<", "b=2", true },
        { "another root", "<SETTINGS><VALUE name=\"a\" val=\"1\"/></SETTINGS>", "b=2", true },
        { "too many values",
          "<PROPERTIES>" + juce::String::repeatedString ("<VALUE name=\"x\" val=\"1\"/>", SharedPropertiesFile::maxValues + 1) + "</PROPERTIES>",
          "b=2", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        const auto path = folder.getChildFile ("x.settings");

        // An empty before string writes an empty file, unlike "-".
        if (c.before != "-")
            ASSERT_TRUE (path.replaceWithText (c.before));

        SharedPropertiesFile file (path);
        SharedPropertiesFile::Values written;
        // The lock is not held elsewhere here, so every write is expected to finish.
        ASSERT_EQ (file.writeChanges (setting ("b", "2"), 0, SharedPropertiesFile::WhenBusy::retryLater, written),
                   SharedPropertiesFile::Result::written);
        // written receives the file's values as they are after the merge.
        EXPECT_EQ (linesOf (written), c.expected);

        // Read afresh, as another process does.
        SharedPropertiesFile reader (path);
        EXPECT_EQ (linesOf (reader.readNow()), c.expected);

        const auto aside = folder.getChildFile ("x.settings.unreadable");
        EXPECT_EQ (aside.existsAsFile(), c.movedAside);

        if (c.movedAside)
            EXPECT_EQ (aside.loadFileAsString(), c.before);
    }
}

TEST (SharedPropertiesFile, AReaderNoticesEveryOtherWriteButNotItsOwn)
{
    const auto path = TestEnvironment::getHome().getChildFile ("shared/notice.settings");
    ASSERT_TRUE (path.getParentDirectory().createDirectory());
    path.deleteFile();

    SharedPropertiesFile mine (path), other (path);
    SharedPropertiesFile::Values values, written;
    EXPECT_TRUE (mine.readNow().getAllKeys().isEmpty());
    // Nothing has been written since the first read, so there is nothing to report.
    EXPECT_FALSE (mine.readIfChanged (values));

    ASSERT_EQ (mine.writeChanges (setting ("a", "1"), 0, SharedPropertiesFile::WhenBusy::retryLater, written),
               SharedPropertiesFile::Result::written);
    EXPECT_FALSE (mine.readIfChanged (values)) << "its own write";

    ASSERT_EQ (other.writeChanges (setting ("b", "2"), 0, SharedPropertiesFile::WhenBusy::retryLater, written),
               SharedPropertiesFile::Result::written);
    // The other instance's write is noticed, and values holds both keys.
    ASSERT_TRUE (mine.readIfChanged (values));
    EXPECT_EQ (linesOf (values), "a=1 b=2");

    // Garbage in its place is left alone by a reader (until the next write moves it aside).
    ASSERT_TRUE (path.replaceWithText ("garbage"));
    // An unreadable file gives no change to report, and the reader neither moves nor deletes it.
    EXPECT_FALSE (mine.readIfChanged (values));
    EXPECT_TRUE (path.existsAsFile());

    path.deleteFile();
    // A removed file counts as a change, to no values.
    ASSERT_TRUE (mine.readIfChanged (values));
    EXPECT_TRUE (values.getAllKeys().isEmpty()) << "a removed file holds no values";
}

TEST (SharedPropertiesFile, ACallTheSystemRefusesMovesNothing)
{
    const auto folder = TestEnvironment::getHome().getChildFile (".config/refused");
    const auto path = folder.getChildFile ("x.settings");
    const juce::String before ("<PROPERTIES><VALUE name=\"a\" val=\"1\"/><VALUE name=\"b\" val=\"2\"/></PROPERTIES>");

    // The test binary runs again as a child whose role picks one branch; the loop further down
    // starts each child and checks the file afterwards.
    if (ChildTestProcess::role() == "too many open files")
    {
        // With 0, 1, 2... descriptors left, each open() on the way fails in turn with EMFILE:
        // a write either fails, leaving the file as it was, or merges into it.
        rlimit limit {};
        ASSERT_EQ (::getrlimit (RLIMIT_NOFILE, &limit), 0);
        // A soft limit of 256 keeps filling the descriptor table quick.
        limit.rlim_cur = 256;
        ASSERT_EQ (::setrlimit (RLIMIT_NOFILE, &limit), 0);
        int failed = 0;

        for (int left = 0; left <= 6; ++left)
        {
            std::vector<int> held;

            // Opens /dev/null until the table is full, which must end with EMFILE.
            for (int fd; (fd = ::open ("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
                held.push_back (fd);

            ASSERT_EQ (errno, EMFILE);
            ASSERT_GE ((int) held.size(), left);

            // Frees exactly left descriptors, so each round's write has 0 to 6 to work with.
            for (int i = 0; i < left; ++i)
            {
                ::close (held.back());
                held.pop_back();
            }

            SharedPropertiesFile file (path);
            SharedPropertiesFile::Values values;
            file.readNow();
            const auto result = file.writeChanges (setting ("c", "3"), 0, SharedPropertiesFile::WhenBusy::retryLater, values);

            // Closed before printing and checking, since those open files too.
            for (auto fd : held)
                ::close (fd);

            std::cout << left << " descriptors left: " << (result == SharedPropertiesFile::Result::written ? "written" : "not written")
                      << ", the file holds \"" << linesOf (SharedPropertiesFile (path).readNow()) << "\"" << std::endl;
            EXPECT_FALSE (folder.getChildFile ("x.settings.unreadable").exists()) << left;

            // A successful write must have merged all three keys; the file is then restored for
            // the next round.
            if (result == SharedPropertiesFile::Result::written)
            {
                EXPECT_EQ (linesOf (values), "a=1 b=2 c=3") << left;
                ASSERT_TRUE (path.replaceWithText (before));
            }
            else
            {
                EXPECT_EQ (path.loadFileAsString(), before) << left;
                ++failed;
            }
        }

        // At least one round must fail, or the failure path was never taken.
        EXPECT_GE (failed, 1);
        return;
    }

    if (ChildTestProcess::role() == "no permission")
    {
        // Runs as a user without privileges, who cannot read the file the parent set to mode 0.
        ASSERT_TRUE (ChildTestProcess::dropPrivileges());
        SharedPropertiesFile file (path);
        SharedPropertiesFile::Values values;
        // The unreadable file reads as no values, and a write must not report success.
        EXPECT_EQ (linesOf (file.readNow()), "");
        EXPECT_FALSE (file.readIfChanged (values));
        EXPECT_NE (file.writeChanges (setting ("c", "3"), 0, SharedPropertiesFile::WhenBusy::retryLater, values),
                   SharedPropertiesFile::Result::written);
        return;
    }

    for (const auto* role : { "too many open files", "no permission" })
    {
        SCOPED_TRACE (role);
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (path.replaceWithText (before));
        // Lets the unprivileged child reach the folder.
        ASSERT_TRUE (ChildTestProcess::shareUserFoldersWithUnprivilegedUser());

        if (juce::String (role) == "no permission")
            ASSERT_EQ (::chmod (path.getFullPathName().toRawUTF8(), 0), 0);

        ChildTestProcess child (role);
        // Exit status 0 means the child's assertions passed; its log is shown when they did not.
        EXPECT_EQ (child.waitForExit(), 0) << child.getLog();
        juce::StringArray lines;
        lines.addLines (child.getLog());

        for (const auto& line : lines)
            if (line.contains ("descriptors left"))
                std::cout << line << "\n";

        ::chmod (path.getFullPathName().toRawUTF8(), 0644);
        // Neither role may change the file or move it aside.
        EXPECT_EQ (path.loadFileAsString(), before);
        EXPECT_FALSE (folder.getChildFile ("x.settings.unreadable").exists());
    }
}

TEST (SharedPropertiesFile, WhatTheWriterWritesTheReaderReadsBack)
{
    const auto path = TestEnvironment::getHome().getChildFile ("shared/roundtrip.settings");
    ASSERT_TRUE (path.getParentDirectory().createDirectory());
    path.deleteFile();

    // Pieces of keys and values: XML-looking text of every kind, escapes, spaces, line ends.
    const juce::StringArray pieces { "a", "Z", "0", " ", "  ", "\t", "\n", "\r\n", "<", ">", "&", "\"", "'", "=", "/", ";",
                                     "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\xa5\x81", "<a/>", "<a>", "</a>", "<a>t</a>",
                                     "<a x=\"1\"><b/></a>", "t<a/>", "<a>t<b/></a>", "<a><b/>t</a>", "<?xml version=\"1.0\"?>",
                                     "<!-- c -->", "<![CDATA[x]]>", "&amp;", "&#10;", "&lt;a/&gt;", "]]>", "<PROPERTIES/>",
                                     "<VALUE name=\"k\" val=\"v\"/>" };
    // A fixed seed, so a failing round can be repeated.
    juce::Random random (20261216);
    SharedPropertiesFile writer (path);
    SharedPropertiesFile::Values expected;

    // Joins between 0 and maxPieces random pieces.
    const auto text = [&] (int maxPieces) {
        juce::String t;

        for (int n = random.nextInt (maxPieces + 1); --n >= 0;)
            t += pieces[random.nextInt (pieces.size())];

        return t;
    };

    for (int round = 0; round < 200; ++round)
    {
        // Whole values that are XML as they are, and random mixtures.
        SharedPropertiesFile::Values values;

        // Up to 39 values per round; the "k" prefix keeps a key from being empty, since text (3)
        // may return nothing.
        for (int n = random.nextInt (40); --n >= 0;)
        {
            const auto key = "k" + text (3);
            // Half the time a single piece, which may be a whole element; otherwise a mixture of
            // up to six.
            values.set (key, random.nextBool() ? pieces[random.nextInt (pieces.size())] : text (6));
        }

        SharedPropertiesFile::Values written;
        // changesBetween turns the last round's values into this round's, so the write must also
        // remove keys that are gone.
        ASSERT_EQ (writer.writeChanges (SharedPropertiesFile::changesBetween (expected, values), 0,
                                        SharedPropertiesFile::WhenBusy::retryLater, written),
                   SharedPropertiesFile::Result::written)
            << "round " << round;
        expected = values;

        SharedPropertiesFile reader (path);
        const auto read = reader.readNow();
        // Equal counts show that no key was lost, split or added; the file's text is shown on
        // failure.
        ASSERT_EQ (read.size(), values.size()) << "round " << round << ": " << path.loadFileAsString();

        for (const auto& key : values.getAllKeys())
            ASSERT_EQ (read[key], values[key]) << "round " << round << ", key " << key;
    }

    // As many values as the reader takes, and one more, which the writer refuses.
    SharedPropertiesFile::Changes many;

    // Distinct keys until exactly maxValues are set, each with an element as its value.
    for (int i = 0; many.set.size() < SharedPropertiesFile::maxValues; ++i)
        many.set.set ("many" + juce::String (i), "<a>" + juce::String (i) + "</a>");

    SharedPropertiesFile::Values written;
    // Deleted first, so the file holds exactly these values.
    path.deleteFile();
    ASSERT_EQ (writer.writeChanges (many, 0, SharedPropertiesFile::WhenBusy::retryLater, written), SharedPropertiesFile::Result::written);
    const auto full = path.loadFileAsString();
    EXPECT_EQ (SharedPropertiesFile (path).readNow().size(), SharedPropertiesFile::maxValues);

    // Going past maxValues fails, and the file stays byte for byte as it was.
    EXPECT_EQ (writer.writeChanges (setting ("one more", "1"), 0, SharedPropertiesFile::WhenBusy::retryLater, written),
               SharedPropertiesFile::Result::failed);
    EXPECT_EQ (path.loadFileAsString(), full);
}

TEST (SharedPropertiesFile, WhatCanNeverBeMergedStopsNoSaveAndIsLookedAtOnce)
{
    const auto folder = TestEnvironment::getHome().getChildFile ("shared-pending");
    const auto path = folder.getChildFile ("x.settings");
    // The most entries the loop below lets one write leave untouched.
    constexpr int filesPerWrite = 64;

    // Entries named as pending files, older by name and by time than any a process leaves.
    const auto plantedName = [&] (int i) {
        return path.getSiblingFile (path.getFileName() + ".pending-0000000000000000-planted-" + juce::String (i).paddedLeft ('0', 5));
    };
    const auto makeOld = [] (const juce::File& f) {
        // A fixed early time, so planted entries are older by time as well as by name; the link
        // flag makes a link's own time change.
        const timespec times[2] = { { 1000000000, 0 }, { 1000000000, 0 } };
        return ::utimensat (AT_FDCWD, f.getFullPathName().toRawUTF8(), times, AT_SYMLINK_NOFOLLOW) == 0;
    };
    // Stops at the first entry that cannot be made and reports false.
    const auto plantFifos = [&] (int count) {
        for (int i = 0; i < count; ++i)
            if (::mkfifo (plantedName (i).getFullPathName().toRawUTF8(), 0600) != 0 || ! makeOld (plantedName (i)))
                return false;

        return true;
    };
    // Holding the folder lock here keeps the write from taking it, so with WhenBusy::keepAside it
    // must leave its changes as a pending file.
    const auto keepAside = [&] (const SharedPropertiesFile::Changes& changes) {
        // Left by a process that could not wait for the lock, which this one holds meanwhile.
        FileLock held (folder, FileLock::Target::folder);
        SharedPropertiesFile::Values none;
        return held.tryLockFor (0) == FileLock::State::locked
            && SharedPropertiesFile (path).writeChanges (changes, 0, SharedPropertiesFile::WhenBusy::keepAside, none)
            == SharedPropertiesFile::Result::keptAside;
    };
    const auto namedAsPending = [&] {
        // Counted as bytes: tens of thousands of names, after every write.
        const auto prefix = (path.getFileName() + ".pending-").toStdString();
        auto* stream = ::opendir (folder.getFullPathName().toRawUTF8());
        int count = 0;

        while (const auto* entry = stream != nullptr ? ::readdir (stream) : nullptr)
            count += std::strncmp (entry->d_name, prefix.c_str(), prefix.size()) == 0 ? 1 : 0;

        if (stream != nullptr)
            ::closedir (stream);

        // -1 when the folder cannot be opened, which fails the final check against 0.
        return stream != nullptr ? count : -1;
    };

    struct Case
    {
        const char* name;
        int planted;
        std::function<bool()> plant;
        bool soundFileAfter;   // a pending file that can be merged, newer than what was planted
        bool changesHere;      // each write brings a change of this process, or none
    };
    const Case cases[] = {
        { "a pending file of 1024 keys", 1, [&] {
             SharedPropertiesFile::Changes many;

             for (int i = 0; i < SharedPropertiesFile::maxValues; ++i)
                 many.set.set ("many" + juce::String (i), "1");

             return keepAside (many);
         },
          true, true },
        { "64 FIFOs older than a sound pending file", 64, [&] { return plantFifos (64); }, true, true },
        { "20 000 planted entries", 20000, [&] { return plantFifos (20000); }, true, true },
        { "text that is not XML, nothing changed here", 1, [&] { return plantedName (0).replaceWithText ("<<<") && makeOld (plantedName (0)); }, false, false },
        { "a FIFO, nothing changed here", 1, [&] { return plantFifos (1); }, false, false },
        { "a pending file this user may not read, nothing changed here", 1, [&] {
             RefusedOpen::refuse (plantedName (0).getFullPathName(), EACCES);
             return plantedName (0).replaceWithText ("<PENDING><VALUE name=\"p\" val=\"1\"/></PENDING>") && makeOld (plantedName (0));
         },
          false, false },
    };

    // Each case runs whole: a failed assertion ends that case only.
    const auto run = [&] (const Case& c) {
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        SharedPropertiesFile file (path);
        SharedPropertiesFile::Values values;
        ASSERT_EQ (file.writeChanges (setting ("a", "1"), 0, SharedPropertiesFile::WhenBusy::retryLater, values),
                   SharedPropertiesFile::Result::written);
        ASSERT_TRUE (c.plant());

        if (c.soundFileAfter)
            ASSERT_TRUE (keepAside (setting ("sound", "1")));

        // Every write is written and handles the oldest entries left, at most filesPerWrite of
        // them; none is looked at twice, so the count falls each time until none is left.
        juce::String expected = c.soundFileAfter ? "a=1 sound=1" : "a=1";
        // Enough writes to pass every planted entry, plus two: 64 planted gives 3 writes, and
        // 20000 gives 314.
        const auto writes = c.planted / filesPerWrite + 2;

        // Stops early once no name with ".pending-" is left.
        for (int write = 0, left = namedAsPending(); write < writes && left > 0; ++write)
        {
            const auto changes = c.changesHere ? setting ("latest", juce::String (write)) : SharedPropertiesFile::Changes();
            ASSERT_EQ (file.writeChanges (changes, 0, SharedPropertiesFile::WhenBusy::retryLater, values),
                       SharedPropertiesFile::Result::written)
                << "write " << write;
            const auto before = left;
            left = namedAsPending();
            // Each write must cut the count by filesPerWrite, or to zero if fewer are left; for
            // example, from 20000 to at most 19936.
            ASSERT_LE (left, before - std::min (before, filesPerWrite)) << "write " << write;

            if (c.changesHere)
                expected = "a=1 latest=" + juce::String (write) + (c.soundFileAfter ? " sound=1" : "");
        }

        // Opens are allowed again before the final checks, which read files.
        RefusedOpen::refuseNothing();
        EXPECT_EQ (namedAsPending(), 0);
        EXPECT_FALSE (file.hasWaitingChanges());
        EXPECT_EQ (linesOf (SharedPropertiesFile (path).readNow()), expected);
        // Each planted entry ends under an ".unmerged-" name, and none is deleted.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, path.getFileName() + ".unmerged-*"), c.planted)
            << "kept aside, not deleted";
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        run (c);
        // Cleared here as well, since a failed assertion ends run() before its own call.
        RefusedOpen::refuseNothing();
    }

    folder.deleteRecursively();
}
