#pragma once

#include "files/UntrustedImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Applying a skin's layout file to a component tree: components are found by
    their names, get the entry's image (when they take one) and, where the entry
    gives a whole rectangle, its bounds times the interface scale. An image file
    <stem>"@2"<extension> beside the named one is its double-resolution form.

    A skin is a folder anyone can hand around, so everything in it is read as
    untrusted: only regular files, each read with a size cap, the layout through
    the bounded XML reader, pictures only when their header declares a size a
    skin can need, and rectangles kept inside the editor's design area.

    Message thread only; images are shared through JUCE's image cache.
*/
struct SkinLimits
{
    /** The area every skin rectangle is kept inside, in unscaled pixels (times the interface scale). */
    static constexpr int designWidth = 1080, designHeight = 640;

    /** Room for the largest picture a skin needs, drawn one to one at the largest interface
        scale (400 %): the editor's background, whose double-resolution form is 2160 x 1280,
        at 4320 x 2560; and for the longest knob strip (101 frames of 36 pixels) at 400 %.
        The byte count holds such a picture even stored without compression. */
    static constexpr UntrustedImage::Limits picture { 48 * 1024 * 1024, 16384, (juce::int64) 4320 * 2560 };

    static constexpr size_t maxLayoutBytes = 4 * 1024 * 1024;
    static constexpr size_t maxFontBytes = 32 * 1024 * 1024;
};

/** The parsed layout file through the bounded XML reader (no DTD, limited depth), or null
    when it is not a regular file of at most SkinLimits::maxLayoutBytes or does not parse. */
std::unique_ptr<juce::XmlElement> parseLayoutFile (const juce::File& layoutFile);

/** A typeface made from a ttf or otf file, or null for another extension, a file that is not
    a regular one of at most SkinLimits::maxFontBytes, or one that cannot be read. */
juce::Typeface::Ptr loadTypefaceFile (const juce::File& fontFile);

/** The font of a font entry: its "source" file beside the layout file at its "height"
    (default 10, also for a height that is not a number from above 0 to 200); JUCE's
    default typeface at that height when the file gives none. */
juce::Font loadLayoutFont (const juce::File& layoutFile, const juce::XmlElement& entry);

/** The "@2" twin when allowed and present (isDouble true), else the file's image,
    else a null image. A picture that is not a regular file, is too large, declares
    more pixels than SkinLimits::picture allows, is not of the format its name gives
    (PNG, JPEG or GIF) or does not decode counts as missing. */
juce::Image loadSkinImage (const juce::File& imageFile, bool allowDouble, bool& isDouble);

/** One skin picture, from JUCE's image cache or read and decoded within SkinLimits::picture
    (and then cached); a null image when it cannot be. */
juce::Image loadSkinPicture (const juce::File& file);

/** Hands an image to a component of an image-taking kind; other kinds are left alone. */
void setComponentSkinImage (juce::Component& component, const juce::Image& image, bool isDouble,
                            float scale, bool hasDisabledImages);

/** Applies a layout file to the component's children, recursively; an unreadable file does nothing. */
void applySkinLayout (juce::Component& component, const juce::File& layoutFile, bool useDouble,
                      float scale, bool forceSingleResolution);

void applySkinLayoutXml (juce::Component& component, const juce::XmlElement& root, const juce::File& skinFolder,
                         bool useDouble, float scale, bool forceSingleResolution);

void applySkinLayoutToChildren (juce::Component& component, const juce::XmlElement& root, const juce::File& skinFolder,
                                bool useDouble, float scale, bool forceSingleResolution);

/** Gives the root of a skinned tree its own image from the entry of its name; bounds stay. */
void applySkinImageToComponent (juce::Component& component, const juce::File& layoutFile, bool allowDouble, float scale);
