#pragma once

#include "processor/BoolParameter.h"
#include "processor/FloatParameter.h"

/**
    The four-band equaliser of the output chain: band 1 a low shelf, bands 2
    and 3 peaks, band 4 a high shelf. It creates the plug-in's first 16 host
    parameters (per band: Q, frequency, gain, bypass).
*/
class MasterEq
{
public:
    static constexpr int numBands = 4;

    MasterEq (juce::AudioProcessor& processor, juce::UndoManager* undoManager);

    FloatParameter* getQParameter (int band) const;
    FloatParameter* getFreqParameter (int band) const;
    FloatParameter* getGainParameter (int band) const;
    BoolParameter* getBypassParameter (int band) const;

private:
    juce::UndoManager* undoManager = nullptr;

    FloatParameter* qParameters[numBands] {};
    FloatParameter* freqParameters[numBands] {};
    FloatParameter* gainParameters[numBands] {};
    BoolParameter* bypassParameters[numBands] {};
};
