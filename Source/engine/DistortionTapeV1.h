#pragma once

#include "engine/DistortionModel.h"
#include "engine/FastMath.h"

#include <cstring>

/**
    "TAPE": a tape recorder's saturation.

    A −12 dB low shelf before an arctangent saturation and the matching +12 dB shelf
    after it (so the highs saturate relatively harder), optional pink hiss added before
    the saturation, and a low-pass whose cutoff falls as the smoothed input level rises.
    p0 is "LP" (the cutoff at full level), p1 "Hiss" and p2 "Emph." (the shelves' frequency).
*/
class DistortionTapeV1 final : public DistortionModel<DistortionTapeV1>
{
public:
    DistortionTapeV1();

    void reset() noexcept override;
    static constexpr int frequencyDecimals = 2;
    static constexpr const char* frequencyUnit = " Hz";

    static constexpr float quietLevel = 0.31622776f;   // −10 dBFS: up to here the low-pass stays open
    static constexpr float openCutoff = 20000.0f;
    static constexpr float lowestCutoff = 100.0f;

    /** The low-pass cutoff in Hz for a follower level (linear): 20 kHz up to −10 dBFS, then
        falling through the "LP" frequency at 0 dBFS, never below 100 Hz. It reads the
        coefficients of the audio thread. */
    float getLowPassCutoff (float followerLevel) const noexcept
    {
        if (! (followerLevel > quietLevel))
            return openCutoff;

        // 20000 / (20000 / E)^((L + 10) / 10) with L = 20·log10 (level) is E · level^(2·log10 (E / 20000))
        return std::max (lowestCutoff, fullLevelCutoff * levelPower (followerLevel));
    }

    /** A uniform value in (0, 1] from 32 random bits, so that its logarithm is always finite. */
    static double uniformFromBits (juce::uint32 bits) noexcept;

protected:
    void updateCoefficients() noexcept override;
    void flushStates() noexcept override;
    bool isAtRest() const noexcept override;

private:
    friend class Distortion;   // runs processFrame

    struct Biquad
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;

        /** The shelf of gain a² below the frequency whose cotangent is e, and 1 above it. */
        static Biquad shelf (double a, double e) noexcept;

