#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The drawing vocabulary of the "Default" skin: one palette, one corner radius,
    one spacing grid and one shadow, shared by every picture the skin generator
    draws. Every function draws in design pixels; the caller scales the context
    for the double-resolution pictures, so both resolutions come from the same
    description.

    Used on the generator's main thread only.
*/
class SkinPainter
{
public:
    /** Loads the skin's typefaces from the given font files. */
    SkinPainter (const juce::File& sansCondensed, const juce::File& sansCondensedBold,
                 const juce::File& titleRegular, const juce::File& titleBold);

    // Palette
    static constexpr juce::uint32 window = 0xff111316;
    static constexpr juce::uint32 panelTop = 0xff1e2125;
    static constexpr juce::uint32 panelBottom = 0xff181a1e;
    static constexpr juce::uint32 outline = 0xff08090b;
    static constexpr juce::uint32 highlight = 0x1cffffff;
    static constexpr juce::uint32 wellFill = 0xff0a0b0d;
    static constexpr juce::uint32 accent = 0xff407382;
    static constexpr juce::uint32 lightGrey = 0xffd3d3d3;
    static constexpr juce::uint32 labelGrey = 0xffa7adb3;
    static constexpr juce::uint32 dimGrey = 0xff8d939a;
    static constexpr juce::uint32 yellow = 0xffccbc57;
    static constexpr juce::uint32 green = 0xff7dc450;
    static constexpr juce::uint32 red = 0xffb14f55;
    static constexpr juce::uint32 blue = 0xff58aecc;

    static constexpr float radius = 3.0f;
    static constexpr int grid = 4;

    /** The colour of click layer 0..2, or of the sub for 3. */
    static juce::Colour layerColour (int layer);
    /** The colour of equaliser band 0..3 and its dark form. */
    static juce::Colour bandColour (int band);
    static juce::Colour bandDarkColour (int band);

    // Typefaces
    juce::Font body (float height) const;         // condensed sans, regular
    juce::Font bold (float height) const;         // condensed sans, bold: labels
    juce::Font title (float height) const;        // geometric sans, bold: titles and logo
    juce::Font titleLight (float height) const;   // geometric sans, regular

    // Surfaces
    void windowBackground (juce::Graphics&, juce::Rectangle<float> area) const;
    void shadow (juce::Graphics&, juce::Rectangle<float> area) const;
    void panel (juce::Graphics&, juce::Rectangle<float> area) const;
    void well (juce::Graphics&, juce::Rectangle<float> area) const;
    void headerRule (juce::Graphics&, float x, float y, float width) const;

    // Text
    void label (juce::Graphics&, const juce::String& text, juce::Rectangle<float> area,
                juce::Colour colour = juce::Colour (labelGrey),
                juce::Justification = juce::Justification::centred, float height = 9.0f) const;
    void sectionTitle (juce::Graphics&, const juce::String& text, float x, float y,
                       juce::Colour colour = juce::Colour (lightGrey)) const;

    // Controls
    enum class ButtonState
    {
        normal,
        over,
        pressed,
        pressedOver
    };
    void buttonFace (juce::Graphics&, juce::Rectangle<float> area, ButtonState, const juce::String& text,
                     juce::Colour textColour = juce::Colour (0xffc9ced3), float textHeight = 9.0f) const;
    void toggleFace (juce::Graphics&, juce::Rectangle<float> area, bool on, const juce::String& text,
                     juce::Colour colour, bool withLed = true, float textHeight = 9.0f) const;
    void led (juce::Graphics&, juce::Point<float> centre, float diameter, bool on, juce::Colour) const;

    /** One knob frame: value 0..1; bipolar arcs start at the centre. */
    void knob (juce::Graphics&, juce::Rectangle<float> area, float value, bool bipolar,
               juce::Colour colour, bool disabled) const;

    /** A fader cap, for vertical (or horizontal) travel, with a coloured index line. */
    void faderCap (juce::Graphics&, juce::Rectangle<float> area, juce::Colour index, bool vertical) const;
    /** The slot a fader runs in, with scale ticks beside it. */
    void faderSlot (juce::Graphics&, juce::Rectangle<float> bounds, float capLength, bool vertical, bool ticks = true) const;
    /** A meter well with tick marks on its right side. */
    void meterWell (juce::Graphics&, juce::Rectangle<float> area, bool ticks) const;

private:
    juce::Typeface::Ptr sans, sansBold, titleFace, titleFaceLight;
};
