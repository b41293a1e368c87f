#pragma once

#include <juce_core/juce_core.h>

/**
    What a plug-in bundle or the Standalone app carries beside its binary: the
    "Library" folder, laid out like the data folder (the factory presets and
    content files, the font licences, the "Default" skin in "GUI/Default").

    - VST3: <name>.vst3/Contents/<architecture>/<binary> -> Contents/Resources/Library
    - LV2 and the Standalone app: <folder>/<binary> -> <folder>/Resources/Library

    Any thread may call these; they keep no state (defaultSkinFolder reads the disk).
*/
struct BundleResources
{
    /** The library folder that belongs to a binary at this path (whether it exists or not). */
    static juce::File libraryFolderFor (const juce::File& binary);

    /** The library folder of the binary this code runs in (the plug-in's shared object,
        or the app); none when it does not exist. */
    static juce::File getLibraryFolder();

    /** The "Default" skin the editor draws with: the data folder's, unless that is older
        than the one the library carries (the data folder's library is of an earlier
        version, LibraryInstaller::isUpToDate) or missing. */
    static juce::File defaultSkinFolder (const juce::File& dataFolder, const juce::File& library, const juce::String& version);
};
