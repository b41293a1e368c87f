#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The converter's look: a light grey window with white fields, soft rounded
    buttons and one dark accent for the action that converts.

    Message thread only, like every look-and-feel.
*/
class ConverterLookAndFeel : public juce::LookAndFeel_V4
{
public:
    static constexpr juce::uint32 windowColour = 0xffd3d3d3;
    static constexpr juce::uint32 textColour = 0xff26292d;
    static constexpr juce::uint32 accentColour = 0xff2f4a63;

    ConverterLookAndFeel();

    /** Component name of the button drawn with the accent colour. */
    static constexpr const char* accentButtonName = "convert";

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOverButton, bool isButtonDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    juce::Button* createFilenameComponentBrowseButton (const juce::String& text) override;
    void layoutFilenameComponent (juce::FilenameComponent&, juce::ComboBox*, juce::Button*) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height,
                          double progress, const juce::String& textToShow) override;

    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    static juce::Font getUiFont (float height, bool bold = false);
};
