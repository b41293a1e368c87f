/*
 * Copies one file's bytes to a target without losing what is already there. Both operations first
 * read the whole source as a regular file within maxBytes. copyWithoutReplacing then probes the
 * target and numbered siblings with holdsBytes and isFree; replaceWithCopy hands the bytes to
 * SafeFileWriter to replace the target.
 */
#include "files/FileCopy.h"
#include "files/FileSafety.h"
#include "files/SafeFileWriter.h"

namespace
{
bool holdsBytes (const juce::File& file, const juce::MemoryBlock& data)
{
    juce::MemoryBlock existing;
    // A symlink never counts as a match, even when it points to identical bytes. The size test
    // runs first, so files of another length are never read.
    return ! file.isSymbolicLink() && FileSafety::isRegularFile (file)
        && file.getSize() == (juce::int64) data.getSize()
        && FileSafety::readRegularFile (file, existing, data.getSize())
        && existing == data;
}

bool isFree (const juce::File& file)
{
    // A dangling symlink reports exists() as false, so it is checked on its own; writing at its
    // name would go through the link.
    return ! file.exists() && ! file.isSymbolicLink();
}
}

juce::File FileCopy::copyWithoutReplacing (const juce::File& source, const juce::File& target, size_t maxBytes)
{
    juce::MemoryBlock data;

    if (target == juce::File() || ! FileSafety::readRegularFile (source, data, maxBytes))
        return {};

    const auto folder = target.getParentDirectory();
    const auto stem = target.getFileNameWithoutExtension();
    const auto extension = target.getFileExtension();

    // The names getNonexistentSibling would give, walked in order: an identical copy
    // among them is used again, else the first free one takes the copy.
    for (int n = 1; n <= maxNumberedSiblings; ++n)
    {
        // Example: for "kick.wav" the tries are "kick.wav", "kick (2).wav", "kick (3).wav" and so
        // on. A name taken by different bytes or by a folder is skipped.
        const auto candidate = n == 1 ? target : folder.getChildFile (stem + " (" + juce::String (n) + ")" + extension);

        if (holdsBytes (candidate, data))
            return candidate;

        if (isFree (candidate))
            return SafeFileWriter::write (candidate, data, SafeFileWriter::Mode::createNew) ? candidate : juce::File();
    }

    return {};
}

bool FileCopy::replaceWithCopy (const juce::File& source, const juce::File& target, size_t maxBytes)
{
    juce::MemoryBlock data;

    if (target == juce::File() || ! FileSafety::readRegularFile (source, data, maxBytes))
        return false;

    // The source is read before this check, so a source that cannot be read gives false even when
    // it is the target itself.
    if (source == target)
        return true;

    return SafeFileWriter::write (target, data, SafeFileWriter::Mode::replace);
}
