#pragma once

#include "engine/OnePole.h"

#include <juce_core/juce_core.h>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

/**
    Base of the distortion models that saturate a layer bus.

    Every model runs each sample through the same frame: a feedback comb reads the
    model's own past output from a ring per channel, the model's core turns the input,
    the drive and the comb sample into its output, the output is written to the ring,
    and the dry/wet mix goes over the input in place.

    The setters may be called from any one thread at a time: they store atomically and
    mark the model dirty, and the audio thread recomputes the coefficients at the start
    of its next block. The models keep the 44100 Hz of their constructors whatever rate
    the host runs at: their filters and time constants are part of the product's sound.
*/
class Distortion
{
public:
    static constexpr int ringSize = 32768;
    static constexpr int ringMask = ringSize - 1;
    static constexpr double defaultSampleRate = 44100.0;

    virtual ~Distortion() = default;

    /** Drive is a linear gain on the input; feedback and comb tone (0..1) tune the feedback
        comb; p0, p1 and p2 (0..1) are the model's own parameters. */
    void setParameters (float drive, float feedback, float combTone, float p0, float p1, float p2) noexcept;
    void setMix (float newMix) noexcept;

    /** The rate the coefficients are designed for. The product leaves every model at 44100 Hz
        whatever the host runs at. */
    void setSampleRate (double newRate) noexcept;

    /** Clears both rings, the write index and the comb smoother; the models also clear their
        own states. Only while no block is being processed (the audio thread's own business). */
    virtual void reset() noexcept;

    /** Process one channel (through the left ring and the left states) or two channels in place. */
    virtual void processMono (float* data, int numSamples) noexcept = 0;
    virtual void processStereo (float* left, float* right, int numSamples) noexcept = 0;

    /** Model parameter 0, 1 or 2 (any other index reads 2) as a percentage. */
    virtual juce::String getParameterText (int index) const;
    juce::String getDriveText() const;
    juce::String getToneText() const;

    /** The choice nearest to p2 across the choice list (halves go to the even neighbour); 0 without choices. */
    int getChoiceIndex() const noexcept;
    static int nearestChoice (int numChoices, float position) noexcept;

    const juce::String& getName() const noexcept { return name; }
    const juce::String& getCategory() const noexcept { return category; }
    const juce::String& getShortName() const noexcept { return shortName; }
    const juce::String& getParameterName (int index) const noexcept;
    const juce::StringArray& getChoiceNames() const noexcept { return choiceNames; }

    float getDrive() const noexcept { return drive.load (std::memory_order_relaxed); }
    float getFeedback() const noexcept { return feedback.load (std::memory_order_relaxed); }
    float getCombTone() const noexcept { return combTone.load (std::memory_order_relaxed); }
    float getParameter (int index) const noexcept;
    float getMix() const noexcept { return mix.load (std::memory_order_relaxed); }
    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }
    bool isDirty() const noexcept { return dirty.load (std::memory_order_relaxed); }

    /** The comb's frequency in Hz for a comb tone of 0..1: 10 Hz to 15 kHz. */
    static double combFrequency (float combTone) noexcept;

    /** The frequency in Hz a parameter of 0..1 sets for the input high-pass: 20 Hz to 20 kHz. */
    static double parameterFrequency (float p) noexcept;

