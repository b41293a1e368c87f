/*
 * Renders the whole processor for a few fixed hits and compares the output sample by sample with
 * raw float recordings, or writes those recordings when the environment variable is set. Each case
 * starts from the frozen sound, and the four distortion cases also drive one distortion model hard
 * and load a generated click into layer 0. Output comes from 48 blocks of 256 frames after a
 * settle period, and each channel may differ from its recording by at most 1e-6.
 */
#include <gtest/gtest.h>

#include "processor/Thud2AudioProcessor.h"
#include "support/FrozenSound.h"
#include "support/TestEnvironment.h"

#include <cmath>

using thud::test::FrozenSound;
using thud::test::TestEnvironment;

// The whole plug-in's output for a few hits, compared with recordings kept in
// tests/processor/reference (raw 32-bit floats, left channel then right). They
// were rendered by this test with THUD_WRITE_OUTPUT_REFERENCE=1 set, which writes
// them anew instead of comparing: do that only when a change of the sound is meant.
namespace
{
constexpr double referenceRate = 48000.0;
constexpr int blockSize = 256;
// 12288 frames is 48 blocks of 256, which is 0.256 s at 48 kHz.
constexpr int numSamples = 12288;

juce::File referenceFolder()
{
    return juce::File (THUD_TEST_SOURCE_DIR).getChildFile ("processor/reference");
}

bool writingReference()
{
    return juce::SystemStats::getEnvironmentVariable ("THUD_WRITE_OUTPUT_REFERENCE", {}).isNotEmpty();
}

void setNormalised (juce::AudioProcessorParameter* parameter, float value)
{
    // The normalised value is set directly with no host notification.
    parameter->setValue (value);
}

/** A click: a decaying mix of a 1.3 kHz sine and seeded noise, wider on the left. */
juce::File writeClickFile()
{
    juce::AudioBuffer<float> click (2, 3000);
    // The fixed seed makes the noise, and therefore the click file, the same on every run.
    juce::Random random (7);

    for (int i = 0; i < click.getNumSamples(); ++i)
    {
        // The level falls by a factor of e every 500 frames.
        const auto decay = std::exp (-i / 500.0);
        const auto tone = std::sin (juce::MathConstants<double>::twoPi * 1300.0 * i / referenceRate);
        click.setSample (0, i, (float) (decay * (0.6 * tone + 0.3 * (random.nextDouble() - 0.5))));
        click.setSample (1, i, (float) (decay * (0.4 * tone + 0.2 * (random.nextDouble() - 0.5))));
    }

    const auto file = juce::File::createTempFile (".wav");
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());

    // An empty File tells render that no click could be made, and its existence check then fails.
    if (stream == nullptr)
        return {};

    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), referenceRate, 2, 32, {}, 0));

    if (writer == nullptr)
        return {};

    // The writer now owns the stream, so the pointer is let go here; on failure above, the
    // unique_ptr still deletes it.
    stream.release();
    return writer->writeFromAudioSampleBuffer (click, 0, click.getNumSamples()) ? file : juce::File();
}

struct ReferenceCase
{
    const char* name;
    int distortionModel;   // -1: the frozen sound as it is
};

