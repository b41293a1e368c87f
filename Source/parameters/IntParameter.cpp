/*
 * Stores a whole-number parameter from 0 to its maximum as an atomic normalised float. Real values
 * come from the base mapping rounded half to even, and typed text is parsed, truncated and
 * normalised.
 */
#include "parameters/IntParameter.h"

#include <cmath>

IntParameter::IntParameter (const juce::String& identifier, const juce::String& displayName,
                            int maximumValue, int defaultReal, const juce::String& unit)
    : PluginParameter (identifier, displayName, 0.0f, (float) maximumValue, unit),
      value ((float) defaultReal / (float) maximumValue)
{
    defaultValue = value.load();
    clearDecimals();
}

float IntParameter::getValue() const
{
    return value.load();
}

int IntParameter::getNumSteps() const
{
    // The step is always 1, so a maximum of 2 gives 3 steps.
    return (int) roundHalfEven ((maximum - minimum) / step) + 1;
}

float IntParameter::getValueForText (const juce::String& text) const
{
    double number = 0.0;

    if (! parseNumber (text, number))
        return getValue();

    // The number is clamped to ±1e9 so the int cast cannot overflow. The cast truncates, so "1.9"
    // gives 1.
    const auto normalised = convertTo0to1 ((float) (int) juce::jlimit (-1.0e9, 1.0e9, number));
    return juce::jlimit (0.0f, 1.0f, normalised);
}

bool IntParameter::setNormalisedValue (float newValue)
{
    if (! std::isfinite (newValue))
        return false;

    newValue = juce::jlimit (0.0f, 1.0f, newValue);

    if (newValue == value.load())
        return false;

    value = newValue;
    return true;
}

float IntParameter::convertFrom0to1 (float x) const
{
    return (float) roundHalfEven ((double) (minimum + (maximum - minimum) * x));
}

int IntParameter::getIntValue() const
{
    return (int) roundHalfEven ((double) getRealValue());
}
