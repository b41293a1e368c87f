#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

class PendingChangeFiles;

/**
    A file in JUCE's XML properties format (a "PROPERTIES" root holding one
    "VALUE" element per key) that several processes read and update at once.

    A process writes only what it changed: under an advisory lock, the file is
    read as it is now, the changes are applied to what it holds, and the result
    is written whole through SafeFileWriter. Two processes that change different
    keys thus keep both. Readers need no lock, the file always being replaced
    whole; a reader tells that another process wrote it by the file's inode,
    size and modification time.

    The lock is the flock of the folder itself, which every process takes: a
    folder that can be read can be locked, whatever is in a lock file's place.
    A file of its own beside this one ("<name>.lock", which older versions lock
    alone) is locked too, after the folder, when it can be opened; what is in
    its way (a folder, a link, a FIFO, a file this user may not open) is passed
    by. Two processes thus never hold different locks. When the folder cannot be
    locked (it cannot be read), or a call fails on the way (too many open
    files), nothing is written and the caller tries again later.

    A write that cannot wait for the lock (a process about to end) keeps its
    changes in a file of their own that the next writer holding the lock merges
    and removes (PendingChangeFiles: bounded, and what can never be merged is set
    aside, whether or not this process changed anything).

    The file is read through BoundedXmlReader. Only a missing file means no
    values: a read that fails (no permission, an I/O error, too many open files)
    is tried again later and moves nothing. A document read whole that does not
    pass, whose root is not "PROPERTIES", that holds more than maxValues values,
    or whose stored XML mixes text and elements (JUCE would write it out again
    through a null line break) is unreadable: it gives no values, and the next
    write keeps it as "<name>.unreadable" (never deleted) as it replaces it. The
    writer writes only what this reader gives back as written: a value that is
    XML is stored as an element when it reads back as the same text, as text
    otherwise, and a result the reader would refuse is not written. Keys are
    compared ignoring case.

    Threads: any thread but the audio thread, one at a time (the owner serialises
    the calls); readIfChanged, hasWaitingChanges and writeChanges use the disk.
*/
class SharedPropertiesFile
{
public:
    using Values = juce::StringPairArray;

    /** What one process changed since it last read or wrote the file. */
    struct Changes
    {
        Values set { true };
        juce::StringArray removed;

        bool isEmpty() const noexcept { return set.size() == 0 && removed.isEmpty(); }
    };

    enum class WhenBusy
    {
        retryLater,   // no lock: nothing is written
        keepAside     // no lock: the changes go to a pending file that the next lock holder merges
    };

    enum class Result
    {
        written,
        keptAside,   // in a pending file of their own, for the next lock holder
        busy,
        failed   // the file is as it was (no lock could be had, a call failed, the reader would refuse the result)
    };

    static constexpr int maxValues = 1024;

    explicit SharedPropertiesFile (const juce::File& file);
    ~SharedPropertiesFile();

    const juce::File& getFile() const noexcept { return file; }

    /** The values the file holds now: none when it is missing, unreadable or could not be
        read (it is read again at the next readIfChanged). Moves nothing. */
    Values readNow();

    /** When another process replaced or removed the file since this object last read or
        wrote it: its values (none for a removed file) and true. False when it is the same
        file, or unreadable (it is then left alone until the next write), or could not be
        read now (it is read again next time). */
    bool readIfChanged (Values& values);

    /** Whether pending files wait for a lock holder to merge them (the folder is listed
        only when it changed). */
    bool hasWaitingChanges();

    /** Under the lock (waited for at most lockTimeoutMs; shouldStop ends the wait):
        applies the next pending files and then the changes to the file as it is now and
        writes the result whole; pending files that can never be merged are set aside
        even when nothing is written. On success the result is what the file now holds. */
    Result writeChanges (const Changes& changes, int lockTimeoutMs, WhenBusy whenBusy, Values& result,
                         const std::function<bool()>& shouldStop = {});

    /** The keys whose values differ from before to after (set), and those only before holds. */
    static Changes changesBetween (const Values& before, const Values& after);

    /** Sets and removes the changed keys in the values. */
    static void apply (const Changes& changes, Values& values);

    /** Whether both hold the same keys (ignoring case) with the same values. */
    static bool same (const Values& a, const Values& b);

    /** The text of a file holding the values, or false when the reader would not give
        back exactly these values (too many, an empty key). */
    static bool toText (const Values& values, juce::MemoryBlock& text);

    /** The text of a pending file holding the changes, or false when the reader would not
        give back exactly these changes. */
    static bool toPendingText (const Changes& changes, juce::MemoryBlock& text);

    /** The changes a pending file's text holds, or false when it is not a pending document. */
    static bool fromPendingText (const void* data, size_t numBytes, Changes& changes);

private:
    /** Which copy of the file a path names: another process's write makes a new one. */
    struct Version
    {
        bool known = false;   // false: it could not be looked at (never equal to another)
        bool exists = false;
        juce::uint64 device = 0, inode = 0;
        juce::int64 size = 0, modifiedSeconds = 0, modifiedNanoseconds = 0;

        bool operator== (const Version&) const noexcept;
        bool operator!= (const Version& other) const noexcept { return ! operator== (other); }
    };

    enum class Outcome
    {
        read,         // values are the file's (none for a missing file)
        unreadable,   // read whole (or too large to) and not a properties document
        failed,       // a call failed: nothing is known of its content
        changing      // replaced again and again while it was read
    };

    static Version versionOf (const juce::File&);

    Outcome read (Values& values, Version& version) const;
    Result writeLocked (const Changes&, Values& result);
    bool replaceWith (const Values&, Outcome current);
    bool keepUnreadableCopy (const juce::File& target, juce::File& copy) const;
    juce::File unreadableName() const;

    juce::File file, lockFile;
    Version lastSeen;
    std::unique_ptr<PendingChangeFiles> pending;

    JUCE_DECLARE_NON_COPYABLE (SharedPropertiesFile)
};
