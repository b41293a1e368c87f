#pragma once

#include <juce_core/juce_core.h>

/**
    Finding content files (presets, clicks, subs, curves, equaliser files) on
    disk the same way on every platform: wildcards are compared ignoring case,
    hidden files are skipped and results come in the natural order the browser
    lists show (so "Kick 2" comes before "Kick 10"). Only regular files count;
    a scan walks as ContentWalk does, so a link loop or a link out of the
    library neither hangs nor leaks it. A folder that cannot be read counts as
    holding nothing here; the content index tells it apart.
*/
struct ContentFiles
{
    /** True when the file's name matches one of the wildcards ("*.wav;*.aif"), ignoring case. */
    static bool matchesWildcard (const juce::File& file, const juce::String& wildcard);

    /** The matching files of the folder (of its whole tree when recursive), in natural order of their paths below it. */
    static juce::Array<juce::File> find (const juce::File& folder, const juce::String& wildcard, bool recursive);

    /** The same file: the same path, or one spelled differently only in case where the
        file system takes both spellings for the same existing file (where it tells case
        apart, "Kick.preset" and "kick.preset" are two files). */
    static bool isSameFile (const juce::File& a, const juce::File& b);

    /** The order of names in the lists: natural, ignoring case; names that differ only in
        case, upper case first. */
    static int compareNames (const juce::String& a, const juce::String& b);
};
