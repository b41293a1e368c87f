// An old Thud1 preset ("PHXF"): read from the disk as the converter reads it, converted, and
// the converted document loaded into the plug-in as the preset manager loads it.
#include "FuzzEnvironment.h"
#include "converter/PresetConverter.h"
#include "converter/Thud1PresetFile.h"
#include "processor/Thud2AudioProcessor.h"
#include "support/TestEnvironment.h"

namespace
{
/** A maker folder with a small old click library, so that click names are looked up. */
const PresetConverter& getConverter()
{
    static const PresetConverter converter = [] {
        const auto maker = thud::test::TestEnvironment::getHome().getChildFile ("fuzz-maker");
        const auto clicks = maker.getChildFile ("Thud - Arlo Venn/Clicks");
        clicks.getChildFile ("Factory/Bass").createDirectory();
        clicks.getChildFile ("User").createDirectory();
        clicks.getChildFile ("Factory/Bass/Low01.wav").replaceWithText ("RIFF");
        clicks.getChildFile ("User/Mine.wav").replaceWithText ("RIFF");
        return PresetConverter (maker);
    }();

    return converter;
}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = thud::fuzz::FuzzEnvironment::getProcessor();
    const auto& converter = getConverter();

    const auto file = thud::fuzz::FuzzEnvironment::writeInput (data, size, "input.preset");
    const auto preset = Thud1PresetFile::read (file);

    juce::String log;

    if (const auto document = converter.createDocument (preset, log))
        processor.readStateFromXml (*document);

    return 0;
}
