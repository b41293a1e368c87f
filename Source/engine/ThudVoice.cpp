/*
 * Renders one drum hit made of three sample-playing click layers and a sub built from eight sine
 * partials. startNote loads each layer's read position, gains, pan and pitch ramp from the
 * ThudSound. Each renderNextBlock then renders every live click through layerScratch into clickSum
 * and the sub into subOutput. It scales both buffers by the end fade, which renderSub arms as the
 * sub nears its length, and by the tail, which stopNote arms. Both buffers are then added into the
 * shared sub and click buses, never into the buffer JUCE passes in. The voice ends itself once a
 * fade or tail gain reaches exactly zero or no layer is left; prepare sizes the work buffers ahead
 * of rendering.
 */
#include "engine/ThudVoice.h"

#include "engine/LevelCapture.h"
#include "engine/ThudEnvelope.h"
#include "engine/ThudSound.h"
#include "engine/ThudSynth.h"

#include <algorithm>
#include <cmath>

namespace
{
/** Nearest integer, a tie going to the even one. */
int nearest (double x) noexcept
{
    // std::nearbyint follows the current floating-point rounding mode, so the even-tie rule holds
    // under the default mode.
    return (int) std::nearbyint (x);
}

/** Linear interpolation between a table point and the next. */
float interpolate (const float* table, float position) noexcept
{
    // The position must be non-negative, so that truncation is floor, and i + 1 must lie inside
    // the table. With table[2] = 0.4, table[3] = 0.8 and position 2.25, the result is 0.4 + 0.25 *
    // 0.4 = 0.5.
    const auto i = (int) position;
    const auto a = table[i];
    return a + (position - (float) i) * (table[i + 1] - a);
}

/** Linear interpolation that holds the last point from the last interval on. */
float interpolateHoldingEnd (const float* table, int size, float position) noexcept
{
    // For a table of 512 points, every position from 511 on returns table[511]; below that,
    // interpolate reads at most index 511.
    if (position >= (float) (size - 1))
        return table[size - 1];

    return interpolate (table, position);
}

/** Steps a ramp sample by sample, without a call while it stands at its target. */
struct RampStepper
{
    // Whether the ramp moves and its target are read once, when the stepper is built. renderClick
    // and renderSub build one per block, so a target set during the block shows only in the next
    // one.
    explicit RampStepper (LinearRamp& r) noexcept
        : ramp (r), moving (r.isRamping()), target (r.getTarget()) {}

    float next() noexcept { return moving ? ramp.getNext() : target; }

    LinearRamp& ramp;
    const bool moving;
    const float target;
};

// Four partials side by side: GCC and Clang compile the arithmetic on these
// into vector instructions (SSE, NEON); only the table reads stay scalar.
using Float4 = float __attribute__ ((vector_size (16)));
using Int4 = int __attribute__ ((vector_size (16)));

/** Four partials' table values at their phases, scaled by their amplitudes; then
        the phases advance by ratio x increment (at most half the table) and wrap. */
inline Float4 nextPartialValues (const float* sine, Float4& phase, Float4 amplitude, Float4 ratio, float increment) noexcept
{
    // Capping the step at half the table keeps phase + step below 1536, so one subtraction always
    // brings it back into 0..1024.
    const Float4 maxStep = { 512.0f, 512.0f, 512.0f, 512.0f };
    const Float4 tableSize = { 1024.0f, 1024.0f, 1024.0f, 1024.0f };

    // The phases are never negative, so truncation is floor. Index + 1 can reach 1024, so the sine
    // table must hold 1025 points.
    const auto index = __builtin_convertvector(phase, Int4);
    const Float4 a = { sine[index[0]], sine[index[1]], sine[index[2]], sine[index[3]] };
    const Float4 b = { sine[index[0] + 1], sine[index[1] + 1], sine[index[2] + 1], sine[index[3] + 1] };
    const auto value = (a + (phase - __builtin_convertvector(index, Float4)) * (b - a)) * amplitude;

    const auto step = ratio * increment;
    // Example: phase 1000, ratio 2 and increment 20 give a step of 40; next is 1040, which wraps
    // to 16.
    const auto next = phase + (step < maxStep ? step : maxStep);
    phase = next >= tableSize ? next - tableSize : next;
    return value;
}

// Constant-power pan for pan in 0..1: at 0 the gains are left 1, right 0; at 0.5 both are about
// 0.707; at 1 they are left 0, right 1.
float panLeft (float pan) noexcept { return std::cos (pan * juce::MathConstants<float>::halfPi); }
float panRight (float pan) noexcept { return std::sin (pan * juce::MathConstants<float>::halfPi); }
}

