/*
 * Keeps an on/off state in an atomic bool and shows it to the host as normalised 0 or 1 with two
 * steps; any value above 0.5 counts as on.
 */
#include "parameters/BoolParameter.h"

#include <cmath>

BoolParameter::BoolParameter (const juce::String& identifier, const juce::String& displayName,
                              bool defaultOn, const juce::String& unit)
    : PluginParameter (identifier, displayName, 0.0f, 1.0f, unit),
      value (defaultOn)
{
    // The default mirrors the initial state in normalised form.
    defaultValue = defaultOn ? 1.0f : 0.0f;
}

float BoolParameter::getValue() const
{
    return value.load() ? 1.0f : 0.0f;
}

int BoolParameter::getNumSteps() const
{
    return 2;
}

juce::String BoolParameter::getText (float normalisedValue, int) const
{
    // A text from getTextForValue for the real value wins; otherwise "1" or "0".
    const auto mapped = getTextForValue (convertFrom0to1 (normalisedValue));

    if (mapped.isNotEmpty())
        return mapped;

    return normalisedValue > 0.5f ? "1" : "0";
}

float BoolParameter::getValueForText (const juce::String& text) const
{
    double number = 0.0;

    // Unparsable text keeps the current state instead of switching off.
    if (! parseNumber (text, number))
        return getValue();

    return number > 0.5 ? 1.0f : 0.0f;
}

bool BoolParameter::setNormalisedValue (float newValue)
{
    if (! std::isfinite (newValue))
        return false;

    const bool on = newValue > 0.5f;

    // True only when the state flips; the same side twice, NaN or infinity report no change.
    if (on == value.load())
        return false;

    value = on;
    return true;
}
