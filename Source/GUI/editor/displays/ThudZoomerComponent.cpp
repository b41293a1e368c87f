/*
 * Builds a zoom control from a rotary-drag percentage slider between minus and plus image buttons.
 * A button click moves the slider through steppedValue with an async notification. Every slider
 * change, whether from a drag or a button, reaches sliderValueChanged, which hands each registered
 * Listener the percentage divided by 100. resized takes the interface scale from a ThudLookAndFeel
 * when one is in effect, passes it on to the slider's own number look-and-feel, and lays the parts
 * out in a row or a column.
 */
#include "GUI/editor/displays/ThudZoomerComponent.h"

#include "BuiltInPictures.h"
#include "GUI/kit/ThudLookAndFeel.h"

ThudZoomerComponent::ThudZoomerComponent (const juce::String& name)
    : juce::Component (name),
      minusButton ("zoomerMinusButton", BuiltInPictures::zoomerMinusButton(), true),
      plusButton ("zoomerPlusButton", BuiltInPictures::zoomerPlusButton(), true)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxAbove, false, 0, 0);
    slider.setRange (minimumPercent, maximumPercent, 1.0);
    slider.setTextValueSuffix (" %");
    slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff808080));
    slider.setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (0xff808080));
    slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff000000));
    // The slider draws with the member look-and-feel, whose scale resized keeps in step with the
    // interface.
    slider.setLookAndFeel (&numberLookAndFeel);
    slider.addListener (this);
    addAndMakeVisible (slider);

    for (auto* button : { &minusButton, &plusButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }
}

ThudZoomerComponent::~ThudZoomerComponent()
{
    // Detaches the slider from the member look-and-feel so that no component still refers to it
    // once it goes.
    slider.setLookAndFeel (nullptr);
}

void ThudZoomerComponent::addListener (Listener* l) { listeners.addIfNotAlreadyThere (l); }
void ThudZoomerComponent::removeListener (Listener* l) { listeners.removeAllInstancesOf (l); }

void ThudZoomerComponent::resized()
{
    auto scale = 1.0f;
    if (auto* laf = dynamic_cast<ThudLookAndFeel*> (&getLookAndFeel()))
        scale = laf->scale;
    numberLookAndFeel.scale = scale;

    const auto w = getWidth(), h = getHeight();
    // Button thickness is 11 px times the scale, so scale 2 gives 22.
    const auto d = juce::roundToInt (11.0f * scale);

    if (w > h)
    {
        // Example: w 100, h 20 and scale 1 give minus at 0..11, plus at 89..100 and a slider 78
        // wide. With w 15, minus is 11 wide, plus is 4 and the slider has zero width.
        const auto minusWidth = juce::jmin (w, d);
        const auto plusWidth = juce::jmin (w - minusWidth, d);
        // Clears the quarter turn that an earlier upright layout left on the buttons.
        minusButton.setTransform ({});
        plusButton.setTransform ({});
        minusButton.setBounds (0, 0, minusWidth, h);
        plusButton.setBounds (w - plusWidth, 0, plusWidth, h);
        slider.setBounds (minusWidth, 0, w - minusWidth - plusWidth, h);
    }
    else
    {
        const auto plusHeight = juce::jmin (h - d, d);
        plusButton.setBounds (0, 0, w, plusHeight);
        minusButton.setBounds (0, h - d, d, d);

        // Each button is turned a quarter turn anticlockwise about its own centre.
        for (auto* button : { &minusButton, &plusButton })
            button->setTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi,
                                                                   (float) button->getBounds().getCentreX(),
                                                                   (float) button->getBounds().getCentreY()));

        slider.setBounds (0, plusHeight, w, juce::jmax (0, h - d - plusHeight));
    }
}

void ThudZoomerComponent::sliderValueChanged (juce::Slider*)
{
    const auto factor = (float) (slider.getValue() * 0.01);

    // Walks backwards and clamps the index at each step, so a listener removed during a call never
    // leaves the index past the end.
    for (int i = listeners.size(); --i >= 0;)
    {
        i = juce::jmin (i, listeners.size() - 1);
        if (i >= 0)
            listeners.getUnchecked (i)->zoomChanged (this, factor);
    }
}

double ThudZoomerComponent::steppedValue (double value, bool up)
{
    // Truncates to a whole step before stepping: 250 up gives 300, 300 down gives 200, and 5000 up
    // is held at 5000.
    const auto base = (double) ((int) (value / buttonStep) * buttonStep);
    return juce::jlimit ((double) minimumPercent, (double) maximumPercent, base + (up ? buttonStep : -buttonStep));
}

void ThudZoomerComponent::buttonClicked (juce::Button* button)
{
    slider.setValue (steppedValue (slider.getValue(), button == &plusButton), juce::sendNotificationAsync);
}
