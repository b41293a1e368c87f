#include "presets/CategoriesFilter.h"
#include "presets/ContentFiles.h"

CategoriesFilter::CategoriesFilter (const juce::String& filterDescription, const juce::String& wildcardToUse, bool isRecursive)
    : juce::FileFilter (filterDescription), wildcard (wildcardToUse), recursive (isRecursive)
{
}

bool CategoriesFilter::isDirectorySuitable (const juce::File& folder) const
{
    return ContentFiles::containsAny (folder, wildcard, recursive);
}
