#pragma once

#include "engine/DistortionWrapper.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace thud::test
{
/** A wrapper with one model selected and its three controls set as the audio callback sets them. */
inline std::unique_ptr<DistortionWrapper> makeWrapper (int model, float drive, float tone, float mix)
{
    auto wrapper = std::make_unique<DistortionWrapper>();
    wrapper->setSelectedIndex (model);
    wrapper->setDrive (drive);
    wrapper->setTone (tone);
    wrapper->setMix (mix);
    return wrapper;
}

/** Runs the same signal through both channels of a stereo bus in blocks; returns the left channel. */
inline std::vector<float> processStereo (DistortionWrapper& wrapper, const std::vector<float>& input, int blockSize = 256)
{
    auto left = input, right = input;

    for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
    {
        const auto count = (int) std::min ((size_t) blockSize, input.size() - start);
        wrapper.processStereo (left.data() + start, right.data() + start, count);
    }

    EXPECT_EQ (left, right);
    return left;
}
}
