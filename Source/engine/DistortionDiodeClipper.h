#pragma once

#include "engine/DistortionModel.h"

/**
    "CLIP": an RC low-pass whose capacitor is shunted by two anti-parallel diodes.

    Each sample solves the circuit with a second-order backward differentiation step;
    the implicit diode equation is read from a table over the predictor with cubic
    Hermite interpolation. A one-pole high-pass sits before the circuit and the tone
    filter after it. p0 is "HP", p1 "Tone" and p2 "Shape" (10 nF to 40 nF).
*/
class DistortionDiodeClipper final : public DistortionModel<DistortionDiodeClipper>
{
public:
    static constexpr int tableSize = 2001;
    static constexpr float tableMin = -122.18466f;
    static constexpr float tableMax = 122.18466f;
    static constexpr float tableStep = 0.12218466f;
    static constexpr float inverseStep = 8.184333f;

    DistortionDiodeClipper();

    void reset() noexcept override;
    static constexpr int frequencyDecimals = 1;
    static constexpr const char* frequencyUnit = " Hz";

    /** The diode stage's output for the predictor p: the capacitor voltage. */
    float diodeOutput (float p) const noexcept
    {
        if (! (p >= tableMin && p < tableMax))
            return p < tableMin ? voltages.front() : voltages.back();

        // the interval X[i-1] <= p < X[i]: the scaled position finds it to within one point
        // (it can round across a grid point), the grid itself settles it, so that a point on
        // the grid reads its own value (zero in, zero out)
        auto i = juce::jlimit (1, tableSize - 1, (int) ((p - tableMin) * inverseStep) + 1);

        if (p < grid[(size_t) i - 1])
            --i;
        else if (p >= grid[(size_t) i])
            ++i;

        const auto t = p - grid[(size_t) i - 1];
        const auto v0 = voltages[(size_t) i - 1], v1 = voltages[(size_t) i];
        const auto s0 = slopes[(size_t) i - 1], s1 = slopes[(size_t) i];
        const auto m = (v1 - v0) * inverseStep;

        return (((s0 + s1 - 2.0f * m) * (inverseStep * inverseStep) * t
                   + (3.0f * m - 2.0f * s0 - s1) * inverseStep) * t
                   + s0) * t
               + v0;
    }

    using Table = std::array<float, tableSize>;
    const Table& getGrid() const noexcept       { return grid; }
    const Table& getVoltages() const noexcept   { return voltages; }
    const Table& getSlopes() const noexcept     { return slopes; }

protected:
    void updateCoefficients() noexcept override;
    void flushStates() noexcept override;

private:
    friend class Distortion;    // runs processFrame

    struct ChannelState
    {
        float highPass = 0.0f, tone = 0.0f;
        float y1 = 0.0f, y2 = 0.0f;     // the diode stage's outputs of the two previous samples
    };

    void fillTables();

    template <int numChannels>
    forcedinline void processFrame (const Block&, int, const float* x, const float* comb, float* y) noexcept
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& state = channels[(size_t) ch];
            const auto h = highPass.process (x[ch] * drive - combGain * comb[ch], state.highPass);
            const auto p = (state.y2 * (1.0f / 3.0f) - (4.0f / 3.0f) * state.y1 - alpha * h) * inverseAlphaPlusOne;
            const auto d = diodeOutput (p);
            y[ch] = toneFilter.process (d, state.tone);
            state.y2 = state.y1;
            state.y1 = d;
        }
    }

    Table grid {}, voltages {}, slopes {};

    float drive = 1.0f, combGain = 0.0f;
    float alpha = 0.0f, inverseAlphaPlusOne = 1.0f;
    OnePole highPass, toneFilter;
    std::array<ChannelState, 2> channels;

    JUCE_DECLARE_NON_COPYABLE (DistortionDiodeClipper)
};
