// A ".subs" file loaded into the sub oscillator's parameters.
#include "FuzzEnvironment.h"
#include "processor/Thud2AudioProcessor.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = thud::fuzz::FuzzEnvironment::getProcessor();
    processor.loadSubsFile (thud::fuzz::FuzzEnvironment::writeInput (data, size, "input.subs"));
    return 0;
}
