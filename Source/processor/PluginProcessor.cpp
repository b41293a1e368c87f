#include "processor/PluginProcessor.h"
#include "files/BoundedXmlReader.h"
#include "files/FileSafety.h"
#include "processor/GlobalSettings.h"
#include "parameters/PluginParameter.h"
#include "engine/XmlNumbers.h"
#include "presets/PluginPresetManager.h"
#include "ProductIdentity.h"

juce::AudioProcessor::BusesProperties PluginProcessor::getBusesForWrapper (WrapperType type)
{
    // An instrument ignores its input. LV2 ports are fixed, and a JUCE-based LV2
    // host connects the ports of a disabled input to nothing, which JUCE's LV2
    // wrapper would then read; the Standalone app has no use for an input either.
    auto buses = BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true);

    if (type == wrapperType_LV2 || type == wrapperType_Standalone)
        return buses;

    return buses.withInput ("Input", juce::AudioChannelSet::stereo(), false);
}

PluginProcessor::PluginProcessor()
    : juce::AudioProcessor (getBusesForWrapper (juce::PluginHostType::getPluginLoadedAs())),
      settings (std::make_unique<juce::SharedResourcePointer<GlobalSettings>>()),
      presetManager (std::make_unique<PluginPresetManager> (*this, ".preset"))
{
    // Another process may have saved settings since the shared object read the file.
    (*settings)->reloadIfChanged();
}

PluginProcessor::~PluginProcessor()
{
    // A product stops the manager's loads before its own part goes; this only
    // covers a product that has nothing of its own to protect.
    presetManager->cancelPendingLoad();

    (*settings)->saveIfNeeded();
    settings.reset();
    presetManager.reset();
}

const juce::String PluginProcessor::getName() const
{
    return ProductIdentity::name;
}

juce::String PluginProcessor::getCompanyName() const
{
    return ProductIdentity::maker;
}

juce::String PluginProcessor::getStateTagName() const
{
    return getName().removeCharacters (" _-:");
}

juce::String PluginProcessor::getVersionString() const
{
    juce::String version (ProductIdentity::versionString);

    if (isBetaVersion())
        version << "b" << getBetaNumber();

    return version;
}

//==============================================================================
void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Taken under the state lock only: a host saving its session never waits for
    // the message thread, and never gets an empty chunk because that thread was busy.
    const juce::ScopedLock sl (stateLock);

    juce::XmlElement state (getStateTagName());
    writeStateToXml (state);

    const auto presetFile = presetManager->getCurrentPresetFile();
    const auto hasPreset = presetFile.existsAsFile();
    state.setAttribute ("PresetFile", hasPreset ? presetFile.getFullPathName() : juce::String());
    // The mark as PluginPresetManager::isPresetFileModified() has it, for the file named here.
    state.setAttribute ("HasBeenModified", hasPreset && presetManager->isModified() ? "1" : "0");

    copyXmlToBinary (state, destData);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto state = sizeInBytes > 0 ? BoundedXmlReader::parseHostChunk (data, (size_t) sizeInBytes) : nullptr;

    if (state == nullptr || ! state->getTagName().equalsIgnoreCase (getStateTagName()))
        return;

    // A preset load still waiting must not land on top of the session restored here.
    // The editor and the preset manager hear of the restore through their listeners,
    // which hand over to the message thread what must run there.
    presetManager->cancelPendingLoad();
    const juce::ScopedLock sl (stateLock);

    const auto presetPath = state->getStringAttribute ("PresetFile");
    presetManager->restoreCurrentPresetFile (juce::File::isAbsolutePath (presetPath) && FileSafety::isUsablePathText (presetPath)
                                                 ? juce::File (presetPath)
                                                 : juce::File());
    presetManager->restoreModified (false);

    readStateFromXml (*state);

    presetManager->restoreModified (state->getBoolAttribute ("HasBeenModified", false));
}

void PluginProcessor::writeStateToXml (juce::XmlElement& element)
{
    writeParametersToXml (*element.createNewChildElement ("pluginParameters"));
    writeExtraStateToXml (element);
}

void PluginProcessor::readStateFromXml (const juce::XmlElement& element)
{
    readExtraStateFromXml (element);

    const auto* source = element.getChildByName ("pluginParameters");

    if (source == nullptr)
        source = &element;

    for (auto* p : getPluginParameters())
    {
        if (p->shouldSkipOnRestore())
            continue;

        const auto fallback = (double) p->convertFrom0to1 (p->getDefaultValue());
        const auto real = XmlNumbers::readFinite (*source, p->getParameterID(), fallback);

        const auto normalised = p->convertTo0to1 ((float) juce::jlimit ((double) p->getMinimum(), (double) p->getMaximum(), real));
        p->setValue (normalised);
        p->sendValueChangedMessageToListeners (normalised);
    }
}

std::unique_ptr<juce::XmlElement> PluginProcessor::createStateXml() const
{
    auto element = std::make_unique<juce::XmlElement> (getStateTagName());
    element->setAttribute ("company", getCompanyName());
    return element;
}

juce::Array<PluginParameter*> PluginProcessor::getPluginParameters() const
{
    juce::Array<PluginParameter*> result;

    for (auto* p : getParameters())
        if (auto* pp = dynamic_cast<PluginParameter*> (p))
            result.add (pp);

    return result;
}

void PluginProcessor::writeParametersToXml (juce::XmlElement& element) const
{
    for (auto* p : getPluginParameters())
        element.setAttribute (p->getParameterID(), XmlNumbers::toText ((double) p->getRealValue()));
}

//==============================================================================
juce::PropertiesFile& PluginProcessor::getGlobalProperties() const
{
    return (*settings)->getProperties();
}

PluginProcessor::GlobalSettings& PluginProcessor::getGlobalSettings() const
{
    return settings->get();
}
