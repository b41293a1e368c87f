/*
 * Checks every entry of FactoryPresetTable against the factory library that the base suite writes
 * once per run and SetUp installs into a fresh processor's data folder. Each test walks the table,
 * parses a preset file as XML into the processor, and waits for click threads and envelope tables
 * to settle before checking. The first test compares file paths, modified flags and parameter
 * values with the table. The second plays a note per preset and checks its level and that no two
 * presets sound alike. The third compares the renderer's export with the same hit played live
 * block by block.
 */
#include "GeneratedLibraryTest.h"
#include "FactoryPresetTable.h"
#include "processor/PluginParameter.h"
#include "processor/Thud2AudioProcessor.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using thud::test::TestEnvironment;

namespace
{
/** The generated library, installed into the test's data folder. */
class FactoryPresetsTest : public thud::test::GeneratedLibraryTest<FactoryPresetsTest>
{
public:
    static constexpr const char* libraryFolderName = "factory-presets";

protected:
    void SetUp() override
    {
        // written is set once per run by the base suite's SetUpTestSuite; if writing the library
        // failed, every test stops here instead of reading a half-written library.
        ASSERT_TRUE (written);
        processor = std::make_unique<Thud2AudioProcessor>();
        ASSERT_TRUE (FactoryContent::install (*library, processor->getDataFolder()));
    }

    void TearDown() override
    {
        // The folder is asked of the processor, so it is taken before the processor is destroyed.
        const auto data = processor->getDataFolder();
        processor.reset();

        // Only the installed kinds are removed, so the next SetUp installs into folders holding no
        // files from an earlier test.
        for (auto* kind : { "Clicks", "Subs", "Curves", "EQs", "presets" })
            data.getChildFile (kind).deleteRecursively();
    }

    /** Loads a preset of the table from the installed library as the preset manager does. */
    void load (const FactoryPreset& preset)
    {
        // A table path such as Factory/Analog/default names presets/Factory/Analog/default.preset
        // under the data folder.
        const auto file = processor->getDataFolder().getChildFile ("presets").getChildFile (juce::String (preset.path) + ".preset");
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
        const auto document = juce::XmlDocument::parse (file);
        ASSERT_NE (document, nullptr);
        processor->readStateFromXml (*document);

        // Each of the three click slots' threads is waited on for up to 5000 ms, so the file and
        // sample checks run after it has finished.
        for (int i = 0; i < 3; ++i)
            if (auto* click = processor->getClick (i))
                click->waitForThreadToExit (5000);
    }

    /** Waits until the envelopes' renderers have published the tables of the loaded nodes. */
    void settleEnvelopes()
    {
        // Concatenates the tables of the two sub envelopes and the three click amp envelopes,
        // tableSize values each, into one vector so they are compared whole.
        const auto snapshot = [this]
        {
            std::vector<float> values;

            for (auto* envelope : { &processor->getSubPitchEnvelope(), &processor->getSubAmpEnvelope(), processor->getClickAmpEnvelope (0),
                                    processor->getClickAmpEnvelope (1), processor->getClickAmpEnvelope (2) })
            {
                const auto table = envelope->getTable();

                for (int i = 0; i < ThudEnvelope::tableSize; ++i)
                    values.push_back (table[i]);
            }

            return values;
        };

        // Snapshots taken 120 ms apart are compared until two in a row match, meaning no renderer
        // published a new table in that interval; queued messages are then flushed.
        for (auto before = snapshot();;)
        {
            juce::Thread::sleep (120);
            auto after = snapshot();

            if (after == before)
                break;

            before = std::move (after);
        }

        TestEnvironment::flushMessageThread();
    }

    std::unique_ptr<Thud2AudioProcessor> processor;
};
}

TEST_F (FactoryPresetsTest, EveryPresetLoadsItsFactoryFilesAndParameters)
{
    EXPECT_TRUE (library->getChildFile ("presets/Factory/Analog/default.preset").existsAsFile());
    EXPECT_TRUE (library->getChildFile ("presets/DLC/Night Shift/Club/Laser.preset").existsAsFile());

    const auto clicks = processor->getClicksFolder();
    // Filled once by ID; this test keeps one processor across all loads, so the pointers hold for
    // every preset.
    std::map<juce::String, PluginParameter*> parameters;

    for (auto* p : processor->getPluginParameters())
        parameters[p->getParameterID()] = p;

    for (auto* preset = FactoryPresetTable::begin(); preset != FactoryPresetTable::end(); ++preset)
    {
        SCOPED_TRACE (preset->path);
        load (*preset);

        const auto clickFiles = processor->getClickFiles();

        for (int i = 0; i < 3; ++i)
        {
            // An empty table entry means the slot has no file, so the expected path is the empty
            // string rather than the clicks folder itself.
            const juce::String expected (preset->clicks[i]);
            EXPECT_EQ (clickFiles[i], expected.isEmpty() ? juce::String() : clicks.getChildFile (expected).getFullPathName()) << i;

            if (expected.isNotEmpty())
                EXPECT_NE (processor->getClick (i)->getSample(), nullptr) << i;
        }

        EXPECT_EQ (processor->getSubFilePath(), processor->getSubsFolder().getChildFile (preset->sub));
        EXPECT_FALSE (processor->isSubModified());
        EXPECT_EQ (processor->getCurveFilePath (0), processor->getCurvesFolder().getChildFile (preset->subPitchCurve));
        EXPECT_EQ (processor->getCurveFilePath (1), processor->getCurvesFolder().getChildFile (preset->subAmpCurve));
        EXPECT_EQ (processor->getEqFilePath(), processor->getEqsFolder().getChildFile (preset->eq));
        EXPECT_FALSE (processor->isEqModified());

        // A relative tolerance with a floor of 1: a value of 0.5 allows 1e-6, a value of 2000
        // allows 2e-3.
        for (const auto& [id, value] : preset->parameters)
            EXPECT_NEAR (parameters[id]->getRealValue(), value, 1.0e-6f * juce::jmax (1.0f, std::abs (value))) << id;
    }

    // Nothing was rewritten from the embedded copies: every file was found in the library.
    EXPECT_FALSE (clicks.getChildFile ("User").exists());
    EXPECT_FALSE (processor->getSubsFolder().getChildFile ("User").exists());
}

