/*
 * Rounds half to even through floor and remainder: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2.
 */
#include "engine/Rounding.h"

#include <cmath>

namespace Rounding
{
double halfEven (double value) noexcept
{
    const auto lower = std::floor (value);
    const auto diff = value - lower;

    if (diff < 0.5) return lower;
    if (diff > 0.5) return lower + 1.0;

    return std::fmod (lower, 2.0) == 0.0 ? lower : lower + 1.0;
}
}
