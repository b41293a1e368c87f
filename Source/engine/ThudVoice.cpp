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
        return (int) std::nearbyint (x);
    }

    /** Linear interpolation between a table point and the next. */
    float interpolate (const float* table, float position) noexcept
    {
        const auto i = (int) position;
        const auto a = table[i];
        return a + (position - (float) i) * (table[i + 1] - a);
    }

    /** Linear interpolation that holds the last point from the last interval on. */
    float interpolateHoldingEnd (const float* table, int size, float position) noexcept
    {
        if (position >= (float) (size - 1))
            return table[size - 1];

        return interpolate (table, position);
    }

    float panLeft (float pan) noexcept     { return std::cos (pan * juce::MathConstants<float>::halfPi); }
    float panRight (float pan) noexcept    { return std::sin (pan * juce::MathConstants<float>::halfPi); }
}

//==============================================================================
ThudVoice::ThudVoice (const Context& voiceContext, juce::AudioBuffer<float>& subBusToUse,
                      juce::AudioBuffer<float>& clickBusToUse)
    : context (voiceContext), subBus (subBusToUse), clickBus (clickBusToUse)
{
    jassert (context.synth != nullptr && context.subPitchEnvelope != nullptr && context.subAmpEnvelope != nullptr);
    jassert (std::all_of (std::begin (context.clickAmpEnvelopes), std::end (context.clickAmpEnvelopes),
                          [] (auto* e) { return e != nullptr; }));

    setCurrentPlaybackSampleRate (44100.0);
}

ThudVoice::~ThudVoice() = default;

void ThudVoice::prepare (int maxBlockSize)
{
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
    return (float) std::pow (2.0, (midiNoteNumber - 36) / 12.0);
}

bool ThudVoice::canPlaySound (juce::SynthesiserSound* s)
{
    return dynamic_cast<ThudSound*> (s) != nullptr;
}

//==============================================================================
void ThudVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* s, int)
{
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

    endFadeLength = nearest (endFadeTimeMs * 0.001 * sr);
    endFadeStep = 1.0f / (float) endFadeLength;
    tailLength = nearest (tailTimeMs * 0.001 * sr);
    tailDecay = (float) std::pow (10.0, std::log10 (1.0e-7) / tailLength);
    const auto portamentoLength = (int) (synth.getPortamentoTime() * 0.001 * sr);

    const auto sensitivity = context.velocitySensitivity != nullptr ? context.velocitySensitivity->getValue() : 0.0f;
    const auto velocityFactor = velocity * 1.27f * sensitivity + (1.0f - sensitivity);

    for (int i = 0; i < numClicks; ++i)
    {
        auto& layer = clicks[i];
        auto* click = sound.getClick (i);
        const auto sample = click != nullptr ? click->getSample() : nullptr;
        const auto playable = sample != nullptr && click->getPlayableLength (*sample) != 0 && sound.isClickAudible (i);

        layer.playing = playable;
        layer.playedSamples = 0;
        layer.finished = ! playable;

        if (playable)
        {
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
                filter->reset();    // nothing of the voice's previous hit may leak into this one
            }
        }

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
    const auto start = keytracks && glideActive ? getKeyRatio (synth.getLastNote()) : target;

    ramp.setCurrentAndTarget (start);
    ramp.setTarget (target, portamentoLength);
}

void ThudVoice::glideToNote (int midiNoteNumber)
{
    const auto& synth = *context.synth;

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
    if (! allowTailOff)
    {
        tailActive = false;
        endVoice();
        return;
    }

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
    clearCurrentNote();
    currentSound = nullptr;
}

