#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Lets a folder list show only the folders that hold content: a folder is
    suitable when at least one file matching the wildcard lies inside it
    (anywhere below it when recursive, for banks; directly inside it
    otherwise, for categories). Files themselves are never suitable.
*/
class CategoriesFilter : public juce::FileFilter
{
public:
    CategoriesFilter (const juce::String& description, const juce::String& wildcard, bool recursive);

    bool isFileSuitable (const juce::File&) const override { return false; }
    bool isDirectorySuitable (const juce::File& folder) const override;

private:
    const juce::String wildcard;
    const bool recursive;

    JUCE_DECLARE_NON_COPYABLE (CategoriesFilter)
};
