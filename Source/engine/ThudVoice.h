#pragma once

#include "engine/LinearRamp.h"
#include "engine/ThudClick.h"
#include "engine/ToneFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

class LevelCapture;
class ThudEnvelope;
class ThudSound;
class ThudSynth;

/**
    One drum hit: three click layers, each a sample played at a pitch ratio
    under its amplitude envelope and tone filter, and the sub, eight sine
    partials under the sub pitch and amplitude envelopes.

    The voice writes nothing into the buffer JUCE hands it: it adds its clicks
    into the synthesiser's click bus and its sub into the sub bus, and ends
    itself when every layer has finished, its end fade has run out or its
    tail has decayed.
*/
class ThudVoice : public juce::SynthesiserVoice
{
public:
    static constexpr int numClicks = 3;
    static constexpr int numPartials = 8;

    /** What a voice reads besides its sound. The owner keeps all of it alive for the voice's life. */
    struct Context
    {
        /** The velocity sensitivity, normalised (0..1), kept by the owner; none means 0
            (every velocity plays at 1). */
        const std::atomic<float>* velocitySensitivity = nullptr;

        /** The synthesiser whose gate, glide settings and held notes the voice follows
            (for a synthesiser's own voices, that synthesiser). */
        ThudSynth* synth = nullptr;

        ThudEnvelope* subPitchEnvelope = nullptr;
        ThudEnvelope* subAmpEnvelope = nullptr;
        ThudEnvelope* clickAmpEnvelopes[numClicks] {};

        /** Level records the voice writes each block; left null, the voice writes none. */
        LevelCapture* subCapture = nullptr;
        LevelCapture* clickCaptures[numClicks] {};
    };

    ThudVoice (const Context& context, juce::AudioBuffer<float>& subBus, juce::AudioBuffer<float>& clickBus);
    ~ThudVoice() override;

    /** Sizes the work buffers so that blocks of up to maxBlockSize samples allocate nothing. */
    void prepare (int maxBlockSize);

    //==============================================================================
    bool canPlaySound (juce::SynthesiserSound*) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    /** Glides the keytracked layers to a note's pitch over the portamento time; the note number stays. */
    void glideToNote (int midiNoteNumber);

    //==============================================================================
    /** True while a hit is playing that is neither in its tail nor in its end fade. */
    bool isPlayingHit() const noexcept { return isVoiceActive() && ! tailActive && ! endFadeActive; }
    bool isTailActive() const noexcept { return tailActive; }
    bool isEndFadeActive() const noexcept { return endFadeActive; }

    const LinearRamp& getSubPitchRamp() const noexcept { return sub.pitchRamp; }
    const LinearRamp& getClickPitchRamp (int i) const noexcept { return clicks[i].pitchRamp; }
    int getEndFadeLength() const noexcept { return endFadeLength; }
    int getTailLength() const noexcept { return tailLength; }
    float getTailDecay() const noexcept { return tailDecay; }

    /** 2 to the power ((note - 36) / 12): note 36 plays at the stored pitch. */
    static float getKeyRatio (int midiNoteNumber) noexcept;

private:
    struct ClickLayer
    {
        bool playing = false, finished = true;
        float readPosition = 0.0f, envelopePosition = 0.0f;
        int endPosition = 0, playedSamples = 0;
        float gain = 0.0f, leftGain = 0.0f, rightGain = 0.0f;
        LinearRamp pitchRamp;
        ToneFilter toneLeft, toneRight;
    };

    struct SubLayer
    {
        bool playing = false, finished = true;
        int sampleCounter = 0;
        float pitchPosition = 0.0f, ampPosition = 0.0f;
        float phase[numPartials] {};
        float amplitude[numPartials] {};
        float leftGain = 0.0f, rightGain = 0.0f;
        LinearRamp pitchRamp;
    };

    void startPitchRamp (LinearRamp& ramp, bool layerKeytracks, bool glideActive, int midiNoteNumber, int portamentoLength) const;
    void renderClick (const ThudClick& click, const ThudClick::Sample& sample, int index, int numSamples, int subLength);
    int renderSub (ThudSound& sound, int numSamples, int subLength);
    void applyEndFade (int offset, int numSamples);
    void applyTail (int numSamples);
    void addIntoBus (juce::AudioBuffer<float>& bus, const juce::AudioBuffer<float>& source, int startSample, int numSamples);
    bool hasLayerLeft (ThudSound& sound) const;
    void resizeWorkBuffers (int numSamples);
    void endVoice();

    Context context;
    juce::AudioBuffer<float>& subBus;
    juce::AudioBuffer<float>& clickBus;
    ThudSound* currentSound = nullptr;

    ClickLayer clicks[numClicks];
    SubLayer sub;

    static constexpr float endFadeTimeMs = 5.0f, tailTimeMs = 100.0f;
    int endFadeLength = 0, tailLength = 0, tailSamplesDone = 0;
    float endFadeStep = 0.0f, tailDecay = 0.0f;
    bool endFadeActive = false, tailActive = false;
    float endFadeGain = 1.0f, tailGain = 1.0f;

    juce::AudioBuffer<float> frequencyBuffer { 1, 32 }, subAmpBuffer { 1, 32 };
    juce::AudioBuffer<float> subOutput { 2, 32 }, layerScratch { 2, 32 }, clickSum { 2, 32 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudVoice)
};