/** Renders the case: the frozen sound, settled, then three notes in blocks of 256. */
juce::AudioBuffer<float> render (const ReferenceCase& c)
{
    Thud2AudioProcessor processor;
    // Every frozen value must be applied, otherwise the recording would start from a different
    // sound.
    EXPECT_EQ (FrozenSound::apply (processor), (int) std::size (FrozenSound::values));
    const auto& p = processor.getProductParameters();
    juce::File clickFile;

    if (c.distortionModel >= 0)
    {
        // Each model driven hard on both buses, with a click on its bus and every output stage on.
        setNormalised (p.dist, 1.0f);
        // The model number is mapped into the parameter's 0-to-1 range, so models 0 to 3 each pick
        // their own algorithm.
        setNormalised (p.distAlgo, p.distAlgo->convertTo0to1 ((float) c.distortionModel));
        setNormalised (p.distMix, 0.4f);
        setNormalised (p.driveAmount, 0.3f);
        setNormalised (p.subGain, p.subGain->convertTo0to1 (-9.0f));
        setNormalised (p.gainClick[0], p.gainClick[0]->convertTo0to1 (-6.0f));
        setNormalised (p.compressorOnOff, 1.0f);
        setNormalised (p.compThreshold, p.compThreshold->convertTo0to1 (-20.0f));
        setNormalised (p.compMakeup, p.compMakeup->convertTo0to1 (2.0f));
        setNormalised (p.limiterActive, 1.0f);
        setNormalised (p.threshold, p.threshold->convertTo0to1 (-6.0f));

        clickFile = writeClickFile();
        EXPECT_TRUE (clickFile.existsAsFile());
        processor.getSynth().setClickFile (0, clickFile.getFullPathName());
    }

    processor.prepareToPlay (referenceRate, blockSize);

    // Waits until each of the three envelope tables starts at 0.5 within 1e-6 and, in the
    // distortion cases, until the click sample has loaded.
    EXPECT_TRUE (TestEnvironment::waitUntil ([&] {
        for (auto* envelope : { &processor.getSubAmpEnvelope(), &processor.getSubPitchEnvelope(), processor.getClickAmpEnvelope (0) })
            if (std::abs (envelope->getTable()[0] - 0.5f) > 1.0e-6f)
                return false;

        return c.distortionModel < 0 || processor.getClick (0)->getSample() != nullptr;
    }));

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    // Eight silent blocks (2048 frames) are rendered and thrown away before recording starts.
    for (int i = 0; i < 8; ++i)
        processor.processBlock (block, midi);

    juce::AudioBuffer<float> output (2, numSamples);
    const struct
    {
        int position, note, velocity;
    } notes[] { { 0, 36, 110 }, { 5000, 43, 80 }, { 9100, 36, 127 } };

    for (int start = 0; start < numSamples; start += blockSize)
    {
        midi.clear();

        // A note is placed in the block that holds its position: 5000 lands at offset 136 of the
        // block starting at 4864, and 9100 at offset 140 of the block starting at 8960.
        for (const auto& note : notes)
            if (note.position >= start && note.position < start + blockSize)
                midi.addEvent (juce::MidiMessage::noteOn (1, note.note, (juce::uint8) note.velocity), note.position - start);

        processor.processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, start, block, ch, 0, blockSize);
    }

    clickFile.deleteFile();
    return output;
}

bool writeRaw (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);

    if (! stream.openedOk())
        return false;

    // Samples are stored channel by channel, all of the left channel and then all of the right.
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (! stream.writeFloat (audio.getSample (ch, i)))
                return false;

    return true;
}

juce::AudioBuffer<float> readRaw (const juce::File& file, int numChannels)
{
    juce::MemoryBlock data;

    // A missing file, or a size that is not a whole number of frames (8 bytes for two channels),
    // gives an empty buffer, which the length check then fails.
    if (! file.loadFileAsData (data) || data.getSize() % (sizeof (float) * (size_t) numChannels) != 0)
        return {};

    // For example, 98304 bytes over two channels of 4-byte floats gives 12288 frames.
    const auto length = (int) (data.getSize() / sizeof (float) / (size_t) numChannels);
    juce::AudioBuffer<float> audio (numChannels, length);
    juce::MemoryInputStream stream (data, false);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < length; ++i)
            audio.setSample (ch, i, stream.readFloat());

    return audio;
}
}

TEST (OutputReference, HitsMatchTheRecordedOutput)
{
    const ReferenceCase cases[] { { "frozen", -1 }, { "clip", 0 }, { "tube", 1 }, { "wave", 2 }, { "tape", 3 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto output = render (c);
        const auto file = referenceFolder().getChildFile (juce::String (c.name) + ".f32");

        if (writingReference())
        {
            ASSERT_TRUE (referenceFolder().createDirectory());
            ASSERT_TRUE (writeRaw (file, output));
            continue;
        }

        const auto reference = readRaw (file, 2);
        ASSERT_EQ (reference.getNumSamples(), numSamples) << file.getFullPathName();
        // A silent recording would match silent output, so each recording must reach at least
        // 0.05.
        EXPECT_GT (reference.getMagnitude (0, numSamples), 0.05f);

        for (int ch = 0; ch < 2; ++ch)
        {
            auto worst = 0.0f;
            auto where = -1;

            for (int i = 0; i < numSamples; ++i)
            {
                const auto difference = std::abs (output.getSample (ch, i) - reference.getSample (ch, i));

                // Written as a negated comparison so that a NaN difference also counts as the
                // worst one found.
                if (! (difference <= worst))
                {
                    worst = difference;
                    where = i;
                }
            }

            EXPECT_LE (worst, 1.0e-6f) << "channel " << ch << " at sample " << where;
        }
    }
}
