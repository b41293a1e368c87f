/*
 * Lists a stepped parameter's steps in an owned ComboBox and writes a chosen step back as one undo
 * transaction. Parameter changes arrive through parameterValueChanged; on the message thread they
 * update the box directly, otherwise pendingUpdate's flag carries them to its timer.
 */
#include "GUI/kit/ParamComboBox.h"

#include <cmath>

namespace
{
// Caps the number of items so that a parameter with very many steps is not listed.
constexpr int maximumListedSteps = 4096;
}

ParamComboBox::ParamComboBox (const juce::String& name, PluginParameter& p, juce::UndoManager* um)
    : juce::Component (name),
      comboBox (std::make_unique<juce::ComboBox> (juce::String())),
      parameter (p),
      undoManager (um)
{
    addAndMakeVisible (comboBox.get());
    comboBox->addListener (this);
    comboBox->setWantsKeyboardFocus (false);

    const auto steps = parameter.getNumSteps();

    // A continuous parameter would list 2147483647 items.
    jassert (steps != juce::AudioProcessor::getDefaultNumParameterSteps() && steps <= maximumListedSteps);

    if (steps > 1 && steps <= maximumListedSteps)
    {
        numSteps = steps;

        for (int i = 0; i < numSteps; ++i)
        {
            // Example: a range of 0 to 3 with 4 steps asks for the texts of 0, 1, 2 and 3.
            const auto text = parameter.getTextForValue (parameter.getMinimum() + (float) i * (parameter.getMaximum() - parameter.getMinimum()) / (float) (numSteps - 1));

            if (text.isNotEmpty())
                comboBox->addItem (text, i + 1);
        }
    }

    // Shows the current step before listening, so the box is correct from the start.
    updateFromParameter();
    parameter.addListener (this);
    pendingUpdate.startTimer (40);
}

ParamComboBox::~ParamComboBox()
{
    parameter.removeListener (this);
    pendingUpdate.stopTimer();
    comboBox->removeListener (this);
    comboBox.reset();
}

int ParamComboBox::getCurrentStep() const
{
    if (numSteps < 2)
        return 0;

    const auto proportion = (double) parameter.getValue();
    // Example: 4 steps and value 0.5 give 1.5, which rounds half-even to step 2; out-of-range
    // results are clamped.
    return juce::jlimit (0, numSteps - 1, (int) PluginParameter::roundHalfEven (proportion * (numSteps - 1)));
}

void ParamComboBox::updateFromParameter()
{
    if (numSteps < 2)
        return;

    const auto id = getCurrentStep() + 1;

    // dontSendNotification keeps comboBoxChanged from writing the shown value back.
    if (comboBox->getSelectedId() != id)
        comboBox->setSelectedId (id, juce::dontSendNotification);
}

void ParamComboBox::resized()
{
    comboBox->setBounds (getLocalBounds());
}

void ParamComboBox::comboBoxChanged (juce::ComboBox* box)
{
    if (box != comboBox.get() || numSteps < 2)
        return;

    const auto step = juce::jlimit (0, numSteps - 1, box->getSelectedId() - 1);
    // Example: step 2 of 4 writes 2 / 3 ≈ 0.667.
    const auto value = (float) step / (float) (numSteps - 1);

    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    parameter.beginChangeGesture();
    parameter.setValueUndoable (value, undoManager);
    parameter.endChangeGesture();
}

void ParamComboBox::parameterValueChanged (PluginParameter*, double, double)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // Clears any waiting flag, because the box is brought up to date here.
        pendingUpdate.pending = false;
        updateFromParameter();
    }
    else
    {
        pendingUpdate.pending = true;
    }
}
