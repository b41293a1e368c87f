#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

/**
    Inline versions of the library's tanh, atan and exp2 for per-sample work, within a few
    units of the last place of a float (relative error below 3e-7).

    Being inline they spare the audio loops a library call per sample, and with it the
    spilling of every live float register around the call.
*/
struct FastMath
{
    /** The arctangent: an odd polynomial after reduction to |x| <= tan (π/8). */
    static float atan (float x) noexcept
    {
        const auto magnitude = std::abs (x);
        const auto beyond = magnitude > 2.4142135f;                 // beyond tan (3π/8): π/2 − atan (1/x)
        const auto between = ! beyond && magnitude > 0.41421357f;   // beyond tan (π/8): π/4 + atan ((x − 1) / (x + 1))

        const auto numerator = beyond ? -1.0f : (between ? magnitude - 1.0f : magnitude);
        const auto denominator = beyond ? magnitude : (between ? magnitude + 1.0f : 1.0f);
        const auto offset = beyond ? 1.5707964f : (between ? 0.78539819f : 0.0f);
        const auto z = numerator / denominator;

        const auto z2 = z * z;
        const auto series = (((0.0805374449538f * z2 - 0.138776856032f) * z2 + 0.199777106478f) * z2
                             - 0.333329491539f)
                * z2 * z
            + z;
        return std::copysign (offset + series, x);
    }

    /** The hyperbolic tangent: an odd polynomial near 0, 1 − 2 / (e^2x + 1) beyond. */
    static float tanh (float x) noexcept
    {
        const auto magnitude = std::abs (x);

        if (magnitude < 0.625f)
        {
            const auto z = x * x;
            return ((((-5.70498872745e-3f * z + 2.06390887954e-2f) * z - 5.37397155531e-2f) * z
                     + 1.33314422036e-1f)
                        * z
                    - 3.33332819422e-1f)
                * z * x
                + x;
        }

        const auto e = exp2 (magnitude * 2.8853901f);   // e^(2|x|)
        return std::copysign (1.0f - 2.0f / (e + 1.0f), x);
    }

    /** 2 to the power x; 0 below −126 and the largest power of 2 a float holds above 127. */
    static float exp2 (float x) noexcept
    {
        if (! (x > -126.0f))
            return 0.0f;

        x = std::min (x, 127.0f);

        const auto whole = (int) (x + 127.5f) - 127;   // nearest integer, from a positive operand
        const auto r = x - (float) whole;              // |r| <= 1/2

        // 2^r to 1e-7 by a polynomial fitted on −1/2..1/2, evaluated in pairs
        const auto r2 = r * r;
        const auto fraction = (1.0000001f + 0.69314719f * r)
            + r2 * ((0.24022107f + 0.055503571f * r) + r2 * (0.0096760319f + 0.0013390863f * r));

        const auto bits = (std::int32_t) (whole + 127) << 23;
        float scale;
        std::memcpy (&scale, &bits, sizeof (scale));
        return fraction * scale;
    }
};
