#pragma once

#include "FactoryPresetTable.h"
#include "HitAnalysis.h"

#include <juce_audio_basics/juce_audio_basics.h>

/**
    Measures the factory presets as a user first hears them: each preset file
    loaded by a new processor's preset manager from the processor's data folder
    (where the library must be installed), played at note 36, velocity 127, at
    48 kHz. Then checks the figures against the categories' ranges, the common
    loudness, the true-peak ceiling and each other.

    Message thread, or a worker thread while the message thread runs.
*/
struct FactoryLibraryCheck
{
    struct Entry
    {
        const FactoryPreset* preset = nullptr;
        float outGainDb = 0.0f;
        HitAnalysis figures;
        juce::AudioBuffer<float> hit;
    };

    /** One entry per preset of the table; false when a preset could not be loaded. */
    static bool measure (std::vector<Entry>& entries);

    /** What is wrong with the measured library, one line per fault; empty when nothing. */
    static juce::StringArray findProblems (const std::vector<Entry>& entries);

    /** The figures as a Markdown table. */
    static juce::String describe (const std::vector<Entry>& entries);
};
