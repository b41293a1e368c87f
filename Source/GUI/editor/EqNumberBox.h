#pragma once

#include "GUI/kit/EQNumberSliderLookAndFeel.h"

/**
    One number field of an equaliser strip: a drag-to-edit number with a left
    and a right arrow that step it down or up by its interval.

    Threads: message thread only.
*/
class EqNumberBox : public juce::Component,
                    private juce::Button::Listener
{
public:
    EqNumberBox();
    ~EqNumberBox() override;

    juce::Slider& getSlider() noexcept { return slider; }
    const juce::Slider& getSlider() const noexcept { return slider; }
    juce::DrawableButton& getLeftArrow() noexcept { return leftArrow; }
    juce::DrawableButton& getRightArrow() noexcept { return rightArrow; }

    /** Text in the colour (alpha 0xe6), highlight in the colour, and arrows drawn in it. */
    void setColour (juce::Colour);
    using juce::Component::setColour;

    void resized() override;

private:
    void buttonClicked (juce::Button*) override;

    EQNumberSliderLookAndFeel numberLookAndFeel;
    float scale = 1.0f;
    juce::Slider slider;
    juce::DrawableButton leftArrow { "left Arrow Button", juce::DrawableButton::ImageFitted };
    juce::DrawableButton rightArrow { "right Arrow Button", juce::DrawableButton::ImageFitted };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqNumberBox)
};