protected:
    struct ParameterInfo
    {
        const char* name;
        float defaultValue;
    };

    Distortion (const juce::String& name, const juce::String& category, const juce::String& shortName,
                const std::array<ParameterInfo, 3>& parameters, const juce::StringArray& choices = {});

    /** The values the audio thread works with, taken from the setters' values at each coefficient update. */
    struct Settings
    {
        double rate = defaultSampleRate;
        float drive = 1.0f, feedback = 0.0f, combTone = 0.0f, mix = 1.0f;
        std::array<float, 3> p {};
    };

    /** Takes the current settings and computes the comb and the mix; every model extends it. */
    virtual void updateCoefficients() noexcept;

    /** Run at the end of every block: zeroes the model's states that have decayed to nothing. */
    virtual void flushStates() noexcept = 0;

    /** True when the model's states are such that a silent input gives a silent output
        and leaves them as they are (for most models: all of them zero). */
    virtual bool isAtRest() const noexcept { return false; }

    static float flushed (float value) noexcept { return OnePole::flushed (value); }
    static void flush (float& state) noexcept { OnePole::flush (state); }

    /** The tone control shared by the models: a high-pass from 20 Hz to 8 kHz above the
        centre, a low-pass from 100 Hz to 20 kHz up to it. */
    static OnePole makeToneFilter (float tone, double rate) noexcept;
    static OnePole makeInputHighPass (float p, double rate) noexcept;

    /** The block a frame belongs to, for models that look ahead in it. */
    struct Block
    {
        float* const* channels;
        int numSamples;
    };

    /** One block of the shared frame. For each sample the model's
        processFrame<numChannels> (states, block, index, x, comb, y) turns the numChannels
        input samples x and comb samples into the model outputs y. The model's channel
        states (its member `channels`) are handed to it as a copy local to the block, which
        the compiler keeps in registers: nothing the frame writes can alias it. */
    template <int numChannels, typename Model>
    void runBlock (Model& model, float* const* channels, int numSamples) noexcept
    {
        static_assert (numChannels == 1 || numChannels == 2, "a mono or a stereo call");

        if (dirty.exchange (false, std::memory_order_acq_rel))
            updateCoefficients();

        // A silent block into a model at rest gives a silent block and leaves the model at
        // rest: only the ring and the comb's smoother move on, as the frames would move them.
        if (isAtRest() && isSilent<numChannels> (channels, numSamples))
        {
            skipSilentBlock (numSamples);
            return;
        }

        ringSilentRun = 0;

        constexpr auto frameSize = (size_t) numChannels;
        const Block block { channels, numSamples };
        float* const rings[] { ring.data(), ring.data() + ringSize };
        const auto dryOnly = (wetGain == 0.0f);
        const auto combSilent = (settings.feedback == 0.0f);   // then the comb adds nothing: skip reading it
        auto states = model.channels;
        auto index = writeIndex;
        auto smoothedDelay = combState;
        const auto smoother = combSmoother;
        const auto target = combTarget;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto delay = smoother.process (target, smoothedDelay);
            const auto whole = (int) delay;   // the delay is never negative, so this is its floor
            const auto fraction = delay - (float) whole;
            const auto readA = (index - whole) & ringMask;
            const auto readB = (readA - 1) & ringMask;

            float x[frameSize], comb[frameSize], y[frameSize];

            for (int ch = 0; ch < numChannels; ++ch)
            {
                x[ch] = channels[ch][i];
                comb[ch] = combSilent ? 0.0f : (1.0f - fraction) * rings[ch][readA] + fraction * rings[ch][readB];
            }

            model.template processFrame<numChannels> (states, block, i, x, comb, y);

            for (int ch = 0; ch < numChannels; ++ch)
            {
                rings[ch][index] = flushed (y[ch]);
                channels[ch][i] = dryOnly ? x[ch] : x[ch] * dryGain + y[ch] * wetGain;
            }

            index = (index + 1) & ringMask;
        }

        model.channels = states;
        writeIndex = index;
        combState = smoothedDelay;
        flushStates();
    }

    Settings settings;

private:
    template <int numChannels>
    static bool isSilent (float* const* channels, int numSamples) noexcept
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            uint32_t any = 0;

            for (int i = 0; i < numSamples; ++i)
            {
                uint32_t bits;
                std::memcpy (&bits, channels[ch] + i, sizeof (bits));
                any |= bits << 1;   // all but the sign: -0 is silent too
            }

            if (any != 0)
                return false;
        }

        return true;
    }

    /** What a silent block does to a model at rest: zeroes written to the rings (known to be
        there once a whole ring of them has been written) and the comb delay's glide. */
    void skipSilentBlock (int numSamples) noexcept;

    std::atomic<double> sampleRate { defaultSampleRate };
    std::atomic<bool> dirty { false };

    juce::String name, category, shortName;
    std::array<juce::String, 3> parameterNames;
    juce::StringArray choiceNames;

    std::atomic<float> drive { 1.0f }, feedback { 0.0f }, combTone { 0.0f }, mix { 1.0f };
    std::array<std::atomic<float>, 3> parameters;

    std::vector<float> ring;   // left ring, then right ring
    int writeIndex = 0;
    int ringSilentRun = 0;   // zeroes written last into the rings, up to a whole ring

    OnePole combSmoother;
    float combTarget = 0.0f, combState = 0.0f;
    float dryGain = 0.0f, wetGain = 1.0f;

    JUCE_DECLARE_NON_COPYABLE (Distortion)
};
