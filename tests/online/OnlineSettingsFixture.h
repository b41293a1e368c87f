#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>

namespace thud::test
{
/** A settings file of its own in a temporary folder, saved only when asked. */
inline std::unique_ptr<juce::PropertiesFile> makeTestSettings (const juce::File& file)
{
    juce::PropertiesFile::Options options;
    options.ignoreCaseOfKeyNames = true;
    options.millisecondsBeforeSaving = -1;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return std::make_unique<juce::PropertiesFile> (file, options);
}
}
