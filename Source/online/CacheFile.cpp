#include "online/CacheFile.h"

#include <cstdio>

juce::CriticalSection& CacheFile::getLock()
{
    static juce::CriticalSection lock;
    return lock;
}

bool CacheFile::write (const juce::File& file, const void* data, size_t numBytes)
{
    const juce::ScopedLock sl (getLock());

    if (! file.getParentDirectory().createDirectory())
        return false;

    const auto temporary = file.getSiblingFile (file.getFileName() + ".part-"
                                                + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    bool written = false;

    {
        juce::FileOutputStream out (temporary);

        if (out.openedOk())
        {
            written = (numBytes == 0 || out.write (data, numBytes));
            out.flush();
            written = written && out.getStatus().wasOk();
        }
    }

    // A full disk can let a short write look successful: the size tells.
    if (written && temporary.getSize() == (juce::int64) numBytes
        && std::rename (temporary.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0)
        return true;

    temporary.deleteFile();
    return false;
}

bool CacheFile::read (const juce::File& file, size_t maxBytes, juce::MemoryBlock& result)
{
    result.reset();
    const juce::ScopedLock sl (getLock());

    juce::FileInputStream in (file);

    if (! in.openedOk() || in.getTotalLength() < 0 || (juce::uint64) in.getTotalLength() > maxBytes)
        return false;

    const auto size = (size_t) in.getTotalLength();
    result.setSize (size);

    if (size > 0 && in.read (result.getData(), size) != (int) size)
    {
        result.reset();
        return false;
    }

    return true;
}
