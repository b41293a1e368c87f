#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    The figures by which the factory library is checked, measured on one
    rendered hit (the note starting at the buffer's first sample, 48 kHz):

    - truePeakDb: the largest magnitude of either channel after 4x
      oversampling (a 48-tap windowed-sinc interpolator per phase), in dBTP.
    - loudnessLufs: integrated loudness after ITU-R BS.1770: K-weighting (the
      standard's two 48 kHz biquads), channel mean squares summed, 400 ms blocks
      every 100 ms from the first sample to the last (the hit taken as followed
      by silence, so that the figure does not depend on the length of the
      rendered tail), an absolute gate at -70 LUFS and a relative gate 10 LU
      below the mean of the blocks that pass it.
    - bodyHz: the body's pitch at 100 ms: upward zero crossings of the output
      low-passed at 140 Hz (two second-order Butterworth sections), counted
      between 70 and 130 ms; the crossings are placed by linear interpolation.
    - decayMs: the end of the last 10 ms window whose RMS level is within
      20 dB of the loudest 10 ms window (windows every millisecond).
    - clickToBodyDb: RMS of the output high-passed at 1 kHz over the first
      20 ms, relative to the RMS of the output low-passed at 140 Hz over the
      first 150 ms.
    - centroidHz: the spectral centroid of the first 50 ms (Hann window).

    Called from any thread; it keeps no state.
*/
struct HitAnalysis
{
    double truePeakDb = 0.0;
    double loudnessLufs = 0.0;
    double bodyHz = 0.0;
    double decayMs = 0.0;
    double clickToBodyDb = 0.0;
    double centroidHz = 0.0;

    static constexpr double sampleRate = 48000.0;

    static HitAnalysis measure (const juce::AudioBuffer<float>& hit);

    static double truePeak (const juce::AudioBuffer<float>& hit);
    static double integratedLoudness (const juce::AudioBuffer<float>& hit);

    /**
        How far apart two hits sound: the root of the summed squares of their
        differences in body pitch (per 3 semitones), -20 dB decay (per factor
        1.5), click-to-body ratio (per 6 dB) and centroid (per 3/4 octave).
        Hits closer than 1 are too alike to be two presets.
    */
    static double distance (const HitAnalysis& a, const HitAnalysis& b);

    /** Magnitudes of a real FFT of the samples (Hann-windowed, zero-padded to
        fftSize, a power of two); fftSize / 2 + 1 bins. */
    static std::vector<double> spectrum (const float* samples, int numSamples, int fftSize);
};
