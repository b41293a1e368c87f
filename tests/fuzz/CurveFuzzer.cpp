// A ".curve" file read into an envelope and written back.
#include "FuzzEnvironment.h"
#include "processor/ProcessorStateXml.h"
#include "processor/Thud2AudioProcessor.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& envelope = thud::fuzz::FuzzEnvironment::getProcessor().getSubAmpEnvelope();
    const auto document = ProcessorStateXml::parseDocumentFile (thud::fuzz::FuzzEnvironment::writeInput (data, size, "input.curve"));
    envelope.readNodesFromXml (document.get());
    envelope.writeNodesToXml ("env");
    return 0;
}
