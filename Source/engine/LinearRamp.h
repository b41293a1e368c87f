#pragma once

/**
    A linear ramp of a float value: glides, gain, drive and equaliser smoothing.

    setTarget (t, n) starts a ramp of n samples towards t (at once when n <= 0);
    asking again for the same target and length changes nothing.
*/
class LinearRamp
{
public:
    LinearRamp() = default;
    explicit LinearRamp (float initialValue) noexcept
        : current (initialValue), target (initialValue) {}

    void setTarget (float newTarget, int numSamples) noexcept;

    /** Jumps to a value with no ramp in progress. */
    void setCurrentAndTarget (float value) noexcept;

    /** Advances one sample and returns the new value (the target once the ramp is done). */
    float getNext() noexcept;

    /** Writes the next count values into destination. */
    void fillBlock (float* destination, int count) noexcept;

    float getCurrent() const noexcept { return current; }
    float getTarget() const noexcept { return target; }
    float getStep() const noexcept { return step; }
    int getRemaining() const noexcept { return remaining; }
    int getLength() const noexcept { return length; }
    bool isRamping() const noexcept { return remaining > 0; }

private:
    float current = 0.0f, target = 0.0f, step = 0.0f;
    int remaining = 0, length = 0;
};
