/*
 * Implements the shared base of host parameters. Subclasses store the normalised value through
 * setNormalisedValue, and setValue tells this class's own listeners only when the value changed.
 * The undo actions and setValueUndoable pair setValue with JUCE's host notification. Whole real
 * values can map to texts, and classic-locale number formatting is the fallback.
 */
#include "parameters/PluginParameter.h"
#include "engine/Rounding.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

PluginParameter::ModifyParamAction::ModifyParamAction (PluginParameter& p, float newV, float oldV)
    : parameter (p), newValue (newV), oldValue (oldV)
{
}

bool PluginParameter::ModifyParamAction::perform()
{
    parameter.setValue (newValue);
    // This is the same pair as setValueNotifyingHost: store the value, then tell the host.
    parameter.sendValueChangedMessageToListeners (newValue);
    return true;
}

bool PluginParameter::ModifyParamAction::undo()
{
    parameter.setValue (oldValue);
    parameter.sendValueChangedMessageToListeners (oldValue);
    return true;
}

//==============================================================================
PluginParameter::PluginParameter (const juce::String& identifier, const juce::String& displayName,
                                  float minimumValue, float maximumValue, const juce::String& unit)
    : juce::AudioProcessorParameterWithID (juce::ParameterID { identifier, 1 }, displayName,
                                           juce::AudioProcessorParameterWithIDAttributes().withLabel (unit)),
      minimum (minimumValue),
      maximum (maximumValue)
{
    // convertTo0to1 divides by the range, so the range must be positive.
    jassert (maximum > minimum);
}

PluginParameter::~PluginParameter() = default;

void PluginParameter::setValue (float newNormalisedValue)
{
    if (setNormalisedValue (newNormalisedValue))
        callValueListeners (getValue());
}

float PluginParameter::getDefaultValue() const
{
    return defaultValue.load();
}

juce::String PluginParameter::getName (int maximumStringLength) const
{
    // A negative length is treated as zero and yields an empty name.
    return name.substring (0, juce::jmax (0, maximumStringLength));
}

juce::String PluginParameter::getText (float normalisedValue, int) const
{
    const auto real = convertFrom0to1 (normalisedValue);
    const auto mapped = getTextForValue (real);

    // A mapped text such as "on" wins over the number.
    return mapped.isNotEmpty() ? mapped : formatNumber (real);
}

bool PluginParameter::isAutomatable() const { return automatable; }
bool PluginParameter::isMetaParameter() const { return meta; }

float PluginParameter::convertFrom0to1 (float normalisedValue) const
{
    return minimum + (maximum - minimum) * normalisedValue;
}

float PluginParameter::convertTo0to1 (float realValue) const
{
    return (realValue - minimum) / (maximum - minimum);
}

void PluginParameter::setDefaultValue (float newDefault)
{
    if (! std::isfinite (newDefault))
        return;

    newDefault = juce::jlimit (0.0f, 1.0f, newDefault);

    // An unchanged default tells no listener.
    if (newDefault == defaultValue.load())
        return;

    defaultValue = newDefault;
    const auto real = (double) convertFrom0to1 (newDefault);

    // Walks backwards and clamps the index to the current size after each callback, so listeners
    // removed during a callback never push it past the end.
    for (int i = listeners.size(); --i >= 0;)
    {
        if (auto* l = listeners[i])
            l->parameterDefaultChanged (this, real, (double) newDefault);

        i = juce::jmin (i, listeners.size());
    }
}

void PluginParameter::setTextForValue (int value, const juce::String& text)
{
    valueTexts.set (value, text);
}

bool PluginParameter::findValueForText (const juce::String& text, int& value) const
{
    // Linear scan over the map; when two values share a text, which one is returned depends on the
    // map's order.
    for (juce::HashMap<int, juce::String>::Iterator it (valueTexts); it.next();)
    {
        if (it.getValue() == text)
        {
            value = it.getKey();
            return true;
        }
    }

    return false;
}

juce::String PluginParameter::getTextForValue (float realValue) const
{
    if (! std::isfinite (realValue))
        return {};

    // Ties go to even, so 2.5 looks up 2 and 3.5 looks up 4.
    const auto key = roundHalfEven ((double) realValue);

    if (std::abs (key) > (double) std::numeric_limits<int>::max())
        return {};

    // A value with no text yields an empty string, and getText then falls back to the number.
    return valueTexts[(int) key];
}

void PluginParameter::addListener (Listener* listener)
{
    // Null is ignored, and a listener is added only once.
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void PluginParameter::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void PluginParameter::setValueUndoable (float newNormalisedValue, juce::UndoManager* undoManager)
{
    if (undoManager != nullptr)
    {
        // The current value is captured as the undo target; the undo manager performs the action
        // at once and keeps it.
        undoManager->perform (new ModifyParamAction (*this, newNormalisedValue, getValue()));
        return;
    }

    setValue (newNormalisedValue);
    sendValueChangedMessageToListeners (newNormalisedValue);
}

void PluginParameter::setRealValueUndoable (float newRealValue, juce::UndoManager* undoManager)
{
    // The subclass's own mapping turns the real value into normalised form.
    setValueUndoable (convertTo0to1 (newRealValue), undoManager);
}

double PluginParameter::roundHalfEven (double value) noexcept
{
    return Rounding::halfEven (value);
}

juce::String PluginParameter::formatNumber (double realValue) const
{
    // The classic locale, whatever the host's: a comma-decimal locale would
    // otherwise write a text that reads back as another value.
    std::ostringstream stream;
    stream.imbue (std::locale::classic());

    if (decimals > 0)
        stream << std::fixed << std::setprecision (juce::jmin (decimals, 20));

    stream << realValue;
    return juce::String (stream.str()) + " " + getLabel();
}

bool PluginParameter::parseNumber (const juce::String& text, double& result)
{
    // The leading number as a classic-locale input stream reads it; trailing
    // text such as a unit is ignored.
    std::istringstream stream (text.trimStart().toStdString());
    stream.imbue (std::locale::classic());

    double number = 0.0;

    // "12 dB" reads as 12. Text with no leading number fails, and result is written only on
    // success.
    if (! (stream >> number) || ! std::isfinite (number))
        return false;

    result = number;
    return true;
}

void PluginParameter::callValueListeners (float normalisedValue)
{
    // Derived once, so every listener sees the same real value.
    const auto real = (double) convertFrom0to1 (normalisedValue);

    for (int i = listeners.size(); --i >= 0;)
    {
        if (auto* l = listeners[i])
            l->parameterValueChanged (this, real, (double) normalisedValue);

        i = juce::jmin (i, listeners.size());
    }
}
