#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    What the gallery programs share: writing a component as a PNG and their main
    routine ("<program> <output folder>", every sheet at interface scale 1 and 2).

    Threads: message thread only.
*/
class GalleryOutput
{
public:
    /** Draws one scale's sheets into the folder; file names end in the suffix
        ("@1x.png" or "@2x.png"). Returns false when a file could not be written. */
    using RenderScale = std::function<bool (float scale, const juce::String& suffix, const juce::File& folder)>;

    /** Writes the component's snapshot over the file; false when it could not be written. */
    static bool writePng (juce::Component& component, const juce::File& file);

    /** The whole program: checks the arguments, starts JUCE's GUI, creates the
        output folder, renders both scales and says where the gallery went.
        Returns the exit code (2 on bad arguments, 1 when anything failed). */
    static int run (int argc, char** argv, const char* programName, const char* galleryName,
                    const RenderScale& renderScale);
};
