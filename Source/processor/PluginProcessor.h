#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "presets/PresetTarget.h"

class PluginParameter;
class PluginPresetManager;

/**
    What any plug-in of this maker needs: identity, a single program, the host
    state chunk as XML and a share of the process-wide settings file.

    Threads: the host may build, restore and destroy the processor on a thread
    that is not the message thread (LV2 and VST3 on Linux do). Every read and
    write of the whole state (the host's chunk, a preset load or save) holds the
    state lock, and so does every change of the state a product keeps beside its
    parameters: a chunk is a consistent snapshot however busy the message thread
    is, and none of it waits for that thread. Whatever the message thread must do
    after a restore reaches it through the listeners' own hand-over. Destruction
    off the message thread does not lock it either: each member that the message
    thread calls back waits, as it goes, for a call that is running.
*/
class PluginProcessor : public juce::AudioProcessor,
                        public PresetTarget
{
public:
    class GlobalSettings;

    PluginProcessor();
    ~PluginProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    juce::String getCompanyName() const override;
    /** The name without spaces, underscores, dashes and colons: the tag of every state document. */
    juce::String getStateTagName() const override;
    virtual bool isBetaVersion() const = 0;
    virtual int getBetaNumber() const = 0;
    juce::String getVersionString() const;

    //==============================================================================
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return true; }

    //==============================================================================
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Writes every parameter and the extra state into the element. */
    void writeStateToXml (juce::XmlElement& element) override;
    virtual void writeExtraStateToXml (juce::XmlElement& element) = 0;
    /** Restores the extra state first, then every parameter. */
    void readStateFromXml (const juce::XmlElement& element) override;
    virtual void readExtraStateFromXml (const juce::XmlElement& element) = 0;
    std::unique_ptr<juce::XmlElement> createStateXml() const;

    /** Every parameter of this processor that is a PluginParameter, in host order. */
    juce::Array<PluginParameter*> getPluginParameters() const;

    //==============================================================================
    PluginPresetManager& getPresetManager() const noexcept { return *presetManager; }

    /** Held while the whole state is read or written, and while the state kept beside
        the parameters changes. Held briefly; nothing waits for the message thread under it. */
    juce::CriticalSection& getStateLock() const noexcept override { return stateLock; }

    //==============================================================================
    juce::PropertiesFile& getGlobalProperties() const;
    GlobalSettings& getGlobalSettings() const;

protected:
    /** Writes the parameters' real values as attributes of the element. */
    void writeParametersToXml (juce::XmlElement& element) const;

private:
    /** The stereo output, and an input bus (off by default) only where hosts choose among
        layouts that have one: not for LV2 or the Standalone app. */
    static BusesProperties getBusesForWrapper (WrapperType type);

    mutable juce::CriticalSection stateLock;
    std::unique_ptr<juce::SharedResourcePointer<GlobalSettings>> settings;
    std::unique_ptr<PluginPresetManager> presetManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
