#include "files/LibraryInstaller.h"

#include "files/FileSafety.h"
#include "files/SafeFileWriter.h"

#include <mutex>

namespace
{
bool markerNames (const juce::File& marker, const juce::String& version)
{
    juce::MemoryBlock bytes;
    return FileSafety::readRegularFile (marker, bytes, 256) && bytes.toString().trim() == version;
}

/** Anything at the name counts, a dangling link included: it is the user's. */
bool somethingIsAt (const juce::File& target)
{
    return target.exists() || target.isSymbolicLink();
}
}

LibraryInstaller::Outcome LibraryInstaller::install (const juce::File& library, const juce::File& dataFolder,
                                                     const juce::String& version)
{
    static std::mutex installing;
    const std::lock_guard<std::mutex> turn (installing);

    Outcome outcome;
    const auto marker = dataFolder.getChildFile (markerName);

    if (markerNames (marker, version))
    {
        outcome.complete = true;
        return outcome;
    }

    if (library == juce::File() || ! library.isDirectory() || ! dataFolder.isDirectory())
        return outcome;

    bool allInPlace = true;

    for (const auto& entry : juce::RangedDirectoryIterator (library, true, "*", juce::File::findFiles))
    {
        const auto source = entry.getFile();
        const auto target = dataFolder.getChildFile (source.getRelativePathFrom (library));

        if (somethingIsAt (target))
            continue;

        juce::MemoryBlock bytes;
        const auto folder = target.getParentDirectory();

        if (! FileSafety::readRegularFile (source, bytes, maxFileBytes)
            || (! folder.isDirectory() && ! folder.createDirectory())
            || ! SafeFileWriter::write (target, bytes, SafeFileWriter::Mode::createNew))
        {
            // Another process may have written the name meanwhile; that is in place too.
            allInPlace = allInPlace && somethingIsAt (target);
            continue;
        }

        ++outcome.filesWritten;
    }

    outcome.complete = allInPlace
        && SafeFileWriter::write (marker, version.toRawUTF8(), version.getNumBytesAsUTF8(), SafeFileWriter::Mode::replace);
    return outcome;
}
