#include "online/CacheFile.h"
#include "files/FileSafety.h"
#include "files/SafeFileWriter.h"

juce::CriticalSection& CacheFile::getLock()
{
    static juce::CriticalSection lock;
    return lock;
}

bool CacheFile::write (const juce::File& file, const void* data, size_t numBytes)
{
    const juce::ScopedLock sl (getLock());

    return file.getParentDirectory().createDirectory()
        && SafeFileWriter::write (file, data, numBytes, SafeFileWriter::Mode::replace);
}

bool CacheFile::read (const juce::File& file, size_t maxBytes, juce::MemoryBlock& result,
                      const std::function<bool()>& shouldStop)
{
    const juce::ScopedLock sl (getLock());

    // The size is taken from the file that was opened, never from the path again: another
    // process may rename a new cache over the path while this one reads the old one.
    return FileSafety::readRegularFile (file, result, maxBytes, shouldStop);
}
