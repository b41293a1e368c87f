/*
 * Turns a row of buttons into a radio group for a stepped parameter: button i writes i / (steps −
 * 1) as one undo transaction, and a 40 ms timer toggles on the button of the parameter's current
 * step. Buttons beyond the step count are not used, and null entries keep their place so indices
 * match steps.
 */
#include "GUI/kit/ParamTab.h"

ParamTab::ParamTab (const juce::Array<juce::Button*>& newButtons, PluginParameter& p,
                    int radioGroupId, juce::UndoManager* um)
    : parameter (p),
      undoManager (um)
{
    const auto steps = parameter.getNumSteps();
    jassert (steps != juce::AudioProcessor::getDefaultNumParameterSteps() && steps > 1);

    // A continuous or single-step parameter gets 0 steps, so no buttons are taken and the click
    // and timer paths do nothing.
    numSteps = (steps != juce::AudioProcessor::getDefaultNumParameterSteps() && steps > 1) ? steps : 0;

    for (int i = 0; i < juce::jmin (numSteps, newButtons.size()); ++i)
    {
        auto* b = newButtons.getUnchecked (i);

        if (b == nullptr)
        {
            buttons.add (nullptr);
            continue;
        }

        b->setRadioGroupId (radioGroupId);
        b->removeListener (this);
        b->addListener (this);
        b->setTriggeredOnMouseDown (true);
        buttons.add (b);
    }

    startTimer (40);
}

ParamTab::~ParamTab()
{
    // Null entries are skipped.
    for (auto& ref : buttons)
        if (auto* b = dynamic_cast<juce::Button*> (ref.get()))
            b->removeListener (this);

    stopTimer();
}

int ParamTab::getCurrentStep() const
{
    if (numSteps < 2)
        return 0;

    // The step from the parameter's minimum, so that a range not starting at 0
    // still finds its first button at index 0.
    const auto step = (parameter.getMaximum() - parameter.getMinimum()) / (float) (numSteps - 1);
    // Example: a range of 1 to 4 with 4 steps gives a step of 1, and a real value of 3 gives index
    // 2.
    const auto index = PluginParameter::roundHalfEven ((double) ((parameter.getRealValue() - parameter.getMinimum()) / step));
    return juce::jlimit (0, numSteps - 1, (int) index);
}

void ParamTab::buttonClicked (juce::Button* b)
{
    // Only the button turned on writes; a button turned off, as the radio group does to the
    // others, is ignored.
    if (b == nullptr || ! b->getToggleState() || numSteps < 2)
        return;

    int position = -1;

    for (int i = 0; i < buttons.size(); ++i)
        if (buttons.getReference (i).get() == b)
            position = i;

    if (position < 0)
        return;

    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    parameter.beginChangeGesture();
    parameter.setValueUndoable ((float) position / (float) (numSteps - 1), undoManager);
    parameter.endChangeGesture();
}

void ParamTab::timerCallback()
{
    const auto k = getCurrentStep();

    // With fewer buttons than steps, a step without a button selects nothing.
    if (! juce::isPositiveAndBelow (k, buttons.size()))
        return;

    if (auto* b = dynamic_cast<juce::Button*> (buttons.getReference (k).get()))
        if (! b->getToggleState())
            b->setToggleState (true, juce::dontSendNotification);
}
