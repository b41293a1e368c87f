#include "files/BundleResources.h"

juce::File BundleResources::libraryFolderFor (const juce::File& binary)
{
    const auto folder = binary.getParentDirectory();
    const auto parent = folder.getParentDirectory();

    // Only a VST3 bundle puts its binary one level below "Contents": the parent of an
    // LV2 bundle is a folder of other plug-ins, where nothing of ours may be looked for.
    const auto resources = parent.getFileName() == "Contents" ? parent.getChildFile ("Resources")
                                                              : folder.getChildFile ("Resources");
    return resources.getChildFile ("Library");
}

juce::File BundleResources::getLibraryFolder()
{
    // On Linux this names the shared object the code was loaded from, not the host.
    const auto library = libraryFolderFor (juce::File::getSpecialLocation (juce::File::currentExecutableFile));
    return library.isDirectory() ? library : juce::File();
}