//==============================================================================
ThudVoice::ThudVoice (const Context& voiceContext, juce::AudioBuffer<float>& subBusToUse,
                      juce::AudioBuffer<float>& clickBusToUse)
    : context (voiceContext), subBus (subBusToUse), clickBus (clickBusToUse)
{
    // jassert checks only in debug builds, while startPitchRamp, glideToNote and stopNote
    // dereference synth unconditionally.
    jassert (context.synth != nullptr && context.subPitchEnvelope != nullptr && context.subAmpEnvelope != nullptr);
    jassert (std::all_of (std::begin (context.clickAmpEnvelopes), std::end (context.clickAmpEnvelopes),
                          [] (auto* e) { return e != nullptr; }));

    // Gives the voice a rate before its owner sets one, so the lengths startNote derives from
    // getSampleRate are not zero.
    setCurrentPlaybackSampleRate (44100.0);
}

ThudVoice::~ThudVoice() = default;

void ThudVoice::prepare (int maxBlockSize)
{
    // Buffers only grow, and to twice the request. subOutput's length stands for all five work
    // buffers, which resizeWorkBuffers keeps equal.
    if (maxBlockSize > subOutput.getNumSamples())
        resizeWorkBuffers (2 * maxBlockSize);
}

void ThudVoice::resizeWorkBuffers (int numSamples)
{
    frequencyBuffer.setSize (1, numSamples);
    subAmpBuffer.setSize (1, numSamples);
    subOutput.setSize (2, numSamples);
    layerScratch.setSize (2, numSamples);
    clickSum.setSize (2, numSamples);
}

float ThudVoice::getKeyRatio (int midiNoteNumber) noexcept
{
    // Note 48 gives 2^(12/12) = 2, an octave up; note 24 gives 0.5.
    return (float) std::pow (2.0, (midiNoteNumber - 36) / 12.0);
}

bool ThudVoice::canPlaySound (juce::SynthesiserSound* s)
{
    return dynamic_cast<ThudSound*> (s) != nullptr;
}

