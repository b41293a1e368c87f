#pragma once

#include <juce_graphics/juce_graphics.h>

namespace thud::test
{
/** Writes a picture as a PNG file in place of whatever the file held; false when it could not. */
inline bool writePng (const juce::Image& image, const juce::File& file)
{
    if (! image.isValid() || ! file.getParentDirectory().createDirectory() || (file.exists() && ! file.deleteFile()))
        return false;
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out) && (out.flush(), out.getStatus().wasOk());
}
}
