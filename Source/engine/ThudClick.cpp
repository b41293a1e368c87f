/*
 * Loads one click layer's sample file on a background worker and holds the layer's playback
 * settings as atomics. setFile() bumps a request counter under fileLock and posts load(). load()
 * takes the path and counter together, vets the file's start with hasPlayableHeader(), bounds the
 * frame count with getPlayableFrames() and reads in chunks, checking loadShouldStop() between
 * them. publish() then swaps the new sample in under a spin lock. Replaced samples wait in
 * retiredSamples until freeUnusedSamples(), run only by loads, finds no other holder. Setters flag
 * changePending, which the message-thread poller turns into one change message.
 */
#include "engine/ThudClick.h"

#include <cmath>
#include <cstring>
#include <sys/stat.h>

namespace
{
/** Only a regular file is opened: a FIFO or a device would block the loader for good. */
bool isRegularFile (const juce::File& file)
{
    struct stat info;
    // stat follows a symbolic link, so a link to a regular file passes; a failing stat, as for a
    // missing file, gives false.
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}
}

// The buffer always has two channels, whatever the file's channel count.
ThudClick::Sample::Sample (int numFrames, double rate)
    : buffer (2, numFrames), sampleRate (rate)
{
}

//==============================================================================
ThudClick::ThudClick (BackgroundWorker& backgroundWorker)
    : worker (backgroundWorker)
{
    // Registers the basic readers that readSample() tries.
    formatManager.registerBasicFormats();
    // Registration makes the poller call deliverPendingNotifications() on the message thread.
    MessageThreadPoller::add (this);
}

ThudClick::ThudClick (BackgroundWorker& backgroundWorker, const juce::String& newPath)
    : ThudClick (backgroundWorker)
{
    setFile (newPath);
}

ThudClick::~ThudClick()
{
    // Unregistered first, so the poller stops calling into an object being torn down.
    MessageThreadPoller::remove (this);

    // A load checks for a stop between the chunks it reads, so it always ends by
    // itself; it is never cut off while it holds a lock or a half-built sample.
    worker.cancel (this);
    // Moves the current sample into retiredSamples, whose references go with the object; a voice
    // still holding one keeps its buffer alive through the count.
    publish (nullptr);
}

void ThudClick::setFile (const juce::String& newPath)
{
    const juce::ScopedLock sl (fileLock);

    // An identical path posts nothing, so asking again for a file that loaded nothing does not
    // retry it.
    if (newPath == path)
        return;

    path = newPath;
    // Bumped under fileLock, so load() always reads a path together with the request number that
    // goes with it.
    ++requested;

    // A load that is running sees the newer request and stops; this one replaces
    // any load that has not started yet.
    worker.post (this, [this] { load(); });
}

bool ThudClick::isLoading() const noexcept
{
    // For example, after three setFile() calls with only the second load finished, requested is 3
    // and completed is 2, so this is true.
    return completed.load() != requested.load();
}

bool ThudClick::loadShouldStop (int request) const
{
    // A load that took request 4 stops once setFile() has made requested 5.
    return worker.shouldStop() || requested.load() != request;
}

ThudClick::SamplePtr ThudClick::getSample() const
{
    // The spin lock is held only while the reference is copied and its count raised.
    const juce::SpinLock::ScopedLockType sl (sampleLock);
    return sample;
}

//==============================================================================
int ThudClick::getStartSample (const Sample& s) const noexcept
{
    // With 1000 frames and start 0.5 this is floor (999 × 0.5) = 499; start 1 gives the last
    // frame, 999.
    return (int) std::floor ((double) (s.getNumFrames() - 1) * (double) start.load());
}

int ThudClick::getPlayableLength (const Sample& s) const noexcept
{
    const auto remaining = s.getNumFrames() - getStartSample (s);
    // Continuing the example, remaining is 501 and a fraction of 0.5 gives 250 after truncation.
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
    // exchange returns the old value, so setting the same gain again flags no change message.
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
    // Only a lower bound: 0 becomes 0.1, while large pitches pass unchanged.
    newPitch = juce::jmax (newPitch, minimumPitch);

    if (pitch.exchange (newPitch) != newPitch)
        changePending = true;
}

void ThudClick::setStart (float newStart)
{
    // For example, 1.5 is stored as 1.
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
    // For example, 10 ms becomes 50 and 5000 ms becomes 3000.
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
    // The flag is cleared before sending, so a change flagged while listeners run is kept for the
    // next poll.
    if (changePending.exchange (false))
        sendSynchronousChangeMessage();
}

//==============================================================================
void ThudClick::load()
{
    // Buffers replaced by earlier loads are freed here, never by a reader.
    freeUnusedSamples();

    juce::String pathToLoad;
    int request;

    {
        const juce::ScopedLock sl (fileLock);
        pathToLoad = path;
        request = requested.load();
    }

    const juce::File file (pathToLoad);
    SamplePtr loaded;

    // Otherwise loaded stays null and is still published below, so an empty, relative or
    // non-regular path clears the layer's sample.
    if (pathToLoad.isNotEmpty() && juce::File::isAbsolutePath (pathToLoad) && isRegularFile (file))
        loaded = readSample (file, request);

    // A newer file's load is queued behind this one and publishes in its place.
    if (loadShouldStop (request))
        return;

    // Published before completed is set, so isLoading() turns false only once the new sample is
    // visible to getSample().
    publish (loaded);
    // Frees the sample just replaced if no voice holds it.
    freeUnusedSamples();
    changePending = true;
    completed = request;
}