//==============================================================================
void ThudVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* s, int)
{
    // Kept for renderNextBlock and glideToNote; a sound of another type leaves it null and frees
    // the voice at once.
    currentSound = dynamic_cast<ThudSound*> (s);

    if (currentSound == nullptr)
    {
        clearCurrentNote();
        return;
    }

    auto& sound = *currentSound;
    const auto& synth = *context.synth;
    const auto glideActive = synth.isGlideActive();
    const auto sr = getSampleRate();

    // At 48 kHz, the 5 ms end fade is 240 samples with a step of 1/240. The 100 ms tail is 4800
    // samples, and the decay is 10^(-7/4800) per sample, so the gain falls to 1e-7 after exactly
    // tailLength samples.
    endFadeLength = nearest (endFadeTimeMs * 0.001 * sr);
    endFadeStep = 1.0f / (float) endFadeLength;
    tailLength = nearest (tailTimeMs * 0.001 * sr);
    tailDecay = (float) std::pow (10.0, std::log10 (1.0e-7) / tailLength);
    // Truncated rather than rounded, like the length glideToNote computes.
    const auto portamentoLength = (int) (synth.getPortamentoTime() * 0.001 * sr);

    const auto sensitivity = context.velocitySensitivity != nullptr ? context.velocitySensitivity->load() : 0.0f;
    // Sensitivity 0 gives 1 for any velocity. At sensitivity 1, velocity 100/127 gives about 1.0
    // and full velocity gives 1.27. At sensitivity 0.5 and velocity 0.5, the factor is 0.3175 +
    // 0.5 = 0.8175.
    const auto velocityFactor = velocity * 1.27f * sensitivity + (1.0f - sensitivity);

    for (int i = 0; i < numClicks; ++i)
    {
        auto& layer = clicks[i];
        auto* click = sound.getClick (i);
        const auto sample = sound.getPlayableSample (i);
        // A layer that cannot play starts finished, so renderNextBlock and hasLayerLeft skip it
        // for the whole hit.
        const auto playable = sample != nullptr && sound.isClickAudible (i);

        layer.playing = playable;
        layer.playedSamples = 0;
        layer.finished = ! playable;

        if (playable)
        {
            // Read positions and endPosition are frames of the click's own sample buffer, not
            // output samples.
            const auto startFrame = click->getStartSample (*sample);
            layer.readPosition = (float) startFrame;
            layer.envelopePosition = 0.0f;
            layer.endPosition = startFrame + click->getPlayableLength (*sample);
            layer.gain = velocityFactor * click->getGain();
            layer.leftGain = panLeft (click->getPan());
            layer.rightGain = panRight (click->getPan());

            for (auto* filter : { &layer.toneLeft, &layer.toneRight })
            {
                filter->setSampleRate ((float) sr);
                filter->reset();   // nothing of the voice's previous hit may leak into this one
            }
        }

        // Runs for every layer, playing or not, so each ramp gets a fresh start and target on
        // every hit.
        startPitchRamp (layer.pitchRamp, click != nullptr && click->getKeytrack(), glideActive, midiNoteNumber, portamentoLength);
    }

    const auto& subSettings = sound.getSub();
    sub.playing = sound.isSubAudible();

    if (sub.playing)
    {
        sub.pitchPosition = sub.ampPosition = 0.0f;
        sub.sampleCounter = 0;
        sub.finished = false;

        auto levelSum = 0.0f;

        for (int k = 0; k < numPartials; ++k)
            levelSum += std::abs (subSettings.getPartialLevel (k));

        // Normalises the partials so their absolute levels sum to gain × velocityFactor, keeping
        // each sign. Levels 1 and 0.5 with gain 0.6 and factor 1 give scale 0.4 and amplitudes 0.4
        // and 0.2. All-zero levels divide by 1 and stay silent.
        const auto scale = subSettings.getGain() * velocityFactor / (levelSum != 0.0f ? levelSum : 1.0f);

        for (int k = 0; k < numPartials; ++k)
        {
            sub.phase[k] = 0.0f;
            sub.amplitude[k] = subSettings.getPartialLevel (k) * scale;
        }

        sub.leftGain = panLeft (subSettings.getPan());
        sub.rightGain = panRight (subSettings.getPan());
    }

    startPitchRamp (sub.pitchRamp, subSettings.getKeytrack(), glideActive, midiNoteNumber, portamentoLength);

    // A retriggered voice must not inherit the previous hit's fade or tail.
    endFadeActive = tailActive = false;
    endFadeGain = tailGain = 1.0f;
    tailSamplesDone = 0;
}

void ThudVoice::startPitchRamp (LinearRamp& ramp, bool layerKeytracks, bool glideActive,
                                int midiNoteNumber, int portamentoLength) const
{
    const auto& synth = *context.synth;
    const auto keytracks = synth.getKeytrackMaster() && layerKeytracks;
    const auto target = keytracks ? getKeyRatio (midiNoteNumber) : 1.0f;
    // With glide, the ramp starts from the last note's ratio. Last note 36 and new note 48 ramp
    // from 1 to 2 over portamentoLength samples; without keytracking both ends are 1.
    const auto start = keytracks && glideActive ? getKeyRatio (synth.getLastNote()) : target;

    ramp.setCurrentAndTarget (start);
    ramp.setTarget (target, portamentoLength);
}

void ThudVoice::glideToNote (int midiNoteNumber)
{
    const auto& synth = *context.synth;

    // Only keytracked layers move. With glide or keytrack master off, a sounding hit keeps its
    // pitch.
    if (currentSound == nullptr || ! synth.isGlideActive() || ! synth.getKeytrackMaster())
        return;

    const auto ratio = getKeyRatio (midiNoteNumber);
    const auto length = (int) (synth.getPortamentoTime() * 0.001 * getSampleRate());

    if (currentSound->getSub().getKeytrack())
        sub.pitchRamp.setTarget (ratio, length);

    for (int i = 0; i < numClicks; ++i)
        if (auto* click = currentSound->getClick (i); click != nullptr && click->getKeytrack())
            clicks[i].pitchRamp.setTarget (ratio, length);
}

