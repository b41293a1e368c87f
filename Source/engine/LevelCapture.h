#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>

/**
    Collects the samples of one signal during an audio block and turns them
    into a decaying peak level.

    Writers (copyBlock, addPeakOfStereo) and updateLevel run on the audio
    thread; writers of the same block add up. Meters on the message thread
    read the level and take the peak since their last read, without a lock.
*/
class LevelCapture
{
public:
    LevelCapture();
    ~LevelCapture();

    /** Sets the rate and sizes the buffers for blocks of blockSize samples (not on the audio thread). */
    void prepare (double sampleRate, int blockSize);

    /** Grows both buffers to n samples when they are shorter (content dropped). */
    void ensureSize (int numSamples);

    /** Adds n samples of one channel to this block's samples. */
    void copyBlock (const float* samples, int numSamples);

    /** Adds the per-sample maximum of |left| and |right| to this block's samples. */
    void addPeakOfStereo (const float* left, const float* right, int numSamples);

    /** Once per block after all writers: decays the level, takes the block's
        peak and clears the block for the next one. */
    void updateLevel();

    float getLevel() const noexcept { return level.load(); }
    float getPeakSinceRead() const noexcept { return peakSinceRead.load(); }
    /** Returns the peak since the last read and sets it back to 0. */
    float takePeakSinceRead() noexcept { return peakSinceRead.exchange (0.0f); }

    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockLength() const noexcept { return blockLength; }

private:
    int blockLength = 0;
    double sampleRate = 0.0;
    const int decayTimeMs = 800;
    juce::AudioBuffer<float> blockBuffer, peakScratch;

    std::atomic<float> level { 0.0f };
    std::atomic<float> peakSinceRead { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelCapture)
};
