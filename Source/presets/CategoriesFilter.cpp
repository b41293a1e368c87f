#include "presets/CategoriesFilter.h"
#include "presets/ContentFiles.h"
#include "files/FileSafety.h"

CategoriesFilter::CategoriesFilter (const juce::String& filterDescription, const juce::String& wildcardToUse, bool isRecursive)
    : juce::FileFilter (filterDescription), wildcard (wildcardToUse), recursive (isRecursive)
{
}

bool CategoriesFilter::isDirectorySuitable (const juce::File& folder) const
{
    // A name that is not well-formed UTF-8 never becomes a folder the browser walks.
    return FileSafety::isUsablePathText (folder.getFullPathName()) && ContentFiles::containsAny (folder, wildcard, recursive);
}
