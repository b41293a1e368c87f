/*
 * Drives the synth through SynthTestRig, with MIDI events or direct calls, and checks its
 * bookkeeping: bus sizes, the held-note list, when glide applies, how legato and retriggered
 * voices hand over, and which click file each layer keeps. The ThudSynthTest fixture prepares 48
 * kHz with 256-sample blocks. It waits until the default sub pitch and amplitude lines (0.5 down
 * to 0) are in place, then turns on sub keytrack. Tests that need other settings build their own
 * rig and repeat those steps.
 */
#include "SynthTestRig.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <functional>

using thud::test::SynthTestRig;

namespace
{
class ThudSynthTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rig.prepare (48000.0, 256);
        // If either default line is not in place, the fatal assert ends SetUp and gtest skips the
        // test body.
        ASSERT_TRUE (SynthTestRig::waitForLine (*rig.subPitch, 0.5f, 0.0f));
        ASSERT_TRUE (SynthTestRig::waitForLine (*rig.subAmp, 0.5f, 0.0f));
        rig.sound().getSub().setKeytrack (true);
    }

    SynthTestRig rig;
};
}

TEST (ThudSynthBusTest, BusesAreTwiceTheLargestBlockAndNeverShrink)
{
    struct Case
    {
        std::vector<int> blockSizes;
        int expected;
    };
    // Bus length is twice the largest block ever prepared: {256, 1000} gives 2000. {512, 256}
    // keeps 1024, because a smaller later block does not shrink it.
    const Case cases[] = { { { 512 }, 1024 }, { { 512, 256 }, 1024 }, { { 64 }, 128 }, { { 256, 1000 }, 2000 } };

    for (auto& c : cases)
    {
        SynthTestRig rig;

        for (auto size : c.blockSizes)
            rig.prepare (48000.0, size);

        EXPECT_EQ (rig.synth().getSubBus().getNumSamples(), c.expected);
        EXPECT_EQ (rig.synth().getClickBus().getNumSamples(), c.expected);
        EXPECT_EQ (rig.synth().getSubBus().getNumChannels(), 2);
        EXPECT_EQ (rig.synth().getClickBus().getNumChannels(), 2);
        EXPECT_EQ (rig.synth().getNumVoices(), 32);
    }
}

TEST_F (ThudSynthTest, HeldNotesKeepRepeatsAndNoteOffRemovesTheLatest)
{
    auto& synth = rig.synth();
    EXPECT_EQ (synth.getLastNote(), -1);

    // Repeated keys stay in the list in press order, so 60 appears twice.
    rig.render (256, { { 0, SynthTestRig::on (60) }, { 10, SynthTestRig::on (62) }, { 20, SynthTestRig::on (60) } });
    EXPECT_EQ (synth.getHeldNotes(), juce::Array<int> ({ 60, 62, 60 }));

    // The note-off removes only the last 60, leaving the first 60 and 62.
    rig.render (256, { { 0, SynthTestRig::off (60) } });
    EXPECT_EQ (synth.getHeldNotes(), juce::Array<int> ({ 60, 62 }));

    rig.render (256, { { 0, SynthTestRig::off (62) }, { 1, SynthTestRig::off (60) } });
    EXPECT_TRUE (synth.getHeldNotes().isEmpty());
    EXPECT_FALSE (synth.hasHeldNotes());
    // getLastNote starts at -1 and still reports the most recent note once every key is up.
    EXPECT_EQ (synth.getLastNote(), 60);
}

TEST_F (ThudSynthTest, GlideIsActiveOnlyWithAPortamentoTimeAndSlideOrAHeldKey)
{
    auto& synth = rig.synth();
    // Glide needs a non-zero portamento time together with either slide on or a key held; the
    // steps below switch each part on and off in turn.
    EXPECT_FALSE (synth.isGlideActive());

    synth.setSlide (true);
    EXPECT_FALSE (synth.isGlideActive());

    synth.setPortamentoTime (10.0f);
    EXPECT_TRUE (synth.isGlideActive());

    synth.setSlide (false);
    EXPECT_FALSE (synth.isGlideActive());

    // With slide off, holding note 40 is what makes glide active again.
    rig.render (256, { { 0, SynthTestRig::on (40) } });
    EXPECT_TRUE (synth.isGlideActive());
}

