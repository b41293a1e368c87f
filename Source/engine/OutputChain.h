#pragma once

#include "engine/DistortionWrapper.h"
#include "engine/LevelCapture.h"
#include "engine/LinearRamp.h"
#include "engine/LookAheadLimiter.h"
#include "engine/MasterCompressor.h"
#include "engine/MasterEq.h"
#include "engine/ThudClipper.h"

#include <juce_audio_basics/juce_audio_basics.h>

/**
    The stages between the synthesiser's two layer buses and the output: the
    distortion of each bus, their sum, the clipper, the compressor and its make-up
    gain, the equaliser, the mono sum, the look-ahead limiter and the output gain.

    The audio callback and the offline renderer each own one; the renderer's
    equaliser follows the live equaliser's settings. Both set it from the same
    Settings, which the processor makes from its parameters in one place.

    Threads: the constructors, prepare(), reset() and jumpToSettings() while no block
    is being processed; setSettings() and process() on the thread that processes the
    owner's blocks (the audio thread, or the background worker for the renderer). The
    stages' getters may be read from any thread as each stage allows.
*/
class OutputChain
{
public:
    static constexpr int gainRampLength = 256;

    /** Everything the chain is set from, in the stages' own units. */
    struct Settings
    {
        bool distortionOn = true, subDistortionBypassed = false, clickDistortionBypassed = false;
        int distortionModel = 0;
        float distortionDrive = 1.0f, distortionTone = 0.5f, distortionMix = 0.5f;

        float clipperAmount = 0.0f;

        bool compressorOn = false;
        float compressorThreshold = 0.0f, compressorRatio = 1.0f;
        float compressorAttack = 10.0f, compressorRelease = 100.0f;
        float makeUpGain = 1.0f;   // linear

        bool eqOn = true;
        bool stereo = true;   // off: both channels carry their mean before the limiter

        bool limiterOn = false;
        float limiterThreshold = 0.0f;                            // dB; at or below -8 dB the limiter soft-clips
        float limiterRelease = 100.0f, limiterLookahead = 5.0f;   // ms

        float outputGain = 1.0f;   // linear
    };

    /** Level records the chain writes as it goes; any may be left null. */
    struct Meters
    {
        LevelCapture* compressorInput[2] {};
        LevelCapture* output[2] {};
    };

    /** The live chain: its equaliser follows the given settings, which the owner keeps. */
    explicit OutputChain (const MasterEq::Settings& equaliserSettings);

    /** A chain whose equaliser follows the given equaliser's settings. */
    explicit OutputChain (const MasterEq& equaliserToShare);

    /** Gives the stages the rate and sizes the work buffer for blocks of up to
        maxBlockSize samples (it only grows). Keeps the stages' states. */
    void prepare (double sampleRate, int maxBlockSize);

    /** Sets every stage; the clipper's amount and the two gains glide towards theirs. */
    void setSettings (const Settings& newSettings);

    /** Sets every stage with nothing gliding: the clipper's amount and the gains at once. */
    void jumpToSettings (const Settings& newSettings);

    /** Brings every stage with a state to rest: distortion models, compressor, equaliser, limiter. */
    void reset();

    /** Runs the chain over the first numSamples samples: the distortions work on the buses in
        place, their sum replaces the output's content (one channel or two); the gains apply to
        the output's first numGainChannels channels. Meters, when given, record levels. */
    void process (juce::AudioBuffer<float>& output, juce::AudioBuffer<float>& subBus, juce::AudioBuffer<float>& clickBus,
                  int numSamples, int numGainChannels, const Meters* meters = nullptr);

    /** The limiter's delay in samples when it is on, else 0. */
    int getLatencySamples() const noexcept;

    const Settings& getSettings() const noexcept { return settings; }
    MasterEq& getEq() noexcept { return eq; }
    LookAheadLimiter& getLimiter() noexcept { return limiter; }
    MasterCompressor& getCompressor() noexcept { return compressor; }
    ThudClipper& getClipper() noexcept { return clipper; }
    DistortionWrapper& getSubDistortion() noexcept { return subDistortion; }
    DistortionWrapper& getClickDistortion() noexcept { return clickDistortion; }
    int getWorkBufferSize() const noexcept { return gains.getNumSamples(); }

private:
    void applyToStages (const Settings& newSettings);
    void applyRamp (LinearRamp& ramp, juce::AudioBuffer<float>& output, int numSamples, int numChannels);

    Settings settings;
    bool distortionSet = false;

    DistortionWrapper subDistortion, clickDistortion;
    ThudClipper clipper;
    MasterCompressor compressor;
    MasterEq eq;
    LookAheadLimiter limiter;
    LinearRamp makeUpRamp, outputGainRamp;
    juce::AudioBuffer<float> gains { 1, 512 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputChain)
};
