#pragma once

#include <initializer_list>
#include <utility>

/**
    The settings of the factory presets. Each preset names its parameter
    values (by identifier, as real values; a parameter not named keeps its
    default) and the factory content files it uses, relative to their
    content folders ("Factory/Beater/Felt Beater.wav" below "Clicks").

    The generator turns the table into ".preset" files through the
    processor's own state reader and writer (FactoryContent::write).
*/
struct FactoryPreset
{
    const char* path;       // below "presets", without the extension: "Factory/Analog/default"
    std::initializer_list<std::pair<const char*, float>> parameters;
    const char* clicks[3];  // below "Clicks"; empty for a silent layer
    const char* sub;        // below "Subs"
    const char* subPitchCurve;
    const char* subAmpCurve;
    const char* clickAmpCurves[3];  // below "Curves"
    const char* eq;         // below "EQs"; empty when the equaliser stays flat
};

struct FactoryPresetTable
{
    static const FactoryPreset* begin();
    static const FactoryPreset* end();
};
