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
        const auto& grid = tables.grid;

        if (! (p >= tableMin && p < tableMax))
            return p < tableMin ? tables.voltages.front() : tables.voltages.back();

        // the interval X[i-1] <= p < X[i]: the scaled position finds it to within one point
        // (it can round across a grid point), the grid itself settles it, so that a point on
        // the grid reads its own value (zero in, zero out)
        auto i = juce::jlimit (1, tableSize - 1, (int) ((p - tableMin) * inverseStep) + 1);

        // rarely taken: as branches, the grid's reads stay off the path from p to the output
        if (__builtin_expect (p < grid[(size_t) i - 1], 0))
            --i;
        else if (__builtin_expect (p >= grid[(size_t) i], 0))
            ++i;

        const auto t = p - grid[(size_t) i - 1];
        const auto& c = tables.intervals[(size_t) i - 1];

        return ((c.cubic * t + c.square) * t + c.slope) * t + c.voltage;
    }

    using Table = std::array<float, tableSize>;
    const Table& getGrid() const noexcept { return tables.grid; }
    const Table& getVoltages() const noexcept { return tables.voltages; }
    const Table& getSlopes() const noexcept { return tables.slopes; }

protected:
    void updateCoefficients() noexcept override;
    void flushStates() noexcept override;
    bool isAtRest() const noexcept override;

private:
    friend class Distortion;   // runs processFrame

    struct ChannelState
    {
        float highPass = 0.0f, tone = 0.0f;
        float y1 = 0.0f, y2 = 0.0f;   // the diode stage's outputs of the two previous samples
    };

    using ChannelStates = std::array<ChannelState, 2>;

    /** The cubic Hermite polynomial from a grid point to the next, in powers of the
        distance t from the point: the value and slope at the point, then the square and
        cubic terms from the two points' values and slopes. */
    struct alignas (16) Interval
    {
        float voltage, slope, square, cubic;
    };

    /** The tables depend on no setting: one copy serves every instance. */
    struct Tables
    {
        Tables();

        Table grid {}, voltages {}, slopes {};
        std::array<Interval, tableSize> intervals {};
    };

    static const Tables& getSharedTables();

    template <int numChannels>
    forcedinline void processFrame (ChannelStates& states, const Block&, int, const float* x, const float* comb, float* y) noexcept
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& state = states[(size_t) ch];
            const auto h = highPass.process (x[ch] * drive - combGain * comb[ch], state.highPass);
            const auto p = (state.y2 * (1.0f / 3.0f) - (4.0f / 3.0f) * state.y1 - alpha * h) * inverseAlphaPlusOne;
            const auto d = diodeOutput (p);
            y[ch] = toneFilter.process (d, state.tone);
            state.y2 = state.y1;
            state.y1 = d;
        }
    }

    const Tables& tables;

    float drive = 1.0f, combGain = 0.0f;
    float alpha = 0.0f, inverseAlphaPlusOne = 1.0f;
    OnePole highPass, toneFilter;
    ChannelStates channels;

    JUCE_DECLARE_NON_COPYABLE (DistortionDiodeClipper)
};
