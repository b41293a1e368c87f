/*
 * Holds the three tube types' constants and computes the triode stage's coefficients and rest
 * state. updateCoefficients sets the filters and cathode step first, switches the tube through
 * reset when the choice changes, then sets the gains and ends with findRest. findRest builds the
 * silent-input state and runs one silent frame to test it. reset copies that rest into the
 * channels, and flushStates falls back to reset when a triode state turns non-finite.
 */
#include "engine/DistortionTubeDrive.h"

#include <cmath>

const std::array<DistortionTubeDrive::Tube, 3> DistortionTubeDrive::tubes { {
    { 0.2f, 0.3f, 0.6f, 3.0f, 1.6107959f, 0.0016107964f },   // "12AU7"
    { 0.4f, 0.2f, 0.1f, 1.0f, 1.3494617f, 0.0013494621f },   // "12AT7"
    { 1.0f, 0.0f, 0.0f, 0.8f, 1.1655093f, 0.0011655089f },   // "12AX7"
} };

DistortionTubeDrive::DistortionTubeDrive()
    : DistortionModel ("Triode warmer", "Analog Modeling", "TRIODE",
                       { { { "HP", 0.0f }, { "Tone", 0.5f }, { "Tube", 1.0f } } },
                       { "12AU7", "12AT7", "12AX7" })
{
    updateCoefficients();
    reset();   // start at the rest point, or the first silent block would thump
}

void DistortionTubeDrive::reset() noexcept
{
    findRest();
    channels = rest;
    Distortion::reset();
}

void DistortionTubeDrive::findRest() noexcept
{
    const auto& tube = tubes[(size_t) tubeIndex];
    ChannelState state;
    state.cathodeVoltage = tube.restCathodeVoltage;
    state.plateCurrent = tube.restPlateCurrent;
    // The blocker's state holds what removes the plate's rest voltage exactly, so a
    // silent input gives a silent output from the first sample.
    const auto restPlate = 300.0f - tube.restPlateCurrent * 1.0e5f;
    state.dcBlocker = dcBlocker.b1 * restPlate;
    rest = { state, state };

    auto probe = rest;
    const float silence[2] {};
    float y[2] {};
    // Only the probe copy is processed, and processFrame ignores the block here.
    processFrame<2> (probe, Block { nullptr, 0 }, 0, silence, silence, y);
    // If rounding moves any state or output, isAtRest never reports rest for these coefficients.
    restIsFixedPoint = y[0] == 0.0f && y[1] == 0.0f && probe == rest;
}

bool DistortionTubeDrive::isAtRest() const noexcept
{
    return restIsFixedPoint && channels == rest;
}

float DistortionTubeDrive::makeUpGain (float drive) noexcept
{
    // The result is about 3.98/drive: a drive of 1 gives ≈ 3.98 (+12 dB), and any drive of 4 or
    // more clamps to 1.
    return (float) std::max (1.0, std::pow (10.0, (12.0 - 20.0 * std::log10 ((double) drive)) / 20.0));
}

void DistortionTubeDrive::updateCoefficients() noexcept
{
    Distortion::updateCoefficients();

    const auto rate = settings.rate;
    // HP 0 gives 1e7 and HP 1 gives 1e5.
    const auto bypassFactor = std::pow (10.0f, 7.0f - 2.0f * settings.p[0]);   // 1 / bypass capacitance
    cathodeStep = (float) (1.0 / rate) * bypassFactor;

    toneFilter = makeToneFilter (settings.p[1], rate);
    dcBlocker = OnePole::highPass (std::tan (94.24778f / (float) rate));
    highPass = makeInputHighPass (settings.p[0], rate);

    const auto index = nearestChoice ((int) tubes.size(), settings.p[2]);

    if (index != tubeIndex)
    {
        tubeIndex = index;
        // The rest that reset installs depends only on the tube table and the DC blocker, which is
        // already updated, so the channels it sets stay valid. The findRest at the end only
        // rechecks the fixed point with the new gains.
        reset();
    }

    const auto& tube = tubes[(size_t) tubeIndex];
    const auto driveGain = settings.drive;
    inputGain = driveGain * tube.inputGain;
    combGain = 2.0f * std::sqrt (driveGain) * tube.inputGain * settings.feedback;
    bias = tube.bias;
    plateSwing = 100.0f * (1.0f + tube.plateTerm);
    plateOffset = 100.0f * tube.plateTerm;
    outputGain = tube.outputGain * 0.005f * makeUpGain (driveGain);
    findRest();
}

void DistortionTubeDrive::flushStates() noexcept
{
    auto finite = true;

    for (auto& state : channels)
    {
        flush (state.tone);
        flush (state.highPass);

        finite = finite && std::isfinite (state.cathodeVoltage) && std::isfinite (state.plateCurrent)
            && std::isfinite (state.gridCurrent) && std::isfinite (state.dcBlocker);
    }

    // these states are never flushed: once one of them is lost, only a reset brings the stage back
    if (! finite)
        reset();
}
