#pragma once

#include "engine/DistortionModel.h"

/**
    "TUBE": one common-cathode triode stage.

    A plate-voltage curve, a grid-current term and a cathode resistor with its bypass
    capacitor integrated per sample, then a DC blocker, the tone filter and a make-up
    gain that falls as the drive rises. The output is the negated plate signal, so the
    stage keeps the polarity of its input. p0 is "HP" (it also sizes the bypass
    capacitor), p1 "Tone" and p2 "Tube", which picks one of three tube types.
*/
class DistortionTubeDrive final : public DistortionModel<DistortionTubeDrive>
{
public:
    struct Tube
    {
        float inputGain, plateTerm, bias, outputGain;
        float restCathodeVoltage, restPlateCurrent;   // the stage at rest with a silent input
    };

    static const std::array<Tube, 3> tubes;

    /** Grid-cathode voltages at or below this draw no grid current. */
    static constexpr double gridCurrentThreshold = -0.251096833179776;

    DistortionTubeDrive();

    void reset() noexcept override;
    static constexpr int frequencyDecimals = 1;
    static constexpr const char* frequencyUnit = "Hz";

    /** The tube the coefficients were last computed for (on the audio thread). */
    int getTubeIndex() const noexcept { return tubeIndex; }

    /** The grid-current term for a grid-cathode voltage g. Inline: a call per sample would
        spill every float register of the frame. */
    static float gridCurrent (float g) noexcept
    {
        if ((double) g <= gridCurrentThreshold)
            return 0.0f;

        const auto g2 = g * g;
        const auto g3 = g2 * g;
        const auto ig = 8.42395e-6f * g3 - 9.449697e-12f * g3 * g3 + 0.02942225f * g - 0.22971919f - 0.0006697137f * g2;
        return 5.0e-6f * (g - ig);
    }

    /** The output gain that makes up for the drive: +12 dB less the drive, never below 0 dB. */
    static float makeUpGain (float drive) noexcept;

protected:
    void updateCoefficients() noexcept override;
    void flushStates() noexcept override;
    bool isAtRest() const noexcept override;

private:
    friend class Distortion;   // runs processFrame

    struct ChannelState
    {
        float cathodeVoltage = 0.0f, plateCurrent = 0.0f, gridCurrent = 0.0f;
        float dcBlocker = 0.0f, tone = 0.0f, highPass = 0.0f;

        /** By value: a zero of either sign is zero. */
        bool operator== (const ChannelState& other) const noexcept
        {
            return cathodeVoltage == other.cathodeVoltage && plateCurrent == other.plateCurrent && gridCurrent == other.gridCurrent
                && dcBlocker == other.dcBlocker && tone == other.tone && highPass == other.highPass;
        }
    };

    using ChannelStates = std::array<ChannelState, 2>;

    template <int numChannels>
    forcedinline void processFrame (ChannelStates& states, const Block&, int, const float* x, const float* comb, float* y) noexcept
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& state = states[(size_t) ch];
            const auto h = highPass.process (x[ch], state.highPass);
            const auto v = inputGain * h - combGain * comb[ch];

            // a midpoint step of the cathode: dVk/dt = Cc·(I − Vk / 1 kOhm)
            const auto current = state.plateCurrent + state.gridCurrent;
            const auto vk = state.cathodeVoltage;
            const auto cathode = vk + cathodeStep * (current - 0.001f * (vk + 0.5f * cathodeStep * (current - 0.001f * vk)));

            const auto g = v - cathode;
            const auto e = bias + 1.5f + g;
            const auto f = std::abs (e);
            const auto gg = f * f + 3.0f * f + 6.0f;
            const auto s = e * gg / (f * gg + 12.0f);   // close to tanh (e / 2)

            auto plate = 200.0f - plateSwing * s - plateOffset;

            if (g > 0.0f)
                plate *= 1.0f - (g + bias) * 0.006f;

            state.gridCurrent = gridCurrent (g);
            state.plateCurrent = (300.0f - plate) * 1.0e-5f;
            state.cathodeVoltage = cathode;

            const auto q = dcBlocker.process (plate, state.dcBlocker);
            y[ch] = -(toneFilter.process (q, state.tone) * outputGain);
        }
    }

    int tubeIndex = 2;

    float inputGain = 1.0f, combGain = 0.0f;   // drive and feedback folded in
    float bias = 0.0f, plateSwing = 100.0f, plateOffset = 0.0f, outputGain = 1.0f;
    float cathodeStep = 0.0f;   // period × bypass integration factor
    OnePole highPass, dcBlocker, toneFilter;
    ChannelStates channels;

    /** The stage at rest for the present tube and coefficients; it counts as rest only when a
        silent frame leaves it exactly as it is and gives exact silence. */
    void findRest() noexcept;
    ChannelStates rest {};
    bool restIsFixedPoint = false;

    JUCE_DECLARE_NON_COPYABLE (DistortionTubeDrive)
};
