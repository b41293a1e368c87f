/*
 * Feeds the base gain reduction meter from the limiter's smoothed gain, which readGain reads
 * afresh on each call.
 */
#include "GUI/editor/displays/ThudLimiterMeterComponent.h"

#include "engine/LookAheadLimiter.h"

ThudLimiterMeterComponent::ThudLimiterMeterComponent (const LookAheadLimiter& l)
    : GainReductionMeter (60.0f), limiter (l)
{
    setName ("limiterMeter");
}

float ThudLimiterMeterComponent::readGain() const { return limiter.getSmoothedGain(); }
