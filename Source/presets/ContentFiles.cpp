#include "presets/ContentFiles.h"

bool ContentFiles::matchesWildcard (const juce::File& file, const juce::String& wildcard)
{
    const auto name = file.getFileName();

    for (const auto& pattern : juce::StringArray::fromTokens (wildcard, ";", {}))
    {
        const auto trimmed = pattern.trim();

        if (trimmed.isNotEmpty() && name.matchesWildcard (trimmed, true))
            return true;
    }

    return false;
}

bool ContentFiles::containsAny (const juce::File& folder, const juce::String& wildcard, bool recursive)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, recursive, "*",
                                                            juce::File::findFiles | juce::File::ignoreHiddenFiles))
        if (matchesWildcard (entry.getFile(), wildcard))
            return true;

    return false;
}

juce::Array<juce::File> ContentFiles::find (const juce::File& folder, const juce::String& wildcard, bool recursive)
{
    juce::Array<juce::File> result;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, recursive, "*",
                                                            juce::File::findFiles | juce::File::ignoreHiddenFiles))
        if (matchesWildcard (entry.getFile(), wildcard))
            result.add (entry.getFile());

    std::sort (result.begin(), result.end(), [&folder] (const juce::File& a, const juce::File& b)
    {
        return compareNames (a.getRelativePathFrom (folder), b.getRelativePathFrom (folder)) < 0;
    });

    return result;
}

bool ContentFiles::isSameFile (const juce::File& a, const juce::File& b)
{
    return a.getFullPathName().equalsIgnoreCase (b.getFullPathName());
}

int ContentFiles::compareNames (const juce::String& a, const juce::String& b)
{
    return a.compareNatural (b, false);
}