TEST_F (ThudSynthTest, LegatoGlidesTheSoundingVoiceAndKeepsItsNote)
{
    // How the keys are released decides whether the tail is armed: only by the
    // gate, or when no key is left held after the voice's own key goes up.
    struct Case
    {
        const char* name;
        bool gate;
        bool releaseFirstKeyFirst;
        bool tailAfterBothReleased;
        bool tailAfterFirstRelease;
    };
    // Releasing 36 while 48 is held arms no tail. With the gate on, releasing 36 arms it at once.
    // Releasing 48 first leaves 36, the voice's own key, still held, so the tail comes only when
    // 36 goes up as well.
    const Case cases[] = {
        { "first key up while second held", false, true, false, false },
        { "first key up, gate on", true, true, true, true },
        { "second key up first", false, false, true, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SynthTestRig rig;
        rig.prepare (48000.0, 256);
        ASSERT_TRUE (SynthTestRig::waitForLine (*rig.subPitch, 0.5f, 0.0f));
        rig.sound().getSub().setKeytrack (true);
        rig.synth().setPortamentoTime (50.0f);
        rig.synth().setGate (c.gate);

        // Note 48 arrives while 36 sounds, so with a 50 ms portamento it glides the same voice
        // instead of starting another one.
        rig.render (512, { { 0, SynthTestRig::on (36) }, { 256, SynthTestRig::on (48) } });

        ASSERT_EQ (rig.countActiveVoices(), 1);
        auto* voice = rig.getActiveVoice();
        EXPECT_EQ (voice->getCurrentlyPlayingNote(), 36);
        // Target 2 is the keytracked ratio of note 48 over note 36, one octave up, while the voice
        // still reports note 36.
        EXPECT_EQ (voice->getSubPitchRamp().getTarget(), 2.0f);
        EXPECT_EQ (rig.synth().getHeldNotes(), juce::Array<int> ({ 36, 48 }));

        rig.render (256, { { 0, SynthTestRig::off (c.releaseFirstKeyFirst ? 36 : 48) } });
        EXPECT_EQ (voice->isTailActive(), c.tailAfterFirstRelease);
        EXPECT_TRUE (voice->isVoiceActive());

        rig.render (256, { { 0, SynthTestRig::off (c.releaseFirstKeyFirst ? 48 : 36) } });
        EXPECT_EQ (voice->isTailActive(), c.tailAfterBothReleased);
    }
}

TEST_F (ThudSynthTest, LegatoNoteAfterTheHitEndedStartsAFreshHit)
{
    auto& synth = rig.synth();
    synth.setPortamentoTime (50.0f);
    // A max time of 50 ms is 2400 samples, so the 4800-sample render lets the first hit finish
    // while key 36 stays held.
    rig.sound().setMaxTime (50.0f);

    rig.render (4800, { { 0, SynthTestRig::on (36) } });
    ASSERT_EQ (rig.countActiveVoices(), 0);   // the first hit is over, its key still held

    const auto recording = rig.render (4800, { { 0, SynthTestRig::on (48) } });

    EXPECT_EQ (rig.countActiveVoices(), 0);   // the new 50 ms hit has played out as well
    // Sound within the first 2400 samples shows that the second key started a new hit instead of
    // gliding a voice that had already ended.
    EXPECT_GT (recording.sub.getMagnitude (0, 0, 2400), 0.1f);
    EXPECT_EQ (synth.getHeldNotes(), juce::Array<int> ({ 36, 48 }));
}

TEST_F (ThudSynthTest, AllNotesOffForgetsTheHeldKeys)
{
    // With a portamento time, a key still counted as held would turn the next note into
    // a glide of whatever voice is left: after a transport stop nothing would sound.
    struct Case
    {
        const char* name;
        std::function<void (SynthTestRig&)> clear;
    };
    const Case cases[] = {
        { "all sound off (CC 120)", [] (SynthTestRig& r) { r.render (256, { { 0, juce::MidiMessage::allSoundOff (1) } }); } },
        { "all notes off (CC 123)", [] (SynthTestRig& r) { r.render (256, { { 0, juce::MidiMessage::allNotesOff (1) } }); } },
        { "transport stop", [] (SynthTestRig& r) { r.synth().allNotesOff (0, true); } },
        { "sample-rate change", [] (SynthTestRig& r) { r.prepare (44100.0, 256); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SynthTestRig rig;
        rig.prepare (48000.0, 256);
        ASSERT_TRUE (SynthTestRig::waitForLine (*rig.subAmp, 0.5f, 0.0f));
        rig.synth().setPortamentoTime (50.0f);

        rig.render (256, { { 0, SynthTestRig::on (36) } });
        c.clear (rig);
        EXPECT_FALSE (rig.synth().hasHeldNotes());

        // No key is held now, so note 48 cannot be treated as legato onto a leftover voice.
        rig.render (256, { { 0, SynthTestRig::on (48) } });

        // A fresh voice plays the new note; a hit still sounding fades in its tail.
        auto found = false;

        // Voice 36 may still be present if its hit has not finished; it is accepted only while its
        // tail is fading.
        for (int i = 0; i < rig.countActiveVoices(); ++i)
        {
            auto* voice = rig.getActiveVoice (i);
            found = found || (voice->getCurrentlyPlayingNote() == 48 && ! voice->isTailActive());

            if (voice->getCurrentlyPlayingNote() == 36)
                EXPECT_TRUE (voice->isTailActive());
        }

        EXPECT_TRUE (found);
        EXPECT_EQ (rig.synth().getHeldNotes(), juce::Array<int> ({ 48 }));
    }
}

TEST (ThudSynthRetriggerTest, OldVoiceFadesOverTheTailWhileTheNewOneStarts)
{
    // The tail (100 ms = 4800 samples) runs from the block after the new note and
    // ends the old voice after exactly that many samples, whatever the block size.
    for (auto blockSize : { 64, 256, 1024, 8192 })
    {
        SCOPED_TRACE (blockSize);
        SynthTestRig rig;
        rig.prepare (48000.0, blockSize);
        ASSERT_TRUE (SynthTestRig::waitForLine (*rig.subAmp, 0.5f, 0.0f));

        // Each block is a quarter of the render, and the note-off at sample 10 falls early in the
        // hit.
        rig.render (blockSize * 4, { { 0, SynthTestRig::on (36) }, { 10, SynthTestRig::off (36) } });
        ASSERT_EQ (rig.countActiveVoices(), 1);
        auto* oldVoice = rig.getActiveVoice();
        EXPECT_FALSE (oldVoice->isTailActive());   // a note-off alone does not shorten a hit

        // The new note sets the old voice fading over its tail instead of cutting it.
        rig.render (blockSize, { { 0, SynthTestRig::on (38) } });
        EXPECT_TRUE (oldVoice->isTailActive());
        EXPECT_FALSE (rig.synth().isSounding());

        // Ceiling division: at 256 it gives 19 blocks, counting the block with the new note. Two
        // voices remain after that block and 17 more, and the 19th block ends the old voice. At
        // 8192 the whole tail fits in the note's own block.
        const auto tailBlocks = (4800 + blockSize - 1) / blockSize;

        if (tailBlocks > 1)
        {
            ASSERT_EQ (rig.countActiveVoices(), 2);
            rig.render ((tailBlocks - 2) * blockSize);
            EXPECT_EQ (rig.countActiveVoices(), 2);
            rig.render (blockSize);
        }

        EXPECT_EQ (rig.countActiveVoices(), 1);
        EXPECT_FALSE (oldVoice->isVoiceActive());
        ASSERT_NE (rig.getActiveVoice(), nullptr);
        EXPECT_EQ (rig.getActiveVoice()->getCurrentlyPlayingNote(), 38);
    }
}

TEST_F (ThudSynthTest, FirstNoteWithSlideGlidesUpFromNoteMinusOne)
{
    rig.synth().setSlide (true);
    rig.synth().setPortamentoTime (100.0f);

    rig.synth().noteOn (1, 36, 0.8f);

    auto* voice = rig.getActiveVoice();
    ASSERT_NE (voice, nullptr);
    const auto& ramp = voice->getSubPitchRamp();
    // The ramp starts at 2^(-37/12), the ratio of note -1 to note 36, which is 37 semitones down,
    // and it ends at 1.
    EXPECT_FLOAT_EQ (ramp.getCurrent(), std::pow (2.0f, -37.0f / 12.0f));
    EXPECT_EQ (ramp.getTarget(), 1.0f);
    // 100 ms at 48 kHz is 4800 samples.
    EXPECT_EQ (ramp.getLength(), 4800);
}

TEST_F (ThudSynthTest, ClickFilesAreKeptPerLayer)
{
    auto& synth = rig.synth();
    // One entry per click layer, three in all, each empty at first.
    EXPECT_EQ (synth.getClickFiles(), juce::StringArray ({ "", "", "" }));

    const auto missing = thud::test::TestEnvironment::getHome().getChildFile ("missing.wav").getFullPathName();
    // A list shorter than three leaves the remaining layer empty.
    synth.setClickFiles ({ missing, "" });
    EXPECT_EQ (synth.getClickFiles(), juce::StringArray (missing, "", ""));

    synth.setClickFile (2, missing);
    EXPECT_EQ (synth.getClickFiles(), juce::StringArray (missing, "", missing));
    // A path to a file that does not exist is stored as given, but it leaves layer 0 unplayable.
    EXPECT_FALSE (rig.sound().isClickPlayable (0));
}
