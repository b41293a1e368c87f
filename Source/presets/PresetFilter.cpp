#include "presets/PresetFilter.h"
#include "files/FileSafety.h"

PresetFilter::PresetFilter (const juce::String& filterDescription, const juce::String& extensionsToUse)
    : juce::FileFilter (filterDescription), extensions (extensionsToUse)
{
}

bool PresetFilter::isFileSuitable (const juce::File& file) const
{
    // A name that is not well-formed UTF-8 never becomes a path the rest of the plug-in handles.
    if (! file.hasFileExtension (extensions) || ! FileSafety::isUsablePathText (file.getFullPathName()))
        return false;

    const auto text = getSearchText();
    return text.isEmpty() || file.getFileNameWithoutExtension().containsIgnoreCase (text);
}

void PresetFilter::setSearchText (const juce::String& newText)
{
    const juce::ScopedLock sl (searchTextLock);
    searchText = newText;
}

juce::String PresetFilter::getSearchText() const
{
    const juce::ScopedLock sl (searchTextLock);
    return searchText;
}
