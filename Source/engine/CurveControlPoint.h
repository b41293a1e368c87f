#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The control point of the quadratic segment from p0 to p2 that bends by
    curve (-1..1; 0 gives the chord's midpoint, so a straight segment).

    The apex of an isosceles triangle over the chord, with base angles of
    curve x 45 degrees, measured with the x axis stretched by scale. The
    result lies between p0.x and p2.x and inside the unit square.
*/
juce::Point<float> computeCurveControlPoint (juce::Point<float> p0, juce::Point<float> p2,
                                             float curve, float scale);
