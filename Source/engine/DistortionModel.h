#pragma once

#include "engine/Distortion.h"

/**
    What the four distortion models have in common beyond the frame: their mono and
    stereo calls run the model's processFrame<numChannels> (block, index, x, comb, y)
    through the shared frame, and their parameter 0 reads as the frequency it sets, with
    Model::frequencyDecimals decimals followed by Model::frequencyUnit.
*/
template <typename Model>
class DistortionModel : public Distortion
{
public:
    void processMono (float* data, int numSamples) noexcept final
    {
        float* channelData[] { data };
        runBlock<1> (static_cast<Model&> (*this), channelData, numSamples);
    }

    void processStereo (float* left, float* right, int numSamples) noexcept final
    {
        float* channelData[] { left, right };
        runBlock<2> (static_cast<Model&> (*this), channelData, numSamples);
    }

    juce::String getParameterText (int index) const final
    {
        if (index == 0)
            return juce::String (parameterFrequency (getParameter (0)), Model::frequencyDecimals) + Model::frequencyUnit;

        return Distortion::getParameterText (index);
    }

protected:
    using Distortion::Distortion;
};
