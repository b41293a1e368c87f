// A preset or state document: read as the preset manager reads it, then written again.
#include "FuzzEnvironment.h"
#include "files/BoundedXmlReader.h"
#include "processor/Thud2AudioProcessor.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = thud::fuzz::FuzzEnvironment::getProcessor();

    if (const auto document = BoundedXmlReader::parse (data, size))
    {
        processor.readStateFromXml (*document);

        juce::XmlElement state ("Thud2");
        processor.writeStateToXml (state);
    }

    return 0;
}
