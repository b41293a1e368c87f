/*
 * Samples a quadratic Bezier curve into a fixed table of points. The constructor fills the
 * factorials that bernstein turns into weights for the three control points. Each evaluate call
 * walks t through the table in equal steps, overwrites the table and returns it.
 */
#include "engine/BezierCurve.h"

namespace
{
// x to the power n for the small exponents of the basis (x^0 = 1, 0^0 included).
double integerPower (double x, int n) noexcept
{
    double result = 1.0;

    for (int i = 0; i < n; ++i)
        result *= x;

    return result;
}
}

BezierCurve::BezierCurve()
    : points ((size_t) numPoints)
{
    factorials[0] = 1.0;

    for (int i = 1; i < numFactorials; ++i)
        factorials[i] = factorials[i - 1] * (double) i;
}

double BezierCurve::bernstein (int j, double t) const noexcept
{
    jassert (j >= 0 && j <= 2);
    // The factorial ratio is the binomial coefficient. For j = 1 it is 2/(1·1) = 2, giving a
    // weight of 2t(1 − t); at t = 0.5 the three weights are 0.25, 0.5 and 0.25.
    return factorials[2] / (factorials[j] * factorials[2 - j])
        * integerPower (t, j) * integerPower (1.0 - t, 2 - j);
}

const std::vector<BezierCurve::Point>& BezierCurve::evaluate (Point p0, Point p1, Point p2)
{
    constexpr double step = 0.00031259768677711783;   // 1 / (numPoints - 1)
    double t = 0.0;

    for (auto& point : points)
    {
        const auto b0 = bernstein (0, t), b1 = bernstein (1, t), b2 = bernstein (2, t);

        point = { b0 * p0.x + b1 * p1.x + b2 * p2.x,
                  b0 * p0.y + b1 * p1.y + b2 * p2.y };

        t += step;

        // Summed steps drift away from exact multiples of the step. Snapping t once it is within
        // 5e-6 of 1 makes the last point sit at exactly t = 1, so it equals p2.
        if (1.0 - t < 5.0e-6)
            t = 1.0;
    }

    return points;
}
