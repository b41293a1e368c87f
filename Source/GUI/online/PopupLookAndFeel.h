#pragma once

#include "GUI/kit/ThudLookAndFeel.h"

/**
    The look-and-feel of the update popup: the product's look-and-feel with the
    popup's own colours, and text buttons drawn as a thin outline in the button
    colour that fills while the mouse is over the button or it is held down.

    It also draws the popup's parts that the skin has no picture for (the
    panel behind the change log and the three choice buttons), in the same
    colours, so the popup stays whole without a skin.

    Threads: message thread only. It must outlive every component that uses it.
*/
class PopupLookAndFeel : public ThudLookAndFeel
{
public:
    PopupLookAndFeel();
    ~PopupLookAndFeel() override;

    const juce::Colour buttonColour { 0xff407382 };

    /** A plain font of height min(0.6 x button height, 15). */
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOverButton, bool isButtonDown) override;

    /** The popup's panel, for a popup whose skin gives no background picture;
        design pixels times scale. */
    void drawPopupPanel (juce::Graphics&, juce::Rectangle<int> area, float scale);

    /** A choice button of the popup without a skin picture: the popup's
        button rules, its text centred; a primary button is filled at rest. */
    void drawChoiceButton (juce::Graphics&, juce::Button&, const juce::String& text, bool primary,
                           bool isMouseOverButton, bool isButtonDown);

    /** The plain text face of the product's panels (the condensed sans of the
        embedded fonts when the component draws with a ThudLookAndFeel, else
        JUCE's default sans) at a height. */
    static juce::Font getPlainFont (juce::Component&, float height);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupLookAndFeel)
};
