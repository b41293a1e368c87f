/*
 * Builds the shared one-pole coefficients from a prewarped K; both filter kinds share one pole.
 */
#include "engine/OnePole.h"

OnePole OnePole::lowPass (double K) noexcept
{
    const auto b = (float) (K / (K + 1.0));
    return { b, b, (float) ((K - 1.0) / (K + 1.0)) };
}

OnePole OnePole::highPass (double K) noexcept
{
    const auto b = (float) (1.0 / (K + 1.0));
    return { b, -b, (float) ((K - 1.0) / (K + 1.0)) };
}
