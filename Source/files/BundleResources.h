#pragma once

#include <juce_core/juce_core.h>

/**
    What a plug-in bundle or the Standalone app carries beside its binary: the
    "Library" folder, laid out like the data folder (the factory presets and
    content files, the font licences, the "Default" skin in "GUI/Default").

    - VST3: <name>.vst3/Contents/<architecture>/<binary> -> Contents/Resources/Library
    - LV2 and the Standalone app: <folder>/<binary> -> <folder>/Resources/Library

    Any thread may call these; they keep no state.
*/
struct BundleResources
{
    /** The library folder that belongs to a binary at this path (whether it exists or not). */
    static juce::File libraryFolderFor (const juce::File& binary);

    /** The library folder of the binary this code runs in (the plug-in's shared object,
        or the app); none when it does not exist. */
    static juce::File getLibraryFolder();
};
