/*
 * Binds a MultiSliderComponent to an array of parameters, with bar i driving parameter i. The
 * constructor takes the bar range and interval from the first parameter only. poll is run by
 * PollWhileVisible's timer and copies each parameter's real value into its bar. A bar edit goes
 * back as a normalised value through setValueUndoable. The drag callbacks open an undo transaction
 * and frame the host gesture around it.
 */
#include "GUI/kit/ParamsMultiSlider.h"

ParamsMultiSlider::ParamsMultiSlider (const juce::Array<PluginParameter*>& newParameters, juce::UndoManager* um)
    : PollWhileVisible (*this, 40, false),
      parameters (newParameters),
      undoManager (um)
{
    addAndMakeVisible (multiSlider);

    if (auto* first = parameters.getFirst())
    {
        const auto minimum = first->getMinimum();
        const auto maximum = juce::jmax (minimum, first->getMaximum());
        const auto steps = first->getNumSteps();
        // The interval is one step of the parameter's grid. A parameter with the default step
        // count, or with fewer than 2 steps, gets 0, which makes the slider continuous. Example:
        // minimum 0, maximum 1 and 5 steps give an interval of 0.25.
        const auto step = (steps == juce::AudioProcessor::getDefaultNumParameterSteps() || steps < 2) ? 0.0 : (double) (maximum - minimum) / (double) (steps - 1);

        multiSlider.setRange (minimum, maximum, step);
    }

    multiSlider.addListener (this);
}

ParamsMultiSlider::~ParamsMultiSlider()
{
    multiSlider.removeListener (this);
}

void ParamsMultiSlider::resized()
{
    multiSlider.setBounds (getLocalBounds());
}

void ParamsMultiSlider::poll()
{
    // A bar with no matching parameter is skipped, because the Array's operator[] returns null out
    // of range.
    for (int i = 0; i < multiSlider.getNumSliders(); ++i)
        if (auto* p = parameters[i])
            multiSlider.setValue (i, (double) p->getRealValue());
}

void ParamsMultiSlider::multiSliderValueChanged (MultiSliderComponent*, juce::Slider* bar, int index)
{
    auto* p = parameters[index];

    if (p == nullptr || bar == nullptr)
        return;

    // The bar's position as a proportion of its own range is the normalised value the parameter is
    // given.
    p->setValueUndoable ((float) bar->valueToProportionOfLength (bar->getValue()), undoManager);

    sendChangeMessage();   // posts only when somebody listens
}

void ParamsMultiSlider::multiSliderDragStarted (MultiSliderComponent*, juce::Slider*, int index)
{
    if (auto* p = parameters[index])
    {
        if (undoManager != nullptr)
            undoManager->beginNewTransaction();

        p->beginChangeGesture();
    }
}

void ParamsMultiSlider::multiSliderDragEnded (MultiSliderComponent*, juce::Slider*, int index)
{
    if (auto* p = parameters[index])
        p->endChangeGesture();
}
