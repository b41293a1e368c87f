#pragma once

#include <juce_graphics/juce_graphics.h>
#include <vector>

/**
    Samples a quadratic Bezier curve at a fixed number of points, from t = 0
    to t = 1 inclusive. The envelope renderer draws each segment with it.
*/
class BezierCurve
{
public:
    static constexpr int numPoints = 3200;
    using Point = juce::Point<double>;

    BezierCurve();

    /** Fills the point table from the start point p0, control point p1 and
        end point p2, and returns it (numPoints points). */
    const std::vector<Point>& evaluate (Point p0, Point p1, Point p2);

    const std::vector<Point>& getPoints() const noexcept { return points; }

    /** The Bernstein basis polynomial j of degree 2 at t (0^0 taken as 1). */
    double bernstein (int j, double t) const noexcept;

private:
    static constexpr int numFactorials = 33;

    double factorials[numFactorials];
    std::vector<Point> points;
};
