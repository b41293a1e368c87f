#pragma once

#include "GUI/kit/ThudLookAndFeel.h"

/**
    The output level meters: coloured dB zones (-3..0, -6..-3, -12..-6 and
    below) lit from the level down, and a clip box at the top from 0 dB up.

    Threads: message thread only.
*/
class ThudOutputMeterLookAndFeel : public ThudLookAndFeel
{
public:
    ThudOutputMeterLookAndFeel() = default;

    void drawPeakMeter (juce::Graphics&, PeakMeterComponent&, float level, float dBLevel) override;

    /** The height of a level in dB on a meter of height H with minimum F: 0 dB at 6, F at H. */
    static int levelToY (float dB, int height, float minimumDb);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudOutputMeterLookAndFeel)
};
