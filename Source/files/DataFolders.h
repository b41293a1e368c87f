#pragma once

#include <juce_core/juce_core.h>

/**
    Where the plug-in's files live. This is the one place that maps the
    system's folders:

    - common application data: $XDG_DATA_HOME, else ~/.local/share
    - per-user application data: $XDG_CONFIG_HOME, else ~/.config
    - temporary: JUCE's temporary folder
*/
struct DataFolders
{
    static juce::File getCommonAppDataDirectory();
    static juce::File getUserAppDataDirectory();

    /** The location's child, created when missing. */
    static juce::File getCommonAppDataSubfolder (const juce::String& name);
    static juce::File getUserAppDataSubfolder (const juce::String& name);

    /** The child "second" inside child "first", each level created when missing. */
    static juce::File getCommonDataFolder (const juce::String& first, const juce::String& second);
    static juce::File getUserDataFolder (const juce::String& first, const juce::String& second);

    /** Where getCommonDataFolder puts "second" inside "first", made by nothing: for a
        program that only writes there once the user asks it to. */
    static juce::File getCommonDataFolderPath (const juce::String& first, const juce::String& second);

    static juce::File getTemporaryFolder();
};
