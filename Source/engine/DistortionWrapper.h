#pragma once

#include "engine/Distortion.h"

/**
    The distortion stage of one layer bus: the four models, of which only the
    selected one processes audio. Drive, tone and mix reach all four models, so a
    model that becomes selected resumes with its own states and current settings.

    The setters may be called from any one thread at a time; the models pick their
    new values up at the start of their next block. A new wrapper has drive, tone and
    mix at 0 (so the bus passes unchanged) until its owner sets them.
*/
class DistortionWrapper
{
public:
    /** The models in the order of the "distAlgo" choices "CLIP", "TUBE", "WAVE", "TAPE". */
    enum Model
    {
        diodeClipper = 0,
        tubeDrive,
        waveshaper,
        tape,
        numModels
    };

    DistortionWrapper();

    void setSelectedIndex (int newIndex) noexcept { selectedIndex.store (newIndex, std::memory_order_relaxed); }
    int getSelectedIndex() const noexcept { return selectedIndex.load (std::memory_order_relaxed); }

    /** Drive is a linear gain (1 to 100 from the "dist" parameter); tone and mix run from 0 to 1. */
    void setDrive (float newDrive) noexcept;
    void setTone (float newTone) noexcept;
    void setMix (float newMix) noexcept;

    float getDrive() const noexcept { return drive.load (std::memory_order_relaxed); }
    float getTone() const noexcept { return tone.load (std::memory_order_relaxed); }
    float getMix() const noexcept { return mix.load (std::memory_order_relaxed); }

    /** The drive gain for the "dist" parameter's normalised value: 0 dB to +40 dB. */
    static float driveForNormalisedValue (float normalisedValue) noexcept;

    int getNumModels() const noexcept { return models.size(); }
    Distortion* getModel (int index) const noexcept { return models[index]; }

    /** The selected model, or nullptr when the selected index names none. */
    Distortion* getSelectedModel() const noexcept { return models[getSelectedIndex()]; }

    /** Runs the selected model over a stereo bus in place; leaves the bus untouched when no model is selected. */
    void processStereo (float* left, float* right, int numSamples) noexcept;

private:
    void updateModels() noexcept;

    std::atomic<int> selectedIndex { 0 };
    std::atomic<float> drive { -1.0f }, tone { -1.0f }, mix { -1.0f };
    juce::OwnedArray<Distortion> models;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DistortionWrapper)
};
