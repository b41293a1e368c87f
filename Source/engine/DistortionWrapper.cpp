/*
 * Builds the four models in the order of the Model enum and forwards drive, tone and mix to all of
 * them. A setter skips the forward when it receives the value already held.
 */
#include "engine/DistortionWrapper.h"

#include "engine/DistortionDiodeClipper.h"
#include "engine/DistortionMultiple.h"
#include "engine/DistortionTapeV1.h"
#include "engine/DistortionTubeDrive.h"

#include <cmath>

DistortionWrapper::DistortionWrapper()
{
    models.add (new DistortionDiodeClipper());
    models.add (new DistortionTubeDrive());
    models.add (new DistortionMultiple());
    models.add (new DistortionTapeV1());

    // The atomics start at −1, so these first calls always differ and reach every model.
    setDrive (0.0f);
    setTone (0.0f);
    setMix (0.0f);
}

void DistortionWrapper::setDrive (float newDrive) noexcept
{
    if (drive.exchange (newDrive) != newDrive)
        updateModels();
}

void DistortionWrapper::setTone (float newTone) noexcept
{
    if (tone.exchange (newTone) != newTone)
        updateModels();
}

void DistortionWrapper::setMix (float newMix) noexcept
{
    // Mix goes to each model directly and needs no updateModels pass.
    if (mix.exchange (newMix) != newMix)
        for (auto* model : models)
            model->setMix (newMix);
}

float DistortionWrapper::driveForNormalisedValue (float normalisedValue) noexcept
{
    // The gain is 10^(2·v): 0 gives 1, 0.5 gives 10 and 1 gives 100.
    return std::pow (10.0f, normalisedValue * 40.0f * 0.05f);
}

void DistortionWrapper::processStereo (float* left, float* right, int numSamples) noexcept
{
    if (auto* model = getSelectedModel())
        model->processStereo (left, right, numSamples);
}

void DistortionWrapper::updateModels() noexcept
{
    // the settings the product does not expose keep fixed values: no feedback, the
    // clipper at 40 nF, the 12AX7, the tanh curve, no tape hiss and both tape shelves at 20 kHz
    const auto d = getDrive(), t = getTone();
    models[diodeClipper]->setParameters (d, 0.0f, 0.0f, 0.0f, t, 1.0f);
    models[tubeDrive]->setParameters (d, 0.0f, 0.0f, 0.0f, t, 1.0f);
    models[waveshaper]->setParameters (d, 0.0f, 0.0f, 0.0f, t, 0.0f);
    // The tape model takes the tone in its fourth argument rather than its fifth.
    models[tape]->setParameters (d, 0.0f, 0.0f, t, 0.0f, 1.0f);
}
