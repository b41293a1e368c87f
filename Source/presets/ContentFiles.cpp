/*
 * Lists the content files that match semicolon-separated wildcards, sorted naturally by relative
 * path. It also decides whether two paths name one file, checking the file system only when they
 * differ in case alone. Name comparison falls through case-blind, case-aware and plain order, so
 * distinct names never tie.
 */
#include "presets/ContentFiles.h"
#include "presets/ContentWalk.h"

#include <sys/stat.h>

#include <limits>

bool ContentFiles::matchesWildcard (const juce::File& file, const juce::String& wildcard)
{
    const auto name = file.getFileName();

    for (const auto& pattern : juce::StringArray::fromTokens (wildcard, ";", {}))
    {
        const auto trimmed = pattern.trim();

        // Patterns are trimmed, empty ones are skipped, and matching ignores case, so "*.txt;
        // *.xml" accepts "A.TXT".
        if (trimmed.isNotEmpty() && name.matchesWildcard (trimmed, true))
            return true;
    }

    return false;
}

juce::Array<juce::File> ContentFiles::find (const juce::File& folder, const juce::String& wildcard, bool recursive)
{
    juce::Array<juce::File> result;
    ContentWalk walk (folder, wildcard, recursive);

    // The loop ends at the first state other than found.
    for (auto unbounded = std::numeric_limits<int>::max(); walk.walk (unbounded) == ContentWalk::State::found;)
        result.add (walk.getFound());

    std::sort (result.begin(), result.end(), [&folder] (const juce::File& a, const juce::File& b) {
        return compareNames (a.getRelativePathFrom (folder), b.getRelativePathFrom (folder)) < 0;
    });

    return result;
}

bool ContentFiles::isSameFile (const juce::File& a, const juce::File& b)
{
    const auto pathA = a.getFullPathName(), pathB = b.getFullPathName();

    if (pathA == pathB)
        return true;

    if (! pathA.equalsIgnoreCase (pathB))
        return false;

    // Spelled differently in case: one file only where the file system takes both for it.
    struct stat infoA, infoB;
    // If either path fails to stat, the two count as different files.
    return ::stat (pathA.toRawUTF8(), &infoA) == 0 && ::stat (pathB.toRawUTF8(), &infoB) == 0
        && infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
}

int ContentFiles::compareNames (const juce::String& a, const juce::String& b)
{
    if (const auto order = a.compareNatural (b, false))
        return order;

    // Names that differ only in case (other files where the file system tells case apart): upper case first.
    if (const auto order = a.compareNatural (b, true))
        return order;

    // Plain comparison is the last tie-break, so only equal strings return 0.
    return a.compare (b);
}