TEST_F (FactoryPresetsTest, EveryPresetPlaysAHitOfItsOwnBelowFullScale)
{
    // 40 blocks of 512 samples capture 20480 samples of channel 0, a little under half a second at
    // 44.1 kHz.
    constexpr int blockSize = 512, numBlocks = 40;
    std::vector<std::pair<juce::String, std::vector<float>>> hits;

    for (auto* preset = FactoryPresetTable::begin(); preset != FactoryPresetTable::end(); ++preset)
    {
        SCOPED_TRACE (preset->path);
        load (*preset);
        settleEnvelopes();

        processor->prepareToPlay (44100.0, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        std::vector<float> hit;
        float peak = 0.0f;

        // The gain ramps and the envelopes' tables settle before the note.
        for (int b = 0; b < 20; ++b)
        {
            juce::MidiBuffer none;
            processor->processBlock (buffer, none);
        }

        // Settled again after the silent blocks, so the note starts from tables that no longer
        // change.
        settleEnvelopes();

        for (int b = 0; b < numBlocks; ++b)
        {
            juce::MidiBuffer midi;

            if (b == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), 0);

            processor->processBlock (buffer, midi);
            // getMagnitude with a start and length covers both channels, while only channel 0 is
            // kept for the comparison below.
            peak = juce::jmax (peak, buffer.getMagnitude (0, blockSize));
            hit.insert (hit.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }

        // Let the hit end before the next preset.
        for (int b = 0; b < 200; ++b)
        {
            juce::MidiBuffer midi;

            if (b == 0)
                midi.addEvent (juce::MidiMessage::noteOff (1, 36), 0);

            processor->processBlock (buffer, midi);
        }

        // The hit must rise above 1e-3 and must not pass 1.0.
        EXPECT_GT (peak, 1.0e-3f);
        EXPECT_LE (peak, 1.0f);

        // An exact vector comparison: two presets clash only if all 20480 samples match one for
        // one.
        for (const auto& [other, samples] : hits)
            EXPECT_NE (samples, hit) << other;

        hits.emplace_back (preset->path, std::move (hit));
    }
}

TEST_F (FactoryPresetsTest, EveryPresetExportsTheHitItPlaysLive)
{
    constexpr double rate = 48000.0;
    // blocks as long as the renderer's, so that what a voice does once a block falls alike
    constexpr int blockSize = ThudWholeSoundRenderer::blockLength;

    for (auto* preset = FactoryPresetTable::begin(); preset != FactoryPresetTable::end(); ++preset)
    {
        SCOPED_TRACE (preset->path);
        // A fresh processor per preset, so nothing from the previous preset's live hit carries
        // into this one.
        processor = std::make_unique<Thud2AudioProcessor>();
        load (*preset);
        settleEnvelopes();
        processor->prepareToPlay (rate, blockSize);

        // Silent blocks first: the live gain ramps start from 0 and glide to their values,
        // where an export starts at once.
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int b = 0; b < 4; ++b)
        {
            juce::MidiBuffer none;
            processor->processBlock (buffer, none);
        }

        // The note below takes its key and velocity from these renderer parameters.
        const auto& p = processor->getProductParameters();
        const auto path = processor->getRenderer().renderToFile();
        ASSERT_TRUE (path.isNotEmpty());
        juce::File (path).deleteFile();

        const auto hit = processor->getRenderer().getLastHit();
        const auto n = hit.getNumSamples();
        const auto latency = processor->getLatencySamples();
        ASSERT_GT (n, 0);

        // Room for the hit, the latency and one spare block; e.g. n 1000, latency 64 and blocks of
        // 256 give 1320 samples, filled by five blocks up to 1280, which covers the 1064 compared.
        juce::AudioBuffer<float> live (2, n + latency + blockSize);

        for (int start = 0; start + blockSize <= live.getNumSamples(); start += blockSize)
        {
            // The block aliases live's channels at offset start, so processBlock writes straight
            // into live.
            juce::AudioBuffer<float> block (live.getArrayOfWritePointers(), 2, start, blockSize);
            juce::MidiBuffer midi;

            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, p.rendererKey->getIntValue() + 15,
                                                          (juce::uint8) p.rendererVelocity->getIntValue()), 0);

            processor->processBlock (block, midi);
        }

        // The compressor's gain smoother, fed a gain of 1 through silence, stops short of its
        // rest state (its float steps stall within some ulps of it), where an export starts
        // exactly: with the compressor on, the two agree to 1e-4 only.
        const auto tolerance = p.compressorOnOff->isOn() ? 1.0e-4f : 1.0e-6f;
        EXPECT_GT (hit.getMagnitude (0, n), 1.0e-3f);

        for (int ch = 0; ch < 2; ++ch)
        {
            auto worst = 0.0f;
            auto where = -1;

            for (int i = 0; i < n; ++i)
                if (const auto d = std::abs (hit.getSample (ch, i) - live.getSample (ch, i + latency)); ! (d <= worst))
                {
                    worst = d;
                    where = i;
                }

            EXPECT_LE (worst, tolerance) << "channel " << ch << " at " << where;
        }
    }
}
