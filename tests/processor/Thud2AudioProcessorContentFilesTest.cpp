/*
 * Checks how the processor saves and loads equaliser and curve files: each test gets a fresh
 * "content files" folder under the test home, which the fixture removes again afterwards. Files
 * are written through the processor and read back into it, and the tests compare the band and node
 * values, the undo history and the parameter defaults. Unreadable files, missing files, folders,
 * bad slots and unwritable paths must all fail and leave the present state as it was.
 */
#include <gtest/gtest.h>

#include "processor/Thud2AudioProcessor.h"
#include "support/TestEnvironment.h"

using thud::test::TestEnvironment;

namespace
{
struct ProcessorContentFilesTest : public ::testing::Test
{
    ProcessorContentFilesTest()
    {
        folder.createDirectory();
    }

    ~ProcessorContentFilesTest() override
    {
        folder.deleteRecursively();
    }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    const juce::File folder = TestEnvironment::getHome().getChildFile ("content files");
    Thud2AudioProcessor processor;
};
}

TEST_F (ProcessorContentFilesTest, AnEqFileSavedLoadsBackOneUndoStepPerBand)
{
    auto& eq = processor.getEq();
    eq.setBandGain (0, 2.0f);
    eq.setBandFreq (1, 440.0f);
    eq.setBandQ (2, 3.0f);
    eq.setBandBypassed (3, true);
    const auto saved = eq.getBands();

    ASSERT_TRUE (processor.saveEqFile (file ("Mine.eq")));
    EXPECT_TRUE (file ("Mine.eq").loadFileAsString().startsWith ("<?xml"));

    eq.resetGains();
    eq.setBandFreq (1, 100.0f);
    eq.setBandQ (2, 1.0f);
    eq.setBandBypassed (3, false);
    auto& undo = processor.getUndoManager();
    // Cleared so that the only actions counted below come from the load itself.
    undo.clearUndoHistory();

    ASSERT_TRUE (processor.loadEqFile (file ("Mine.eq")));

    for (int b = 0; b < EqParameters::numBands; ++b)
    {
        SCOPED_TRACE (b);
        EXPECT_FLOAT_EQ (eq.getBandQ (b), saved[(size_t) b].q);
        EXPECT_FLOAT_EQ (eq.getBandFreq (b), saved[(size_t) b].hz);
        EXPECT_NEAR (eq.getBandGain (b), saved[(size_t) b].gain, 1.0e-5f);
        EXPECT_EQ (eq.isBandBypassed (b), saved[(size_t) b].bypassed);
    }

    // The load records one action for each band it changes, four here. A single undo reverts only
    // the last of them, band 3's bypass, so band 2 keeps the loaded Q of 3.0 rather than returning
    // to 1.0.
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), 4);
    undo.undo();
    EXPECT_FALSE (eq.isBandBypassed (3));
    EXPECT_FLOAT_EQ (eq.getBandQ (2), 3.0f);
}

TEST_F (ProcessorContentFilesTest, ACurveSavedFromOneSlotLoadsIntoAnother)
{
    auto& source = *processor.getCurveSlotEnvelope (3);
    source.loadNodes ({ { 0.0f, 1.0f, 0.0f }, { 0.3f, 0.25f, 0.5f }, { 1.0f, 0.0f, -0.25f } }, true);

    ASSERT_TRUE (processor.saveCurveFile (3, file ("Mine.curve")));
    ASSERT_TRUE (processor.loadCurveFile (0, file ("Mine.curve")));

    // Loading into slot 0 reaches the sub's pitch envelope. The loaded nodes also become the
    // defaults of that envelope's parameters, so node 1's x parameter now defaults to 0.3.
    EXPECT_EQ (processor.getSubPitchEnvelope().getNodes(), source.getNodes());
    EXPECT_FLOAT_EQ (processor.getEnvelopeParameters (processor.getSubPitchEnvelope())->getXParameter (1)->getDefaultValue(), 0.3f);
}

TEST_F (ProcessorContentFilesTest, WhatCannotBeReadOrWrittenChangesNothing)
{
    file ("junk.eq").replaceWithText ("<eq><filter q=");
    file ("junk.curve").replaceWithText ("not a document");

    const auto bands = processor.getEq().getBands();
    const auto nodes = processor.getSubAmpEnvelope().getNodes();

    EXPECT_FALSE (processor.loadEqFile (file ("junk.eq")));
    EXPECT_FALSE (processor.loadEqFile (file ("missing.eq")));
    EXPECT_FALSE (processor.loadCurveFile (1, file ("junk.curve")));
    // A folder passed in place of a file must fail like any other unreadable path.
    EXPECT_FALSE (processor.loadCurveFile (1, folder));

    const auto curve = file ("good.curve");
    ASSERT_TRUE (processor.saveCurveFile (1, curve));

    // Both -1 and 5 lie outside the slots, so every call here fails and no envelope is returned.
    for (const auto slot : { -1, 5 })
    {
        EXPECT_FALSE (processor.loadCurveFile (slot, curve)) << slot;
        EXPECT_FALSE (processor.saveCurveFile (slot, file ("other.curve"))) << slot;
        EXPECT_EQ (processor.getCurveSlotEnvelope (slot), nullptr);
    }

    EXPECT_FALSE (file ("other.curve").exists());
    // Saving does not create missing parent folders; the check that follows confirms none was
    // made.
    EXPECT_FALSE (processor.saveEqFile (folder.getChildFile ("no such folder/Mine.eq")));
    EXPECT_FALSE (folder.getChildFile ("no such folder").exists());

    EXPECT_EQ (processor.getSubAmpEnvelope().getNodes(), nodes);

    for (int b = 0; b < EqParameters::numBands; ++b)
        EXPECT_EQ (processor.getEq().getBandFreq (b), bands[(size_t) b].hz);
}
