#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <iterator>
#include <vector>

/**
    The interface sizes the editor offers, and which of them a window can show on
    the screen it is on. A size chosen on a larger screen stays the user's choice
    (the settings keep it); the editor shows the largest offered size that fits
    the room it has, down to the smallest.

    The room is what the editor itself may take: the user area of the display its
    window is on (juce::Desktop's displays), less the window's own frame (the
    Standalone app's title bar and border, a window manager's frame). An empty room
    (no display known) limits nothing.

    Message thread only (roomFor reads the desktop); the rest keeps no state.
*/
struct InterfaceSizes
{
    /** The sizes offered, in percent of the design size, smallest first. */
    static constexpr int percents[] = { 75, 100, 125, 150, 200, 250, 300, 350, 400 };
    static constexpr int numPercents = (int) std::size (percents);

    /** Whether the editor's design area at the scale fits the room. */
    static bool fits (float scale, juce::Rectangle<int> room);

    /** The chosen scale when it fits; else the largest offered one below it that does;
        else the smallest offered one. */
    static float fittingScale (float chosen, juce::Rectangle<int> room);

    /** One offered size as the size box and the scale menu show it (ids 1..numPercents). */
    struct MenuItem
    {
        int id, percent;
        juce::String text;
        bool fits, shown;
    };

    /** The offered sizes for the settings' "defaultUIscaleOption" (any other value reads
        as 100) in a room: each greyed out unless it fits; the one the window shows marked
        shown; a chosen size kept for a larger screen says so in its text. */
    static std::vector<MenuItem> menuItems (int option, juce::Rectangle<int> room);

    /** The room of the editor that holds this component (or is it): its window's
        display, where the window is on the desktop, else the main display. */
    static juce::Rectangle<int> roomFor (const juce::Component& component);

    /** The area of the display the editor's window is on, where that window may lie. */
    static juce::Rectangle<int> userAreaFor (const juce::Component& component);
};
