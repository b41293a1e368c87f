#pragma once

#include <juce_core/juce_core.h>

/**
    Brings a file from anywhere on the disk into a folder of the data folder
    without ever deleting or replacing what is there: a file of that name with
    the same bytes is used again; otherwise the copy gets the first free name
    "<name> (2)", "<name> (3)" ... (a numbered file with the same bytes is used
    again too). The copy is written beside its target and appears complete or
    not at all.

    Any thread; calls bringing files into the same folder must not overlap.
*/
struct FileImport
{
    /** How many numbered names are tried before giving up. */
    static constexpr int maxNumberedNames = 1000;

    /** The file in the folder holding the source's bytes (found or written), or an empty
        file when the source cannot be read (not a regular file, larger than maxBytes) or
        nothing can be written. The folder must exist. */
    static juce::File copyIntoFolder (const juce::File& source, const juce::File& folder, size_t maxBytes);

    /** The n-th name tried for a file (n = 1 is the name itself). */
    static juce::File numberedName (const juce::File& target, int n);
};
