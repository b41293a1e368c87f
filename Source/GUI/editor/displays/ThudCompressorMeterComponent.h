#pragma once

#include "GUI/editor/displays/GainReductionMeter.h"

class MasterCompressor;

/**
    The compressor's gain reduction ("compressorReductionMeter"): its current
    gain, 40 dB for a full bar. Threads: message thread only.
*/
class ThudCompressorMeterComponent : public GainReductionMeter
{
public:
    explicit ThudCompressorMeterComponent (const MasterCompressor& compressor);

private:
    float readGain() const override;

    const MasterCompressor& compressor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudCompressorMeterComponent)
};
