#pragma once

#include "DefaultSkin.h"

#include <functional>
#include <optional>
#include <vector>

/**
    Composes the editor window from the skin's pictures: the background, then
    each control of the window at the rectangle the layout gives it, showing the
    frame of the state asked for (a knob's film-strip frame, a switch's on or
    off row, a fader's cap at its place on the travel, a disabled control's
    darkening). The review sheets compose it in the states they show; the
    window tests compose it in the window's own states and compare.

    Any thread, one composite at a time per caller (no shared state).
*/
struct SkinComposite
{
    /** What a control shows. */
    struct State
    {
        float value = 0.0f;      ///< 0..1: the knob's frame, the fader's place on its travel
        bool on = false;         ///< a two-row picture shows its second row
        bool disabled = false;   ///< the disabled column of a strip, or the picture darkened in its own shape
    };

    /** How a control's picture fills its rectangle. */
    enum class Shape
    {
        filmStrip,   ///< frames stacked down, one per value (knobs)
        twoRows,     ///< off and on (or pressed) rows, perhaps with a mouse-over column
        cap,         ///< a fader cap, shorter than the rectangle along the travel
        picture,     ///< one picture the size of the rectangle
        none         ///< no picture, or one that fits none of these
    };

    static Shape shapeOf (const DefaultSkin::Entry&, const DefaultSkin::Picture*);

    /** A picture of the skin at 1 or 2 times its design size (null when missing). */
    using Pictures = std::function<juce::Image (const juce::String& file, int resolution)>;
    /** The state a control is composed in; none leaves it out. */
    using States = std::function<std::optional<State> (const DefaultSkin::Entry&)>;

    /** Draws every control of the window the states name over what g holds, at a
        resolution of 1 or 2, in the layout's order; with an area (in the window's pixels
        at the resolution), only the controls that reach into it. */
    static void drawControls (juce::Graphics& g, const DefaultSkin& skin, const Pictures& pictures, int resolution,
                              const States& states, juce::Rectangle<int> area = {});

    /** The states in which a control shows each look its value can give it, from the one
        it is in (disabled or not, as it is): every frame of a film strip, both rows of a
        two-row picture, every whole-pixel place of a fader's cap. None for one picture. */
    static std::vector<State> valuesOf (const DefaultSkin::Entry&, const DefaultSkin::Picture&, State, int resolution);

    /** Where a cap lies in a fader's rectangle at a value, in design pixels scaled by the
        resolution: at whole pixels, as a fader places it. */
    static juce::Rectangle<int> capBounds (const DefaultSkin::Entry&, const DefaultSkin::Picture&, float value, int resolution);

    /** The pictures of a written skin folder: the file, or its "@2" twin at resolution 2. */
    static Pictures fromFolder (const juce::File& skinFolder);
};
