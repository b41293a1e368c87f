/*
 * Connects a StripImageSlider to one parameter: the constructor copies range, suffix, skew,
 * default and step; a drag opens an undo transaction and host gesture, each value change writes
 * the parameter's 0–1 proportion, and the 40 ms poll moves the slider back to the parameter
 * without notification. Text goes both ways through the parameter.
 */
#include "GUI/kit/ParamSlider.h"

#include "parameters/FloatParameter.h"

#include <cmath>

ParamSlider::ParamSlider (PluginParameter& p, SliderStyle style, TextEntryBoxPosition textBoxPosition,
                          juce::UndoManager* um)
    : StripImageSlider (style, textBoxPosition),
      PollWhileVisible (*this, 40, true),
      parameter (p),
      undoManager (um)
{
    setPaintingIsUnclipped (true);
    // Shows the value popup while dragging and for 2000 ms on hover.
    setPopupDisplayEnabled (true, false, nullptr, 2000);

    const auto minimum = (double) parameter.getMinimum();
    const auto maximum = (double) parameter.getMaximum();
    // The range is first set continuous; a stepped parameter gets its interval below.
    setRange (minimum, maximum, 0.0);
    setTextValueSuffix (parameter.getLabel());

    if (auto* floatParameter = dynamic_cast<FloatParameter*> (&parameter))
        setSkewFactor ((double) floatParameter->getSkew(), false);

    setDoubleClickReturnValue (true, (double) parameter.convertFrom0to1 (parameter.getDefaultValue()),
                               juce::ModifierKeys::noModifiers);

    const auto steps = parameter.getNumSteps();

    // Example: a range of 0 to 10 with 11 steps gives an interval of 1.
    if (steps != juce::AudioProcessor::getDefaultNumParameterSteps() && steps > 1)
        setRange (minimum, maximum, (double) (parameter.getMaximum() - parameter.getMinimum()) / (double) (steps - 1));
}

ParamSlider::~ParamSlider() = default;

void ParamSlider::setInterval (double step)
{
    setRange (getMinimum(), getMaximum(), step);
}

//==============================================================================
void ParamSlider::mouseDown (const juce::MouseEvent& e)
{
    // Returning before Slider::mouseDown means a right press starts no drag, gesture or undo
    // transaction.
    if (e.mods.isRightButtonDown())
        return;

    juce::Slider::mouseDown (e);

    if (! getSliderSnapsToMousePosition())
    {
        const auto style = getSliderStyle();

        // Lets a linear drag go on past the screen edge when the slider does not jump to the
        // mouse.
        if (style == LinearHorizontal || style == LinearVertical || style == LinearBar || style == LinearBarVertical)
            e.source.enableUnboundedMouseMovement (true);
    }
}

void ParamSlider::startedDragging()
{
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    parameter.beginChangeGesture();
}

void ParamSlider::stoppedDragging()
{
    parameter.endChangeGesture();
}

void ParamSlider::valueChanged()
{
    // valueToProportionOfLength applies the slider's skew, so the parameter receives the 0–1
    // proportion the slider shows.
    parameter.setValueUndoable ((float) valueToProportionOfLength (getValue()), undoManager);
}

double ParamSlider::getValueFromText (const juce::String& text)
{
    int mapped = 0;

    // Text the parameter recognises maps to its value; anything else is parsed as a number by
    // Slider.
    if (parameter.findValueForText (text, mapped))
        return (double) mapped;

    return juce::Slider::getValueFromText (text);
}

juce::String ParamSlider::getTextFromValue (double value)
{
    return parameter.getText (parameter.convertTo0to1 ((float) value), 0);
}

//==============================================================================
void ParamSlider::poll()
{
    const auto real = (double) parameter.getRealValue();
    // Example: an interval of 1 gives a tolerance of 0.25; a continuous slider uses 1.0e-6.
    const auto tolerance = juce::jmax (getInterval() * 0.25, 1.0e-6);

    // The position is taken from the parameter's 0–1 value so that skew is respected, and
    // dontSendNotification keeps valueChanged from writing it back.
    if (std::abs (real - getValue()) > tolerance)
        setValue (proportionOfLengthToValue ((double) parameter.getValue()), juce::dontSendNotification);
}