ThudClick::SamplePtr ThudClick::readSample (const juce::File& file, int request)
{
    {
        // Scoped so this stream is closed before a reader opens the file again.
        juce::FileInputStream in (file);
        juce::HeapBlock<char> header (headerBytes);
        // -1 when the file cannot be opened; a file shorter than headerBytes gives fewer bytes.
        const auto got = in.openedOk() ? in.read (header, (int) headerBytes) : -1;

        if (got <= 0 || ! hasPlayableHeader (header, (size_t) got))
            return nullptr;
    }

    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));

    if (reader == nullptr)
        reader.reset (formatManager.createReaderFor (file.createInputStream()));

    if (reader == nullptr)
        return nullptr;

    const auto numFrames = getPlayableFrames (*reader, file.getSize());

    if (numFrames <= 0)
        return nullptr;

    const auto rate = reader->sampleRate;
    // Set as soon as the reader's frames are in range, even if the read below is later stopped or
    // fails.
    fileSampleRate = (float) rate;

    SamplePtr loaded (new Sample (numFrames, rate));
    // The stop check runs once per chunk; 100000 frames take four chunks, the last of 1696 frames.
    constexpr int chunkFrames = 32768;

    // A mono file fills both channels; a file with more channels gives its first two.
    for (int done = 0; done < numFrames; done += chunkFrames)
    {
        if (loadShouldStop (request))
            return nullptr;

        const auto count = juce::jmin (chunkFrames, numFrames - done);

        // Buffer and file positions advance together, so each chunk lands at the frame it was read
        // from.
        if (! reader->read (&loaded->buffer, done, count, done, true, true))
            return nullptr;
    }

    for (int channel = 0; channel < loaded->buffer.getNumChannels(); ++channel)
    {
        auto* data = loaded->buffer.getWritePointer (channel);

        for (int i = 0; i < numFrames; ++i)
            data[i] = std::isfinite (data[i]) ? juce::jlimit (-maximumSampleMagnitude, maximumSampleMagnitude, data[i]) : 0.0f;
    }

    return loaded;
}

bool ThudClick::hasPlayableHeader (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    // Bytes past headerBytes are never looked at.
    const auto size = juce::jmin (numBytes, headerBytes);

    // Twelve bytes hold the container's id, its size and its form type.
    if (size < 12)
        return false;

    const auto is = [bytes] (size_t at, const char* id) { return std::memcmp (bytes + at, id, 4) == 0; };
    const auto isWav = (is (0, "RIFF") || is (0, "RF64") || is (0, "BW64")) && is (8, "WAVE");
    const auto isAiff = is (0, "FORM") && (is (8, "AIFF") || is (8, "AIFC"));

    if (! isWav && ! isAiff)
        return false;

    // Walk the chunks to the format chunk; sizes are little-endian in WAV, big-endian in AIFF.
    for (size_t at = 12; at + 8 <= size;)
    {
        const auto chunkSize = isWav ? juce::ByteOrder::littleEndianInt (bytes + at + 4)
                                     : juce::ByteOrder::bigEndianInt (bytes + at + 4);

        if ((isWav && is (at, "fmt ")) || (isAiff && is (at, "COMM")))
        {
            // The channel count lies within the first 12 bytes of the chunk, header included.
            if (at + 12 > size)
                return false;

            // WAV's fmt chunk has the 2-byte format tag before the channel count, so it sits at
            // offset 10; AIFF's COMM chunk starts with it, at offset 8.
            const auto channels = isWav ? (int) juce::ByteOrder::littleEndianShort (bytes + at + 10)
                                        : (int) juce::ByteOrder::bigEndianShort (bytes + at + 8);
            return channels >= 1 && channels <= maximumChannels;
        }

        // Odd-sized chunks carry one pad byte: a chunk of size 5 moves the walk on by 14 bytes.
        at += 8 + (size_t) chunkSize + (chunkSize & 1);
    }

    // No format chunk was found within the first headerBytes.
    return false;
}

int ThudClick::getPlayableFrames (const juce::AudioFormatReader& reader, juce::int64 sourceBytes)
{
    const auto rate = reader.sampleRate;
    const auto channels = (int) reader.numChannels;
    const auto bits = (int) reader.bitsPerSample;

    if (! (rate >= minimumFileRate && rate <= maximumFileRate) || channels < 1 || channels > maximumChannels
        || bits < 8 || bits > 64 || reader.lengthInSamples <= 0 || sourceBytes <= 0)
        return 0;

    // The header's length is believed only as far as the source's bytes reach.
    const auto bytesPerFrame = (juce::int64) channels * ((bits + 7) / 8);
    // For stereo 24-bit audio bytesPerFrame is 6, so a header claiming 1,000,000 frames in a
    // 600,000-byte file gives 100,000.
    auto frames = juce::jmin (reader.lengthInSamples, sourceBytes / bytesPerFrame);
    // At 48 kHz the seconds bound is 144,000 frames; maximumFrames is 1,152,000.
    frames = juce::jmin (frames, (juce::int64) (rate * (double) maximumSeconds), (juce::int64) maximumFrames);
    return (int) juce::jmax ((juce::int64) 0, frames);
}

void ThudClick::publish (SamplePtr newSample)
{
    {
        const juce::SpinLock::ScopedLockType sl (sampleLock);
        // After the swap newSample holds the old sample, which is retired outside the spin lock,
        // since adding to the array may allocate.
        std::swap (sample, newSample);
    }

    // Null on the first load, when there was nothing to retire.
    if (newSample != nullptr)
        retiredSamples.add (std::move (newSample));
}

// Walks the list from its end so that a removal never shifts an entry not yet visited.
void ThudClick::freeUnusedSamples()
{
    // A retired sample can gain no new holder, so once the list is its only
    // holder it can go.
    for (int i = retiredSamples.size(); --i >= 0;)
        if (retiredSamples.getReference (i)->getReferenceCount() == 1)
            retiredSamples.remove (i);
}
