#pragma once

#include "GUI/kit/StripImageSlider.h"
#include "processor/PluginParameter.h"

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
                    public juce::ComponentMovementWatcher,
                    private juce::Timer
{
public:
    ParamSlider (PluginParameter& parameter, SliderStyle style, TextEntryBoxPosition textBoxPosition,
                 juce::UndoManager* undoManager);
    ~ParamSlider() override;

    /** Keeps the range and sets the step. */
    void setInterval (double step);

    PluginParameter& getParameter() const noexcept      { return parameter; }

    /** One follow step (what the 40 ms timer does). */
    void syncFromParameter()                            { timerCallback(); }
    bool isFollowing() const noexcept                   { return isTimerRunning(); }

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void startedDragging() override;
    void stoppedDragging() override;
    void valueChanged() override;
    double getValueFromText (const juce::String&) override;
    juce::String getTextFromValue (double) override;

    /** Called by the movement watcher when the showing state changes: syncs at
        once and every 40 ms while the slider's own visible flag is set. */
    void componentVisibilityChanged() override;

private:
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override {}
    void timerCallback() override;

    PluginParameter& parameter;
    juce::UndoManager* undoManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamSlider)
};
