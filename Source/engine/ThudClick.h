#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include "engine/BackgroundWorker.h"
#include "engine/MessageThreadPoller.h"

#include <juce_events/juce_events.h>
#include <atomic>

/**
    One click layer of the hit: its sample file, the loaded sample and the
    layer's playback settings.

    The file is loaded by the instance's background worker; a newer file asked
    for while one loads stops that load, so the last file asked for wins. The
    loaded sample is a reference-counted, immutable buffer: getSample() hands
    out a reference that a voice keeps for its block while a new sample may be
    published meanwhile. Replaced samples are kept by the layer until nobody
    else holds them and are freed by a load, so a reader never frees a buffer
    (the audio thread in particular). Listeners hear a change message (message
    thread) when the sample or a setting changed.

    Threads: the setters may be called from any thread, the audio thread
    included: they store atomics and flag the change, which the shared
    message-thread poller delivers. setFile() takes a lock and may allocate,
    so it is never called on the audio thread; it does not wait for the load.
*/
class ThudClick : public juce::ChangeBroadcaster,
                  private MessageThreadPoller::Client
{
public:
    /** A loaded sample: two channels of at most three seconds, and its file's rate. */
    class Sample : public juce::ReferenceCountedObject
    {
    public:
        Sample (int numFrames, double sampleRate);

        const juce::AudioBuffer<float>& getBuffer() const noexcept { return buffer; }
        int getNumFrames() const noexcept { return buffer.getNumSamples(); }
        double getSampleRate() const noexcept { return sampleRate; }

    private:
        friend class ThudClick;

        juce::AudioBuffer<float> buffer;
        const double sampleRate;
    };

    using SamplePtr = juce::ReferenceCountedObjectPtr<Sample>;

    static constexpr float maximumSeconds = 3.0f;

    /** What a click file may be. A file outside these loads nothing; a file longer than
        maximumSeconds gives its start. Samples are cleaned on loading: a value that is not
        finite becomes 0 and the rest is kept within +-maximumSampleMagnitude. */
    static constexpr double minimumFileRate = 8000.0, maximumFileRate = 384000.0;
    static constexpr int maximumChannels = 8;
    static constexpr int maximumFrames = (int) (maximumSeconds * maximumFileRate);
    static constexpr float maximumSampleMagnitude = 1000.0f;

    /** The largest click file a state document carries: three seconds of stereo 32-bit
        audio at the highest rate, with room for the file's other chunks. */
    static constexpr size_t maximumFileBytes = 12 * 1024 * 1024;

    /** How many frames of the reader's source a layer plays: bounded by the header, by what
        the source of sourceBytes can hold, by maximumSeconds at the file's rate and by
        maximumFrames; 0 for a rate, channel count or sample size out of range. */
    static int getPlayableFrames (const juce::AudioFormatReader& reader, juce::int64 sourceBytes);

    /** Whether the start of a file is a WAV or AIFF header declaring 1 to maximumChannels
        channels. Checked before a reader is made: JUCE's readers build a channel layout from
        the header's count, which must stay small. */
    static bool hasPlayableHeader (const void* data, size_t numBytes);

    /** How many bytes of a file's start hasPlayableHeader looks at. */
    static constexpr size_t headerBytes = 65536;
    static constexpr float minimumLengthMs = 50.0f, maximumLengthMs = 3000.0f;
    static constexpr float minimumPitch = 0.1f;

    /** The worker loads the files; it must outlive the layer. */
    explicit ThudClick (BackgroundWorker& worker);
    ThudClick (BackgroundWorker& worker, const juce::String& path);
    ~ThudClick() override;

    /** Loads the file on the worker unless the path is the current one. */
    void setFile (const juce::String& path);

    /** True from setFile() until the last file asked for has been loaded (or found
        unplayable) and its sample published. */
    bool isLoading() const noexcept;

    /** The loaded sample, or null. Never blocks for longer than a pointer copy. */
    SamplePtr getSample() const;

    /** Rate of the last file that gave a reader (0 before). */
    float getFileSampleRate() const noexcept { return fileSampleRate.load(); }

    float getGain() const noexcept { return gain.load(); }
    bool getPhaseInvert() const noexcept { return phaseInvert.load(); }
    float getPan() const noexcept { return pan.load(); }
    float getPitch() const noexcept { return pitch.load(); }
    float getStart() const noexcept { return start.load(); }
    float getLengthFraction() const noexcept { return lengthFraction.load(); }
    float getLengthMs() const noexcept { return lengthMs.load(); }
    bool getKeytrack() const noexcept { return keytrack.load(); }
    float getTone() const noexcept { return tone.load(); }

    /** floor ((frames - 1) x start) of the given sample. */
    int getStartSample (const Sample& sample) const noexcept;
    /** truncate ((frames - start sample) x length fraction) of the given sample. */
    int getPlayableLength (const Sample& sample) const noexcept;

    /** The same for the current sample; 0 without one. A voice that renders
        from a sample should pass that sample, which cannot change under it. */
    int getStartSample() const;
    int getPlayableLength() const;

    void setGain (float newGain);
    void setPhaseInvert (bool shouldInvert);
    void setPan (float newPan);
    void setPitch (float newPitch);
    void setStart (float newStart);
    void setLengthFraction (float newFraction);
    void setLengthMs (float newLengthMs);
    void setKeytrack (bool shouldTrack);
    void setTone (float newTone);

private:
    void deliverPendingNotifications() override;
    void load();
    bool loadShouldStop (int request) const;
    SamplePtr readSample (const juce::File& file, int request);
    void publish (SamplePtr newSample);
    void freeUnusedSamples();

    juce::AudioFormatManager formatManager;

    mutable juce::SpinLock sampleLock;
    SamplePtr sample;

    // Samples replaced by a load; only the loads (one at a time, on the worker)
    // and the destructor touch this list.
    juce::Array<SamplePtr> retiredSamples;

    BackgroundWorker& worker;
    juce::CriticalSection fileLock;
    juce::String path;

    // Counts the files asked for (under fileLock) and the last one a load finished.
    std::atomic<int> requested { 0 }, completed { 0 };

    std::atomic<bool> changePending { false };
    std::atomic<float> fileSampleRate { 0.0f };
    std::atomic<float> gain { 1.0f };
    std::atomic<bool> phaseInvert { false };
    std::atomic<float> pan { 0.5f };
    std::atomic<float> pitch { 1.0f };
    std::atomic<float> start { 1.0f };
    std::atomic<float> lengthFraction { 1.0f };
    std::atomic<float> lengthMs { 3000.0f };
    std::atomic<bool> keytrack { false };
    std::atomic<float> tone { 0.5f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudClick)
};
