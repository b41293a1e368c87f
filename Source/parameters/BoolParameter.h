/*
 * Declares the on/off parameter; its state sits in an atomic bool, so isOn reads it with a single
 * lock-free load.
 */
#pragma once

#include "parameters/PluginParameter.h"

/** An off/on parameter. */
class BoolParameter : public PluginParameter
{
public:
    BoolParameter (const juce::String& identifier, const juce::String& name,
                   bool defaultValue, const juce::String& label = {});

    float getValue() const override;
    int getNumSteps() const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool setNormalisedValue (float newNormalisedValue) override;

    bool isOn() const noexcept { return value.load(); }

private:
    /* Holds only on or off; getValue builds 0.0 or 1.0 from it on each call. */
    std::atomic<bool> value;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BoolParameter)
};
