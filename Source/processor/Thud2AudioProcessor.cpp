#include "processor/Thud2AudioProcessor.h"
#include "processor/DataFolders.h"
#include "presets/PluginPresetManager.h"

Thud2AudioProcessor::Thud2AudioProcessor()
    : eq (*this, &undoManager)
{
    auto& manager = getPresetManager();
    manager.setDefaultPresetFile (manager.getFactoryFolder().getChildFile ("Analog/default.preset"));

    params = std::make_unique<ProductParameters> (*this);

    subPitchEnvelope = std::make_unique<ThudEnvelope> (*this, "subPitch");
    subAmpEnvelope = std::make_unique<ThudEnvelope> (*this, "subAmp");

    for (int i = 1; i <= 3; ++i)
        clickAmpEnvelopes.add (new ThudEnvelope (*this, "clickAmp" + juce::String (i)));

    ThudVoice::Context voiceContext;
    voiceContext.velocitySensitivity = params->velocitySensitivity;
    voiceContext.subPitchEnvelope = subPitchEnvelope.get();
    voiceContext.subAmpEnvelope = subAmpEnvelope.get();
    voiceContext.subCapture = &levelCaptures[subCapture];

    for (int i = 0; i < ProductParameters::numClickLayers; ++i)
    {
        voiceContext.clickAmpEnvelopes[i] = clickAmpEnvelopes[i];
        voiceContext.clickCaptures[i] = &levelCaptures[click1Capture + i];
    }

    synth = std::make_unique<ThudSynth> (voiceContext);

    dataFolder = DataFolders::getCommonDataFolder (getCompanyName(), getName());
    clicksFolder = dataFolder.getChildFile ("Clicks");
    curvesFolder = dataFolder.getChildFile ("Curves");
    eqsFolder = dataFolder.getChildFile ("EQs");
    subsFolder = dataFolder.getChildFile ("Subs");
    guiFolder = dataFolder.getChildFile ("GUI");

    playPosition.resetToDefault();

    createContentsLists();
}

Thud2AudioProcessor::~Thud2AudioProcessor()
{
    // A preset load on the manager's thread writes into everything below.
    getPresetManager().cancelPendingLoad();
}

void Thud2AudioProcessor::createContentsLists()
{
    const auto makeLists = [] (const juce::String& wildcard, const juce::File& factoryFolder)
    {
        ThudPresetsBrowserContentsLists::Ptr lists (new ThudPresetsBrowserContentsLists (wildcard));
        lists->setFactoryFolder (factoryFolder);
        return lists;
    };

    auto& manager = getPresetManager();
    presetsContentsLists = makeLists ("*" + manager.getFileExtension(), manager.getFactoryFolder());
    presetsContentsLists->showFile (manager.getCurrentPresetFile());

    const auto recentClickFolders = getGlobalProperties().getValue ("lastLoadedClicksFolders");

    const auto clickFiles = getClickFiles();

    for (int i = 0; i < ProductParameters::numClickLayers; ++i)
    {
        auto& lists = clicksContentsLists[i];
        lists = makeLists ("*.wav;*.aif;*.wave;*.aiff", clicksFolder.getChildFile ("Factory"));
        lists->showFile (juce::File::isAbsolutePath (clickFiles[i]) ? juce::File (clickFiles[i]) : juce::File());
        lists->getRecentFiles().restoreFromString (recentClickFolders);
    }

    subsContentsLists = makeLists ("*.subs", subsFolder.getChildFile ("Factory"));
    subsContentsLists->showFile (subFile);
    curvesContentsLists = makeLists ("*.curve", curvesFolder.getChildFile ("Factory"));
    eqsContentsLists = makeLists ("*.eq", eqsFolder.getChildFile ("Factory"));
}

ThudClick* Thud2AudioProcessor::getClick (int index) const noexcept
{
    return synth->getSound().getClick (index);
}

//==============================================================================
void Thud2AudioProcessor::prepareToPlay (double, int maximumExpectedSamplesPerBlock)
{
    if (scratchBuffer.getNumSamples() < maximumExpectedSamplesPerBlock)
        scratchBuffer.setSize (1, maximumExpectedSamplesPerBlock);

    prepared = true;
}

void Thud2AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
}

bool Thud2AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto outputs = layouts.getMainOutputChannels();
    const auto inputs = layouts.getMainInputChannels();

    return (outputs == 1 || outputs == 2) && (inputs == 0 || inputs == outputs);
}

juce::AudioProcessorEditor* Thud2AudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void Thud2AudioProcessor::writeExtraStateToXml (juce::XmlElement&)
{
}

void Thud2AudioProcessor::readExtraStateFromXml (const juce::XmlElement&)
{
    for (int i = listeners.size(); --i >= 0;)
    {
        listeners.getUnchecked (i)->stateRestored();
        i = juce::jmin (i, listeners.size());
    }
}

void Thud2AudioProcessor::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void Thud2AudioProcessor::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void Thud2AudioProcessor::stepToPreviousPreset()
{
    auto& manager = getPresetManager();
    manager.loadPreset (presetsContentsLists->getAdjacentFile (manager.getCurrentPresetFile(), -1));
}

void Thud2AudioProcessor::stepToNextPreset()
{
    auto& manager = getPresetManager();
    manager.loadPreset (presetsContentsLists->getAdjacentFile (manager.getCurrentPresetFile(), 1));
}

void Thud2AudioProcessor::loadDefaultPreset()
{
    auto& manager = getPresetManager();
    const auto defaultPreset = dataFolder.getChildFile ("presets/Factory/Analog/default.preset");

    if (! defaultPreset.existsAsFile())
    {
        manager.loadDefaultPreset();
        return;
    }

    manager.loadPreset (defaultPreset);

    // Only the AAX build takes the parameters' defaults from the default preset.
    if (wrapperType != wrapperType_AAX)
        return;

    if (const auto document = juce::XmlDocument::parse (defaultPreset))
    {
        const auto* source = document->getChildByName ("pluginParameters");

        if (source == nullptr)
            source = document.get();

        for (auto* p : getPluginParameters())
        {
            const auto fallback = (double) p->convertFrom0to1 (p->getDefaultValue());
            p->setDefaultValue (p->convertTo0to1 ((float) source->getDoubleAttribute (p->getParameterID(), fallback)));
        }
    }
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new Thud2AudioProcessor();
    processor->loadDefaultPreset();
    return processor;
}
