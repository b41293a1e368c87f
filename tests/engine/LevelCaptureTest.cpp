/*
 * Tests the level meter capture. Writers add a block's samples with copyBlock or addPeakOfStereo,
 * and updateLevel turns the block into a level. The level rises to the block's peak when that is
 * higher than the decayed level, and otherwise falls linearly. A separate peak-since-read holds
 * the highest level until takePeakSinceRead clears it. The tests cover the decay rate, the peak
 * hold, how several writers in one block combine, blocks longer than prepared, and use before
 * prepare.
 */
#include <gtest/gtest.h>

#include "engine/LevelCapture.h"

#include <vector>

namespace
{
// Writes a block of zeros with value in the middle sample, so the block's peak is |value|.
void writeBlock (LevelCapture& capture, float value, int numSamples)
{
    std::vector<float> samples ((size_t) numSamples, 0.0f);
    samples[(size_t) numSamples / 2] = value;
    capture.copyBlock (samples.data(), numSamples);
}
}

TEST (LevelCaptureTest, LevelDecaysFromOneToZeroIn800Milliseconds)
{
    LevelCapture capture;
    capture.prepare (48000.0, 512);

    writeBlock (capture, 1.0f, 512);
    capture.updateLevel();
    EXPECT_EQ (capture.getLevel(), 1.0f);

    // Blocks in which nobody writes only decay the level, by 512 / 38400 each.
    capture.updateLevel();
    // A decay of 512/38400 per block at 48 kHz is a fall from full scale to zero over 38400
    // samples, which is 800 ms.
    EXPECT_NEAR (capture.getLevel(), 1.0f - 512.0f / 38400.0f, 1.0e-6f);

    // Blocks 2 to 74 bring the total to 74 decays, and 1 - 74 * 512/38400 = 1/75 because 75 * 512
    // = 38400.
    for (int block = 2; block <= 74; ++block)
        capture.updateLevel();

    EXPECT_NEAR (capture.getLevel(), 1.0f / 75.0f, 1.0e-5f);

    capture.updateLevel();
    EXPECT_NEAR (capture.getLevel(), 0.0f, 1.0e-5f);

    // After the 75th decay reaches zero, the level stays at 0 instead of going negative. The peak
    // of 1 is still held because nothing has taken it.
    capture.updateLevel();
    EXPECT_EQ (capture.getLevel(), 0.0f);
    EXPECT_EQ (capture.takePeakSinceRead(), 1.0f);
}

TEST (LevelCaptureTest, PeakSinceReadHoldsTheHighestLevelUntilTaken)
{
    LevelCapture capture;
    capture.prepare (48000.0, 64);

    writeBlock (capture, -0.6f, 64);
    capture.updateLevel();
    writeBlock (capture, 0.3f, 64);
    capture.updateLevel();

    // The 0.3 block is below the decayed 0.6, so the level only loses one 64-sample step.
    EXPECT_NEAR (capture.getLevel(), 0.6f - 64.0f / 38400.0f, 1.0e-6f);
    // Taking the peak returns 0.6 and clears the hold to 0.
    EXPECT_EQ (capture.takePeakSinceRead(), 0.6f);
    EXPECT_EQ (capture.getPeakSinceRead(), 0.0f);

    writeBlock (capture, 0.9f, 64);
    capture.updateLevel();
    EXPECT_EQ (capture.takePeakSinceRead(), 0.9f);
}

TEST (LevelCaptureTest, WritersOfOneBlockAddUp)
{
    LevelCapture capture;
    capture.prepare (48000.0, 4);

    // Stereo peaks take the larger magnitude per sample.
    const float left[] = { 0.5f, 0.1f, 0.0f, 0.0f };
    const float right[] = { -0.8f, 0.2f, 0.0f, 0.0f };
    // Per sample the larger magnitude counts: max(0.5, 0.8) = 0.8 and max(0.1, 0.2) = 0.2, so the
    // level is 0.8.
    capture.addPeakOfStereo (left, right, 4);
    capture.updateLevel();
    EXPECT_EQ (capture.getLevel(), 0.8f);

    // Two voices in one block: their click peaks add.
    LevelCapture sum;
    sum.prepare (48000.0, 4);
    sum.addPeakOfStereo (left, right, 4);
    // Swapping the channels gives the same per-sample peaks, and the two writes add: 0.8 + 0.8 =
    // 1.6.
    sum.addPeakOfStereo (right, left, 4);
    sum.updateLevel();
    EXPECT_FLOAT_EQ (sum.getLevel(), 1.6f);

    // Sub samples add with their sign.
    LevelCapture sub;
    sub.prepare (48000.0, 4);
    const float a[] = { 0.5f, -0.4f, 0.0f, 0.0f };
    const float b[] = { -0.5f, -0.4f, 0.0f, 0.0f };
    sub.copyBlock (a, 4);
    // The signed sums are {0, -0.8}: 0.5 and -0.5 cancel, and the level is the magnitude 0.8.
    sub.copyBlock (b, 4);
    sub.updateLevel();
    EXPECT_FLOAT_EQ (sub.getLevel(), 0.8f);
}

TEST (LevelCaptureTest, ALongerBlockGrowsTheBuffersFirst)
{
    LevelCapture capture;
    capture.prepare (48000.0, 16);

    std::vector<float> samples (1000, 0.0f);
    samples[999] = -0.7f;
    // 1000 samples exceed the prepared 16. The peak at the last index must still count, and
    // getBlockLength must report the grown length.
    capture.copyBlock (samples.data(), 1000);
    capture.updateLevel();
    EXPECT_EQ (capture.getLevel(), 0.7f);
    EXPECT_EQ (capture.getBlockLength(), 1000);

    std::vector<float> left (2000, 0.0f), right (2000, 0.0f);
    right[1999] = 0.75f;
    capture.addPeakOfStereo (left.data(), right.data(), 2000);
    capture.updateLevel();
    EXPECT_EQ (capture.getLevel(), 0.75f);
}

TEST (LevelCaptureTest, AnUnpreparedCaptureStaysFinite)
{
    LevelCapture capture;
    // Without prepare, updateLevel leaves the level at 0, and a one-sample block still registers
    // 0.5.
    capture.updateLevel();
    EXPECT_EQ (capture.getLevel(), 0.0f);

    const float one[] = { 0.5f };
    capture.copyBlock (one, 1);
    capture.updateLevel();
    EXPECT_EQ (capture.getLevel(), 0.5f);
}
