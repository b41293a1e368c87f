/*
 * Models a diode clipper whose nonlinear capacitor equation is solved once into shared tables
 * rather than per sample. The table constructor solves the diode equation on an even grid with a
 * bracketed Newton search. It stores the values and their central-difference slopes, then packs
 * each interval's Hermite cubic. At run time, updateCoefficients turns Shape into the step's alpha
 * and rebuilds the filters. processFrame then reads the cubic for the predictor computed from the
 * two previous outputs.
 */
#include "engine/DistortionDiodeClipper.h"

#include <cmath>

namespace
{
constexpr float resistance = 2200.0f;           // ohms
constexpr float capacitance = 1.0e-8f;          // farads, at Shape 0
constexpr float extraCapacitance = 3.0e-8f;     // added at Shape 1
constexpr double saturationCurrent = 2.52e-9;   // amperes
constexpr double emissionVoltage = 0.0453;      // emission coefficient × thermal voltage, volts

/** Solves x = v + b·sinh (v / nVt) for v: the function rises steeply, so Newton's steps
        are kept inside a bracket that always holds the root. */
double solveDiode (double x, double b)
{
    auto f = [b] (double v) { return v + b * std::sinh (v / emissionVoltage); };

    // f rises everywhere, since its derivative 1 + b/nVt·cosh is above 1. So a negative error
    // means the root lies above v, and the bracket shrinks from that side.
    double low = -1.0, high = 1.0, v = 0.0;

    for (int i = 0; i < 100; ++i)
    {
        const auto error = f (v) - x;

        if (error == 0.0)
            break;

        if (error < 0.0)
            low = v;
        else
            high = v;

        auto next = v - error / (1.0 + b / emissionVoltage * std::cosh (v / emissionVoltage));

        // When Newton's step leaves the bracket, as it can on the steep sinh flanks, the midpoint
        // is used instead.
        if (! (next > low && next < high))
            next = 0.5 * (low + high);

        // The search also stops on an exact hit, on a step below 1e-16, or after 100 iterations.
        if (std::abs (next - v) < 1.0e-16)
            break;

        v = next;
    }

    return v;
}
}

DistortionDiodeClipper::DistortionDiodeClipper()
    : DistortionModel ("Diode Clipper", "Analog Modeling", "DIODE",
                       { { { "HP", 0.0f }, { "Tone", 0.5f }, { "Shape", 0.0f } } }),
      tables (getSharedTables())
{
    updateCoefficients();
    reset();
}

const DistortionDiodeClipper::Tables& DistortionDiodeClipper::getSharedTables()
{
    // The function-local static is built on the first call and then shared by every instance.
    static const Tables shared;
    return shared;
}

DistortionDiodeClipper::Tables::Tables()
{
    // the diode equation discretised by the backward differentiation step at 44100 Hz for Shape 0
    const auto T = 1.0 / defaultSampleRate;
    // alpha0 is the second-order backward step's 2T/3 over the RC time constant. b folds the
    // saturation current into the same step, scaled by 1/(1 + alpha0).
    const auto alpha0 = 2.0 * T / (3.0 * resistance * (double) capacitance);
    const auto b = 4.0 * T * saturationCurrent / (3.0 * (double) capacitance * (1.0 + alpha0));

    std::array<double, tableSize> v {};

    for (int i = 0; i < tableSize; ++i)
    {
        // The grid is symmetric about index 1000: index 0 is −122.18466, index 2000 is +122.18466,
        // and index 1000 is exactly 0.
        grid[(size_t) i] = (float) ((i - (tableSize - 1) / 2) * 0.12218466);
        // Each table value is the negated solution of the diode equation at its grid point.
        v[(size_t) i] = -solveDiode ((double) grid[(size_t) i], b);
        voltages[(size_t) i] = (float) v[(size_t) i];
    }

    // The end points have no neighbour on one side and get a slope of 0.
    slopes.front() = slopes.back() = 0.0f;

    for (size_t i = 1; i + 1 < (size_t) tableSize; ++i)
        slopes[i] = (float) ((v[i + 1] - v[i - 1]) / ((double) grid[i + 1] - (double) grid[i - 1]));

    // the terms as the per-sample evaluation would compute them, in the same order
    for (size_t i = 0; i < (size_t) tableSize; ++i)
    {
        // The clamp makes the last interval pair the last point with itself, so its square and
        // cubic terms come out as zero.
        const auto v0 = voltages[i], v1 = voltages[std::min (i + 1, (size_t) tableSize - 1)];
        const auto s0 = slopes[i], s1 = slopes[std::min (i + 1, (size_t) tableSize - 1)];
        const auto m = (v1 - v0) * inverseStep;

        intervals[i] = { v0, s0,
                         (3.0f * m - 2.0f * s0 - s1) * inverseStep,
                         (s0 + s1 - 2.0f * m) * (inverseStep * inverseStep) };
    }
}

void DistortionDiodeClipper::reset() noexcept
{
    channels = {};
    Distortion::reset();
}

void DistortionDiodeClipper::updateCoefficients() noexcept
{
    Distortion::updateCoefficients();

    const auto T = (float) (1.0 / settings.rate);
    // Shape adds up to 30 nF: 0 gives 10 nF and 1 gives 40 nF, and the larger capacitance lowers
    // alpha.
    alpha = 2.0f * T / (3.0f * resistance * (capacitance + extraCapacitance * settings.p[2]));
    inverseAlphaPlusOne = 1.0f / (alpha + 1.0f);

    highPass = makeInputHighPass (settings.p[0], settings.rate);
    toneFilter = makeToneFilter (settings.p[1], settings.rate);

    drive = settings.drive;
    // The comb term is subtracted from the driven input in processFrame, at twice the feedback.
    combGain = 2.0f * settings.feedback;
}

bool DistortionDiodeClipper::isAtRest() const noexcept
{
    // The model is at rest only when all four states are zero in both channels; then a zero
    // predictor reads a zero voltage.
    for (const auto& state : channels)
        if (state.highPass != 0.0f || state.tone != 0.0f || state.y1 != 0.0f || state.y2 != 0.0f)
            return false;

    return true;
}

void DistortionDiodeClipper::flushStates() noexcept
{
    for (auto& state : channels)
    {
        flush (state.highPass);
        flush (state.tone);
        flush (state.y1);
        flush (state.y2);
    }
}