//==============================================================================
void ThudVoice::renderNextBlock (juce::AudioBuffer<float>&, int startSample, int numSamples)
{
    if (! isVoiceActive() || currentSound == nullptr || numSamples <= 0)
        return;

    if (numSamples > subOutput.getNumSamples())
        resizeWorkBuffers (2 * numSamples);

    auto& sound = *currentSound;
    const auto subLength = (int) (getSampleRate() * sound.getSub().getLengthMs() * 0.001);

    for (auto* buffer : { &subOutput, &clickSum })
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::clear (buffer->getWritePointer (c), numSamples);

    for (int i = 0; i < numClicks; ++i)
        if (! clicks[i].finished && clicks[i].playing && sound.isClickPlayable (i))
            renderClick (sound, i, numSamples, subLength);

    auto fadeOffset = 0;

    if (sub.playing && ! sub.finished)
        fadeOffset = renderSub (sound, numSamples, subLength);

    if (endFadeActive)
        applyEndFade (fadeOffset, numSamples);

    if (tailActive)
        applyTail (numSamples);

    addIntoBus (subBus, subOutput, startSample, numSamples);
    addIntoBus (clickBus, clickSum, startSample, numSamples);

    if ((tailActive && tailGain == 0.0f) || (endFadeActive && endFadeGain == 0.0f) || ! hasLayerLeft (sound))
        endVoice();
}

void ThudVoice::renderClick (ThudSound& sound, int index, int numSamples, int subLength)
{
    auto& layer = clicks[index];
    auto* click = sound.getClick (index);
    const auto sample = click->getSample();    // kept alive by this reference for the block

    if (sample == nullptr)
        return;

    const auto sr = getSampleRate();
    const auto q = (float) (click->getPitch() * sample->getSampleRate() / sr);
    const auto lengthSamples = (int) (click->getLengthMs() * 0.001 * sr);

    if (q <= 0.0f || lengthSamples <= 0)
    {
        layer.finished = true;
        return;
    }

    auto* left = layerScratch.getWritePointer (0);
    auto* right = layerScratch.getWritePointer (1);
    juce::FloatVectorOperations::clear (left, numSamples);
    juce::FloatVectorOperations::clear (right, numSamples);

    const auto g = click->getPhaseInvert() ? -layer.gain : layer.gain;
    const auto clickLength = std::min (lengthSamples, (int) (click->getPlayableLength (*sample) / (double) q));
    const auto fadeLength = std::min (nearest (clickLength * 0.25), endFadeLength);
    const auto effectiveLength = std::min (clickLength, subLength);

    const auto envelope = context.clickAmpEnvelopes[index]->getTable();
    const auto* envelopeTable = envelope.data();
    const auto tableSize = envelope.size();
    const auto envelopeStep = (float) tableSize / (float) lengthSamples;

    layer.toneLeft.setTone (click->getTone());
    layer.toneRight.setTone (click->getTone());

    const auto& buffer = sample->getBuffer();
    const auto* sampleLeft = buffer.getReadPointer (0);
    const auto* sampleRight = buffer.getReadPointer (buffer.getNumChannels() > 1 ? 1 : 0);
    const auto lastFrame = std::min (buffer.getNumSamples(), layer.endPosition);

    for (int j = 0; j < numSamples; ++j)
    {
        if ((int) layer.envelopePosition + 1 >= tableSize || (int) layer.readPosition + 1 >= lastFrame
             || layer.playedSamples > effectiveLength)
        {
            layer.finished = true;
            break;
        }

        const auto xL = interpolate (sampleLeft, layer.readPosition);
        const auto xR = interpolate (sampleRight, layer.readPosition);
        auto a = interpolate (envelopeTable, layer.envelopePosition) * g;

        const auto toGo = effectiveLength - layer.playedSamples;

        if (fadeLength > 0 && toGo <= fadeLength)
            a *= (float) toGo / (float) fadeLength;

        left[j] += layer.toneLeft.processSample (a * xL * layer.leftGain);
        right[j] += layer.toneRight.processSample (a * xR * layer.rightGain);

        layer.readPosition += layer.pitchRamp.getNext() * q;
        layer.envelopePosition += envelopeStep;
        ++layer.playedSamples;
    }

    clickSum.addFrom (0, 0, left, numSamples);
    clickSum.addFrom (1, 0, right, numSamples);

    if (auto* capture = context.clickCaptures[index])
        capture->addPeakOfStereo (left, right, numSamples);
}

