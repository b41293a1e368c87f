#include "processor/Thud2AudioProcessor.h"
#include "processor/DataFolders.h"

Thud2AudioProcessor::Thud2AudioProcessor()
    : eq (*this, &undoManager)
{
    params = std::make_unique<ProductParameters> (*this);

    subPitchEnvelope = std::make_unique<ThudEnvelope> (*this, "subPitch");
    subAmpEnvelope = std::make_unique<ThudEnvelope> (*this, "subAmp");

    for (int i = 1; i <= 3; ++i)
        clickAmpEnvelopes.add (new ThudEnvelope (*this, "clickAmp" + juce::String (i)));

    dataFolder = DataFolders::getCommonDataFolder (getCompanyName(), getName());
    clicksFolder = dataFolder.getChildFile ("Clicks");
    curvesFolder = dataFolder.getChildFile ("Curves");
    eqsFolder = dataFolder.getChildFile ("EQs");
    subsFolder = dataFolder.getChildFile ("Subs");
    guiFolder = dataFolder.getChildFile ("GUI");

    playPosition.resetToDefault();
}

Thud2AudioProcessor::~Thud2AudioProcessor() = default;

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

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Thud2AudioProcessor();
}
