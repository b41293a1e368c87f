/*
 * Builds a strip's number field from a rotary-drag slider, drawn by its own
 * EQNumberSliderLookAndFeel, set between two arrow buttons. setColour recolours the slider text
 * and rebuilds the four arrow images of each button. resized passes the look-and-feel scale on,
 * and each arrow click moves the slider by one interval with an asynchronous notification.
 */
#include "GUI/editor/EqNumberBox.h"

#include "GUI/kit/ThudLookAndFeel.h"

namespace
{
/** A regular triangle in the unit square pointing left (right when turned a half turn more). */
std::unique_ptr<juce::Drawable> arrow (juce::Colour colour, bool pointsRight)
{
    juce::Path triangle;
    // The vertices lie on a circle of radius 1 about (0.5, 0.5), the first straight up; the 30
    // degree turn brings one vertex to the left, and ImageFitted scales the shape to the button.
    triangle.addTriangle (0.5f, -0.5f,
                          0.5f + std::sin (juce::MathConstants<float>::twoPi / 3.0f), 0.5f - std::cos (juce::MathConstants<float>::twoPi / 3.0f),
                          0.5f + std::sin (2.0f * juce::MathConstants<float>::twoPi / 3.0f), 0.5f - std::cos (2.0f * juce::MathConstants<float>::twoPi / 3.0f));
    const auto turn = juce::degreesToRadians (30.0f) + (pointsRight ? juce::MathConstants<float>::pi : 0.0f);
    triangle.applyTransform (juce::AffineTransform::rotation (turn, 0.5f, 0.5f));

    auto shape = std::make_unique<juce::DrawablePath>();
    shape->setPath (triangle);
    shape->setFill (colour);
    return shape;
}
}

EqNumberBox::EqNumberBox()
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxAbove, false, 0, 0);
    slider.setLookAndFeel (&numberLookAndFeel);
    addAndMakeVisible (slider);

    for (auto* button : { &leftArrow, &rightArrow })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    setColour (juce::Colour (0xff808080));
}

EqNumberBox::~EqNumberBox()
{
    // Clears the slider's pointer to the member look-and-feel before either is destroyed.
    slider.setLookAndFeel (nullptr);
}

void EqNumberBox::setColour (juce::Colour c)
{
    slider.setColour (juce::Slider::textBoxTextColourId, c.withAlpha ((juce::uint8) 0xe6));
    slider.setColour (juce::Slider::textBoxHighlightColourId, c);

    const auto disabled = juce::Colour (0xff3c3c3c);   // the grid's grey 0x55 at five sevenths

    for (auto* button : { &leftArrow, &rightArrow })
    {
        const auto right = button == &rightArrow;
        // The hover and pressed images use the same full colour; setImages keeps its own copies,
        // so these temporaries may be freed at the end of the loop.
        const auto normal = arrow (c.withAlpha ((juce::uint8) 0x7f), right);
        const auto over = arrow (c, right);
        const auto down = arrow (c, right);
        const auto off = arrow (disabled, right);
        button->setImages (normal.get(), over.get(), down.get(), off.get());
    }
}

void EqNumberBox::resized()
{
    if (auto* laf = dynamic_cast<ThudLookAndFeel*> (&getLookAndFeel()))
        scale = laf->scale;
    // The scale reaches the slider's look-and-feel only through resizing.
    numberLookAndFeel.scale = scale;

    const auto w = (float) getWidth(), h = (float) getHeight();
    slider.setBounds (juce::Rectangle<float> (0.1f * w, 0.2f * h, 0.8f * w, 0.6f * h).toNearestInt());
    leftArrow.setBounds (juce::Rectangle<float> (0.0f, 0.12f * h, 0.17f * w, 0.7f * h).toNearestInt());
    rightArrow.setBounds (juce::Rectangle<float> (w - 0.15f * w, 0.12f * h, 0.17f * w, 0.7f * h).toNearestInt());
}

void EqNumberBox::buttonClicked (juce::Button* button)
{
    // The slider clamps and snaps the new value, so with an interval of 0 a click changes nothing;
    // the async notification reaches listeners later through the message queue.
    const auto step = slider.getInterval();
    slider.setValue (slider.getValue() + (button == &rightArrow ? step : -step), juce::sendNotificationAsync);
}
