// A MIDI map file imported through MIDI learn.
#include "FuzzEnvironment.h"
#include "processor/Thud2AudioProcessor.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& learn = thud::fuzz::FuzzEnvironment::getProcessor().getMidiLearn();
    learn.importFromFile (thud::fuzz::FuzzEnvironment::writeInput (data, size, "input.xml"));
    return 0;
}
