// A ".eq" file read as the state document reads it into the master equaliser, and written back.
#include "FuzzEnvironment.h"
#include "presets/EqFile.h"
#include "processor/Thud2AudioProcessor.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = thud::fuzz::FuzzEnvironment::getProcessor();
    processor.loadEqFile (thud::fuzz::FuzzEnvironment::writeInput (data, size, "input.eq"));
    EqFile::write (processor.getEq().getBands(), "eq");
    return 0;
}
