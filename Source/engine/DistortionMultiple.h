#pragma once

#include "engine/DistortionModel.h"
#include "engine/FastMath.h"

/**
    "WAVE": a memoryless waveshaper with seven transfer curves between an input
    high-pass and the tone filter. p0 is "HP", p1 "Tone" and p2 "Waveshaper", which
    picks the curve.
*/
class DistortionMultiple final : public DistortionModel<DistortionMultiple>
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
    static constexpr int frequencyDecimals = 1;
    static constexpr const char* frequencyUnit = " Hz";

    /** The curve in use since the last coefficient update (on the audio thread). */
    int getCurve() const noexcept { return curve; }

    /** Transfer curve number `curveIndex` at the driven value z. */
    static float shape (int curveIndex, float z) noexcept
    {
        switch (curveIndex)
        {
            case tanhCurve: return FastMath::tanh (z);
            case atanCurve: return FastMath::atan (z) * 0.63661975f;
            case sineCurve: return std::sin (z);
            case squareCurve: return juce::jlimit (-1.0f, 1.0f, z);
            case rectifierCurve: return std::min (std::abs (z), 1.0f);

            case rootCurve:
            {
                const auto rooted = z >= 0.0f ? 0.99375f * (z + 0.05f * (std::sqrt (z) - z))
                                              : 0.99375f * (z - 0.05f * (std::sqrt (-z) + z));
                return juce::jlimit (-2.0f, 2.0f, rooted);
            }

            case foldoverCurve:
                if (z > 1.0f) return 2.0f - z;
                if (z < -1.0f) return -2.0f - z;
                return z;

            default: return z;
        }
    }

protected:
    void updateCoefficients() noexcept override;
    void flushStates() noexcept override;
    bool isAtRest() const noexcept override;

private:
    friend class Distortion;   // runs processFrame

    struct ChannelState
    {
        float highPass = 0.0f, tone = 0.0f;
    };

    using ChannelStates = std::array<ChannelState, 2>;

    template <int numChannels>
    forcedinline void processFrame (ChannelStates& states, const Block&, int, const float* x, const float* comb, float* y) noexcept
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& state = states[(size_t) ch];
            const auto h = highPass.process (x[ch], state.highPass);
            y[ch] = toneFilter.process (shape (curve, h * drive - combGain * comb[ch]), state.tone);
        }
    }

    int curve = tanhCurve;
    float drive = 1.0f, combGain = 0.0f;
    OnePole highPass, toneFilter;
    ChannelStates channels;

    JUCE_DECLARE_NON_COPYABLE (DistortionMultiple)
};
