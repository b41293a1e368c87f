#pragma once

/**
    Rounding the product's numbers share: parameter steps, note names, envelope
    table positions. Any thread.
*/
namespace Rounding
{
/** The nearest whole number; a value halfway between two goes to the even one. */
double halfEven (double value) noexcept;
}
