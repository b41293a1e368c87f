#pragma once

#include "GUI/kit/FontSet.h"
#include "GUI/kit/NumberSliderLookAndFeel.h"

/**
    The equaliser panel's number boxes: the number in the bold oblique face of
    index 0 at 10.5 x `scale` px. The owner writes `scale` directly.

    Threads: message thread only.
*/
class EQNumberSliderLookAndFeel : public NumberSliderLookAndFeel
{
public:
    EQNumberSliderLookAndFeel() = default;

    float scale = 1.0f;

    juce::Font getNumberFont (juce::Component&) override;

private:
    FontSet fontSet;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQNumberSliderLookAndFeel)
};
