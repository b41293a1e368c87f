#pragma once

#include "GUI/kit/ParamSlider.h"

#include <memory>

/**
    Builds the editor's knobs: a ParamSlider (or a PanningSlider or
    PitchParamsKnob) on a parameter, rotary dragged horizontally or vertically,
    without a text box, with the undo manager, named, made visible and added on
    top of the parent's children. The caller owns the knob.

    Threads: message thread only.
*/
struct EditorKnobFactory
{
    template <typename Knob = ParamSlider>
    static std::unique_ptr<Knob> make (juce::Component& parent, PluginParameter& parameter,
                                       const juce::String& name, juce::UndoManager* undoManager)
    {
        auto knob = std::make_unique<Knob> (parameter, juce::Slider::RotaryHorizontalVerticalDrag,
                                            juce::Slider::NoTextBox, undoManager);
        knob->setName (name);
        parent.addAndMakeVisible (*knob);
        return knob;
    }
};
