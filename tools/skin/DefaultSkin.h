#pragma once

#include "SkinPainter.h"

#include <functional>
#include <map>
#include <vector>

/**
    The whole "Default" skin as a description: every picture (its file name,
    size, frame layout and drawing), every entry of its layout file, and the
    built-in pictures the plug-in embeds. The background pictures are drawn
    around the same rectangles the layout file gives the controls, so labels,
    wells and slots always sit where the controls land.

    Built and used on the generator's main thread only.
*/
class DefaultSkin
{
public:
    struct Picture
    {
        juce::String file;
        int width = 0, height = 0;
        std::function<void (juce::Graphics&)> draw;   // in design pixels
        int frames = 1;                               // rows of a film strip (101 for knobs)
        int columns = 1;                              // frame columns (over or disabled frames)
        bool builtIn = false;                         // embedded in the plug-in rather than written into the skin
        bool skin = true;                             // written into the skin folder
    };

    struct Entry
    {
        juce::String name, source;
        int x = -1, y = -1, w = 0, h = 0;
        bool hasDisabledImages = false;
        juce::StringPairArray extra;   // font height, colour
        bool inEditor = false;         // placed on the editor window (for the composite)
        float previewValue = 0.0f;     // strip frame shown in the composite
    };

    explicit DefaultSkin (const SkinPainter&);

    const std::vector<Picture>& getPictures() const { return pictures; }
    const std::vector<Entry>& getEntries() const { return entries; }
    const Picture* findPicture (const juce::String& file) const;

    /** The font files the skin copies, by the name they get in the skin folder. */
    struct FontFile
    {
        juce::String skinName;
        juce::String sourceName;
    };
    static std::vector<FontFile> getFontFiles();

    static constexpr int editorWidth = 1080;
    static constexpr int editorHeight = 640;

private:
    const SkinPainter& p;
    std::vector<Picture> pictures;
    std::vector<Entry> entries;
    std::vector<std::function<void (juce::Graphics&)>> panels, decorations;

    Picture& addPicture (const juce::String& file, int w, int h, std::function<void (juce::Graphics&)> draw);
    Entry& addEntry (const juce::String& name, const juce::String& source, juce::Rectangle<int> bounds, bool inEditor = true);

    // Pictures shared by several controls, made once.
    juce::String knobStrip (int size, juce::Colour colour, bool bipolar, bool disabledColumn, const juce::String& tag);
    juce::String buttonStrip (const juce::String& file, int w, int h, const juce::String& text, bool overFrames, float textHeight = 9.0f);
    juce::String toggleStrip (const juce::String& file, int w, int h, const juce::String& text, juce::Colour colour, bool led = true);
    juce::String faderCap (const juce::String& file, int w, int h, juce::Colour index, bool vertical);

    // Editor controls: entry, picture and what the background draws around them.
    void knob (const juce::String& name, int x, int y, int size, juce::Colour, bool bipolar, const juce::String& label,
               bool disabledColumn = false);
    void button (const juce::String& name, juce::Rectangle<int>, const juce::String& text, bool overFrames = true);
    void toggle (const juce::String& name, juce::Rectangle<int>, const juce::String& text, juce::Colour, bool led = true);
    void fader (const juce::String& name, juce::Rectangle<int>, juce::Colour index, const juce::String& label, bool ticks = true);
    /** A fader whose cap is a dark readout the look-and-feel writes its name and value on
        (the envelope's length and pitch ranges); capLength along the travel. */
    void readoutFader (const juce::String& name, juce::Rectangle<int>, int capLength);
    void wellOnly (const juce::String& name, juce::Rectangle<int>);
    void meter (const juce::String& name, juce::Rectangle<int>);
    void labelAt (const juce::String& text, juce::Rectangle<int>, juce::Justification = juce::Justification::centred);
    void panel (juce::Rectangle<int>, const juce::String& title);

    void buildEditor();
    void buildEqPanel();
    void buildSettings();
    void buildDialogs();
    void buildBrowsers();
    void buildOnline();
    void buildBuiltIns();
    void buildFontsAndColours();
};