        float process (float x, float& s1, float& s2) const noexcept
        {
            const auto y = b0 * x + s1;
            s1 = b1 * x + s2 - a1 * y;
            s2 = b2 * x - a2 * y;
            return y;
        }
    };

    struct ChannelState
    {
        float in1 = 0.0f, in2 = 0.0f, out1 = 0.0f, out2 = 0.0f, lowPass = 0.0f;
    };

    using ChannelStates = std::array<ChannelState, 2>;

    struct LowPass
    {
        float b0, a1;
    };

    float nextNoise() noexcept;

    /** level^(2·log10 (E / 20000)) for a level above −10 dBFS: the power of the level's
        octave times the power of its mantissa, interpolated in a table of 1024 steps (to
        4e-7). The tables follow "LP" at each coefficient update. */
    float levelPower (float level) const noexcept
    {
        std::int32_t bits;
        std::memcpy (&bits, &level, sizeof (bits));

        const auto octave = std::min ((bits >> 23) - 127, maxOctave);
        const auto position = bits & 0x007fffff;
        const auto index = (size_t) (position >> 13);
        const auto fraction = (float) (position & 0x1fff) * (1.0f / 8192.0f);
        const auto low = mantissaPowers[index], high = mantissaPowers[index + 1];
        return octavePowers[(size_t) (octave - minOctave)] * (low + fraction * (high - low));
    }

    void fillPowerTables() noexcept;

    /** The level of one frame of driven samples: stereo reads the middle of the two. */
    template <int numChannels>
    static float levelOf (const float* driven) noexcept
    {
        return numChannels == 2 ? std::abs ((driven[0] + driven[numChannels - 1]) * 0.5f)
                                : std::abs (driven[0]);
    }

    /** Moves the level follower on by one sample and returns the low-pass it sets. */
    forcedinline LowPass followLevel (float level) noexcept
    {
        meanSquare = meanSquareCoefficient * level * level + (1.0f - meanSquareCoefficient) * meanSquare;
        const auto rms = std::sqrt (meanSquare);
        const auto coefficient = rms > follower ? attack : release;
        follower = (1.0f - coefficient) * rms + coefficient * follower;

        const auto K = getLowPassCutoff (follower) * radiansPerHz;
        const auto scale = 1.0f / (K + 1.0f);
        return { K * scale, (K - 1.0f) * scale };
    }

    /** The first half of a channel's sample: the input shelf and the saturation. */
    forcedinline float saturate (float driven, ChannelState& state, float noise) const noexcept
    {
        const auto u = inputShelf.process (driven, state.in1, state.in2);
        return FastMath::atan (noise + u) * (1.0f / 1.5707964f);
    }

    /** The second half: the level's low-pass, the output shelf and the output gain. */
    forcedinline float restore (float saturated, ChannelState& state, LowPass lowPass) const noexcept
    {
        const auto q = lowPass.b0 * saturated + state.lowPass;
        state.lowPass = lowPass.b0 * saturated - lowPass.a1 * q;
        return outputShelf.process (q, state.out1, state.out2) * outputGain;
    }

    float nextHiss() noexcept { return hissLevel > 0.0f ? nextNoise() * hissLevel : 0.0f; }

    /** Without feedback the model's output depends on its input alone. It then runs ahead
        over the next stretch of the block, the shared level first and then each channel on
        its own, so that the long chains of its samples (saturation, cutoff, divisions)
        overlap instead of holding up the samples one by one. Each state still sees its
        samples in order, so the output is the same as frame by frame. */
    static constexpr int lookAhead = 64;

    template <int numChannels>
    void runAhead (ChannelStates& states, const Block& block, int start, int count) noexcept
    {
        std::array<float, lookAhead> hiss;
        std::array<LowPass, lookAhead> lowPass;

        for (size_t i = 0; i < (size_t) count; ++i)
        {
            float driven[(size_t) numChannels];

            for (int ch = 0; ch < numChannels; ++ch)
                driven[ch] = block.channels[ch][(size_t) start + i] * drive;

            hiss[i] = nextHiss();
            lowPass[i] = followLevel (levelOf<numChannels> (driven));
        }

        for (size_t i = 0; i < (size_t) count; ++i)
            for (int ch = 0; ch < numChannels; ++ch)
            {
                auto& state = states[(size_t) ch];
                const auto driven = block.channels[ch][(size_t) start + i] * drive;
                outputAhead[(size_t) ch][i] = restore (saturate (driven, state, hiss[i]), state, lowPass[i]);
            }
    }

    template <int numChannels>
    forcedinline void processFrame (ChannelStates& states, const Block& block, int index, const float* x, const float* comb, float* y) noexcept
    {
        if (settings.feedback == 0.0f)
        {
            const auto slot = index % lookAhead;

            if (slot == 0)
                runAhead<numChannels> (states, block, index, std::min (lookAhead, block.numSamples - index));

            for (int ch = 0; ch < numChannels; ++ch)
                y[ch] = outputAhead[(size_t) ch][(size_t) slot];

            return;
        }

        const auto hiss = nextHiss();
        float driven[(size_t) numChannels], saturated[(size_t) numChannels];

        for (int ch = 0; ch < numChannels; ++ch)
        {
            driven[ch] = x[ch] * drive - combGain * comb[ch];
            saturated[ch] = saturate (driven[ch], states[(size_t) ch], hiss);
        }

        const auto lowPass = followLevel (levelOf<numChannels> (driven));

        for (int ch = 0; ch < numChannels; ++ch)
            y[ch] = restore (saturated[ch], states[(size_t) ch], lowPass);
    }

    juce::Random random;

    float drive = 1.0f, combGain = 0.0f, outputGain = 1.0f;
    Biquad inputShelf, outputShelf;
    float attack = 0.0f, release = 0.0f, meanSquareCoefficient = 0.0f, hissLevel = 0.0f;
    float fullLevelCutoff = 9000.0f, cutoffExponent = 0.0f, radiansPerHz = 0.0f;

    ChannelStates channels;
    float meanSquare = 0.0f, follower = 0.0f;
    float pink1 = 0.0f, pink2 = 0.0f, pink3 = 0.0f;
    std::array<std::array<float, lookAhead>, 2> outputAhead {};

    static constexpr int minOctave = -2, maxOctave = 127;   // levels above −10 dBFS
    float tabledExponent = 1.0f;
    std::array<float, 1025> mantissaPowers {};
    std::array<float, maxOctave - minOctave + 1> octavePowers {};

    JUCE_DECLARE_NON_COPYABLE (DistortionTapeV1)
};
