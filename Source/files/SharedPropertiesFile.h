#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    A file in JUCE's XML properties format (a "PROPERTIES" root holding one
    "VALUE" element per key) that several processes read and update at once.

    A process writes only what it changed: under an advisory lock on a file of
    its own beside this one (FileLock, "<name>.lock"), the file is read as it is
    now, the changes are applied to what it holds, and the result is written
    whole through SafeFileWriter. Two processes that change different keys thus
    keep both. Readers need no lock, the file always being replaced whole; a
    reader tells that another process wrote it by the file's inode, size and
    modification time.

    The file is read through BoundedXmlReader. A document that does not pass,
    whose root is not "PROPERTIES", that holds more than maxValues values, or
    whose stored XML mixes text and elements (JUCE would write it out again
    through a null line break) is unreadable: it gives no values and is moved
    aside to "<name>.unreadable" (kept, never deleted) under the lock, before the
    first write replaces it. Keys are compared ignoring case.

    Threads: any thread but the audio thread, one at a time (the owner serialises
    the calls); readIfChanged and writeChanges read and write the disk.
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
        retryLater,   // the lock stayed taken: nothing is written
        writeAnyway   // the lock stayed taken: the changes are merged and written without it
    };

    enum class Result
    {
        written,
        busy,
        failed   // the file is as it was
    };

    static constexpr int maxValues = 1024;

    explicit SharedPropertiesFile (const juce::File& file);

    const juce::File& getFile() const noexcept { return file; }

    /** The values the file holds now (none when it is missing). An unreadable file gives
        none and is moved aside when the lock can be had within lockTimeoutMs. */
    Values readNow (int lockTimeoutMs);

    /** When another process replaced or removed the file since this object last read or
        wrote it: its values (none for a removed file) and true. False when it is the same
        file, or unreadable (it is then left alone until the next write). */
    bool readIfChanged (Values& values);

    /** Under the lock (waited for at most lockTimeoutMs; shouldStop ends the wait):
        applies the changes to the file as it is now and writes the result whole. On
        success the result is what the file now holds. */
    Result writeChanges (const Changes& changes, int lockTimeoutMs, WhenBusy whenBusy, Values& result,
                         const std::function<bool()>& shouldStop = {});

    /** The keys whose values differ from before to after (set), and those only before holds. */
    static Changes changesBetween (const Values& before, const Values& after);

    /** Sets and removes the changed keys in the values. */
    static void apply (const Changes& changes, Values& values);

private:
    /** Which copy of the file a path names: another process's write makes a new one. */
    struct Version
    {
        bool exists = false;
        juce::uint64 device = 0, inode = 0;
        juce::int64 size = 0, modifiedSeconds = 0, modifiedNanoseconds = 0;

        bool operator== (const Version&) const noexcept;
        bool operator!= (const Version& other) const noexcept { return ! operator== (other); }
    };

    enum class Outcome
    {
        read,   // values are the file's (none for a missing file)
        unreadable,
        changing   // replaced again and again while it was read
    };

    static Version versionOf (const juce::File&);
    static bool parse (const void* data, size_t numBytes, Values& values);
    static std::unique_ptr<juce::XmlElement> toDocument (const Values&);

    Outcome read (Values& values, Version& version) const;
    void moveAside() const;

    juce::File file, lockFile;
    Version lastSeen;

    JUCE_DECLARE_NON_COPYABLE (SharedPropertiesFile)
};
