#include "presets/PresetFilter.h"

PresetFilter::PresetFilter (const juce::String& filterDescription, const juce::String& extensionsToUse)
    : juce::FileFilter (filterDescription), extensions (extensionsToUse)
{
}

bool PresetFilter::isFileSuitable (const juce::File& file) const
{
    if (! file.hasFileExtension (extensions))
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
