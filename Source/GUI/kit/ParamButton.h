#pragma once

#include "GUI/kit/PollWhileVisible.h"
#include "parameters/PluginParameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    An on/off button bound to one parameter. It owns the button it is given
    (normally a StripImageToggle, which toggles itself), writes 1 or 0 (the
    other way round when inverted) as one undo step framed by the host gesture,
    and follows the parameter every 40 ms while its own visible flag is set.

    Threads: message thread only. The parameter and the undo manager must outlive it.
*/
class ParamButton : public juce::Component,
                    public PollWhileVisible,
                    private juce::Button::Listener
{
public:
    ParamButton (const juce::String& name, juce::Button* button, PluginParameter& parameter,
                 juce::UndoManager* undoManager, bool inverted);
    ~ParamButton() override;

    juce::Button& getButton() const noexcept { return *button; }
    PluginParameter& getParameter() const noexcept { return parameter; }
    bool isInverted() const noexcept { return inverted; }

    /** One follow step (what the 40 ms poll does while visible). */
    void syncFromParameter() { poll(); }
    bool isFollowing() const noexcept { return isPolling(); }

    void resized() override;

private:
    void buttonClicked (juce::Button*) override;
    void poll() override;

    std::unique_ptr<juce::Button> button;
    PluginParameter& parameter;
    juce::UndoManager* undoManager;
    const bool inverted;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamButton)
};
