#pragma once

#include <juce_core/juce_core.h>

/**
    The name the export chooser proposes for a rendered hit. The renderer names
    its files <preset>_<note>_<time>.wav; the proposal drops the time:
    "default_C0_1700000000000.wav" gives "default_C0.wav", and a name without
    "_" gives ".wav".

    Any thread; no state.
*/
struct ExportFileName
{
    static juce::String initialName (const juce::String& renderedFileName);
};
