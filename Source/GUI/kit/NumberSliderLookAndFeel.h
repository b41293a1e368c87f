#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Gives a slider the look of a bare number: the slider draws nothing, its text
    box covers it whole, and the text box forwards the mouse to the slider so that
    dragging the number changes the value; a click without drag (or a double-click)
    opens the text editor. A box wider than tall shows the number horizontally
    centred, a taller one turned to read upwards. Subclasses choose the font.

    A slider using it must have a text box (any position but NoTextBox).

    Threads: message thread only.
*/
class NumberSliderLookAndFeel : public juce::LookAndFeel_V3
{
public:
    /** The text box: a label that hands its mouse events to its slider. */
    class SliderLabelComp : public juce::Label
    {
    public:
        SliderLabelComp() : juce::Label (juce::String(), juce::String()) {}

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    protected:
        /** The label's editor, readable over the box and with the number where it was
            drawn: the slider's text colour on its text-box background (none when the
            slider leaves that unset, so the picture behind shows), the selection in the
            slider's highlight colour under black or white text, whichever reads better on it,
            the caret in the text colour, and the number's justification without indents. */
        juce::TextEditor* createEditorComponent() override;

    private:
        /** The slider the mouse goes to: juce::Slider already listens to the text box of a
            bar itself, so a bar's events are not handed on a second time. */
        juce::Slider* getSlider() const
        {
            auto* slider = findParentComponentOfClass<juce::Slider>();
            return slider != nullptr && ! slider->isBar() ? slider : nullptr;
        }
    };

    NumberSliderLookAndFeel() = default;

    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}
    /** Draws the number, except while the label's text editor shows it. */
    void drawLabel (juce::Graphics&, juce::Label&) override;
    /** The number's font for a number box's label (and so its text editor). */
    juce::Font getLabelFont (juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int, int, int, int, float, float, float,
                           juce::Slider::SliderStyle, juce::Slider&) override {}
    void drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) override {}
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    /** The number's font for a slider: plain, 0.9 x its height. */
    virtual juce::Font getNumberFont (juce::Component&);

    /** The colour of a number: 0xff3c3c3c when disabled, the highlight colour under
        the mouse or while pressed, else the text colour. */
    static juce::Colour getNumberColour (juce::Slider&);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NumberSliderLookAndFeel)
};
