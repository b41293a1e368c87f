/*
 * Writes the given table text to a file after a fixed heading line and a blank line, and reports
 * whether the file was replaced.
 */
#include "FactoryContactSheet.h"

bool FactoryContactSheet::writeTable (const juce::String& table, const juce::File& file)
{
    return file.replaceWithText ("# Factory presets: measured figures\n\n" + table);
}

bool FactoryContactSheet::writeSheet (const std::vector<FactoryLibraryCheck::Entry>&, const juce::File&)
{
    return false;
}
