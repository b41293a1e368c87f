/*
 * Snaps pitch knob drags to whole values, ties to even, except velocity drags.
 */
#include "GUI/editor/PitchParamsKnob.h"

double PitchParamsKnob::snapValue (double attemptedValue, DragMode dragMode)
{
    if (dragMode == velocityDrag)
        return attemptedValue;

    return PluginParameter::roundHalfEven (attemptedValue);
}
