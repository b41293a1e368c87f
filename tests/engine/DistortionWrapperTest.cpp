/*
 * Tests the wrapper that holds four distortion models, forwards drive, tone and mix to them, and
 * runs the selected model over a stereo bus. The checks cover model order and initial state, the
 * fixed parameters per model, and dirty flags raised only on real changes. They also cover the
 * dry/wet mix, pass-through for an index naming no model, state kept per model across switching,
 * and the drive mapping. Most tests build the wrapper with makeWrapper and feed the same signal to
 * both channels through processStereo, which also requires the two channels to stay equal.
 */
#include "engine/DistortionWrapper.h"
#include "engine/DistortionTestSupport.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>
#include <cstring>

namespace
{
using namespace thud::test;

/** A loud 100 Hz sine with noise on top, a negative zero, a denormal and a few peaks. */
std::vector<float> busSignal (int numSamples = 4096)
{
    // juce::Random with the fixed seed 42 makes the noise, so every expected output repeats from
    // run to run.
    auto signal = makeSine (100.0, 0.8, numSamples, 44100.0);
    juce::Random random (42);

    for (auto& sample : signal)
        sample += 0.1f * (random.nextFloat() - 0.5f);

    // Samples 10 to 13 become edge values. A negative zero and a denormal must pass through bit
    // for bit, and peaks of 3 and -7.5 lie far beyond full scale.
    signal[10] = -0.0f;
    signal[11] = 1.0e-40f;
    signal[12] = 3.0f;
    signal[13] = -7.5f;
    return signal;
}

bool bitIdentical (const std::vector<float>& a, const std::vector<float>& b)
{
    // memcmp compares bytes, so -0.0 differs from 0.0 and NaNs compare by their bits. This is
    // stricter than operator== on float.
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

TEST (DistortionWrapper, BuildsTheFourModelsInChoiceOrderAtRest)
{
    const DistortionWrapper wrapper;

    struct Expected
    {
        const char* name;
        const char* shortName;
    };
    // The expected long and short names, in model index order.
    const Expected expected[] { { "Diode Clipper", "DIODE" }, { "Triode warmer", "TRIODE" }, { "Static waveshaper", "MULTIPLE" }, { "Tape saturation", "TAPE" } };

    ASSERT_EQ (wrapper.getNumModels(), 4);
    // A fresh wrapper selects model 0 and holds drive, tone and mix at 0 until the setters run.
    EXPECT_EQ (wrapper.getSelectedIndex(), 0);
    EXPECT_EQ (wrapper.getDrive(), 0.0f);
    EXPECT_EQ (wrapper.getTone(), 0.0f);
    EXPECT_EQ (wrapper.getMix(), 0.0f);

    for (int i = 0; i < 4; ++i)
    {
        const auto* model = wrapper.getModel (i);
        SCOPED_TRACE (expected[i].name);
        EXPECT_EQ (model->getName(), expected[i].name);
        EXPECT_EQ (model->getShortName(), expected[i].shortName);
        EXPECT_TRUE (model->isDirty());   // so every model computes its coefficients in its first block
        EXPECT_EQ (model->getSampleRate(), 44100.0);
    }
}

TEST (DistortionWrapper, PassesDriveAndToneWithTheFixedSettings)
{
    DistortionWrapper wrapper;
    wrapper.setDrive (5.0f);
    wrapper.setTone (0.7f);

    // feedback and comb tone are always 0; p0, p1, p2 per model
    const float expected[4][3] { { 0.0f, 0.7f, 1.0f }, { 0.0f, 0.7f, 1.0f }, { 0.0f, 0.7f, 0.0f }, { 0.7f, 0.0f, 1.0f } };

    for (int i = 0; i < 4; ++i)
    {
        const auto* model = wrapper.getModel (i);
        SCOPED_TRACE (model->getName());
        // Drive reaches every model, not only the selected one. Each model's three parameters take
        // the tone or a fixed 0 or 1 as the table lists: tone 0.7 lands in p1 for the first two
        // models and in p0 for the last.
        EXPECT_EQ (model->getDrive(), 5.0f);
        EXPECT_EQ (model->getFeedback(), 0.0f);
        EXPECT_EQ (model->getCombTone(), 0.0f);

        for (int p = 0; p < 3; ++p)
            EXPECT_EQ (model->getParameter (p), expected[i][p]);
    }
}

TEST (DistortionWrapper, SettersActOnlyOnChangesAndMixReachesEveryModel)
{
    // The setters run once here with these values, so repeating them below is not a change.
    auto wrapper = makeWrapper (DistortionWrapper::diodeClipper, 2.0f, 0.5f, 1.0f);
    std::vector<float> left (64), right (64);

    for (int i = 0; i < 4; ++i)
    {
        wrapper->setSelectedIndex (i);
        // Processing one block with each model selected clears that model's dirty flag, giving a
        // clean baseline for the setter checks.
        wrapper->processStereo (left.data(), right.data(), 64);
        EXPECT_FALSE (wrapper->getModel (i)->isDirty());
    }

    // Setting the same drive, tone and mix again must leave every model clean, so each setter
    // compares against the stored value.
    wrapper->setDrive (2.0f);
    wrapper->setTone (0.5f);
    wrapper->setMix (1.0f);

    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (wrapper->getModel (i)->isDirty());

    // A new mix marks all four models dirty and reaches each of them, selected or not, without
    // disturbing drive.
    wrapper->setMix (0.3f);

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE (wrapper->getModel (i)->isDirty());
        EXPECT_EQ (wrapper->getModel (i)->getMix(), 0.3f);
        EXPECT_EQ (wrapper->getModel (i)->getDrive(), 2.0f);
    }
}

TEST (DistortionWrapper, MixZeroLeavesTheBusBitExact)
{
    const auto input = busSignal();

    for (int model = 0; model < DistortionWrapper::numModels; ++model)
    {
        // Even at drive 100, mix 0 must return the input bit for bit, including the negative zero,
        // the denormal and the over-range peaks.
        auto wrapper = makeWrapper (model, 100.0f, 0.8f, 0.0f);
        EXPECT_TRUE (bitIdentical (processStereo (*wrapper, input), input)) << "model " << model;
    }
}

TEST (DistortionWrapper, MixBlendsTheDryInputWithTheWetOutput)
{
    const auto input = busSignal();

    for (int model = 0; model < DistortionWrapper::numModels; ++model)
    {
        auto wetWrapper = makeWrapper (model, 10.0f, 0.3f, 1.0f);
        auto blendWrapper = makeWrapper (model, 10.0f, 0.3f, 0.25f);
        const auto wet = processStereo (*wetWrapper, input);
        const auto blend = processStereo (*blendWrapper, input);

        // The blend at mix 0.25 must equal 0.75 of the dry input plus 0.25 of the fully wet
        // output, sample by sample. For example, dry 0.4 and wet 0.8 give 0.5.
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR (blend[i], 0.75f * input[i] + 0.25f * wet[i], 1.0e-5f) << "model " << model << ", sample " << i;
    }
}

TEST (DistortionWrapper, AnIndexNamingNoModelLeavesTheBusUntouched)
{
    const auto input = busSignal();

    // Indices 4, 5, 100 and -1 name no model, covering both sides of the range. getSelectedModel
    // must be null and the bus must pass unchanged.
    for (auto index : { 4, 5, 100, -1 })
    {
        auto wrapper = makeWrapper (index, 100.0f, 0.5f, 1.0f);
        EXPECT_EQ (wrapper->getSelectedModel(), nullptr);
        EXPECT_TRUE (bitIdentical (processStereo (*wrapper, input), input)) << "index " << index;
    }
}

TEST (DistortionWrapper, SwitchingModelsKeepsEachModelsState)
{
    // every model runs a block, the others run one each in between, then the first resumes:
    // it continues exactly as if it had run the two blocks back to back
    const auto input = busSignal (1024);
    // Splits the 1024 samples into two halves of 512.
    const std::vector<float> first (input.begin(), input.begin() + 512), second (input.begin() + 512, input.end());

    for (int model = 0; model < DistortionWrapper::numModels; ++model)
    {
        // The reference runs one model over both halves back to back.
        auto alone = makeWrapper (model, 10.0f, 0.5f, 1.0f);
        processStereo (*alone, first);
        const auto expected = processStereo (*alone, second);

        auto switched = makeWrapper (model, 10.0f, 0.5f, 1.0f);
        processStereo (*switched, first);

        // Every other model runs the full 1024 samples in between. The resumed model must still
        // match the reference exactly, so switching models neither resets its state nor lets the
        // others alter it.
        for (int other = 0; other < DistortionWrapper::numModels; ++other)
        {
            if (other == model)
                continue;

            switched->setSelectedIndex (other);
            processStereo (*switched, input);
        }

        switched->setSelectedIndex (model);
        EXPECT_EQ (processStereo (*switched, second), expected) << "model " << model;
    }
}

TEST (DistortionWrapper, DriveRunsFromUnityToFortyDecibels)
{
    // Normalised 0, 0.5 and 1 map to drive 1, 10 and 100, that is 0, 20 and 40 dB, which fits
    // drive = 100^value.
    EXPECT_EQ (DistortionWrapper::driveForNormalisedValue (0.0f), 1.0f);
    EXPECT_NEAR (DistortionWrapper::driveForNormalisedValue (0.5f), 10.0f, 1.0e-5f);
    EXPECT_NEAR (DistortionWrapper::driveForNormalisedValue (1.0f), 100.0f, 1.0e-4f);
}
}
