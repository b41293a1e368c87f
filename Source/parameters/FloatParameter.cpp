/*
 * Stores a continuous parameter as a normalised 0..1 value in an atomic float and maps it to the
 * real range with an optional power-law skew. Text and host input are clamped into range; changing
 * the skew rescales the default so its real value stays put and resets the current value to it.
 */
#include "parameters/FloatParameter.h"

#include <cmath>

FloatParameter::FloatParameter (const juce::String& identifier, const juce::String& displayName,
                                float minimumValue, float maximumValue, float defaultReal,
                                const juce::String& unit)
    : PluginParameter (identifier, displayName, minimumValue, maximumValue, unit),
      value ((defaultReal - minimumValue) / (maximumValue - minimumValue))
{
    defaultValue = value.load();
}

float FloatParameter::getValue() const
{
    return value.load();
}

float FloatParameter::getValueForText (const juce::String& text) const
{
    double number = 0.0;

    if (! parseNumber (text, number))
        return getValue();

    // Clamped to the range first: a skewed mapping has no value below the minimum.
    const auto real = (float) juce::jlimit ((double) minimum, (double) maximum, number);
    const auto normalised = convertTo0to1 (real);
    // A non-finite result, as from a zero-width range, keeps the current value.
    return std::isfinite (normalised) ? juce::jlimit (0.0f, 1.0f, normalised) : getValue();
}

bool FloatParameter::setNormalisedValue (float newValue)
{
    if (! std::isfinite (newValue))
        return false;

    newValue = juce::jlimit (0.0f, 1.0f, newValue);

    // A change of at most 1e-8 counts as none and returns false.
    if (std::abs (newValue - value.load()) <= 1.0e-8f)
        return false;

    value = newValue;
    return true;
}

float FloatParameter::convertFrom0to1 (float x) const
{
    // Zero skips the log, which would be minus infinity. Example: skew 0.5 and x 0.25 give exp(log
    // 0.25 / 0.5) = 0.0625 of the range.
    if (skew != 1.0f && x > 0.0f)
        x = std::exp (std::log (x) / skew);

    return minimum + (maximum - minimum) * x;
}

float FloatParameter::convertTo0to1 (float realValue) const
{
    auto n = (realValue - minimum) / (maximum - minimum);

    // The inverse of convertFrom0to1: 0.0625 to the power 0.5 gives back 0.25.
    if (skew != 1.0f)
        n = std::pow (n, skew);

    return n;
}

void FloatParameter::setSkew (float newSkew)
{
    if (newSkew == skew || ! std::isfinite (newSkew) || newSkew <= 0.0f)
        return;

    const auto realDefault = convertFrom0to1 (getDefaultValue());
    skew = newSkew;
    setDefaultValue (convertTo0to1 (realDefault));
    // The current value is replaced by the default, so any earlier setting is lost.
    value = getDefaultValue();
}

void FloatParameter::setSkewForCentre (float centre)
{
    // Example: range 0..1000 and centre 100 give log 0.5 / log 0.1 ≈ 0.301, and 0.5 maps back to
    // 100; a centre outside the open range gives no finite positive skew, which setSkew ignores.
    if (maximum - minimum > 0.0f)
        setSkew (std::log (0.5f) / std::log ((centre - minimum) / (maximum - minimum)));
}
