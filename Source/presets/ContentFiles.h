#pragma once

#include <juce_core/juce_core.h>

/**
    Finding content files (presets, clicks, subs, curves, equaliser files) on
    disk the same way on every platform: wildcards and paths are compared
    ignoring case, hidden files are skipped and results come in the natural
    order the browser lists show (so "Kick 2" comes before "Kick 10").
    Only regular files count. A scan follows a link only while its real path
    stays inside the scanned folder and never enters a folder twice, so a link
    loop or a link out of the library neither hangs nor leaks a scan.
*/
struct ContentFiles
{
    /** True when the file's name matches one of the wildcards ("*.wav;*.aif"), ignoring case. */
    static bool matchesWildcard (const juce::File& file, const juce::String& wildcard);

    /** True when the folder holds at least one matching file (at any depth when recursive). */
    static bool containsAny (const juce::File& folder, const juce::String& wildcard, bool recursive);

    /** The matching files of the folder (of its whole tree when recursive), in natural order of their paths below it. */
    static juce::Array<juce::File> find (const juce::File& folder, const juce::String& wildcard, bool recursive);

    /** The same path, ignoring case. */
    static bool isSameFile (const juce::File& a, const juce::File& b);

    /** The order of names in the lists: natural, ignoring case. */
    static int compareNames (const juce::String& a, const juce::String& b);
};