int ThudVoice::renderSub (ThudSound& sound, int numSamples, int subLength)
{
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

    const auto ampStep = (float) ampSize / (float) subLength;
    const auto pitchStep = (float) pitchSize / (float) subLength;
    const auto tuneRatio = std::pow (2.0f, settings.getTune() / 12.0f);
    const auto pointsPerHz = 1024.0f / sr;
    const auto logRange = std::log (sound.getMaxPitch() / 20.0f);

    auto* amp = subAmpBuffer.getWritePointer (0);
    auto* increment = frequencyBuffer.getWritePointer (0);

    // Past the end of a table the envelopes hold their last point.
    for (int i = 0; i < count; ++i)
    {
        amp[i] = interpolateHoldingEnd (ampTable, ampSize, sub.ampPosition);
        sub.ampPosition += ampStep;

        const auto p = interpolateHoldingEnd (pitchTable, pitchSize, sub.pitchPosition);
        sub.pitchPosition += pitchStep;

        const auto f = std::exp (logRange * p) * sub.pitchRamp.getNext() * tuneRatio * 20.0f;
        increment[i] = std::clamp (f, 20.0f, 20000.0f) * pointsPerHz;
    }

    const auto* sine = settings.getSineTable();
    float phase[numPartials], amplitude[numPartials], ratio[numPartials];

    for (int m = 0; m < numPartials; ++m)
    {
        phase[m] = sub.phase[m];
        amplitude[m] = sub.amplitude[m];
        ratio[m] = settings.getPartialRatio (m);
    }

    auto* out = subOutput.getWritePointer (0);

    for (int i = 0; i < count; ++i)
    {
        const auto inc = increment[i];
        auto sum = 0.0f;

        for (int m = 0; m < numPartials; ++m)
        {
            const auto p = phase[m];
            const auto index = (int) p;
            const auto a = sine[index];
            sum += (a + (p - (float) index) * (sine[index + 1] - a)) * amplitude[m];

            const auto next = p + std::min (ratio[m] * inc, 512.0f);
            phase[m] = next >= 1024.0f ? next - 1024.0f : next;
        }

        out[i] = sum * amp[i];
    }

    std::copy (phase, phase + numPartials, sub.phase);
    sub.sampleCounter += count;

    // The end fade finishes exactly where the sub stops, even when that is inside this block.
    auto fadeOffset = 0;
    const auto stillToCome = remaining - count;

    if (! endFadeActive && stillToCome < endFadeLength)
    {
        endFadeActive = true;
        fadeOffset = std::max (0, count + stillToCome - endFadeLength);
    }

    juce::FloatVectorOperations::multiply (subOutput.getWritePointer (1), out, sub.rightGain, count);
    juce::FloatVectorOperations::multiply (out, sub.leftGain, count);

    if (context.subCapture != nullptr)
        context.subCapture->copyBlock (out, count);

    return fadeOffset;
}

void ThudVoice::applyEndFade (int offset, int numSamples)
{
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
        endFadeGain = 0.0f;

        for (auto* channel : channels)
            std::fill (channel + offset + count, channel + numSamples, 0.0f);
    }
}

void ThudVoice::applyTail (int numSamples)
{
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
    const auto count = std::min (numSamples, bus.getNumSamples() - startSample);

    if (count <= 0)
        return;

    for (int c = 0; c < std::min (2, bus.getNumChannels()); ++c)
        bus.addFrom (c, startSample, source, c, 0, count);
}

bool ThudVoice::hasLayerLeft (ThudSound& sound) const
{
    for (int i = 0; i < numClicks; ++i)
        if (clicks[i].playing && ! clicks[i].finished && sound.isClickPlayable (i))
            return true;

    return sub.playing && ! sub.finished;
}
