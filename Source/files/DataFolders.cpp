/*
 * Maps the plug-in's storage locations onto XDG-style folders and hands out named subfolders below
 * them. Every call reads the environment again, so a changed variable takes effect at once. The
 * Subfolder and DataFolder getters go through createdChild, so each level is made when missing,
 * while getCommonDataFolderPath builds the same path and creates nothing.
 */
#include "files/DataFolders.h"

namespace
{
juce::File fromEnvironment (const char* variable, const char* fallbackBelowHome)
{
    // An unset variable and one set to an empty string both give an empty value here, so both take
    // the fallback.
    const auto value = juce::SystemStats::getEnvironmentVariable (variable, {});

    // Only absolute paths count, as the XDG rules say.
    if (value.isNotEmpty() && juce::File::isAbsolutePath (value))
        return juce::File (value);

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (fallbackBelowHome);
}

juce::File createdChild (const juce::File& parent, const juce::String& name)
{
    auto child = parent.getChildFile (name);

    // An existing folder is returned as it is; a plain file with that name also fails isDirectory,
    // and the directory is then tried over it.
    if (! child.isDirectory())
        child.createDirectory();   // a failure leaves a folder that later reads find empty

    return child;
}
}

juce::File DataFolders::getCommonAppDataDirectory() { return fromEnvironment ("XDG_DATA_HOME", ".local/share"); }
juce::File DataFolders::getUserAppDataDirectory() { return fromEnvironment ("XDG_CONFIG_HOME", ".config"); }

juce::File DataFolders::getCommonAppDataSubfolder (const juce::String& name)
{
    return createdChild (getCommonAppDataDirectory(), name);
}

juce::File DataFolders::getUserAppDataSubfolder (const juce::String& name)
{
    return createdChild (getUserAppDataDirectory(), name);
}

juce::File DataFolders::getCommonDataFolder (const juce::String& first, const juce::String& second)
{
    return createdChild (getCommonAppDataSubfolder (first), second);
}

juce::File DataFolders::getCommonDataFolderPath (const juce::String& first, const juce::String& second)
{
    return getCommonAppDataDirectory().getChildFile (first).getChildFile (second);
}

juce::File DataFolders::getUserDataFolder (const juce::String& first, const juce::String& second)
{
    return createdChild (getUserAppDataSubfolder (first), second);
}

juce::File DataFolders::getTemporaryFolder()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory);
}
