#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    Checks for paths and files that come from outside: a state document, a
    preset shared online, a folder the user filled by hand.

    - Text from a document is strict UTF-8 before it becomes a juce::File.
    - Only regular files are read (a FIFO or a device would block or never end),
      opened so that opening itself never waits.
    - Containment is decided on real paths, with every symlink resolved, so a
      link inside a content folder cannot lead a write out of it.

    Any thread may call these; they keep no state.
*/
struct FileSafety
{
    /** Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF). */
    static bool isValidUtf8 (const char* data, size_t numBytes) noexcept;

    /** The bytes as text, each ill-formed sequence replaced by U+FFFD. */
    static juce::String fromUntrustedUtf8 (const char* data, size_t numBytes);

    /** Whether a path text can safely become a juce::File: well-formed UTF-8, no control characters. */
    static bool isUsablePathText (const juce::String& path);

    /** True for an existing regular file, reached through links or not. */
    static bool isRegularFile (const juce::File& file);

    /** Reads a whole regular file of at most maxBytes; false for anything else or when reading fails
        (errno then tells why, as readRegularFileReporting's errorNumber does).
        shouldStop, when given, is asked between pieces of the file: true ends the read with false. */
    static bool readRegularFile (const juce::File& file, juce::MemoryBlock& result, size_t maxBytes,
                                 const std::function<bool()>& shouldStop = {});

    /** How a read of readRegularFileReporting ended. Only missing says there is no file:
        failed is a system call that said no (too many open files, no permission, an I/O
        error), which may well succeed later. */
    enum class Reading
    {
        read,
        missing,          // nothing by that name (ENOENT)
        notRegularFile,   // a folder, a FIFO, a device
        tooLarge,         // a regular file of more than maxBytes
        stopped,          // shouldStop said so
        failed            // errorNumber holds the errno
    };

    /** readRegularFile, telling why a read gave nothing; errorNumber is the failing call's
        errno for missing and failed, 0 otherwise. */
    static Reading readRegularFileReporting (const juce::File& file, juce::MemoryBlock& result, size_t maxBytes,
                                             int& errorNumber, const std::function<bool()>& shouldStop = {});

    /** The path with every symlink resolved. A part that does not exist yet is appended as
        written; a path that cannot be resolved (a loop, a ".." below a missing folder) gives none. */
    static juce::File realPath (const juce::File& file);

    /** Whether the file's real path lies strictly inside the folder's real path. */
    static bool isInside (const juce::File& file, const juce::File& folder);
};
