#pragma once

#include <juce_core/juce_core.h>
#include <functional>

/**
    The caches of the news feed and of the change log in the per-user data
    folder. Every plug-in instance of the process shares them, so reads and
    writes go under one process-wide lock; a write goes to a temporary file
    beside the cache and then replaces it in one rename, so no reader (in
    this process or another) ever sees a half-written cache, and a failed
    write leaves the old one in place.

    Any thread; each call holds the lock only for its own file operation.
*/
struct CacheFile
{
    /** Replaces the file's content with these bytes; false (the old file
        untouched) when it could not be written whole. */
    static bool write (const juce::File& file, const void* data, size_t numBytes);

    static bool write (const juce::File& file, const juce::MemoryBlock& block)
    {
        return write (file, block.getData(), block.getSize());
    }

    /** The whole file, or false when it is missing, unreadable, no regular file (a FIFO,
        a device) or longer than maxBytes; shouldStop, when given, is asked between
        pieces of the file and ends the read with false. */
    static bool read (const juce::File& file, size_t maxBytes, juce::MemoryBlock& result,
                      const std::function<bool()>& shouldStop = {});

    /** The lock every cache operation of the process goes through. */
    static juce::CriticalSection& getLock();
};
