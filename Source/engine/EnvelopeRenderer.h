#pragma once

#include "engine/BezierCurve.h"
#include "engine/EnvelopeNode.h"

#include <vector>

/**
    Turns envelope nodes into the table that voices read, in two steps.

    drawSegments() draws the segments between the nodes as quadratic curves
    into a raw table whose index is proportional to x; points after the last
    node's x keep what an earlier drawing left there (0 at first).

    warpInto() maps that onto time: output point i (time i / N) is the mean of
    the raw points around x = ln (1 + 59 i / N) / ln 60, so the node x axis is
    logarithmic in time and the start of the envelope gets the most detail.
*/
class EnvelopeRenderer
{
public:
    static constexpr int tableSize = 576000;

    EnvelopeRenderer();

    /** curveScale stretches the x axis of the curve geometry (1 for the legacy shape). */
    void drawSegments (const std::vector<EnvelopeNode>& nodes, float curveScale);

    /** Writes tableSize points. */
    void warpInto (float* destination) const;

    const std::vector<float>& getRawTable() const noexcept { return raw; }

private:
    std::vector<float> raw;
    BezierCurve curve;
    const std::vector<int>& windowEnds;
};
