/*
 * Handles the Standalone app's state-file save and load: each launches the async chooser at the
 * file used last, and the chosen file goes to saveTo or loadFrom. A save writes the processor's
 * state through SafeFileWriter and replaces only a file the dialog has already confirmed. A load
 * reads a bounded regular file and applies it only when its root tag matches that of the
 * processor's current state. Each successful save or load stores the path under lastStateFile for
 * the next dialog.
 */
#include "GUI/standalone/StateFileDialogs.h"

#include "files/BoundedXmlReader.h"
#include "files/FileSafety.h"
#include "files/SafeFileWriter.h"

#include "ProductIdentity.h"

StateFileDialogs::StateFileDialogs (juce::AudioProcessor& processorToUse, juce::PropertySet* settingsToUse,
                                    std::function<void (const juce::String&)> tellUser)
    : processor (processorToUse), settings (settingsToUse), tell (std::move (tellUser))
{
}

juce::File StateFileDialogs::lastFile() const
{
    // With no settings, the path is empty and the default file is used.
    const auto path = settings != nullptr ? settings->getValue ("lastStateFile") : juce::String();

    // A stored path is used only when it is absolute and passes FileSafety's check; otherwise the
    // default is Documents/<name>.thudstate.
    if (juce::File::isAbsolutePath (path) && FileSafety::isUsablePathText (path))
        return juce::File (path);

    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile (juce::String (ProductIdentity::name) + extension);
}

void StateFileDialogs::remember (const juce::File& file)
{
    if (settings != nullptr)
        settings->setValue ("lastStateFile", file.getFullPathName());
}

void StateFileDialogs::save()
{
    AsyncFileChooser::Request request;
    request.title = "Save current state";
    request.initialFileOrDirectory = lastFile();
    request.patterns = juce::String ("*") + extension;
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
        | juce::FileBrowserComponent::warnAboutOverwriting;

    chooser.launch (request, [this] (const juce::File& chosen) {
        // A cancelled dialog gives the default File, and nothing is written.
        if (chosen != juce::File())
            saveTo (chosen);
    });
}

void StateFileDialogs::load()
{
    AsyncFileChooser::Request request;
    request.title = "Load a saved state";
    request.initialFileOrDirectory = lastFile();
    request.patterns = juce::String ("*") + extension;
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    chooser.launch (request, [this] (const juce::File& chosen) {
        if (chosen != juce::File())
            loadFrom (chosen);
    });
}

bool StateFileDialogs::saveTo (const juce::File& chosen)
{
    // The dialog asked before replacing the name chosen; one the extension was added to
    // was never shown, so it is never replaced.
    const bool named = chosen.hasFileExtension (extension);
    // For example "kick" becomes "kick.thudstate", and "kick.txt" has its extension replaced the
    // same way; "kick.thudstate" stays as it is.
    const auto target = named ? chosen : chosen.withFileExtension (extension);

    if (! named && target.exists())
    {
        tell ("\"" + target.getFileName() + "\" exists already: choose it to replace it.");
        return false;
    }

    juce::MemoryBlock state;
    processor.getStateInformation (state);

    // createNew for a name the extension was added to, so a file that appears in the meantime is
    // not overwritten either.
    if (! SafeFileWriter::write (target, state, named ? SafeFileWriter::Mode::replace : SafeFileWriter::Mode::createNew))
    {
        tell ("The state could not be saved to \"" + target.getFullPathName() + "\".");
        return false;
    }

    remember (target);
    return true;
}

bool StateFileDialogs::loadFrom (const juce::File& file)
{
    juce::MemoryBlock data;

    // Reading stops at maxStateBytes, 64 MiB, which also fits the int size passed to
    // setStateInformation below.
    if (! FileSafety::readRegularFile (file, data, maxStateBytes))
    {
        tell ("\"" + file.getFileName() + "\" could not be read.");
        return false;
    }

    // Only a state this plug-in wrote: its own root element, as a host's saved session has.
    juce::MemoryBlock current;
    processor.getStateInformation (current);
    // The root tag is taken from the processor's own current state rather than written out here,
    // so the two always agree.
    const auto ours = BoundedXmlReader::parseHostChunk (current.getData(), current.getSize());
    const auto theirs = BoundedXmlReader::parseHostChunk (data.getData(), data.getSize());

    if (ours == nullptr || theirs == nullptr || ! theirs->hasTagName (ours->getTagName()))
    {
        tell ("\"" + file.getFileName() + "\" is not a saved state of " + juce::String (ProductIdentity::name) + ".");
        return false;
    }

    processor.setStateInformation (data.getData(), (int) data.getSize());
    // Remembered only after the state is applied, so a refused file never becomes the starting
    // point.
    remember (file);
    return true;
}
