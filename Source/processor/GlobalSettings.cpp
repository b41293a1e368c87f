#include "processor/GlobalSettings.h"
#include "processor/DataFolders.h"

class PluginProcessor::GlobalSettings::NotifyingPropertiesFile : public juce::PropertiesFile
{
public:
    explicit NotifyingPropertiesFile (GlobalSettings& o)
        : juce::PropertiesFile (getSettingsFile(), makeSettingsFileOptions()), owner (o) {}

    void propertyChanged() override
    {
        juce::PropertiesFile::propertyChanged();
        owner.sendChangeMessage();
    }

private:
    GlobalSettings& owner;
};

// Subclassing rather than listening: a host may build the plug-in off the
// message thread, where JUCE does not allow registering change listeners.
PluginProcessor::GlobalSettings::GlobalSettings()
    : properties (std::make_unique<NotifyingPropertiesFile> (*this))
{
}

PluginProcessor::GlobalSettings::~GlobalSettings()
{
    saveIfNeeded();
}

juce::PropertiesFile::Options PluginProcessor::GlobalSettings::makeSettingsFileOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Thud 2";
    options.filenameSuffix = "settings";
    options.folderName = juce::String ("Tavor Quillon") + juce::File::getSeparatorString() + "Thud 2";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = true;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 10;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

juce::File PluginProcessor::GlobalSettings::getSettingsFile()
{
    return DataFolders::getUserDataFolder ("Tavor Quillon", "Thud 2").getChildFile ("Thud 2.settings");
}

void PluginProcessor::GlobalSettings::saveIfNeeded()
{
    // A folder that cannot be written only means the change is not kept.
    properties->saveIfNeeded();
}
