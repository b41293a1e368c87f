#include "engine/DistortionMultiple.h"

#include <cmath>

DistortionMultiple::DistortionMultiple()
    : Distortion ("Static waveshaper", "Static Waveshaping", "MULTIPLE",
                  {{ { "HP", 0.0f }, { "Tone", 0.5f }, { "Waveshaper", 0.0f } }},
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

void DistortionMultiple::processMono (float* data, int numSamples) noexcept
{
    float* channelData[] { data };
    runBlock<1> (channelData, numSamples, [this] (auto* x, auto* comb, auto* y) { processFrame<1> (x, comb, y); });
}

void DistortionMultiple::processStereo (float* left, float* right, int numSamples) noexcept
{
    float* channelData[] { left, right };
    runBlock<2> (channelData, numSamples, [this] (auto* x, auto* comb, auto* y) { processFrame<2> (x, comb, y); });
}

juce::String DistortionMultiple::getParameterText (int index) const
{
    if (index == 0)
        return juce::String (highPassFrequency (getParameter (0)), 1) + " Hz";

    return Distortion::getParameterText (index);
}

float DistortionMultiple::shape (int curveIndex, float z) noexcept
{
    switch (curveIndex)
    {
        case tanhCurve:         return std::tanh (z);
        case atanCurve:         return std::atan (z) * 0.63661975f;
        case sineCurve:         return std::sin (z);
        case squareCurve:       return juce::jlimit (-1.0f, 1.0f, z);
        case rectifierCurve:    return std::min (std::abs (z), 1.0f);

        case rootCurve:
        {
            const auto rooted = z >= 0.0f ? 0.99375f * (z + 0.05f * (std::sqrt (z) - z))
                                          : 0.99375f * (z - 0.05f * (std::sqrt (-z) + z));
            return juce::jlimit (-2.0f, 2.0f, rooted);
        }

        case foldoverCurve:
            if (z > 1.0f)  return 2.0f - z;
            if (z < -1.0f) return -2.0f - z;
            return z;

        default:                return z;
    }
}

void DistortionMultiple::updateCoefficients() noexcept
{
    Distortion::updateCoefficients();

    highPass = makeInputHighPass (settings.p[0], settings.rate);
    toneFilter = makeToneFilter (settings.p[1], settings.rate);

    curve = nearestChoice (numCurves, settings.p[2]);
    drive = settings.drive;
    combGain = (curve == rootCurve ? 0.5f : 2.0f) * settings.feedback;
}

void DistortionMultiple::flushStates() noexcept
{
    for (auto& state : channels)
    {
        flush (state.highPass);
        flush (state.tone);
    }
}
