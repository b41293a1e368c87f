#pragma once

#include "parameters/PluginParameter.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>

/**
    A drop-down list of a stepped parameter: one item per step whose value text
    is not empty, item id = step + 1, so that a step without a text shifts no
    other item. A selection is one undo transaction framed by the host gesture.

    It listens to the parameter. A change made on the message thread updates the
    box at once; a change on any other thread (audio, host) only raises an atomic
    flag, which a message-thread timer of the box reads (the audio thread posts no
    message); the hand-over stops when the box is deleted.

    Threads: message thread, except parameterValueChanged (any thread).
    The parameter and the undo manager must outlive it.
*/
class ParamComboBox : public juce::Component,
                      private juce::ComboBox::Listener,
                      private PluginParameter::Listener
{
public:
    /** A continuous parameter cannot be listed: it is refused (with an assertion)
        and the box stays empty. */
    ParamComboBox (const juce::String& name, PluginParameter& parameter, juce::UndoManager* undoManager);
    ~ParamComboBox() override;

    juce::ComboBox& getComboBox() noexcept { return *comboBox; }
    const juce::ComboBox& getComboBox() const noexcept { return *comboBox; }
    PluginParameter& getParameter() const noexcept { return parameter; }

    /** Shows the parameter's current step (message thread). */
    void updateFromParameter();

    /** True while a change made on another thread waits for the message thread. */
    bool isUpdatePending() const noexcept { return pendingUpdate.pending.load(); }

    void resized() override;

private:
    /** The hand-over from other threads: a flag, read every 40 ms on the message thread. */
    struct PendingUpdate : public juce::Timer
    {
        explicit PendingUpdate (ParamComboBox& o) : owner (o) {}
        ~PendingUpdate() override { stopTimer(); }
        void timerCallback() override
        {
            if (pending.exchange (false)) owner.updateFromParameter();
        }

        ParamComboBox& owner;
        std::atomic<bool> pending { false };
    };

    void comboBoxChanged (juce::ComboBox*) override;
    void parameterValueChanged (PluginParameter*, double, double) override;

    int getCurrentStep() const;

    std::unique_ptr<juce::ComboBox> comboBox;
    PluginParameter& parameter;
    juce::UndoManager* undoManager;
    int numSteps = 0;
    PendingUpdate pendingUpdate { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamComboBox)
};
