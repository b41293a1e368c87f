/*
 * Adapts a MasterCompressor to the gain-reduction meter base, built with 40, taking each reading
 * from the compressor's current gain.
 */
#include "GUI/editor/displays/ThudCompressorMeterComponent.h"

#include "engine/MasterCompressor.h"

ThudCompressorMeterComponent::ThudCompressorMeterComponent (const MasterCompressor& c)
    : GainReductionMeter (40.0f), compressor (c)
{
    setName ("compressorReductionMeter");
}

float ThudCompressorMeterComponent::readGain() const { return compressor.getCurrentGain(); }
