// A click sample file (WAV or AIFF): loaded by a click layer, and checked as an embedded copy.
#include "FuzzEnvironment.h"
#include "engine/ThudClick.h"
#include "processor/ProcessorStateXml.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static BackgroundWorker worker;
    static ThudClick click (worker);

    // Alternate names, so that each input is loaded (the layer skips its current path).
    static int count = 0;
    const auto name = juce::String (++count % 2) + (size > 0 && (data[0] & 1) ? ".aiff" : ".wav");
    click.setFile (thud::fuzz::FuzzEnvironment::writeInput (data, size, name).getFullPathName());
    worker.waitUntilIdle (-1);

    if (const auto sample = click.getSample())
        for (int channel = 0; channel < sample->getBuffer().getNumChannels(); ++channel)
            for (int i = 0; i < sample->getNumFrames(); ++i)
                if (! std::isfinite (sample->getBuffer().getSample (channel, i)))
                    __builtin_trap();

    juce::XmlElement embedded ("clickFile0");
    embedded.setAttribute ("data", juce::MemoryBlock (data, size).toBase64Encoding());
    juce::MemoryBlock decoded;
    ProcessorStateXml::decodeEmbeddedData (embedded, ProcessorStateXml::Kind::click, decoded);
    return 0;
}
