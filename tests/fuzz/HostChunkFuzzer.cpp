// The host's state chunk, as the host hands it to setStateInformation, then saved again.
#include "FuzzEnvironment.h"
#include "processor/Thud2AudioProcessor.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = thud::fuzz::FuzzEnvironment::getProcessor();
    processor.setStateInformation (data, (int) std::min (size, (size_t) std::numeric_limits<int>::max()));

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    return 0;
}
