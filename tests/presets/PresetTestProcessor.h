#pragma once

#include "parameters/FloatParameter.h"
#include "processor/PluginProcessor.h"

#include <atomic>

namespace thud::test
{
/** A product with one parameter, "gain", that records how its state was restored:
    how often, on which thread and whether the message thread was held meanwhile. */
class PresetTestProcessor : public PluginProcessor
{
public:
    PresetTestProcessor()
    {
        addParameter (gain = new FloatParameter ("gain", "Gain", 0.0f, 1.0f, 0.5f));
    }

    bool isBetaVersion() const override { return false; }
    int getBetaNumber() const override { return 0; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    void writeExtraStateToXml (juce::XmlElement&) override {}

    void readExtraStateFromXml (const juce::XmlElement&) override
    {
        auto* thread = juce::Thread::getCurrentThread();
        lastThreadName = thread != nullptr ? thread->getThreadName() : juce::String ("message");
        heldMessageThread = juce::MessageManager::getInstance()->currentThreadHasLockedMessageManager();
        ++restores;
    }

    float getGain() const { return gain->getRealValue(); }
    void setGain (float realValue) { gain->setValueNotifyingHost (gain->convertTo0to1 (realValue)); }

    /** A preset file holding the given gain, written directly (no manager involved). */
    static void writePreset (const juce::File& file, float gainValue, const juce::String& tag = "Thud2")
    {
        juce::XmlElement state (tag);
        state.createNewChildElement ("pluginParameters")->setAttribute ("gain", gainValue);
        file.getParentDirectory().createDirectory();
        state.writeTo (file);
    }

    std::atomic<int> restores { 0 };
    std::atomic<bool> heldMessageThread { false };
    juce::String lastThreadName;

private:
    FloatParameter* gain = nullptr;
};
}
