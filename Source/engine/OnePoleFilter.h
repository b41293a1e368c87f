#pragma once

/**
    The one-pole low-pass that the output-chain stages use to smooth their
    gains: y = b0·x + s, then s = b1·x − a1·y.

    The coefficients come from K = tan (π·f / rate); the caller computes K in
    the precision its stage has always used, and setLowPass keeps to it.
*/
struct OnePoleFilter
{
    float a1 = 0.0f, b0 = 1.0f, b1 = 0.0f;
    float state = 0.0f;

    template <typename FloatType>
    void setLowPass (FloatType k) noexcept
    {
        const auto one = (FloatType) 1;
        a1 = (float) ((k - one) / (k + one));
        b0 = b1 = (float) (k / (k + one));
    }

    float processSample (float x) noexcept
    {
        const auto y = b0 * x + state;
        state = b1 * x - a1 * y;
        return y;
    }

    /** The state at which a constant input of 1 comes out unchanged. */
    float getUnityState() const noexcept    { return (b1 - a1 * b0) / (a1 + 1.0f); }

    /** Sets a recursive state within ±1e-8 to 0, and clears a NaN state too. */
    static void snapToZero (float& x) noexcept
    {
        if (! (x < -1.0e-8f || x > 1.0e-8f))
            x = 0.0f;
    }
};
