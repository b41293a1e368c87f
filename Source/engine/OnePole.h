#pragma once

/**
    Coefficients of the one-pole filter form that the output-chain stages share:
    y = b0·x + s, then s = b1·x − a1·y, with the state s kept by the caller (one per channel).

    K is the prewarped frequency tan (π·f / rate): a low-pass has b0 = b1 = K / (K + 1),
    a high-pass b0 = −b1 = 1 / (K + 1), both a1 = (K − 1) / (K + 1).
*/
struct OnePole
{
    float b0 = 1.0f, b1 = 0.0f, a1 = 0.0f;

    static OnePole lowPass (double K) noexcept;
    static OnePole highPass (double K) noexcept;

    float process (float x, float& state) const noexcept
    {
        const auto y = b0 * x + state;
        state = b1 * x - a1 * y;
        return y;
    }

    /** The state at which a constant input of 1 comes out unchanged. */
    float unityState() const noexcept { return (b1 - a1 * b0) / (a1 + 1.0f); }

    /** Replaces a value that is neither below −1e-8 nor above 1e-8 by 0 (a NaN too):
        how the stages leave their recursive states after each block. */
    static float flushed (float value) noexcept
    {
        return (value < -1.0e-8f || value > 1.0e-8f) ? value : 0.0f;
    }

    static void flush (float& state) noexcept { state = flushed (state); }
};