void ThudVoice::stopNote (float, bool allowTailOff)
{
    // A hard stop frees the voice at once, with neither tail nor end fade.
    if (! allowTailOff)
    {
        tailActive = false;
        endVoice();
        return;
    }

    // A repeated note-off must not restart a tail already decaying.
    if (tailActive)
        return;

    // A note-off shortens a hit only with the gate on; otherwise the tail is armed
    // only when a newer note has cut this one.
    const auto& synth = *context.synth;
    tailActive = synth.getGate()
        || (synth.isMono() && synth.isSounding() && (! synth.isGlideActive() || ! synth.hasHeldNotes()));
}

void ThudVoice::endVoice()
{
    // After clearCurrentNote, isVoiceActive is false, so the next renderNextBlock returns at its
    // first check.
    clearCurrentNote();
    currentSound = nullptr;
}

//==============================================================================
void ThudVoice::renderNextBlock (juce::AudioBuffer<float>&, int startSample, int numSamples)
{
    if (! isVoiceActive() || currentSound == nullptr || numSamples <= 0)
        return;

    // Growing here allocates during rendering; prepare with the largest block size avoids that.
    if (numSamples > subOutput.getNumSamples())
        resizeWorkBuffers (2 * numSamples);

    auto& sound = *currentSound;
    // The sub's length also bounds every click, through effectiveLength in renderClick. For
    // example, 300 ms at 48 kHz gives 14400 samples.
    const auto subLength = (int) (getSampleRate() * sound.getSub().getLengthMs() * 0.001);

    // layerScratch is not cleared here, because renderClick writes or zero-fills all numSamples of
    // it before adding it to clickSum.
    for (auto* buffer : { &subOutput, &clickSum })
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::clear (buffer->getWritePointer (c), numSamples);

    for (int i = 0; i < numClicks; ++i)
        if (! clicks[i].finished && clicks[i].playing)
            if (const auto sample = sound.getPlayableSample (i))   // kept alive by this reference for the block
                renderClick (*sound.getClick (i), *sample, i, numSamples, subLength);

    // The sub renders after the clicks because it may arm the end fade. The fade, then the tail,
    // then scale the clicks and the sub alike before anything reaches the buses.
    auto fadeOffset = 0;

    if (sub.playing && ! sub.finished)
        fadeOffset = renderSub (sound, numSamples, subLength);

    if (endFadeActive)
        applyEndFade (fadeOffset, numSamples);

    if (tailActive)
        applyTail (numSamples);

    addIntoBus (subBus, subOutput, startSample, numSamples);
    addIntoBus (clickBus, clickSum, startSample, numSamples);

    // The voice ends only after this block's output has reached the buses, so the last faded
    // samples are still heard.
    if ((tailActive && tailGain == 0.0f) || (endFadeActive && endFadeGain == 0.0f) || ! hasLayerLeft (sound))
        endVoice();
}

