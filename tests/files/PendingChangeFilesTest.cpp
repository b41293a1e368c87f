/*
 * Exercises PendingChangeFiles, which keeps changes as pending files beside a properties file,
 * hands them back through take() for merging, and deletes them through remove() once merged. The
 * tests plant entries that are named as pending files but can never be merged. take() is expected
 * to move each such entry, byte for byte, to an ".unmerged-" name and go on with the rest. Each
 * take() looks at no more than maxFilesPerWrite entries, oldest first, and a failed read is left
 * in place to be tried again. areWaiting() is expected to list the folder again only when the
 * folder's modification time says it may have changed.
 */
#include <gtest/gtest.h>

#include "files/BoundedXmlReader.h"
#include "files/FolderReader.h"
#include "files/PendingChangeFiles.h"
#include "support/RefusedOpen.h"
#include "support/TestEnvironment.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using thud::test::RefusedOpen;
using thud::test::TestEnvironment;

namespace
{
// take() fills the vector and reports whether it ran; a false return is recorded as a failure, and
// the vector is returned either way.
std::vector<PendingChangeFiles::Pending> takeFrom (PendingChangeFiles& pending)
{
    std::vector<PendingChangeFiles::Pending> taken;
    EXPECT_TRUE (pending.take (taken));
    return taken;
}

/** A fresh folder holding nothing: the properties file's place. */
juce::File freshPropertiesFile (const char* folderName)
{
    // Deletes and re-creates the folder, so no pending or unmerged file from an earlier case or
    // run is counted.
    const auto folder = TestEnvironment::getHome().getChildFile ("pending").getChildFile (folderName);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder.getChildFile ("x.settings");
}

/** A name of a pending file older than any that keep() gives. */
juce::File plantedName (const juce::File& propertiesFile, int index)
{
    // The index is padded to five digits so the names sort as the indices do: 00002 before 00010.
    return propertiesFile.getSiblingFile (propertiesFile.getFileName() + ".pending-0000000000000000-planted-"
                                          + juce::String (index).paddedLeft ('0', 5));
}

/** How many entries of the folder have names that begin so. */
int entriesNamed (const juce::File& propertiesFile, const juce::String& infix)
{
    FolderReader reader (propertiesFile.getParentDirectory());
    FolderReader::Entry entry;
    int count = 0;

    // Only names that start with the properties file's name plus the infix count, so other entries
    // in the folder are ignored.
    while (reader.next (entry))
        count += entry.name.startsWith (propertiesFile.getFileName() + infix) ? 1 : 0;

    return count;
}

PendingChangeFiles::Changes pendingSetting (const char* key, const char* value)
{
    PendingChangeFiles::Changes changes;
    changes.set.set (key, value);
    return changes;
}

juce::String keysOf (const std::vector<PendingChangeFiles::Pending>& taken)
{
    juce::StringArray keys;

    for (const auto& p : taken)
        keys.addArray (p.changes.set.getAllKeys());

    return keys.joinIntoString (" ");
}

std::vector<juce::File> filesOf (const std::vector<PendingChangeFiles::Pending>& taken)
{
    std::vector<juce::File> files;

    for (const auto& p : taken)
        files.push_back (p.file);

    return files;
}

/** Sets the folder's modification time (seconds since 1970). */
bool setFolderTime (const juce::File& folder, const timespec& time)
{
    // utimensat takes access then modification time; both get the same value, and flag 0 follows a
    // link at the path.
    const timespec times[2] = { time, time };
    return ::utimensat (AT_FDCWD, folder.getFullPathName().toRawUTF8(), times, 0) == 0;
}
}

