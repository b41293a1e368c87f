/*
 * Formats pan values: the parameter's own text wins, otherwise a number with at most two decimals
 * followed by a side letter.
 */
#include "GUI/editor/PanningSlider.h"

PanningSlider::PanningSlider (PluginParameter& panParameter, SliderStyle style, TextEntryBoxPosition textBoxPosition,
                              juce::UndoManager* undo)
    : ParamSlider (panParameter, style, textBoxPosition, undo),
      pan (panParameter)
{
}

juce::String PanningSlider::getTextFromValue (double value)
{
    const auto mapped = pan.getTextForValue ((float) value);

    if (mapped.isNotEmpty())
        return mapped;

    // Example with two or more decimals: -0.5 gives "-0.50 L". With none, 2.5 rounds half to even
    // to "2 R", and 0 gives "0 " with an empty side.
    const auto decimals = juce::jmin (2, getNumDecimalPlacesToDisplay());
    const auto number = decimals > 0 ? juce::String (value, decimals)
                                     : juce::String ((juce::int64) PluginParameter::roundHalfEven (value));
    const auto side = value > 0.0 ? "R" : (value < 0.0 ? "L" : "");

    return number + " " + side;
}
