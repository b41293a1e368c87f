#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PluginParameter;
class PluginPresetManager;

/**
    What any plug-in of this maker needs: identity, a single program, the host
    state chunk as XML and a share of the process-wide settings file.
*/
class PluginProcessor : public juce::AudioProcessor
{
public:
    class GlobalSettings;

    PluginProcessor();
    ~PluginProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    virtual juce::String getCompanyName() const;
    /** The name without spaces, underscores, dashes and colons: the tag of every state document. */
    virtual juce::String getStateTagName() const;
    virtual bool isBetaVersion() const = 0;
    virtual int getBetaNumber() const = 0;
    juce::String getVersionString() const;

    //==============================================================================
    int getNumPrograms() override                                   { return 1; }
    int getCurrentProgram() override                                { return 0; }
    void setCurrentProgram (int) override                           {}
    const juce::String getProgramName (int) override                { return "Default"; }
    void changeProgramName (int, const juce::String&) override      {}

    bool acceptsMidi() const override                               { return true; }
    bool producesMidi() const override                              { return false; }
    bool hasEditor() const override                                 { return true; }

    //==============================================================================
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Writes every parameter and the extra state into the element. */
    virtual void writeStateToXml (juce::XmlElement& element);
    virtual void writeExtraStateToXml (juce::XmlElement& element) = 0;
    /** Restores the extra state first, then every parameter. */
    virtual void readStateFromXml (const juce::XmlElement& element);
    virtual void readExtraStateFromXml (const juce::XmlElement& element) = 0;
    std::unique_ptr<juce::XmlElement> createStateXml() const;

    /** Every parameter of this processor that is a PluginParameter, in host order. */
    juce::Array<PluginParameter*> getPluginParameters() const;

    //==============================================================================
    PluginPresetManager& getPresetManager() const noexcept      { return *presetManager; }

    //==============================================================================
    juce::PropertiesFile& getGlobalProperties() const;
    GlobalSettings& getGlobalSettings() const;

protected:
    /** Writes the parameters' real values as attributes of the element. */
    void writeParametersToXml (juce::XmlElement& element) const;

private:
    std::unique_ptr<juce::SharedResourcePointer<GlobalSettings>> settings;
    std::unique_ptr<PluginPresetManager> presetManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
