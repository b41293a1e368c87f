#include "GUI/editor/PanningSlider.h"

PanningSlider::PanningSlider (PluginParameter& parameter, SliderStyle style, TextEntryBoxPosition textBoxPosition,
                              juce::UndoManager* undoManager)
    : ParamSlider (parameter, style, textBoxPosition, undoManager),
      pan (parameter)
{
}

juce::String PanningSlider::getTextFromValue (double value)
{
    const auto mapped = pan.getTextForValue ((float) value);

    if (mapped.isNotEmpty())
        return mapped;

    const auto decimals = juce::jmin (2, getNumDecimalPlacesToDisplay());
    const auto number = decimals > 0 ? juce::String (value, decimals)
                                     : juce::String ((juce::int64) PluginParameter::roundHalfEven (value));
    const auto side = value > 0.0 ? "R" : (value < 0.0 ? "L" : "");

    return number + " " + side;
}
