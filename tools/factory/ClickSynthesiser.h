#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    How one factory click sample is made. Every click is synthesised from
    these numbers alone (noise comes from a seeded generator), so the library
    is the same on every build.
*/
struct ClickRecipe
{
    enum class Kind
    {
        beater,   // a beater striking a head: a short pulse ringing three inharmonic modes
        noise,    // a filtered noise burst
        tonal     // a sine blip whose pitch falls from start to end frequency
    };

    enum class Filter
    {
        lowPass,
        bandPass,
        highPass
    };

    const char* category;
    const char* name;
    const char* extension;   // ".wav", ".aiff" or ".aif"
    Kind kind;
    float lengthMs;
    float decayMs;        // time constant of the amplitude decay
    float frequency;      // beater: first mode; noise: filter frequency; tonal: start pitch
    float endFrequency;   // tonal: end pitch (others: unused)
    float sweepMs;        // tonal: time constant of the pitch fall (others: unused)
    float pulseMs;        // beater: width of the striking pulse (others: unused)
    float brightness;     // 0..1: beater: pulse level; tonal: second-harmonic level; noise: unused
    Filter filter;        // noise only
    int seed;             // noise texture
};

/** Renders click recipes into mono sample buffers. */
class ClickSynthesiser
{
public:
    static constexpr double sampleRate = 48000.0;

    /** The click at sampleRate, peaking at -1 dBFS, with a short fade at its end. */
    static juce::AudioBuffer<float> render (const ClickRecipe& recipe);

private:
    static void renderBeater (const ClickRecipe&, float* out, int numSamples);
    static void renderNoise (const ClickRecipe&, float* out, int numSamples);
    static void renderTonal (const ClickRecipe&, float* out, int numSamples);
    static void finish (float* out, int numSamples);
};
