#include "engine/CurveControlPoint.h"

#include <cmath>

namespace
{
float sinDegrees (float degrees) noexcept { return std::sin (juce::degreesToRadians (degrees)); }
}

juce::Point<float> computeCurveControlPoint (juce::Point<float> p0, juce::Point<float> p2,
                                             float curve, float scale)
{
    const auto dx = (p2.x - p0.x) * scale;
    const auto dy = p2.y - p0.y;
    const auto m = std::sqrt (dx * dx + dy * dy);
    const auto r = m / 2.0f;

    // Apex of the isosceles triangle over the chord with base angles o.
    const auto o = curve * 45.0f;
    const auto u = std::tan (juce::degreesToRadians (o)) * r;
    const auto v = std::sqrt (u * u + r * r);

    // Angle of the chord, then turned by o.
    auto w = 90.0f;

    if (dx > 0.0f)
    {
        const auto cosine = juce::jlimit (-1.0f, 1.0f, (m * m + dx * dx - dy * dy) / (2.0f * m * dx));
        w = juce::radiansToDegrees (std::acos (cosine));
    }

    w += o;

    const auto cy = sinDegrees (w) * v / sinDegrees (90.0f);
    const auto cx = sinDegrees (90.0f - w) * v / sinDegrees (90.0f);

    float x, y;

    if (p0.y > p2.y)
    {
        x = p0.x * scale + cx;
        y = p0.y - cy;
    }
    else
    {
        x = p2.x * scale - cx;
        y = p2.y - cy;
    }

    x /= scale;

    // A chord too short for the angle arithmetic (lengths that underflow) is drawn straight.
    if (! std::isfinite (x) || ! std::isfinite (y))
    {
        x = p0.x + (p2.x - p0.x) * 0.5f;
        y = p0.y + (p2.y - p0.y) * 0.5f;
    }

    if (x < p0.x) x = p0.x;
    if (x > p2.x) x = p2.x;

    return { juce::jlimit (0.0f, 1.0f, x), juce::jlimit (0.0f, 1.0f, y) };
}
