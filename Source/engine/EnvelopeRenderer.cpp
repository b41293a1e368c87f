#include "engine/EnvelopeRenderer.h"
#include "engine/CurveControlPoint.h"
#include "engine/Rounding.h"

#include <cmath>

namespace
{
int nearestIndex (double value) noexcept
{
    return (int) Rounding::halfEven (value);
}

/** For each output point, the last raw point of its averaging window. It
        depends on the table size only, so every envelope shares one copy. */
const std::vector<int>& getWindowEnds()
{
    static const std::vector<int> ends = [] {
        constexpr int n = EnvelopeRenderer::tableSize;
        const auto lnSixty = std::log (60.0);
        std::vector<int> result ((size_t) n);

        for (int i = 0; i < n; ++i)
        {
            const auto ms = (double) i / (double) n * 2950.0 + 50.0;
            result[(size_t) i] = juce::jmin (nearestIndex (std::log (ms / 50.0) / lnSixty * (double) (n - 1)), n - 1);
        }

        return result;
    }();

    return ends;
}

/** Fills raw[a..b] between the inverted values y0 and y1, back in y space.
        The fraction runs over b - a - 1 steps, so the last two points take y1;
        a span of two points has no inner step and takes y0 then y1. */
void fillSpan (float* raw, int a, int b, double y0, double y1) noexcept
{
    if (b == a + 1)
    {
        raw[a] = (float) (1.0 - y0);
        raw[b] = (float) (1.0 - y1);
        return;
    }

    const auto steps = (double) (b - a - 1);

    for (int k = a; k <= b; ++k)
    {
        const auto f = juce::jlimit (0.0, 1.0, (double) (k - a) / steps);
        raw[k] = (float) (1.0 - (y0 + f * (y1 - y0)));
    }
}
}

EnvelopeRenderer::EnvelopeRenderer()
    : raw ((size_t) tableSize + 2, 0.0f),
      windowEnds (getWindowEnds())
{
}

void EnvelopeRenderer::drawSegments (const std::vector<EnvelopeNode>& nodes, float curveScale)
{
    if (nodes.empty())
        return;

    const auto last = (double) (tableSize - 1);

    // The drawing works with y' = 1 - y; the first segment always starts at x = 0.
    juce::Point<float> start { 0.0f, 1.0f - nodes.front().y };
    auto previous = start.toDouble();

    for (size_t i = 1; i < nodes.size(); ++i)
    {
        const auto& node = nodes[i];

        if (previous.x > (double) node.x)
            break;

        const juce::Point<float> end { node.x, 1.0f - node.y };
        const auto control = computeCurveControlPoint (start, end, node.curve, curveScale);

        for (const auto& point : curve.evaluate (start.toDouble(), control.toDouble(), end.toDouble()))
        {
            const auto y = juce::jlimit (0.0, 1.0, point.y);
            const auto a = juce::jlimit (0, tableSize - 1, nearestIndex (last * previous.x));
            const auto b = juce::jlimit (0, tableSize - 1, nearestIndex (last * point.x));

            fillSpan (raw.data(), a, b, previous.y, y);
            previous = { point.x, y };
        }

        start = end;
    }
}

void EnvelopeRenderer::warpInto (float* destination) const
{
    const auto* source = raw.data();
    int windowStart = 0;

    for (int i = 0; i < tableSize; ++i)
    {
        const auto windowEnd = windowEnds[(size_t) i];
        double sum = 0.0;

        for (int k = windowStart; k <= windowEnd; ++k)
            sum += source[k];

        destination[i] = (float) (sum / (double) (windowEnd - windowStart + 1));
        windowStart = windowEnd;
    }
}
