#pragma once

#include "processor/PluginProcessor.h"

/**
    The settings file shared by every plug-in instance of the process. The
    first instance creates it, the last one deletes it; a pending change is
    written when it goes.
*/
class PluginProcessor::GlobalSettings : public juce::ChangeBroadcaster
{
public:
    GlobalSettings();
    ~GlobalSettings() override;

    static juce::PropertiesFile::Options makeSettingsFileOptions();
    /** <per-user data>/Tavor Quillon/Thud 2/Thud 2.settings */
    static juce::File getSettingsFile();

    juce::PropertiesFile& getProperties() noexcept      { return *properties; }

    /** Writes a pending change now. */
    void saveIfNeeded();

private:
    /** Tells the shared object of every change, on whichever thread it is made. */
    class NotifyingPropertiesFile;

    std::unique_ptr<juce::PropertiesFile> properties;

    JUCE_DECLARE_NON_COPYABLE (GlobalSettings)
};
