/*
 * Binds an owned toggle button to one parameter: a press writes 1 or 0 (reversed when inverted) as
 * one undo step, and the 40 ms poll sets the toggle from the parameter.
 */
#include "GUI/kit/ParamButton.h"

ParamButton::ParamButton (const juce::String& name, juce::Button* b, PluginParameter& p,
                          juce::UndoManager* um, bool shouldInvert)
    : juce::Component (name),
      PollWhileVisible (*this, 40, true),
      button (b),
      parameter (p),
      undoManager (um),
      inverted (shouldInvert)
{
    jassert (button != nullptr);

    setPaintingIsUnclipped (true);
    addAndMakeVisible (button.get());
    // Acting on press, not release, makes the parameter change as soon as the button goes down.
    button->setTriggeredOnMouseDown (true);
    button->addListener (this);
    button->setWantsKeyboardFocus (false);
}

ParamButton::~ParamButton()
{
    button->removeListener (this);
}

void ParamButton::resized()
{
    button->setBounds (getLocalBounds());
}

void ParamButton::buttonClicked (juce::Button* b)
{
    // Example: an inverted button that toggles on writes 0.
    const auto on = b->getToggleState() != inverted;

    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    parameter.beginChangeGesture();
    parameter.setValueUndoable (on ? 1.0f : 0.0f, undoManager);
    parameter.endChangeGesture();
}

void ParamButton::poll()
{
    const auto value = parameter.getValue();
    // A value of exactly 0.5 shows as off in both directions.
    const auto on = inverted ? value < 0.5f : value > 0.5f;

    // dontSendNotification keeps buttonClicked from firing, so following the parameter never
    // writes it back or adds an undo step.
    if (on != button->getToggleState())
        button->setToggleState (on, juce::dontSendNotification);
}
