/*
 * Pure coordinate maps for the pad. Non-finite inputs become 0 and negative root arguments become
 * 0, so each result is finite.
 */
#include "GUI/kit/JoystickGeometry.h"

#include <cmath>

namespace
{
float finite (float v) noexcept { return std::isfinite (v) ? v : 0.0f; }
float root (float v) noexcept { return std::sqrt (juce::jmax (0.0f, v)); }
}

JoystickGeometry::Point JoystickGeometry::toJoystickRange (float a, float b)
{
    return { 2.0f * a - 1.0f, 2.0f * b - 1.0f };
}

JoystickGeometry::Point JoystickGeometry::clampToDisc (float x, float y)
{
    x = finite (x);
    y = finite (y);
    const auto theta = std::atan2 (x, -y);
    const auto r = juce::jmin (std::hypot (x, y), 1.0f);
    // Example: (3, 4) has length 5, so it comes back as (0.6, 0.8).
    return { r * std::sin (theta), -r * std::cos (theta) };
}

JoystickGeometry::Point JoystickGeometry::clampToSquare (float x, float y)
{
    return { juce::jlimit (-1.0f, 1.0f, finite (x)), juce::jlimit (-1.0f, 1.0f, finite (y)) };
}

JoystickGeometry::Point JoystickGeometry::discToSquare (float u, float v)
{
    u = finite (u);
    v = finite (v);
    const auto twoRootTwo = 2.0f * std::sqrt (2.0f);
    const auto u2 = u * u, v2 = v * v;

    // Example: (0.707, 0.707) gives inner roots 2 and 0, so x is 1. The final clamp absorbs
    // rounding.
    const auto x = 0.5f * (root (2.0f + u2 - v2 + twoRootTwo * u) - root (2.0f + u2 - v2 - twoRootTwo * u));
    const auto y = 0.5f * (root (2.0f - u2 + v2 + twoRootTwo * v) - root (2.0f - u2 + v2 - twoRootTwo * v));
    return clampToSquare (x, y);
}

JoystickGeometry::Point JoystickGeometry::squareToDisc (float x, float y)
{
    x = finite (x);
    y = finite (y);
    // Example: the corner (1, 1) maps to about (0.707, 0.707), which lies on the rim.
    return { x * root (1.0f - y * y * 0.5f), y * root (1.0f - x * x * 0.5f) };
}
