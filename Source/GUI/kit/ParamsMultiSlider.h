#pragma once

#include "GUI/kit/MultiSliderComponent.h"
#include "GUI/kit/PollWhileVisible.h"
#include "parameters/PluginParameter.h"

/**
    Eight bars for eight parameters (the sub-harmonic levels). Each bar's edit
    is one undo transaction framed by that parameter's host gesture; while its
    own visible flag is set it follows the parameters every 40 ms (unchanged
    values repaint nothing). A change broadcaster for its users.

    Threads: message thread only. The parameters and the undo manager must outlive it.
*/
class ParamsMultiSlider : public juce::Component,
                          public PollWhileVisible,
                          private MultiSliderComponent::Listener,
                          public juce::ChangeBroadcaster
{
public:
    ParamsMultiSlider (const juce::Array<PluginParameter*>& parameters, juce::UndoManager* undoManager);
    ~ParamsMultiSlider() override;

    MultiSliderComponent& getMultiSlider() noexcept { return multiSlider; }

    /** One follow step (what the 40 ms poll does while visible; the first comes at the first tick). */
    void syncFromParameters() { poll(); }
    bool isFollowing() const noexcept { return isPolling(); }

    void resized() override;

private:
    void poll() override;
    void multiSliderValueChanged (MultiSliderComponent*, juce::Slider*, int index) override;
    void multiSliderDragStarted (MultiSliderComponent*, juce::Slider*, int index) override;
    void multiSliderDragEnded (MultiSliderComponent*, juce::Slider*, int index) override;

    juce::Array<PluginParameter*> parameters;
    MultiSliderComponent multiSlider;
    juce::UndoManager* undoManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamsMultiSlider)
};
