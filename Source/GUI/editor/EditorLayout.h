#pragma once

#include "GUI/kit/FontSet.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The editor's skin state: the skin last applied with its hi-DPI flag and
    scale, the background image, the knobs' text colour, the four skin fonts and
    the last layout file. apply() skins the owner (normally the editor) from
    <data folder>/"GUI"/<skin name>: the "background" entry sizes the owner, the
    other entries reach its children by name.

    Message thread only.
*/
class EditorLayout
{
public:
    /** company and product name the data folder (<common data>/<company>/<product>). */
    EditorLayout (juce::Component& owner, const juce::String& companyName, const juce::String& productName);
    ~EditorLayout();

    /** The name when it names a folder directly inside the skins folder (not empty, no
        separator, not "." or "..", no control characters), else "Default". */
    static juce::String confineSkinName (const juce::String& name);

    /** The interface scale a "defaultUIscaleOption" value stands for (1 for unknown values). */
    static float scaleForOption (int option);

    juce::File getGuiFolder() const;
    /** The folder of the skin confineSkinName() gives for the name; for "Default", the
        skin the bundle carries when the data folder has none. */
    juce::File getSkinFolder (const juce::String& name) const;
    /** "layout@2.xml" when hi-DPI and present, else "layout.xml" (whether it exists or not). */
    juce::File getLayoutFile (const juce::String& name, bool hiDpi) const;

    /** Applies one skin to the owner. Applying the state already held does nothing (true)
        unless forced; a missing or unreadable layout returns false and keeps the state. */
    bool apply (const juce::String& name, bool hiDpi, float scale, bool forceSingleResolution);

    /** Reads "knobsTextColour" and the four font entries; an unreadable file changes nothing. */
    void readColoursAndFonts (const juce::File& layoutFile);

    /** One of the pictures the editor loads by file name: from the named skin, or from
        "Default" when that skin lacks it; null when neither has it. */
    juce::Image loadFixedSkinImage (const juce::String& skinName, const juce::String& fileName,
                                    bool allowDouble, bool& isDouble) const;

    juce::Font getComboBoxFont() const { return comboBoxFont; }
    juce::Font getPopupMenuFont() const { return popupMenuFont; }
    juce::Font getLabelFont() const { return labelFont; }
    juce::Font getMainPresetFont() const { return mainPresetFont; }
    juce::String getLayoutFilePath() const { return lastLayoutFilePath; }

    const juce::String& getSkinName() const noexcept { return skinName; }
    bool isHiDpi() const noexcept { return hiDpi; }
    float getScale() const noexcept { return scale; }
    const juce::Image& getBackgroundImage() const noexcept { return backgroundImage; }
    juce::Colour getKnobsTextColour() const noexcept { return knobsTextColour; }

private:
    juce::Component& owner;
    juce::String companyName, productName;
    juce::String skinName;
    bool hiDpi = false;
    float scale = 1.0f;
    juce::Image backgroundImage;
    juce::Colour knobsTextColour { 0x00000000 };
    FontSet fontSet;
    juce::Font comboBoxFont, popupMenuFont, labelFont, mainPresetFont;
    juce::String lastLayoutFilePath;

    void applyBackground (const juce::XmlElement& root, const juce::File& skinFolder, bool useDouble);

    JUCE_DECLARE_NON_COPYABLE (EditorLayout)
};
