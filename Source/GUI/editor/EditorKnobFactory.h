#pragma once

#include "GUI/kit/ParamSlider.h"

#include <memory>

/**
    Builds the editor's knobs: a ParamSlider (or a PanningSlider or
    PitchParamsKnob) on a parameter, rotary dragged horizontally or vertically,
    without a text box, with the undo manager, named, made visible and added on
    top of the parent's children. The caller owns the knob.

    showValueBubbleInside keeps a control's value bubble (shown while dragging)
    inside the window: a bubble of its own on the desktop is cut at the window's
    edge by hosts and window systems that clip to the plug-in's window.

    Threads: message thread only.
*/
struct EditorKnobFactory
{
    static void showValueBubbleInside (juce::Slider& slider, juce::Component& window)
    {
        slider.setPopupDisplayEnabled (true, false, &window, 2000);
    }

    template <typename Knob = ParamSlider>
    static std::unique_ptr<Knob> make (juce::Component& parent, PluginParameter& parameter,
                                       const juce::String& name, juce::UndoManager* undoManager)
    {
        auto knob = std::make_unique<Knob> (parameter, juce::Slider::RotaryHorizontalVerticalDrag,
                                            juce::Slider::NoTextBox, undoManager);
        knob->setName (name);
        showValueBubbleInside (*knob, parent);
        parent.addAndMakeVisible (*knob);
        return knob;
    }
};
