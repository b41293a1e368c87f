#pragma once

#include "engine/Distortion.h"

/**
    "WAVE": a memoryless waveshaper with seven transfer curves between an input
    high-pass and the tone filter. p0 is "HP", p1 "Tone" and p2 "Waveshaper", which
    picks the curve.
*/
class DistortionMultiple final : public Distortion
{
public:
    enum Curve
    {
        tanhCurve = 0,
        atanCurve,
        sineCurve,
        squareCurve,
        rectifierCurve,
        rootCurve,
        foldoverCurve,
        numCurves
    };

    DistortionMultiple();

    void reset() noexcept override;
    void processMono (float* data, int numSamples) noexcept override;
    void processStereo (float* left, float* right, int numSamples) noexcept override;
    juce::String getParameterText (int index) const override;

    /** The curve in use since the last coefficient update. */
    int getCurve() const noexcept                   { return curve; }

    /** Transfer curve number `curveIndex` at the driven value z. */
    static float shape (int curveIndex, float z) noexcept;

protected:
    void updateCoefficients() noexcept override;
    void flushStates() noexcept override;

private:
    struct ChannelState
    {
        float highPass = 0.0f, tone = 0.0f;
    };

    template <int numChannels>
    void processFrame (const float* x, const float* comb, float* y) noexcept
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& state = channels[(size_t) ch];
            const auto h = highPass.process (x[ch], state.highPass);
            y[ch] = toneFilter.process (shape (curve, h * drive - combGain * comb[ch]), state.tone);
        }
    }

    int curve = tanhCurve;
    float drive = 1.0f, combGain = 0.0f;
    OnePole highPass, toneFilter;
    std::array<ChannelState, 2> channels;

    JUCE_DECLARE_NON_COPYABLE (DistortionMultiple)
};
