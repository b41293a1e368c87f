#pragma once

#include "parameters/PluginParameter.h"

/** A whole-number parameter from 0 to its maximum. */
class IntParameter : public PluginParameter
{
public:
    IntParameter (const juce::String& identifier, const juce::String& name,
                  int maximum, int defaultValue, const juce::String& label = {});

    float getValue() const override;
    int getNumSteps() const override;
    float getValueForText (const juce::String& text) const override;
    bool setNormalisedValue (float newNormalisedValue) override;
    float convertFrom0to1 (float normalisedValue) const override;

    /** The current real value rounded to the nearest integer (ties to even). */
    int getIntValue() const;

private:
    std::atomic<float> value;
    float step = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IntParameter)
};
