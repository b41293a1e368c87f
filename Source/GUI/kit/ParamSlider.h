#pragma once

#include "GUI/kit/PollWhileVisible.h"
#include "GUI/kit/StripImageSlider.h"
#include "parameters/PluginParameter.h"

/**
    A slider or knob bound to one plug-in parameter.

    A user edit is one undo transaction framed by the parameter's host gesture:
    startedDragging opens both, every valueChanged sets the parameter through the
    undo manager, stoppedDragging ends the gesture. While its own visible flag is
    set it follows the parameter every 40 ms, without undo steps, ignoring
    differences up to a quarter of its step. A right press does nothing here (the
    editor opens its MIDI-learn menu).

    Threads: message thread only. The parameter and the undo manager must outlive it.
*/
class ParamSlider : public StripImageSlider,
                    public PollWhileVisible
{
public:
    ParamSlider (PluginParameter& parameter, SliderStyle style, TextEntryBoxPosition textBoxPosition,
                 juce::UndoManager* undoManager);
    ~ParamSlider() override;

    /** Keeps the range and sets the step. */
    void setInterval (double step);

    PluginParameter& getParameter() const noexcept { return parameter; }

    /** One follow step (what the 40 ms timer does). */
    void syncFromParameter() { poll(); }
    bool isFollowing() const noexcept { return isPolling(); }

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void startedDragging() override;
    void stoppedDragging() override;
    void valueChanged() override;
    double getValueFromText (const juce::String&) override;
    juce::String getTextFromValue (double) override;

private:
    void poll() override;

    PluginParameter& parameter;
    juce::UndoManager* undoManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamSlider)
};
