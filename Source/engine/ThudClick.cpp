#include "engine/ThudClick.h"

#include <cmath>

ThudClick::Sample::Sample (int numFrames, double rate)
    : buffer (2, numFrames), sampleRate (rate)
{
}

//==============================================================================
ThudClick::ThudClick()
    : juce::Thread ("clickThread")
{
    formatManager.registerBasicFormats();
    MessageThreadPoller::add (this);
}

ThudClick::ThudClick (const juce::String& newPath)
    : ThudClick()
{
    setFile (newPath);
}

ThudClick::~ThudClick()
{
    MessageThreadPoller::remove (this);
    stopLoader();
    publish (nullptr);
}

void ThudClick::setFile (const juce::String& newPath)
{
    const juce::ScopedLock sl (fileLock);

    if (newPath == path)
        return;

    stopLoader();
    path = newPath;
    startThread();
}

void ThudClick::stopLoader()
{
    // The loader checks threadShouldExit() between the chunks it reads, so it
    // always ends by itself; it is never killed, as a killed thread could hold
    // a lock or leave a half-built sample behind.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

ThudClick::SamplePtr ThudClick::getSample() const
{
    const juce::SpinLock::ScopedLockType sl (sampleLock);
    return sample;
}

//==============================================================================
int ThudClick::getStartSample (const Sample& s) const noexcept
{
    return (int) std::floor ((double) (s.getNumFrames() - 1) * (double) start.load());
}

int ThudClick::getPlayableLength (const Sample& s) const noexcept
{
    const auto remaining = s.getNumFrames() - getStartSample (s);
    return (int) ((double) remaining * (double) lengthFraction.load());
}

int ThudClick::getStartSample() const
{
    const auto current = getSample();
    return current != nullptr ? getStartSample (*current) : 0;
}

int ThudClick::getPlayableLength() const
{
    const auto current = getSample();
    return current != nullptr ? getPlayableLength (*current) : 0;
}

//==============================================================================
void ThudClick::setGain (float newGain)
{
    if (gain.exchange (newGain) != newGain)
        changePending = true;
}

void ThudClick::setPhaseInvert (bool shouldInvert)
{
    if (phaseInvert.exchange (shouldInvert) != shouldInvert)
        changePending = true;
}

void ThudClick::setPan (float newPan)
{
    pan = newPan;
}

void ThudClick::setPitch (float newPitch)
{
    newPitch = juce::jmax (newPitch, minimumPitch);

    if (pitch.exchange (newPitch) != newPitch)
        changePending = true;
}

void ThudClick::setStart (float newStart)
{
    newStart = juce::jlimit (0.0f, 1.0f, newStart);

    if (start.exchange (newStart) != newStart)
        changePending = true;
}

void ThudClick::setLengthFraction (float newFraction)
{
    newFraction = juce::jlimit (0.0f, 1.0f, newFraction);

    if (lengthFraction.exchange (newFraction) != newFraction)
        changePending = true;
}

void ThudClick::setLengthMs (float newLengthMs)
{
    newLengthMs = juce::jlimit (minimumLengthMs, maximumLengthMs, newLengthMs);

    if (lengthMs.exchange (newLengthMs) != newLengthMs)
        changePending = true;
}

void ThudClick::setKeytrack (bool shouldTrack)
{
    keytrack = shouldTrack;
}

void ThudClick::setTone (float newTone)
{
    tone = newTone;
}

void ThudClick::deliverPendingNotifications()
{
    if (changePending.exchange (false))
        sendSynchronousChangeMessage();
}

//==============================================================================
void ThudClick::run()
{
    // Buffers replaced by earlier loads are freed here, never by a reader.
    freeUnusedSamples();

    const juce::File file (path);
    SamplePtr loaded;

    if (path.isNotEmpty() && file.existsAsFile())
        loaded = readSample (file);

    if (threadShouldExit())
        return;

    publish (loaded);
    freeUnusedSamples();
    changePending = true;
}

ThudClick::SamplePtr ThudClick::readSample (const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));

    if (reader == nullptr)
        reader.reset (formatManager.createReaderFor (file.createInputStream()));

    if (reader == nullptr)
        return nullptr;

    const auto rate = reader->sampleRate;
    fileSampleRate = (float) rate;

    if (! (rate > 0.0) || reader->lengthInSamples <= 0)
        return nullptr;

    const auto maximumFrames = (juce::int64) (rate * (double) maximumSeconds);
    const auto numFrames = (int) juce::jmin (maximumFrames, reader->lengthInSamples);

    if (numFrames <= 0)
        return nullptr;

    SamplePtr loaded (new Sample (numFrames, rate));
    constexpr int chunkFrames = 32768;

    // A mono file fills both channels; a file with more channels gives its first two.
    for (int done = 0; done < numFrames; done += chunkFrames)
    {
        if (threadShouldExit())
            return nullptr;

        const auto count = juce::jmin (chunkFrames, numFrames - done);

        if (! reader->read (&loaded->buffer, done, count, done, true, true))
            return nullptr;
    }

    return loaded;
}

void ThudClick::publish (SamplePtr newSample)
{
    {
        const juce::SpinLock::ScopedLockType sl (sampleLock);
        std::swap (sample, newSample);
    }

    if (newSample != nullptr)
        retiredSamples.add (std::move (newSample));
}

void ThudClick::freeUnusedSamples()
{
    // A retired sample can gain no new holder, so once the list is its only
    // holder it can go.
    for (int i = retiredSamples.size(); --i >= 0;)
        if (retiredSamples.getReference (i)->getReferenceCount() == 1)
            retiredSamples.remove (i);
}
