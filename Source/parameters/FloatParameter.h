#pragma once

#include "parameters/PluginParameter.h"

/** A continuous parameter, optionally with a skewed normalised mapping. */
class FloatParameter : public PluginParameter
{
public:
    FloatParameter (const juce::String& identifier, const juce::String& name,
                    float minimum, float maximum, float defaultValue, const juce::String& label = {});

    float getValue() const override;
    /** Where the normalised value is kept, for readers that take a plain atomic (the engine). */
    const std::atomic<float>& getValueStorage() const noexcept { return value; }
    float getValueForText (const juce::String& text) const override;
    bool setNormalisedValue (float newNormalisedValue) override;
    float convertFrom0to1 (float normalisedValue) const override;
    float convertTo0to1 (float realValue) const override;

    /** Changes the exponent of the mapping, keeping the real default. */
    void setSkew (float newSkew);
    /** Chooses the skew that maps normalised 0.5 to the given real value. */
    void setSkewForCentre (float centre);
    float getSkew() const noexcept { return skew; }

private:
    std::atomic<float> value;
    float skew = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatParameter)
};
