#pragma once

#include "GUI/kit/FontSet.h"
#include "GUI/kit/NumberSliderLookAndFeel.h"

/**
    The editor's number boxes (and the envelope frame's zoom controls): the
    number in the BitDust Two pixel face at 8 x `scale` px, also in the label's
    text editor. The owner writes `scale` directly.

    Threads: message thread only.
*/
class ThudNumberSliderLookAndFeel : public NumberSliderLookAndFeel
{
public:
    ThudNumberSliderLookAndFeel();
    ~ThudNumberSliderLookAndFeel() override;

    float scale = 1.0f;

    juce::Font getNumberFont (juce::Component&) override;
    juce::Font getLabelFont (juce::Label&) override;

private:
    FontSet fontSet;
    juce::Font bitDustFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudNumberSliderLookAndFeel)
};
