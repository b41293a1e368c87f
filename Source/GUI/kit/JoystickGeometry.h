#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Mappings of the XY pad between its round face and the square range of its
    two values (-1..1 each, y up). Pure functions, any thread.
*/
struct JoystickGeometry
{
    using Point = juce::Point<float>;

    /** 0..1 to -1..1 on both axes. */
    static Point toJoystickRange (float a, float b);

    /** A point outside the unit disc is pulled back onto its rim, direction kept. */
    static Point clampToDisc (float x, float y);

    /** Both coordinates limited to -1..1. */
    static Point clampToSquare (float x, float y);

    /** Elliptical grid mapping of the disc onto the square (limited to -1..1). */
    static Point discToSquare (float u, float v);

    /** The inverse mapping, square onto disc. */
    static Point squareToDisc (float x, float y);
};
