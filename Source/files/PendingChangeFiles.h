#pragma once

#include "files/SharedPropertiesFile.h"

#include <juce_core/juce_core.h>

#include <set>
#include <string>
#include <vector>

/**
    The pending files of a SharedPropertiesFile: the changes of a process that could
    not wait for the lock, each in a file of its own beside the properties file,
    "<name>.pending-<time>-<process>-<count>", which the next lock holder merges,
    oldest first (by name: the time comes first, in fixed-width hexadecimal), and
    removes.

    Any program of the user can put something under such a name, and none of it may
    stop the merge or cost anything while nothing changes:
    - One that can never be merged (not a regular file, a file this user may not
      read, one larger than the reader takes, not a pending document, or one whose
      keys would take the properties past what their reader takes) is set aside
      under "<name>.unmerged-<rest of its name>", kept as it is, and never looked at
      again. When even that fails, it stays where it is and this object passes it by,
      as it does a name that is not UTF-8 (no process gives one).
    - A read that fails for another reason (too many open files, an I/O error) says
      nothing of the file: it is tried again once the files behind it have had
      their turn.
    - One merge reads at most maxFilesPerWrite files and maxBytesPerWrite bytes.
    - The folder is listed only when it changed since the last listing (a new entry
      changes its modification time; a listing taken while it may still change
      within the same tick of that time is not trusted), and a listing keeps only
      the names of the oldest maxFilesPerWrite pending files.

    Threads: one at a time (the owner serialises the calls); take, setAside and
    remove only while the owner holds the properties file's lock.
*/
class PendingChangeFiles
{
public:
    using Changes = SharedPropertiesFile::Changes;

    static constexpr int maxFilesPerWrite = 64;
    static constexpr size_t maxBytesPerWrite = 64 * 1024 * 1024;

    explicit PendingChangeFiles (const juce::File& propertiesFile);

    /** Writes the changes into a new pending file (never replacing one); false when that failed. */
    bool keep (const Changes& changes) const;

    /** Whether pending files may wait to be merged (false when the folder cannot be read now). */
    bool areWaiting();

    struct Pending
    {
        juce::File file;
        Changes changes;
    };

    /** The next pending files that were read, oldest first, with their changes; those that
        can never be merged, met on the way, are set aside. Moves none of those returned.
        False when the folder could not be listed: nothing is known of what waits. */
    bool take (std::vector<Pending>& taken);

    /** Sets aside a pending file that take() returned but that cannot be merged. */
    void setAside (const juce::File& pending);

    /** Removes the pending files whose changes are now in the properties file. */
    void remove (const std::vector<juce::File>& merged);

private:
    struct FolderVersion
    {
        bool known = false;
        juce::uint64 device = 0, inode = 0;
        juce::int64 seconds = 0, nanoseconds = 0;

        bool operator== (const FolderVersion&) const noexcept;
    };

    FolderVersion folderVersion() const;
    bool needsListing() const;
    bool list();
    void forget (const juce::String& name);

    juce::File folder;
    juce::String prefix, asidePrefix;   // "<name>.pending-", "<name>.unmerged-"

    std::vector<juce::String> oldest;   // the oldest names of the last listing, in order
    bool moreThanListed = false;        // the last listing found more than it kept
    FolderVersion listed;               // the folder as the last listing saw it, when it can be trusted
    std::set<std::string> passedBy,     // not set aside, or not UTF-8: never looked at again
        triedLater;                     // a read failed: after the others

    JUCE_DECLARE_NON_COPYABLE (PendingChangeFiles)
};
