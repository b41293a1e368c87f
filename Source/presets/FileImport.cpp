/*
 * Copies a file into a folder without overwriting anything. The source is read whole, up to
 * maxBytes. Then "<name>", "<name> (2)" and so on are tried, up to maxNumberedNames. A free name
 * is written with createNew, and a taken name that already holds identical bytes is returned as
 * the existing copy.
 */
#include "presets/FileImport.h"

#include "processor/FileSafety.h"
#include "processor/SafeFileWriter.h"

juce::File FileImport::numberedName (const juce::File& target, int n)
{
    // An n of 1 or less keeps the name; n = 3 for "kick.wav" gives "kick (3).wav" in the same
    // folder.
    if (n <= 1)
        return target;

    return target.getSiblingFile (target.getFileNameWithoutExtension() + " (" + juce::String (n) + ")"
                                  + target.getFileExtension());
}

juce::File FileImport::copyIntoFolder (const juce::File& source, const juce::File& folder, size_t maxBytes)
{
    juce::MemoryBlock data;

    if (! folder.isDirectory() || ! FileSafety::readRegularFile (source, data, maxBytes))
        return {};

    const auto target = folder.getChildFile (source.getFileName());

    for (int n = 1; n <= maxNumberedNames; ++n)
    {
        const auto candidate = numberedName (target, n);

        // The link check keeps a link whose target is missing from counting as a free name.
        if (! candidate.exists() && ! candidate.isSymbolicLink())
        {
            // createNew: a file that appears meanwhile is never replaced; try the next name.
            if (SafeFileWriter::write (candidate, data, SafeFileWriter::Mode::createNew))
                return candidate;

            // If the name exists after a failed write, another writer took it, so the next name is
            // tried.
            if (! candidate.exists())
                return {};      // the folder cannot be written

            continue;
        }

        juce::MemoryBlock existing;

        // Sizes are compared first, so a file of a different size is never read, and the read is
        // capped at the data's size.
        if (FileSafety::isRegularFile (candidate) && candidate.getSize() == (juce::int64) data.getSize()
             && FileSafety::readRegularFile (candidate, existing, data.getSize()) && existing == data)
            return candidate;
    }

    // Every name is taken by different content.
    return {};
}
