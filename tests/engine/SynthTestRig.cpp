/*
 * Drives a ThudSynth the way an audio callback would, and provides helpers that wait for or
 * measure its results. prepare passes the rate and block size to the synth and to every level
 * capture, and render then slices time into blocks of that size. For each block, render places the
 * events that fall inside it, renders, copies the sub and click buses into a Recording and updates
 * the captures. Envelope tables and click samples change on other threads, so setLine, waitForLine
 * and loadClick poll until the expected state appears. The free functions measure pitch from
 * rising zero crossings, find where a signal decays below a threshold and check that a buffer is
 * finite.
 */
#include "SynthTestRig.h"

#include "support/TestEnvironment.h"

#include <cmath>

namespace thud::test
{
// The synth is built from the worker and voice context that the base processor provides, and these
// exist once the base class has been constructed.
SynthTestRig::SynthTestRig()
    : thudSynth (std::make_unique<ThudSynth> (worker, makeVoiceContext()))
{
    thudSynth->getSound().getSub().setPartialLevel (0, 1.0f);
}

SynthTestRig::~SynthTestRig()
{
    thudSynth.reset();
}

void SynthTestRig::prepare (double sampleRate, int newBlockSize)
{
    rate = sampleRate;
    blockSize = newBlockSize;
    // This must run before render, which relies on the stored block size and the synth's buses.
    thudSynth->prepare (sampleRate, blockSize);

    for (auto& capture : captures)
        capture.prepare (sampleRate, blockSize);
}

SynthTestRig::Recording SynthTestRig::render (int numSamples, const std::vector<Event>& events)
{
    Recording recording;
    recording.sampleRate = rate;
    // Both recordings are stereo and start cleared.
    recording.sub.setSize (2, numSamples);
    recording.click.setSize (2, numSamples);
    recording.sub.clear();
    recording.click.clear();

    auto& subBus = thudSynth->getSubBus();
    auto& clickBus = thudSynth->getClickBus();

    // For example, 1000 samples at a block size of 256 render blocks at 0, 256, 512 and 768, and
    // the last block has n = 232.
    for (int start = 0; start < numSamples; start += blockSize)
    {
        const auto n = std::min (blockSize, numSamples - start);
        juce::MidiBuffer midi;

        // An event is played only in the block that contains its position, with its offset
        // measured from the block start. Positions below 0 or at or beyond numSamples are never
        // played.
        for (auto& event : events)
            if (event.samplePosition >= start && event.samplePosition < start + n)
                midi.addEvent (event.message, event.samplePosition - start);

        // The buses are cleared so that nothing from the previous block is left in them when the
        // synth renders.
        subBus.clear();
        clickBus.clear();
        thudSynth->renderNextBlock (subBus, midi, 0, n);

        for (int c = 0; c < 2; ++c)
        {
            // Both buses are copied after each render, although only the sub bus is passed to
            // renderNextBlock.
            recording.sub.copyFrom (c, start, subBus, c, 0, n);
            recording.click.copyFrom (c, start, clickBus, c, 0, n);
        }

        // Level captures are updated once per block, after that block has rendered.
        for (auto& capture : captures)
            capture.updateLevel();
    }

    return recording;
}

bool SynthTestRig::setLine (ThudEnvelope& envelope, float yStart, float yEnd)
{
    // The new table appears only later, so resetNodes is followed by a wait.
    envelope.resetNodes (yStart, yEnd);
    return waitForLine (envelope, yStart, yEnd);
}

bool SynthTestRig::waitForLine (ThudEnvelope& envelope, float yStart, float yEnd)
{
    // The middle of the table lies at x = ln (30.5) / ln (60) of the line (the time warp).
    const auto middle = yStart + (yEnd - yStart) * (float) (std::log (30.5) / std::log (60.0));

    return TestEnvironment::waitUntil ([&] {
        const auto table = envelope.getTable();
        // The first entry must match the start within 1e-6 and the middle entry must match the
        // warped midpoint within 1e-3.
        return std::abs (table[0] - yStart) < 1.0e-6f && std::abs (table[table.size() / 2] - middle) < 1.0e-3f;
    });
}

bool writeTestWav (const juce::File& file, const juce::AudioBuffer<float>& content, double fileRate)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());

    if (stream == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), fileRate,
                                                                          (unsigned int) content.getNumChannels(),
                                                                          32, {}, 0));
    if (writer == nullptr)
        return false;

    // Ownership of the stream is given up only once a writer exists. If no writer is created, the
    // unique_ptr still deletes the stream.
    stream.release();
    return writer->writeFromAudioSampleBuffer (content, 0, content.getNumSamples());
}

bool SynthTestRig::loadClick (int layer, const juce::AudioBuffer<float>& content, double fileRate)
{
    // A new name each time: setting the same path again does not reload.
    const auto file = juce::File::createTempFile (".wav");

    if (! writeTestWav (file, content, fileRate))
        return false;

    // The load finishes elsewhere. The wait below polls for it.
    thudSynth->setClickFile (layer, file.getFullPathName());
    auto* click = sound().getClick (layer);

    // The load counts as done when the layer's sample has as many frames as the content that was
    // written.
    return TestEnvironment::waitUntil ([click, &content] {
        const auto sample = click->getSample();
        return sample != nullptr && sample->getNumFrames() == content.getNumSamples();
    });
}

int SynthTestRig::countActiveVoices() const
{
    auto count = 0;

    for (int i = 0; i < thudSynth->getNumVoices(); ++i)
        if (thudSynth->getVoice (i)->isVoiceActive())
            ++count;

    return count;
}

ThudVoice* SynthTestRig::getActiveVoice (int which) const
{
    for (int i = 0; i < thudSynth->getNumVoices(); ++i)
        if (thudSynth->getVoice (i)->isVoiceActive() && which-- == 0)
            return dynamic_cast<ThudVoice*> (thudSynth->getVoice (i));

    return nullptr;
}

//==============================================================================
std::vector<double> risingZeroCrossings (const float* samples, int from, int to)
{
    std::vector<double> crossings;

    // Starting at max (from, 1) keeps samples[i − 1] inside the array.
    for (int i = std::max (from, 1); i < to; ++i)
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
            crossings.push_back (i - 1 + samples[i - 1] / (double) (samples[i - 1] - samples[i]));

    return crossings;
}

double measureFrequency (const float* samples, int from, int to, double sampleRate)
{
    const auto crossings = risingZeroCrossings (samples, from, to);

    // Fewer than two crossings give no full period, so the result is 0.
    if (crossings.size() < 2)
        return 0.0;

    // Periods divided by span. Five crossings spanning 400 samples at 48000 Hz give 4 × 48000 /
    // 400 = 480 Hz.
    return (double) (crossings.size() - 1) * sampleRate / (crossings.back() - crossings.front());
}

int lastSampleAbove (const float* samples, int numSamples, float threshold)
{
    // The scan runs from the end, so the first hit is the last loud sample.
    for (int i = numSamples; --i >= 0;)
        if (std::abs (samples[i]) > threshold)
            return i;

    return -1;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    // The scan stops at the first non-finite sample.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;

    return true;
}
}
