#pragma once

#include <juce_core/juce_core.h>

namespace thud::test
{
/** Every file, folder and link below the folder (links not followed), as paths
    relative to it, sorted. */
inline juce::StringArray everythingBelow (const juce::File& folder)
{
    juce::StringArray paths;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
        paths.add (entry.getFile().getRelativePathFrom (folder));
    paths.sort (false);
    return paths;
}
}
