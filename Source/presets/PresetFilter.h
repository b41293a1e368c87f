#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Lets the items list show the content files of one kind whose name
    (without its extension) contains the search text, ignoring case.

    The list's scanning thread asks isFileSuitable() while the message thread
    may replace the search text, so the text is guarded by a lock of its own.
*/
class PresetFilter : public juce::FileFilter
{
public:
    /** extensions: semicolon-separated, with their dots (".wav;.aif"). */
    PresetFilter (const juce::String& description, const juce::String& extensions);

    bool isFileSuitable (const juce::File& file) const override;
    bool isDirectorySuitable (const juce::File&) const override { return false; }

    void setSearchText (const juce::String& newText);
    juce::String getSearchText() const;

private:
    const juce::String extensions;
    juce::String searchText;
    juce::CriticalSection searchTextLock;

    JUCE_DECLARE_NON_COPYABLE (PresetFilter)
};
