#pragma once

#include "engine/EnvelopeNode.h"

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <utility>
#include <vector>

/**
    The sound of a kick's sub, in the terms a sound designer uses. The
    generator derives the preset's "maxEnvPitch", "maxEnvTime" and its sub
    pitch and amplitude curves from these numbers.

    Pitch: starts at startHz and falls towards bodyHz with the time constant
    dropMs, while the body itself glides from bodyHz to endHz over the hit.
    Level: full for holdMs, then falling exponentially to -20 dB at decayMs,
    silent at lengthMs (the hit's length).
*/
struct KickShape
{
    float startHz, bodyHz, dropMs, endHz;
    float holdMs, decayMs, lengthMs;

    /** The sub's pitch at a time, Hz. */
    double pitchAt (double ms) const;

    /** The maximum pitch the curve is drawn against ("maxEnvPitch"): the start pitch. */
    float maxPitch() const { return startHz; }

    /** Curve nodes on the envelopes' time axis (x = ln (1 + 59 t) / ln 60 for the time
        fraction t). Pitch values follow the sub's law, pitch = 20 Hz (max / 20 Hz)^y. */
    std::vector<EnvelopeNode> pitchNodes() const;
    std::vector<EnvelopeNode> ampNodes() const;
};

/**
    The settings of one factory preset. It names its parameter values (by
    identifier, as real values; a parameter not named keeps its default, and
    "maxEnvPitch", "maxEnvTime", "outGain", "rendererKey" and "rendererVelocity"
    are set by the generator) and the
    factory content files it uses, relative to their content folders
    ("Factory/Beater/Felt Beater.wav" below "Clicks").

    The generator turns the table into ".preset" files through the processor's
    own state reader and writer (FactoryContent::write).
*/
struct FactoryPreset
{
    const char* path;   // below "presets", without the extension: "Factory/Analog/default"
    KickShape shape;
    std::initializer_list<std::pair<const char*, float>> parameters;
    const char* clicks[3];           // below "Clicks"; empty for a silent layer
    const char* sub;                 // below "Subs"
    const char* clickAmpCurves[3];   // below "Curves"
    const char* eq;                  // below "EQs"; empty when the equaliser stays flat

    /** The preset's name: the last part of its path, "Default" for the default preset. */
    juce::String getName() const;
    /** The category folder the preset lies in ("Analog", "Club"). */
    juce::String getCategory() const;
    /** The curves made for it, below "Curves": "Factory/Pitch/<name>.curve", "Factory/Amp/<name>.curve". */
    juce::String getSubPitchCurve() const;
    juce::String getSubAmpCurve() const;
    /** Whether the sub follows the key. */
    bool tracksKeys() const;
};

/**
    What a category promises, measured on a hit at note 36, velocity 127
    (HitAnalysis): body pitch at 100 ms, -20 dB decay and click-to-body ratio.
*/
struct CategoryRanges
{
    const char* category;
    double minBodyHz, maxBodyHz;
    double minDecayMs, maxDecayMs;
    double minClickToBodyDb, maxClickToBodyDb;
};

struct FactoryPresetTable
{
    static const FactoryPreset* begin();
    static const FactoryPreset* end();

    /** The ranges of a category; null for a category without any. */
    static const CategoryRanges* rangesFor (const juce::String& category);

    /** Every preset's integrated loudness lies within toleranceLu of targetLufs, and its
        true peak at or below maxTruePeakDb. */
    static constexpr double targetLufs = -19.0;
    static constexpr double toleranceLu = 1.5;
    static constexpr double maxTruePeakDb = -1.0;

    /** Two presets whose hits lie closer than this (HitAnalysis::distance) are too alike. */
    static constexpr double minDistance = 1.0;
};
