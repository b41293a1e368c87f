/*
 * Holds the shared gallery entry point. run accepts exactly one output-folder argument, keeps
 * JUCE's GUI initialised for the whole call, creates the folder, then calls the given RenderScale
 * for scale 1 and then 2 with the matching suffix. writePng is the helper those callbacks use to
 * save a component.
 */
#include "gallery/GalleryOutput.h"

#include <iostream>

bool GalleryOutput::writePng (juce::Component& c, const juce::File& file)
{
    // Snapshot at factor 1, since the sheets already size themselves by the scale.
    const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

int GalleryOutput::run (int argc, char** argv, const char* programName, const char* galleryName,
                        const RenderScale& renderScale)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << programName << " <output folder>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    if (! folder.createDirectory())
        return 1;

    bool ok = true;

    for (const auto scale : { 1.0f, 2.0f })
    {
        const auto suffix = scale == 1.0f ? juce::String ("@1x.png") : juce::String ("@2x.png");
        // Called before "&& ok", so a failed scale does not skip the next one.
        ok = renderScale (scale, suffix, folder) && ok;
    }

    std::cout << "Wrote " << galleryName << " into " << folder.getFullPathName() << "\n";
    return ok ? 0 : 1;
}
