/*
 * Collects each block's samples into one buffer and turns their peak into a level that falls by a
 * fixed amount per sample. Writers add into the buffer, and updateLevel reads its peak and clears
 * it, so the first writer of each block overwrites the samples left from the last one.
 */
#include "engine/LevelCapture.h"

LevelCapture::LevelCapture() = default;
LevelCapture::~LevelCapture() = default;

void LevelCapture::prepare (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;
    ensureSize (blockSize);
    // Needed when the buffers were already long enough, since ensureSize then leaves their content
    // as it was.
    blockBuffer.clear();
    blockLength = 0;
}

void LevelCapture::ensureSize (int numSamples)
{
    if (blockBuffer.getNumSamples() >= numSamples)
        return;

    blockBuffer.setSize (1, numSamples, false, false, false);
    peakScratch.setSize (1, numSamples, false, false, false);
    blockBuffer.clear();
}

void LevelCapture::copyBlock (const float* samples, int numSamples)
{
    blockLength = numSamples;
    ensureSize (numSamples);

    if (numSamples <= 0)
        return;

    // A buffer marked clear is overwritten, a written one added to.
    blockBuffer.addFrom (0, 0, samples, numSamples);
}

void LevelCapture::addPeakOfStereo (const float* left, const float* right, int numSamples)
{
    blockLength = numSamples;
    ensureSize (numSamples);

    if (numSamples <= 0)
        return;

    auto* scratch = peakScratch.getWritePointer (0);

    for (int i = 0; i < numSamples; ++i)
        scratch[i] = juce::jmax (std::abs (left[i]), std::abs (right[i]));

    blockBuffer.addFrom (0, 0, scratch, numSamples);
}

void LevelCapture::updateLevel()
{
    // The level falls linearly from 1 to 0 over decayTimeMs: at 48 kHz that is 38400 samples, so a
    // 512-sample block takes off about 0.0133. With no rate yet, decaySamples is 0 and the level
    // holds.
    const auto decaySamples = decayTimeMs * sampleRate * 0.001;
    auto newLevel = level.load();

    if (decaySamples > 0.0)
        newLevel = juce::jmax (0.0f, newLevel - (float) (blockLength / decaySamples));

    float blockPeak = 0.0f;
    const auto length = juce::jmin (blockLength, blockBuffer.getNumSamples());

    if (! blockBuffer.hasBeenCleared() && length > 0)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (blockBuffer.getReadPointer (0), length);
        blockPeak = juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));
    }

    if (blockPeak > newLevel)
    {
        newLevel = blockPeak;

        // peakSinceRead only rises with a block peak that also beats the decayed level.
        if (blockPeak > peakSinceRead.load())
            peakSinceRead = blockPeak;
    }

    level = newLevel;
    blockBuffer.clear();
}
