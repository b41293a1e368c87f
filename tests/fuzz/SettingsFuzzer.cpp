// The settings file, read when the shared settings object is created.
#include "FuzzEnvironment.h"
#include "files/BoundedXmlReader.h"
#include "processor/GlobalSettings.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    thud::fuzz::FuzzEnvironment::initialise();
    const auto file = PluginProcessor::GlobalSettings::getSettingsFile();
    // A sibling ".unreadable" file is deleted before each input is written, so none remains from
    // an earlier run when the settings object reads the file.
    file.getSiblingFile (file.getFileName() + ".unreadable").deleteFile();
    file.replaceWithData (data, size);

    PluginProcessor::GlobalSettings settings;
    auto& properties = settings.getProperties();
    // The stored MIDI map string goes through the bounded XML reader, and the scale option is read
    // with its default of 100, so both values taken from the fuzzed file are exercised.
    BoundedXmlReader::parse (properties.getValue ("midiMap"));
    properties.getIntValue ("defaultUIscaleOption", 100);
    return 0;
}
