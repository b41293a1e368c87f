#pragma once

#include "GUI/kit/PollWhileVisible.h"

#include <juce_gui_basics/juce_gui_basics.h>

class LevelCapture;

/**
    Shows the level of one signal that the audio thread records in a LevelCapture.

    While shown it polls the capture every 33 ms, keeps a linear level and a level
    in dB (never below its minimum) and repaints only when the level moved by more
    than the threshold (the linear value of the minimum dB; 0 from -100 dB down),
    so a steady or silent signal causes no painting. The look-and-feel draws it.

    Threads: message thread only. The capture is written by the audio thread and
    read here without a lock (its fields are atomics).
*/
class PeakMeterComponent : public juce::Component,
                           public PollWhileVisible
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x0A8EFC40,
        meterColourId = 0x0A8EFC41,
        lowZoneColourId = 0x0A8EFC42,    ///< -12..-6 dB
        midZoneColourId = 0x0A8EFC43,    ///< -6..-3 dB
        highZoneColourId = 0x0A8EFC44,   ///< -3..0 dB
        clipColourId = 0x0A8EFC45
    };

    struct TavorLookAndFeelMethods
    {
        virtual ~TavorLookAndFeelMethods() = default;

        virtual void drawPeakMeter (juce::Graphics&, PeakMeterComponent&, float level, float dBLevel) = 0;
    };

    /** The source is not owned and must outlive the meter. */
    PeakMeterComponent (LevelCapture* source, float minimumDb);
    ~PeakMeterComponent() override;

    float getLevel() const noexcept { return level; }
    float getDbLevel() const noexcept { return dBLevel; }
    float getMinimumDb() const noexcept { return minimumDb; }
    float getThreshold() const noexcept { return threshold; }

    /** One poll of the source (done at once and every 33 ms while the meter's
        own visible flag is set). */
    void poll() override;

    void paint (juce::Graphics&) override;

private:
    LevelCapture* source;
    float level = 0.0f;
    float dBLevel;
    const float minimumDb;
    const float threshold;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PeakMeterComponent)
};
