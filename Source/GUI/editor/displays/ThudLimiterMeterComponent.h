#pragma once

#include "GUI/editor/displays/GainReductionMeter.h"

class LookAheadLimiter;

/**
    The look-ahead limiter's gain reduction ("limiterMeter"): its smoothed gain,
    60 dB for a full bar. Threads: message thread only.
*/
class ThudLimiterMeterComponent : public GainReductionMeter
{
public:
    explicit ThudLimiterMeterComponent (const LookAheadLimiter& limiter);

private:
    float readGain() const override;

    const LookAheadLimiter& limiter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudLimiterMeterComponent)
};
