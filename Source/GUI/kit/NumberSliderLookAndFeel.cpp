/*
 * Makes a slider look like a bare number: the slider draws nothing, its text box covers it whole
 * and is painted by drawLabel, and SliderLabelComp hands its mouse events to the slider so that
 * dragging the number changes the value. drawLabel, getLabelFont and getNumberFont share one font,
 * so the drawn number and its text editor match in size. The number's colour follows the mouse
 * through getNumberColour, which is why the label repaints on enter, exit, press and release.
 */
#include "GUI/kit/NumberSliderLookAndFeel.h"

namespace
{
const juce::Colour disabledNumberColour (0xff3c3c3c);

/** Black or white, whichever stands out more on the colour (by relative luminance). */
juce::Colour readableOn (juce::Colour c)
{
    // Converts one 0–255 channel to linear light (the sRGB curve), which relative luminance needs.
    auto linear = [] (juce::uint8 v) {
        const auto x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
    };
    const auto luminance = 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
    // Compares the contrast ratio against black with the ratio against white; a tie gives black.
    // Example: pure red gives luminance 0.2126, so 0.2626 / 0.05 = 5.25 against black and 1.05 /
    // 0.2626 = 4.0 against white, which picks black.
    return (luminance + 0.05) / 0.05 >= 1.05 / (luminance + 0.05) ? juce::Colours::black : juce::Colours::white;
}
}

//==============================================================================
void NumberSliderLookAndFeel::SliderLabelComp::mouseEnter (const juce::MouseEvent&) { repaint(); }
// Both hover handlers repaint because getNumberColour looks at the mouse over the slider and its
// children, and this label is one of those children.
void NumberSliderLookAndFeel::SliderLabelComp::mouseExit (const juce::MouseEvent&) { repaint(); }

void NumberSliderLookAndFeel::SliderLabelComp::mouseDown (const juce::MouseEvent& e)
{
    if (auto* slider = getSlider())
    {
        // Coordinates are converted so that the slider sees the press where it would if it had
        // been pressed directly; the label's own press handling is skipped.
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
    // Label::mouseUp runs first because it is what may open the editor after a click without drag;
    // the slider pointer is taken beforehand, and self shows whether the label still exists
    // afterwards.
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

    // The editor is opened here as well as in the base class path, and the double-click still
    // reaches the slider afterwards.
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

juce::TextEditor* NumberSliderLookAndFeel::SliderLabelComp::createEditorComponent()
{
    // Outside a slider the label's editor is returned as the base class made it.
    auto* textEditor = juce::Label::createEditorComponent();
    auto* slider = findParentComponentOfClass<juce::Slider>();

    if (slider == nullptr)
        return textEditor;

    const auto text = slider->findColour (juce::Slider::textBoxTextColourId);
    const auto highlight = slider->findColour (juce::Slider::textBoxHighlightColourId);
    const auto background = slider->isColourSpecified (juce::Slider::textBoxBackgroundColourId)
        ? slider->findColour (juce::Slider::textBoxBackgroundColourId)
        : juce::Colours::transparentBlack;

    textEditor->setColour (juce::TextEditor::textColourId, text);
    textEditor->setColour (juce::TextEditor::backgroundColourId, background);
    textEditor->setColour (juce::TextEditor::highlightColourId, highlight);
    textEditor->setColour (juce::TextEditor::highlightedTextColourId, readableOn (highlight));
    textEditor->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    textEditor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    textEditor->setColour (juce::CaretComponent::caretColourId, text);

    // With no border and no indents, the edited text sits where drawLabel drew the number.
    textEditor->setBorder ({});
    textEditor->setIndents (0, 0);
    textEditor->setJustification (getJustificationType());
    return textEditor;
}

//==============================================================================
juce::Colour NumberSliderLookAndFeel::getNumberColour (juce::Slider& slider)
{
    if (! slider.isEnabled())
        return disabledNumberColour;

    // Passing true includes child components, so a press or hover on the text box counts for the
    // slider.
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

    // Nothing is drawn while editing, so the editor shows the number alone.
    if (label.isBeingEdited())
        return;

    const auto font = getNumberFont (*slider);

    // Keeps the label's font in step with the slider's height; the comparison avoids setting an
    // unchanged font on every paint.
    if (label.getFont() != font)
        label.setFont (font);

    // The text comes from the slider, not from the label, so a subclass's getTextFromValue decides
    // what is shown.
    const auto text = slider->getTextFromValue (slider->getValue());
    const auto width = label.getWidth();
    const auto height = label.getHeight();
    const auto textWidth = font.getStringWidthFloat (text);

    g.setColour (getNumberColour (*slider));
    g.setFont (font);

    if (width >= height)
    {
        // Centres the text by hand and draws it left-justified from there without ellipsis.
        // Example: width 60 and text width 24 give left 18; text wider than the box gets a
        // negative left and overflows equally on both sides.
        const auto left = juce::roundToInt (((float) width - textWidth) * 0.5f);
        g.drawText (text, left, 0, width, height, juce::Justification::left, false);
    }
    else
    {
        const auto offset = juce::roundToInt (((float) height - textWidth) * 0.5f);

        juce::Graphics::ScopedSaveState state (g);
        // Rotating by −90° maps a text point (x, y) to (y, height − offset − x), so the text reads
        // upwards. Example: height 80 and text width 30 give offset 25, and the text runs from y =
        // 55 up to y = 25, centred in the box.
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi)
                            .translated (0.0f, (float) (height - offset)));
        g.drawText (text, 0, 0, height, width, juce::Justification::topLeft, false);
    }
}

juce::Label* NumberSliderLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = new SliderLabelComp();

    label->setJustificationType (juce::Justification::centred);
    // Asks for a decimal keypad where the platform shows an on-screen keyboard.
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
    // Both rectangles are the whole slider, so the label covers it and receives every mouse event.
    layout.textBoxBounds = slider.getLocalBounds();
    return layout;
}

juce::Font NumberSliderLookAndFeel::getLabelFont (juce::Label& label)
{
    if (auto* slider = label.findParentComponentOfClass<juce::Slider>())
        return getNumberFont (*slider);

    return LookAndFeel_V3::getLabelFont (label);
}

juce::Font NumberSliderLookAndFeel::getNumberFont (juce::Component& c)
{
    // Example: a slider 20 pixels high gets an 18-point font.
    return juce::Font ((float) c.getHeight() * 0.9f);
}
