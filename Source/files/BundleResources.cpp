#include "files/BundleResources.h"

#include "files/FileSafety.h"
#include "files/LibraryInstaller.h"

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

juce::File BundleResources::defaultSkinFolder (const juce::File& dataFolder, const juce::File& library, const juce::String& version)
{
    const auto own = dataFolder.getChildFile ("GUI/Default");

    if (library == juce::File())
        return own;

    const auto carried = library.getChildFile ("GUI/Default");

    if (! FileSafety::isRegularFile (carried.getChildFile ("layout.xml")))
        return own;

    // An install that could not finish may have left the data folder's skin older than
    // the code that draws it: a control added since would have no place.
    return FileSafety::isRegularFile (own.getChildFile ("layout.xml")) && LibraryInstaller::isUpToDate (dataFolder, version)
        ? own
        : carried;
}