void ThudVoice::renderClick (const ThudClick& click, const ThudClick::Sample& sample, int index, int numSamples, int subLength)
{
    auto& layer = clicks[index];
    const auto sr = getSampleRate();
    // q is in sample frames per output sample: pitch 1 for a 44.1 kHz sample at 48 kHz gives about
    // 0.919.
    const auto q = (float) (click.getPitch() * sample.getSampleRate() / sr);
    const auto lengthSamples = (int) (click.getLengthMs() * 0.001 * sr);

    if (q <= 0.0f || lengthSamples <= 0)
    {
        layer.finished = true;
        return;
    }

    auto* left = layerScratch.getWritePointer (0);
    auto* right = layerScratch.getWritePointer (1);

    const auto g = click.getPhaseInvert() ? -layer.gain : layer.gain;
    // clickLength is in output samples. 9000 playable frames at q = 1.5 give 6000, then capped by
    // lengthSamples, e.g. 4800.
    const auto clickLength = std::min (lengthSamples, (int) (click.getPlayableLength (sample) / (double) q));
    // The closing fade is a quarter of the click, at most the end-fade length: a 400-sample click
    // fades over 100 samples, while long clicks at 48 kHz stop at 240.
    const auto fadeLength = std::min (nearest (clickLength * 0.25), endFadeLength);
    const auto effectiveLength = std::min (clickLength, subLength);

    const auto envelope = context.clickAmpEnvelopes[index]->getTable();
    const auto* envelopeTable = envelope.data();
    const auto tableSize = envelope.size();
    // The envelope table is stretched over lengthSamples output samples, so it runs out exactly
    // when the click's set length ends.
    const auto envelopeStep = (float) tableSize / (float) lengthSamples;

    for (auto* filter : { &layer.toneLeft, &layer.toneRight })
    {
        filter->setTone (click.getTone());

        if (filter->isDirty())
            filter->updateCoefficients();
    }

    const auto& buffer = sample.getBuffer();
    const auto* sampleLeft = buffer.getReadPointer (0);
    const auto* sampleRight = buffer.getReadPointer (buffer.getNumChannels() > 1 ? 1 : 0);
    // Clipping to the buffer keeps interpolate's read of frame i + 1 inside the sample, since the
    // loop stops once readPosition + 1 reaches lastFrame.
    const auto lastFrame = std::min (buffer.getNumSamples(), layer.endPosition);

    // The loop works on local copies, which the compiler keeps in registers.
    auto readPosition = layer.readPosition, envelopePosition = layer.envelopePosition;
    auto played = layer.playedSamples;
    // The filters are copied out and written back after the loop, so their state carries over into
    // the next block.
    auto toneLeft = layer.toneLeft, toneRight = layer.toneRight;
    const auto leftGain = layer.leftGain, rightGain = layer.rightGain;
    RampStepper pitchRatio (layer.pitchRamp);
    auto j = 0;

    for (; j < numSamples; ++j)
    {
        // The last sample, where played equals effectiveLength, has toGo 0 and is silenced by the
        // fade whenever fadeLength is above zero.
        if ((int) envelopePosition + 1 >= tableSize || (int) readPosition + 1 >= lastFrame || played > effectiveLength)
        {
            layer.finished = true;
            break;
        }

        const auto xL = interpolate (sampleLeft, readPosition);
        const auto xR = interpolate (sampleRight, readPosition);
        auto a = interpolate (envelopeTable, envelopePosition) * g;

        const auto toGo = effectiveLength - played;

        // Linear close: with fadeLength 100, toGo 50 scales the sample by 0.5.
        if (fadeLength > 0 && toGo <= fadeLength)
            a *= (float) toGo / (float) fadeLength;

        left[j] = toneLeft.processSampleAsIs (a * xL * leftGain);
        right[j] = toneRight.processSampleAsIs (a * xR * rightGain);

        // The pitch ramp multiplies q: a ramp at 2 reads the sample twice as fast, an octave up.
        readPosition += pitchRatio.next() * q;
        envelopePosition += envelopeStep;
        ++played;
    }

    // Zeroing after a stop lets the adds below always span the whole block.
    std::fill (left + j, left + numSamples, 0.0f);
    std::fill (right + j, right + numSamples, 0.0f);

    layer.readPosition = readPosition;
    layer.envelopePosition = envelopePosition;
    layer.playedSamples = played;
    layer.toneLeft = toneLeft;
    layer.toneRight = toneRight;

    clickSum.addFrom (0, 0, left, numSamples);
    clickSum.addFrom (1, 0, right, numSamples);

    // The capture gets this layer alone, after its fade and pan but before the voice's end fade
    // and tail.
    if (auto* capture = context.clickCaptures[index])
        capture->addPeakOfStereo (left, right, numSamples);
}

