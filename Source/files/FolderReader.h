#pragma once

#include <juce_core/juce_core.h>

/**
    Reads the entries of one folder, one at a time, and tells the end of the
    folder apart from a failure to read it. JUCE's directory iterators simply
    end when opendir or readdir fails (too many open files, a network home that
    hiccups), which looks the same as an empty folder.

    Only a folder that is not there (ENOENT) counts as missing; any other
    failure means "try again later": nothing can be said of the contents.
    "." and ".." are never returned; hidden entries are, and so are names that
    are not text (not well-formed UTF-8, or holding control characters), marked
    as such, so that a caller that counts what it reads counts them too. A name
    that is not text cannot be given back through a juce::File (the path made
    of it names another entry or none): every caller passes over it.

    The folder stays open from the constructor until its end, a failure or the
    reader's destruction. One thread at a time.
*/
class FolderReader
{
public:
    enum class State
    {
        reading,   ///< more entries may follow
        ended,     ///< every entry has been read
        missing,   ///< the folder is not there
        failed     ///< the folder could not be read
    };

    enum class Type
    {
        folder,        ///< a folder, reached through a link or not
        regularFile,   ///< a regular file, reached through a link or not
        other          ///< anything else: a device, a FIFO, a link that leads nowhere
    };

    struct Entry
    {
        juce::String name;   ///< for a name that is not text, a lossy rendering of it
        Type type = Type::other;
        bool isLink = false;   ///< a symbolic link (type tells what it leads to)
        bool isText = true;    ///< well-formed UTF-8 without control characters

        bool isHidden() const { return name.startsWithChar ('.'); }
    };

    explicit FolderReader (const juce::File& folder);
    ~FolderReader();

    /** The next entry; false at the end of the folder or when reading fails (see getState). */
    bool next (Entry& entry);

    State getState() const noexcept { return state; }
    /** The errno of the failure or of the missing folder, 0 otherwise. */
    int getError() const noexcept { return error; }

private:
    void stop (int errorNumber);

    void* stream = nullptr;   // the open DIR while reading
    State state = State::reading;
    int error = 0;

    JUCE_DECLARE_NON_COPYABLE (FolderReader)
};
