#pragma once

/**
    The one-pole tone filter of a click channel.

    Tone 0.5 is a low-pass at the top of the band (no audible change), lower
    tones move the low-pass cutoff down to 20 Hz, higher tones move a
    high-pass cutoff up from 20 Hz. The cutoff follows the cube of the
    distance from the centre.
*/
class ToneFilter
{
public:
    ToneFilter() = default;

    /** Stores a new rate, clears the state and recomputes (only when the rate differs). */
    void setSampleRate (float newRate) noexcept;

    /** Stores a new tone 0..1; the coefficients follow at the next sample. */
    void setTone (float newTone) noexcept;

    void reset() noexcept { state = 0.0f; }
    void updateCoefficients() noexcept;

    float processSample (float x) noexcept
    {
        if (dirty)
            updateCoefficients();

        return processSampleAsIs (x);
    }

    /** One sample with the coefficients as they stand: for loops that call updateCoefficients() first. */
    float processSampleAsIs (float x) noexcept
    {
        const auto y = b0 * x + state;
        state = b1 * x - a1 * y;
        return y;
    }

    float getSampleRate() const noexcept { return sampleRate; }
    float getTone() const noexcept { return tone; }
    bool isDirty() const noexcept { return dirty; }

    /** Top of the cutoff range at a rate: kept below the Nyquist frequency, where a one-pole degenerates. */
    static float getTopFrequency (float rate) noexcept;

private:
    float sampleRate = 0.0f, tone = 0.5f;
    float a1 = 0.0f, b0 = 1.0f, b1 = 0.0f;
    float state = 0.0f;
    bool dirty = false;
};
