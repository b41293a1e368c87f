#pragma once

#include "processor/PluginProcessor.h"

/**
    The settings file shared by every plug-in instance of the process. The
    first instance creates it, the last one deletes it; a pending change is
    written when it goes. The file is read through BoundedXmlReader (one that
    does not pass is moved aside to "Thud 2.settings.unreadable") and written
    through SafeFileWriter.
*/
class PluginProcessor::GlobalSettings : public juce::ChangeBroadcaster
{
public:
    GlobalSettings();
    ~GlobalSettings() override;

    static juce::PropertiesFile::Options makeSettingsFileOptions();
    /** <per-user data>/<maker>/<name>/<name>.settings (ProductIdentity) */
    static juce::File getSettingsFile();

    juce::PropertiesFile& getProperties() noexcept;

    /** Writes a pending change now, through SafeFileWriter; false when that failed, the file
        then being as it was and the change still pending. */
    bool saveIfNeeded();

private:
    /** Tells the shared object of every change, on whichever thread it is made, and
        writes the file safely. */
    class NotifyingPropertiesFile;

    std::unique_ptr<NotifyingPropertiesFile> properties;

    JUCE_DECLARE_NON_COPYABLE (GlobalSettings)
};
