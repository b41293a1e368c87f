#pragma once

#include "GUI/kit/ParamSlider.h"

/**
    A pan knob: its text is the parameter's own text for the value when it has
    one, otherwise the signed value followed by a space and the side, "L" below
    0 and "R" above ("-0.50 L", "0.25 R", "0 " at the centre with no decimals).

    Threads: message thread only.
*/
class PanningSlider : public ParamSlider
{
public:
    PanningSlider (PluginParameter& parameter, SliderStyle style, TextEntryBoxPosition textBoxPosition,
                   juce::UndoManager* undoManager);

    juce::String getTextFromValue (double value) override;

private:
    PluginParameter& pan;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanningSlider)
};
