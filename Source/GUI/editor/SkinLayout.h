#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Applying a skin's layout file to a component tree: components are found by
    their names, get the entry's image (when they take one) and, where the entry
    gives a whole rectangle, its bounds times the interface scale. An image file
    <stem>"@2"<extension> beside the named one is its double-resolution form.

    Message thread only; images are shared through JUCE's image cache.
*/

/** The parsed layout file, or null when it is missing, not XML, or of a shape JUCE's
    parser cannot take safely (processing instructions after the prologue make it loop,
    very deep nesting overflows the stack, neither occurs in a layout). */
std::unique_ptr<juce::XmlElement> parseLayoutFile (const juce::File& layoutFile);

/** A typeface made from a ttf or otf file, or null for another extension or an unreadable file. */
juce::Typeface::Ptr loadTypefaceFile (const juce::File& fontFile);

/** The font of a font entry: its "source" file beside the layout file at its "height"
    (default 10, also for a height that is not a number from above 0 to 200); JUCE's
    default typeface at that height when the file gives none. */
juce::Font loadLayoutFont (const juce::File& layoutFile, const juce::XmlElement& entry);

/** The "@2" twin when allowed and present (isDouble true), else the file's image,
    else a null image. */
juce::Image loadSkinImage (const juce::File& imageFile, bool allowDouble, bool& isDouble);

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
