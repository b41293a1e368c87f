#pragma once

#include "parameters/PluginParameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A radio group of buttons for a stepped parameter: button i stands for step i
    (value = minimum + i x step). Clicking a button writes its step as one undo
    step framed by the host gesture; every 40 ms, for the object's whole life,
    the button of the parameter's step is switched on. The buttons belong to
    their creator; one that is deleted is skipped. Extra buttons beyond the step
    count are left alone, and a step without a button shows none.

    Threads: message thread only. The parameter and the undo manager must outlive it.
*/
class ParamTab : private juce::Button::Listener,
                 private juce::Timer
{
public:
    ParamTab (const juce::Array<juce::Button*>& buttons, PluginParameter& parameter,
              int radioGroupId, juce::UndoManager* undoManager);
    ~ParamTab() override;

    /** The step the parameter is at now (0-based, limited to the steps). */
    int getCurrentStep() const;

    void syncFromParameter() { timerCallback(); }

private:
    void buttonClicked (juce::Button*) override;
    void timerCallback() override;

    juce::Array<juce::WeakReference<juce::Component>> buttons;
    PluginParameter& parameter;
    juce::UndoManager* undoManager;
    int numSteps = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamTab)
};
