#include "GUI/kit/NumberSliderLookAndFeel.h"

namespace
{
const juce::Colour disabledNumberColour (0xff3c3c3c);
}

//==============================================================================
void NumberSliderLookAndFeel::SliderLabelComp::mouseEnter (const juce::MouseEvent&) { repaint(); }
void NumberSliderLookAndFeel::SliderLabelComp::mouseExit (const juce::MouseEvent&) { repaint(); }

void NumberSliderLookAndFeel::SliderLabelComp::mouseDown (const juce::MouseEvent& e)
{
    if (auto* slider = getSlider())
    {
        slider->mouseDown (e.getEventRelativeTo (slider));
        repaint();
        return;
    }

    juce::Label::mouseDown (e);
}

void NumberSliderLookAndFeel::SliderLabelComp::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* slider = getSlider())
        slider->mouseDrag (e.getEventRelativeTo (slider));
    else
        juce::Label::mouseDrag (e);
}

void NumberSliderLookAndFeel::SliderLabelComp::mouseUp (const juce::MouseEvent& e)
{
    juce::Component::SafePointer<juce::Label> self (this);
    auto* slider = getSlider();

    juce::Label::mouseUp (e);

    if (slider != nullptr && self != nullptr)
    {
        slider->mouseUp (e.getEventRelativeTo (slider));
        repaint();
    }
}

void NumberSliderLookAndFeel::SliderLabelComp::mouseDoubleClick (const juce::MouseEvent& e)
{
    auto* slider = getSlider();

    if (isEditableOnDoubleClick() && isEnabled() && ! e.mods.isPopupMenu())
        showEditor();

    if (slider != nullptr)
        slider->mouseDoubleClick (e.getEventRelativeTo (slider));
}

void NumberSliderLookAndFeel::SliderLabelComp::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (auto* slider = getSlider())
        slider->mouseWheelMove (e.getEventRelativeTo (slider), wheel);
    else
        juce::Label::mouseWheelMove (e, wheel);
}

//==============================================================================
juce::Colour NumberSliderLookAndFeel::getNumberColour (juce::Slider& slider)
{
    if (! slider.isEnabled())
        return disabledNumberColour;

    if (slider.isMouseButtonDown (true) || slider.isMouseOver (true))
        return slider.findColour (juce::Slider::textBoxHighlightColourId);

    return slider.findColour (juce::Slider::textBoxTextColourId);
}

void NumberSliderLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    auto* slider = label.findParentComponentOfClass<juce::Slider>();

    if (slider == nullptr)
    {
        LookAndFeel_V3::drawLabel (g, label);
        return;
    }

    const auto font = getNumberFont (*slider);

    if (label.getFont() != font)
        label.setFont (font);

    const auto text = slider->getTextFromValue (slider->getValue());
    const auto width = label.getWidth();
    const auto height = label.getHeight();
    const auto textWidth = font.getStringWidthFloat (text);

    g.setColour (getNumberColour (*slider));
    g.setFont (font);

    if (width >= height)
    {
        const auto left = juce::roundToInt (((float) width - textWidth) * 0.5f);
        g.drawText (text, left, 0, width, height, juce::Justification::left, false);
    }
    else
    {
        const auto offset = juce::roundToInt (((float) height - textWidth) * 0.5f);

        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi)
                            .translated (0.0f, (float) (height - offset)));
        g.drawText (text, 0, 0, height, width, juce::Justification::topLeft, false);
    }
}

juce::Label* NumberSliderLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = new SliderLabelComp();

    label->setJustificationType (juce::Justification::centred);
    label->setKeyboardType (juce::TextInputTarget::decimalKeyboard);

    label->setColour (juce::Label::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::outlineColourId, slider.findColour (juce::Slider::textBoxOutlineColourId));
    label->setColour (juce::TextEditor::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    label->setColour (juce::TextEditor::backgroundColourId, slider.findColour (juce::Slider::textBoxBackgroundColourId));
    label->setColour (juce::TextEditor::highlightColourId, slider.findColour (juce::Slider::textBoxHighlightColourId));

    label->setInterceptsMouseClicks (true, false);
    return label;
}

juce::Slider::SliderLayout NumberSliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    layout.sliderBounds = slider.getLocalBounds();
    layout.textBoxBounds = slider.getLocalBounds();
    return layout;
}

juce::Font NumberSliderLookAndFeel::getNumberFont (juce::Component& c)
{
    return juce::Font ((float) c.getHeight() * 0.9f);
}