TEST (PendingChangeFiles, WhatCanNeverBeMergedIsSetAsideAndWhatFollowsIsMerged)
{
    struct Case
    {
        const char* name;
        // Creates the entry at the given name and reports whether that worked.
        std::function<bool (const juce::File&)> plant;
        bool keepsBytes;   // a regular file whose bytes the set-aside copy keeps
        int refusedWith;   // the error of every open() of it, or 0
    };
    const Case cases[] = {
        { "a FIFO", [] (const juce::File& f) { return ::mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; }, false, 0 },
        { "a folder", [] (const juce::File& f) { return f.createDirectory().wasOk(); }, false, 0 },
        { "a link to nothing", [] (const juce::File& f) { return f.getSiblingFile ("none").createSymbolicLink (f, true); }, false, 0 },
        { "text that is not XML", [] (const juce::File& f) { return f.replaceWithText ("<<<"); }, true, 0 },
        { "a properties document", [] (const juce::File& f) { return f.replaceWithText ("<PROPERTIES><VALUE name=\"a\" val=\"1\"/></PROPERTIES>"); }, true, 0 },
        { "a file this user may not read", [] (const juce::File& f) { return f.replaceWithText ("<PENDING><VALUE name=\"a\" val=\"1\"/></PENDING>"); }, true, EACCES },
        { "a file larger than the reader takes", [] (const juce::File& f) {
             // One byte over the reader's limit; truncate() extends the empty file without writing
             // data.
             return f.create().wasOk() && ::truncate (f.getFullPathName().toRawUTF8(), (off_t) BoundedXmlReader::maxDocumentBytes + 1) == 0;
         },
          false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto path = freshPropertiesFile ("never");
        const auto planted = plantedName (path, 0);
        ASSERT_TRUE (c.plant (planted));
        // Captured before the take, because the set-aside copy must hold exactly these bytes.
        const auto bytes = c.keepsBytes ? planted.loadFileAsString() : juce::String();

        // From here every open() of the planted path fails with the case's error, until
        // refuseNothing() below.
        if (c.refusedWith != 0)
            RefusedOpen::refuse (planted.getFullPathName(), c.refusedWith);

        PendingChangeFiles pending (path);
        // A sound pending file written after the planted entry, so take() meets the planted one
        // first.
        ASSERT_TRUE (pending.keep (pendingSetting ("sound", "1")));
        ASSERT_TRUE (pending.areWaiting());

        const auto taken = takeFrom (pending);
        RefusedOpen::refuseNothing();
        // Only the sound file's key comes back; the planted entry adds nothing.
        EXPECT_EQ (keysOf (taken), "sound");

        // Kept under a name that is never merged, as it was.
        const auto aside = path.getSiblingFile (path.getFileName() + ".unmerged-0000000000000000-planted-00000");
        // isSymbolicLink() is checked as well, because exists() follows a link and a dangling link
        // would look absent.
        EXPECT_FALSE (planted.exists() || planted.isSymbolicLink());
        EXPECT_TRUE (aside.exists() || aside.isSymbolicLink());

        if (c.keepsBytes)
            EXPECT_EQ (aside.loadFileAsString(), bytes);

        // remove() gets exactly the files take() returned; the set-aside entry no longer has a
        // pending name, so nothing is left waiting.
        pending.remove (filesOf (taken));
        EXPECT_FALSE (pending.areWaiting());
        EXPECT_TRUE (takeFrom (pending).empty());
        EXPECT_EQ (entriesNamed (path, ".pending-"), 0);
    }
}

TEST (PendingChangeFiles, OneTakeLooksAtABoundedNumberOldestFirst)
{
    const auto path = freshPropertiesFile ("bounded");
    // Three takes' worth of FIFOs plus 8. The first three takes are spent on FIFOs alone, and the
    // fourth gets past the last 8.
    constexpr int fifos = 3 * PendingChangeFiles::maxFilesPerWrite + 8;

    for (int i = 0; i < fifos; ++i)
        ASSERT_EQ (::mkfifo (plantedName (path, i).getFullPathName().toRawUTF8(), 0600), 0);

    // Written in this order, merged in this order.
    PendingChangeFiles pending (path);

    for (const auto* key : { "first", "second", "third" })
        ASSERT_TRUE (pending.keep (pendingSetting (key, "1")));

    // Each take sets aside maxFilesPerWrite FIFOs, the oldest by name, and never reaches the three
    // sound files. The unmerged count grows by that limit each round.
    for (int round = 1; round <= 3; ++round)
    {
        EXPECT_TRUE (takeFrom (pending).empty()) << round;
        EXPECT_EQ (entriesNamed (path, ".unmerged-"), round * PendingChangeFiles::maxFilesPerWrite) << round;
    }

    // The fourth take sets aside the last 8 FIFOs and returns the three sound files in the order
    // keep() wrote them.
    const auto taken = takeFrom (pending);
    EXPECT_EQ (entriesNamed (path, ".unmerged-"), fifos);
    EXPECT_EQ (keysOf (taken), "first second third");
}

TEST (PendingChangeFiles, AReadThatFailsMovesNothingAndIsTriedAgainAfterTheOthers)
{
    const auto path = freshPropertiesFile ("failing");
    PendingChangeFiles pending (path);
    ASSERT_TRUE (pending.keep (pendingSetting ("older", "1")));
    ASSERT_TRUE (pending.keep (pendingSetting ("newer", "1")));
    ASSERT_TRUE (pending.areWaiting());

    FolderReader reader (path.getParentDirectory());
    FolderReader::Entry entry;
    juce::StringArray names;

    while (reader.next (entry))
        names.add (entry.name);

    // Sorted ascending, so names[0] is the pending file keep() wrote first.
    names.sort (false);
    const auto older = path.getSiblingFile (names[0]);

    // Every open of the older file now fails with EIO, as on a read error.
    RefusedOpen::refuse (older.getFullPathName(), EIO);
    const auto first = takeFrom (pending);
    RefusedOpen::refuseNothing();
    // The failing file is passed over, not set aside, and the newer one is still returned.
    EXPECT_EQ (keysOf (first), "newer");
    EXPECT_TRUE (older.existsAsFile()) << "a failed read moves nothing";

    pending.remove (filesOf (first));
    // The older file still waits after the newer one is removed, and with opens allowed again the
    // next take returns it.
    EXPECT_TRUE (pending.areWaiting());
    EXPECT_EQ (keysOf (takeFrom (pending)), "older");
}

TEST (PendingChangeFiles, TheFolderIsListedOnlyWhenItChanged)
{
    const auto path = freshPropertiesFile ("listing");
    const auto folder = path.getParentDirectory();
    PendingChangeFiles writer (path);

    // A file added and the folder's time put back as it was: a reader that trusts its last
    // listing does not see it, which shows that it did not list the folder again ...
    struct Case
    {
        const char* name;
        timespec folderTime;
        bool seen;
    };
    // The "just now" case sets the folder's time to this moment, so the later check falls in the
    // same tick.
    timespec now {};
    ::clock_gettime (CLOCK_REALTIME, &now);
    const Case cases[] = {
        { "changed an hour ago", { now.tv_sec - 3600, 0 }, false },
        // ... unless it was listed within a tick of the folder's clock after its last change,
        // when an entry added in the same tick leaves the time as it was.
        { "changed just now", now, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        // Set before the reader's first look, so this is the folder time it remembers.
        ASSERT_TRUE (setFolderTime (folder, c.folderTime));

        PendingChangeFiles pending (path);
        // Empty folder: nothing waits, and this call records the listing along with the folder's
        // time.
        EXPECT_FALSE (pending.areWaiting());

        // A different instance writes, so the reader can learn of the new file only from the
        // folder.
        ASSERT_TRUE (writer.keep (pendingSetting ("a", "1")));
        // Puts the time back, so a check by time alone cannot see the new entry.
        ASSERT_TRUE (setFolderTime (folder, c.folderTime));
        EXPECT_EQ (pending.areWaiting(), c.seen);

        // A folder whose time changed is listed again.
        ASSERT_TRUE (setFolderTime (folder, { c.folderTime.tv_sec - 1, 0 }));
        EXPECT_TRUE (pending.areWaiting());
    }
}