int ThudVoice::renderSub (ThudSound& sound, int numSamples, int subLength)
{
    // remaining reaches zero only on the block after the sub's last sample; that block marks the
    // sub finished and writes nothing, and subOutput stays cleared.
    const auto remaining = subLength - sub.sampleCounter;
    sub.finished = remaining <= 0;
    const auto count = std::min (numSamples, remaining);

    if (count <= 0)
        return 0;

    const auto& settings = sound.getSub();
    const auto sr = (float) getSampleRate();

    const auto ampEnvelope = context.subAmpEnvelope->getTable();
    const auto pitchEnvelope = context.subPitchEnvelope->getTable();
    const auto* ampTable = ampEnvelope.data();
    const auto* pitchTable = pitchEnvelope.data();
    const auto ampSize = ampEnvelope.size();
    const auto pitchSize = pitchEnvelope.size();

    // Both envelopes are spread over subLength samples; interpolateHoldingEnd holds their last
    // point beyond that.
    const auto ampStep = (float) ampSize / (float) subLength;
    const auto pitchStep = (float) pitchSize / (float) subLength;
    const auto tuneRatio = std::pow (2.0f, settings.getTune() / 12.0f);
    // The phase step per sample for 1 Hz: at 48 kHz it is 1024 / 48000 ≈ 0.0213, so 100 Hz steps
    // about 2.13 points per sample.
    const auto pointsPerHz = 1024.0f / sr;
    // The pitch envelope maps exponentially from 20 Hz at 0 to getMaxPitch at 1: with a maximum of
    // 2000 Hz, p = 0.5 gives 20 × 10 = 200 Hz, before tune and glide. Tune 12 doubles it.
    const auto logRange = std::log (sound.getMaxPitch() / 20.0f);

    auto* amp = subAmpBuffer.getWritePointer (0);
    auto* increment = frequencyBuffer.getWritePointer (0);

    RampStepper pitchRatio (sub.pitchRamp);

    auto ampPosition = sub.ampPosition, pitchPosition = sub.pitchPosition;

    // Past the end of a table the envelopes hold their last point.
    for (int i = 0; i < count; ++i)
    {
        amp[i] = interpolateHoldingEnd (ampTable, ampSize, ampPosition);
        ampPosition += ampStep;

        const auto p = interpolateHoldingEnd (pitchTable, pitchSize, pitchPosition);
        pitchPosition += pitchStep;

        // 20 Hz .. 20 kHz; written so that a value that is not a number lands on 20 Hz
        // and can never move a phase off the sine table.
        const auto f = std::exp (logRange * p) * pitchRatio.next() * tuneRatio * 20.0f;
        increment[i] = (f >= 20.0f ? std::min (f, 20000.0f) : 20.0f) * pointsPerHz;
    }

    sub.ampPosition = ampPosition;
    sub.pitchPosition = pitchPosition;

    static_assert (numPartials == 8, "the partials are rendered as two groups of four");
    const auto* sine = settings.getSineTable();
    Float4 phase[2], amplitude[2], ratio[2];

    // Partials 0..3 form group 0 and partials 4..7 form group 1, each lane holding one partial.
    for (int m = 0; m < numPartials; ++m)
    {
        phase[m / 4][m % 4] = sub.phase[m];
        amplitude[m / 4][m % 4] = sub.amplitude[m];
        ratio[m / 4][m % 4] = settings.getPartialRatio (m);
    }

    auto* out = subOutput.getWritePointer (0);

    // A group of four silent partials adds exact zeros: it is left out (its phases
    // matter to no one, as the levels stay as they are for the whole hit).
    const auto isAudible = [] (Float4 levels) { return levels[0] != 0.0f || levels[1] != 0.0f || levels[2] != 0.0f || levels[3] != 0.0f; };

    // When every partial but the fundamental is zero, the scalar path runs, even at a zero
    // fundamental. Otherwise group 1's levels decide whether one or both groups run.
    if (! isAudible (amplitude[1]) && amplitude[0][1] == 0.0f && amplitude[0][2] == 0.0f && amplitude[0][3] == 0.0f)
    {
        // the fundamental alone (a plain sine sub): the same steps on one lane
        auto phase0 = phase[0][0];
        const auto level = amplitude[0][0], ratio0 = ratio[0][0];

        for (int i = 0; i < count; ++i)
        {
            const auto index = (int) phase0;
            const auto a = sine[index], b = sine[index + 1];
            out[i] = ((a + (phase0 - (float) index) * (b - a)) * level) * amp[i];

            const auto step = ratio0 * increment[i];
            const auto next = phase0 + (step < 512.0f ? step : 512.0f);
            phase0 = next >= 1024.0f ? next - 1024.0f : next;
        }

        phase[0][0] = phase0;
    }
    else if (isAudible (amplitude[1]))
    {
        for (int i = 0; i < count; ++i)
        {
            const auto v = nextPartialValues (sine, phase[0], amplitude[0], ratio[0], increment[i])
                + nextPartialValues (sine, phase[1], amplitude[1], ratio[1], increment[i]);
            // Summing in pairs matches across the two vector paths.
            out[i] = ((v[0] + v[1]) + (v[2] + v[3])) * amp[i];
        }
    }
    else
    {
        for (int i = 0; i < count; ++i)
        {
            const auto v = nextPartialValues (sine, phase[0], amplitude[0], ratio[0], increment[i]);
            out[i] = ((v[0] + v[1]) + (v[2] + v[3])) * amp[i];
        }
    }

    // A skipped group's phases are written back unchanged.
    for (int m = 0; m < numPartials; ++m)
        sub.phase[m] = phase[m / 4][m % 4];

    sub.sampleCounter += count;

    // The end fade finishes exactly where the sub stops, even when that is inside this block.
    auto fadeOffset = 0;
    // Example: count 512, stillToCome 0 and endFadeLength 240 give offset 272, so the fade covers
    // the block's last 240 samples. With stillToCome 100, the offset is 372, and the fade runs 140
    // samples here and 100 in the next block.
    const auto stillToCome = remaining - count;

    if (! endFadeActive && stillToCome < endFadeLength)
    {
        endFadeActive = true;
        fadeOffset = std::max (0, count + stillToCome - endFadeLength);
    }

    // The right channel is taken from the unpanned output before the left gain scales it in place;
    // swapping these lines would pan the right channel twice.
    juce::FloatVectorOperations::multiply (subOutput.getWritePointer (1), out, sub.rightGain, count);
    juce::FloatVectorOperations::multiply (out, sub.leftGain, count);

    if (context.subCapture != nullptr)
        context.subCapture->copyBlock (out, count);

    return fadeOffset;
}

