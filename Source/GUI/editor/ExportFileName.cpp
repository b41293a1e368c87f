/*
 * Cuts the name at its last underscore and appends .wav to the part before it.
 */
#include "GUI/editor/ExportFileName.h"

juce::String ExportFileName::initialName (const juce::String& renderedFileName)
{
    const auto cut = renderedFileName.lastIndexOfChar ('_');
    return (cut < 0 ? juce::String() : renderedFileName.substring (0, cut)) + ".wav";
}
