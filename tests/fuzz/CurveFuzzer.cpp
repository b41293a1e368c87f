// A ".curve" file read into an envelope and written back.
#include "FuzzEnvironment.h"
#include "presets/CurveFile.h"
#include "processor/Thud2AudioProcessor.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = thud::fuzz::FuzzEnvironment::getProcessor();
    constexpr int subAmpSlot = 1;
    processor.loadCurveFile (subAmpSlot, thud::fuzz::FuzzEnvironment::writeInput (data, size, "input.curve"));
    CurveFile::write (processor.getSubAmpEnvelope().getNodes(), "env");
    return 0;
}
