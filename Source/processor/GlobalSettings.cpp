#include "processor/GlobalSettings.h"
#include "processor/DataFolders.h"

PluginProcessor::GlobalSettings::GlobalSettings()
    : properties (std::make_unique<juce::PropertiesFile> (getSettingsFile(), makeSettingsFileOptions()))
{
    properties->addChangeListener (this);
}

PluginProcessor::GlobalSettings::~GlobalSettings()
{
    properties->removeChangeListener (this);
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

void PluginProcessor::GlobalSettings::changeListenerCallback (juce::ChangeBroadcaster*)
{
    sendChangeMessage();
}
