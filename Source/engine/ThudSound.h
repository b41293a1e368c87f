#pragma once

#include "engine/ThudClick.h"
#include "engine/ThudSub.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>

/**
    The one sound of the synthesiser: three click layers, the sub oscillator
    settings, the layers' mute and solo switches and the envelope ranges.

    The audio callback writes the switches and ranges before every block; the
    voices read them on the audio thread and the offline renderer on its own.
*/
class ThudSound : public juce::SynthesiserSound
{
public:
    static constexpr int numClicks = 3;

    /** The worker loads the click layers' files; it must outlive the sound. */
    explicit ThudSound (BackgroundWorker& worker);
    ~ThudSound() override;

    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }

    //==============================================================================
    /** The layer object of a click, null when the index is out of range or the slot is empty. */
    ThudClick* getClick (int index) const noexcept;

    /** Puts a layer object into an empty slot (the sound owns it from then on). */
    void setClick (int index, std::unique_ptr<ThudClick> click);

    ThudSub& getSub() noexcept { return sub; }
    const ThudSub& getSub() const noexcept { return sub; }

    /** The layer's loaded sample when the layer has something of it to play, else null. */
    ThudClick::SamplePtr getPlayableSample (int index) const;

    /** True when the layer exists, has a sample loaded and something of it is left to play. */
    bool isClickPlayable (int index) const { return getPlayableSample (index) != nullptr; }

    //==============================================================================
    void setSubMute (bool shouldMute) noexcept { subMute = shouldMute; }
    void setSubSolo (bool shouldSolo) noexcept { subSolo = shouldSolo; }
    void setClickMute (int index, bool shouldMute) noexcept;
    void setClickSolo (int index, bool shouldSolo) noexcept;

    bool isSubMuted() const noexcept { return subMute; }
    bool isSubSoloed() const noexcept { return subSolo; }
    bool isClickMuted (int index) const noexcept;
    bool isClickSoloed (int index) const noexcept;

    /** A soloed layer sounds; otherwise a layer sounds when it is not muted and nothing at all is soloed. */
    bool isClickAudible (int index) const noexcept;
    bool isSubAudible() const noexcept;

    //==============================================================================
    /** Top of the sub pitch envelope's range in Hz. */
    void setMaxPitch (float hz) noexcept { maxPitch = hz; }
    float getMaxPitch() const noexcept { return maxPitch; }

    /** Sets the time base of the sub and of the click layers (clicks clamped to 50..3000 ms). */
    void setMaxTime (float ms);
    float getMaxTime() const noexcept { return maxTime; }

private:
    bool isAnythingSoloed() const noexcept;
    static bool isAudible (bool solo, bool mute, bool anySolo) noexcept { return solo || (! mute && ! anySolo); }

    juce::OwnedArray<ThudClick> clicks;
    ThudSub sub;

    std::atomic<bool> subMute { false }, subSolo { false };
    std::atomic<bool> clickMute[numClicks] {}, clickSolo[numClicks] {};
    std::atomic<float> maxPitch { 20000.0f }, maxTime { 3000.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudSound)
};
