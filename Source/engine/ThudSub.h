#pragma once

#include "engine/MessageThreadPoller.h"

#include <juce_events/juce_events.h>
#include <atomic>

/**
    Settings of the sub layer: one period of a sine in a 1024-point table
    (plus a guard point equal to point 0) shared by all partials, the level
    and frequency ratio of each of the eight partials, and the sub's pan,
    gain, length, tune and keytrack.

    The audio callback writes the values and the voice reads them on the audio
    thread; the editor's previews read them on the message thread. Setters that
    change a value send a change message (heard on the message thread).

    Threads: the setters may be called from any thread, the audio thread
    included; they store atomics and only flag the change, which the shared
    message-thread poller delivers.
*/
class ThudSub : public juce::ChangeBroadcaster,
                private MessageThreadPoller::Client
{
public:
    static constexpr int numPartials = 8;
    static constexpr int sineTableSize = 1024;

    ThudSub();
    ~ThudSub() override;

    /** sineTableSize + 1 points; the last one repeats point 0. */
    const float* getSineTable() const noexcept { return sineTable; }
    static constexpr int getTableSize() noexcept { return sineTableSize; }

    float getPartialLevel (int partial) const noexcept;
    float getPartialRatio (int partial) const noexcept;
    float getGain() const noexcept { return gain.load(); }
    float getPan() const noexcept { return pan.load(); }
    float getLengthMs() const noexcept { return lengthMs.load(); }
    float getTune() const noexcept { return tune.load(); }
    bool getKeytrack() const noexcept { return keytrack.load(); }

    void setPartialLevel (int partial, float level);
    /** Ratios are at least 1: a value not above 1 stores 1. */
    void setPartialRatio (int partial, float ratio);
    /** Linear and signed: a negative gain inverts the phase. */
    void setGain (float newGain);
    void setPan (float newPan);
    void setLengthMs (float newLengthMs);
    /** Semitones. */
    void setTune (float newTune);
    void setKeytrack (bool shouldTrack);

private:
    void deliverPendingNotifications() override;
    void fillSineTable();
    void storeAndNotify (std::atomic<float>& field, float value);

    float sineTable[sineTableSize + 1] {};

    std::atomic<float> pan { 0.5f };
    std::atomic<float> gain { 1.0f };
    std::atomic<float> levels[numPartials] {};
    std::atomic<float> ratios[numPartials] { { 1.0f }, { 2.0f }, { 3.0f }, { 4.0f }, { 5.0f }, { 6.0f }, { 7.0f }, { 8.0f } };
    std::atomic<float> lengthMs { 3000.0f };
    std::atomic<float> tune { 0.0f };
    std::atomic<bool> keytrack { false };
    std::atomic<bool> changePending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudSub)
};
