/*
 * A memoryless waveshaper model. The input high-pass and the tone filter are its only states.
 * updateCoefficients picks one of the listed curves from parameter 2 and sets the comb gain to
 * suit that curve.
 */
#include "engine/DistortionMultiple.h"

#include <cmath>

DistortionMultiple::DistortionMultiple()
    : DistortionModel ("Static waveshaper", "Static Waveshaping", "MULTIPLE",
                       { { { "HP", 0.0f }, { "Tone", 0.5f }, { "Waveshaper", 0.0f } } },
                       { "tanh", "atan", "sine", "square", "rectifier", "root", "foldover" })
{
    updateCoefficients();
    reset();
}

void DistortionMultiple::reset() noexcept
{
    channels = {};
    Distortion::reset();
}

void DistortionMultiple::updateCoefficients() noexcept
{
    Distortion::updateCoefficients();

    highPass = makeInputHighPass (settings.p[0], settings.rate);
    toneFilter = makeToneFilter (settings.p[1], settings.rate);

    // The curve index is p2 rounded across the curves with the same half-to-even rule as
    // getChoiceIndex.
    curve = nearestChoice (numCurves, settings.p[2]);
    drive = settings.drive;
    // The root curve takes the comb at a quarter of the gain the other curves use.
    combGain = (curve == rootCurve ? 0.5f : 2.0f) * settings.feedback;
}

bool DistortionMultiple::isAtRest() const noexcept
{
    // every curve maps 0 to 0
    for (const auto& state : channels)
        if (state.highPass != 0.0f || state.tone != 0.0f)
            return false;

    return true;
}

// Only the two filter states can decay into tiny values; the curve keeps no state.
void DistortionMultiple::flushStates() noexcept
{
    for (auto& state : channels)
    {
        flush (state.highPass);
        flush (state.tone);
    }
}