void ThudVoice::applyEndFade (int offset, int numSamples)
{
    // Steps left in the fade: gain 1 and step 1/240 give 240; a fade resumed in a new block starts
    // at offset 0.
    const auto toGo = nearest (endFadeGain / endFadeStep);
    const auto count = std::max (0, std::min (toGo, numSamples - offset));

    float* channels[] = { subOutput.getWritePointer (0), subOutput.getWritePointer (1),
                          clickSum.getWritePointer (0), clickSum.getWritePointer (1) };

    for (int j = offset; j < offset + count; ++j)
    {
        for (auto* channel : channels)
            channel[j] *= endFadeGain;

        endFadeGain -= endFadeStep;
    }

    // Done once no whole step is left; a fade that crosses a block boundary keeps its last step.
    if (endFadeGain < 0.5f * endFadeStep)
    {
        // Float drift leaves the gain near zero, not at it. Setting exactly 0 is what
        // renderNextBlock tests to end the voice, and the rest of the block is silenced.
        endFadeGain = 0.0f;

        for (auto* channel : channels)
            std::fill (channel + offset + count, channel + numSamples, 0.0f);
    }
}

void ThudVoice::applyTail (int numSamples)
{
    // The tail scales from the start of each block, since stopNote arms it between blocks.
    const auto count = std::min (tailLength - tailSamplesDone, numSamples);

    float* channels[] = { subOutput.getWritePointer (0), subOutput.getWritePointer (1),
                          clickSum.getWritePointer (0), clickSum.getWritePointer (1) };

    for (int j = 0; j < count; ++j)
    {
        for (auto* channel : channels)
            channel[j] *= tailGain;

        tailGain *= tailDecay;
    }

    tailSamplesDone += count;

    // After the whole tail the gain is 1e-7: the hit is over, whatever the block size.
    if (tailSamplesDone >= tailLength)
    {
        // A gain of exactly 0 makes renderNextBlock end the voice after this block.
        tailGain = 0.0f;

        for (auto* channel : channels)
            std::fill (channel + count, channel + numSamples, 0.0f);
    }
}

void ThudVoice::addIntoBus (juce::AudioBuffer<float>& bus, const juce::AudioBuffer<float>& source,
                            int startSample, int numSamples)
{
    // The synthesiser sizes its buses for the block; never write past them.
    jassert (startSample + numSamples <= bus.getNumSamples());
    // Release builds clip the count rather than write past the bus.
    const auto count = std::min (numSamples, bus.getNumSamples() - startSample);

    if (count <= 0)
        return;

    // A mono bus takes only the left channel.
    for (int c = 0; c < std::min (2, bus.getNumChannels()); ++c)
        bus.addFrom (c, startSample, source, c, 0, count);
}

bool ThudVoice::hasLayerLeft (ThudSound& sound) const
{
    // Playability is checked again here, so a click the sound no longer plays stops keeping the
    // voice alive.
    for (int i = 0; i < numClicks; ++i)
        if (clicks[i].playing && ! clicks[i].finished && sound.isClickPlayable (i))
            return true;

    return sub.playing && ! sub.finished;
}
