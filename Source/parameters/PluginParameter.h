#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>

/**
    A host-automatable value of the plug-in.

    Values cross every interface in normalised form (0..1); the real value is
    derived through convertFrom0to1() and convertTo0to1(). Besides JUCE's host
    listeners a parameter keeps its own listener list, told on whichever thread
    changes the value.
*/
class PluginParameter : public juce::AudioProcessorParameterWithID
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void parameterValueChanged (PluginParameter* parameter, double realValue, double normalisedValue) = 0;
        virtual void parameterDefaultChanged (PluginParameter*, double /*realDefault*/, double /*normalisedDefault*/) {}
    };

    /** An undoable change of a parameter's normalised value. */
    class ModifyParamAction : public juce::UndoableAction
    {
    public:
        ModifyParamAction (PluginParameter& parameter, float newValue, float oldValue);

        bool perform() override;
        bool undo() override;

    private:
        PluginParameter& parameter;
        float newValue, oldValue;
    };

    PluginParameter (const juce::String& identifier, const juce::String& name,
                     float minimum, float maximum, const juce::String& label);
    ~PluginParameter() override;

    //==============================================================================
    void setValue (float newNormalisedValue) override;
    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    bool isAutomatable() const override;
    bool isMetaParameter() const override;

    /** Stores a new normalised value; returns true when it changed. */
    virtual bool setNormalisedValue (float newNormalisedValue) = 0;
    virtual float convertFrom0to1 (float normalisedValue) const;
    virtual float convertTo0to1 (float realValue) const;

    //==============================================================================
    float getRealValue() const { return convertFrom0to1 (getValue()); }
    float getMinimum() const noexcept { return minimum; }
    float getMaximum() const noexcept { return maximum; }
    int getDecimals() const noexcept { return decimals; }

    void setDefaultValue (float newNormalisedDefault);
    void setTextForValue (int value, const juce::String& text);
    juce::String getTextForValue (float realValue) const;
    /** Finds the whole value whose mapped text is exactly this text (case-sensitive); false when none. */
    bool findValueForText (const juce::String& text, int& value) const;
    void clearDecimals() noexcept { decimals = 0; }
    void setDecimals (int newDecimals) noexcept { decimals = newDecimals; }

    void setAutomatable (bool shouldBeAutomatable) noexcept { automatable = shouldBeAutomatable; }
    void setMeta (bool shouldBeMeta) noexcept { meta = shouldBeMeta; }
    void setSkipOnRestore (bool shouldSkip) noexcept { skipOnRestore = shouldSkip; }
    bool shouldSkipOnRestore() const noexcept { return skipOnRestore; }

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Through the undo manager when one is given; otherwise set at once. The host is told either way. */
    void setValueUndoable (float newNormalisedValue, juce::UndoManager* undoManager);
    void setRealValueUndoable (float newRealValue, juce::UndoManager* undoManager);

    /** Creates a parameter and registers it with the processor, which owns it from then on. */
    template <typename Param, typename... Args>
    static Param* createFor (juce::AudioProcessor& processor, Args&&... args)
    {
        auto parameter = std::make_unique<Param> (std::forward<Args> (args)...);
        auto* raw = parameter.get();
        processor.addParameter (parameter.release());
        return raw;
    }

    /** Rounds to the nearest integer, ties to even. */
    static double roundHalfEven (double value) noexcept;

protected:
    /** Formats a real value with this parameter's decimals and label. */
    juce::String formatNumber (double realValue) const;

    /** Parses the leading number of a text; false when there is none that is finite. */
    static bool parseNumber (const juce::String& text, double& result);

    void callValueListeners (float normalisedValue);

    const float minimum, maximum;
    std::atomic<float> defaultValue { 0.0f };

private:
    juce::Array<Listener*, juce::CriticalSection> listeners;
    juce::HashMap<int, juce::String> valueTexts { 101 };
    int decimals = 2;
    bool automatable = true, meta = false, skipOnRestore = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginParameter)
};
