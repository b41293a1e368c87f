#pragma once

#include "GUI/kit/ParamSlider.h"

/**
    A pitch knob that moves in whole semitones, except in a velocity drag
    (the fine drag), which may stop between them.

    Threads: message thread only.
*/
class PitchParamsKnob : public ParamSlider
{
public:
    using ParamSlider::ParamSlider;

    double snapValue (double attemptedValue, DragMode dragMode) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchParamsKnob)
};
