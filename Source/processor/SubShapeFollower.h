#pragma once

#include "engine/ThudSub.h"
#include "parameters/ProductParameters.h"

/**
    Keeps the sub's shape (the eight partials' levels and frequency ratios, its
    tune and its length) equal to the parameters that set it, as they change.

    The audio callback writes the sub from the parameters before every block,
    but what reads the sub between blocks (the editor's waveform and one-period
    previews) must not depend on blocks arriving: a Standalone app without an
    audio device never prepares the processor nor calls its callback, and a
    host may stop processing while its window stays open. So a change of one of
    these parameters, made on any thread, is written into the sub at once.

    Threads: apply() and the parameters' listeners run on whichever thread sets
    a value, the audio thread included: they read the parameters and store the
    sub's atomics, no allocation, lock or message. Construct and destroy it
    where the processor is built and destroyed, while no value is being set;
    the parameters and the sub must outlive it.
*/
class SubShapeFollower : private PluginParameter::Listener
{
public:
    /** Writes the shape once and follows the parameters from then on. */
    SubShapeFollower (const ProductParameters& parameters, ThudSub& sub);
    ~SubShapeFollower() override;

    /** Writes the shape from the parameters' present values. */
    static void apply (const ProductParameters& parameters, ThudSub& sub) noexcept;

private:
    void parameterValueChanged (PluginParameter*, double realValue, double normalisedValue) override;

    const ProductParameters& parameters;
    ThudSub& sub;
    juce::Array<PluginParameter*> followed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubShapeFollower)
};
