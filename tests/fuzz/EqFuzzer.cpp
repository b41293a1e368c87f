// A ".eq" file read as the state document reads it into the master equaliser.
#include "FuzzEnvironment.h"
#include "processor/ProcessorStateXml.h"
#include "processor/Thud2AudioProcessor.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = thud::fuzz::FuzzEnvironment::getProcessor();
    const auto document = ProcessorStateXml::parseDocumentFile (thud::fuzz::FuzzEnvironment::writeInput (data, size, "input.eq"));
    processor.getEq().loadFromXml (document.get());
    processor.getEq().writeToXml ("eq");
    return 0;
}
