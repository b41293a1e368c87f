#include "GeneratedLibraryTest.h"
#include "FactoryHitRenderer.h"
#include "FactoryLibraryCheck.h"
#include "FactoryPresetTable.h"
#include "parameters/PluginParameter.h"
#include "processor/Thud2AudioProcessor.h"
#include "support/TestEnvironment.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

using thud::test::TestEnvironment;

namespace
{
/** The generated library, installed into the test's data folder. */
class FactoryPresetsTest : public thud::test::GeneratedLibraryTest<>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (written);
        processor = std::make_unique<Thud2AudioProcessor>();
        ASSERT_TRUE (FactoryContent::install (*library, processor->getDataFolder()));
    }

    void TearDown() override
    {
        const auto data = processor->getDataFolder();
        processor.reset();

        for (auto* kind : { "Clicks", "Subs", "Curves", "EQs", "presets", "Licences" })
            data.getChildFile (kind).deleteRecursively();
    }

    /** Loads a preset of the table from the installed library as the preset manager does. */
    void load (const FactoryPreset& preset)
    {
        const auto file = processor->getDataFolder().getChildFile ("presets").getChildFile (juce::String (preset.path) + ".preset");
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
        const auto document = juce::XmlDocument::parse (file);
        ASSERT_NE (document, nullptr);
        processor->readStateFromXml (*document);
        ASSERT_TRUE (FactoryHitRenderer::waitForSound (*processor));
    }

    std::unique_ptr<Thud2AudioProcessor> processor;
};
}

TEST_F (FactoryPresetsTest, TheFontsTravelWithTheirLicences)
{
    // What SetUp installed is what a fresh install holds: every licence of the fonts the
    // plug-in embeds, as the repository keeps it.
    const auto installed = processor->getDataFolder().getChildFile ("Licences/Fonts");
    const auto sources = juce::File (THUD_TEST_SOURCE_DIR).getParentDirectory().getChildFile ("tools/fonts");

    for (auto name : { "LICENSE-TeXGyre.txt", "LICENSE-DejaVu.txt", "LICENSE-Spleen.txt" })
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (installed.getChildFile (name).existsAsFile());
        EXPECT_TRUE (installed.getChildFile (name).hasIdenticalContentTo (sources.getChildFile (name)));
    }
}

TEST_F (FactoryPresetsTest, EveryPresetLoadsItsFactoryFilesAndParameters)
{
    EXPECT_TRUE (library->getChildFile ("presets/Factory/Analog/default.preset").existsAsFile());
    EXPECT_TRUE (library->getChildFile ("presets/DLC/Night Shift/Club/Laser.preset").existsAsFile());

    const auto clicks = processor->getClicksFolder();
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
            const juce::String expected (preset->clicks[i]);
            EXPECT_EQ (clickFiles[i], expected.isEmpty() ? juce::String() : clicks.getChildFile (expected).getFullPathName()) << i;

            if (expected.isNotEmpty())
                EXPECT_NE (processor->getClick (i)->getSample(), nullptr) << i;
        }

        EXPECT_EQ (processor->getSubFilePath(), processor->getSubsFolder().getChildFile (preset->sub));
        EXPECT_FALSE (processor->isSubModified());
        EXPECT_EQ (processor->getCurveFilePath (0), processor->getCurvesFolder().getChildFile (preset->getSubPitchCurve()));
        EXPECT_EQ (processor->getCurveFilePath (1), processor->getCurvesFolder().getChildFile (preset->getSubAmpCurve()));
        EXPECT_EQ (processor->getEqFilePath(), processor->getEqsFolder().getChildFile (preset->eq));
        EXPECT_FALSE (processor->isEqModified());

        for (const auto& [id, value] : preset->parameters)
            EXPECT_NEAR (parameters[id]->getRealValue(), value, 1.0e-5f * juce::jmax (1.0f, std::abs (value))) << id;

        EXPECT_NEAR (parameters["maxEnvPitch"]->getRealValue(), preset->shape.maxPitch(), 1.0e-3f);
        EXPECT_NEAR (parameters["maxEnvTime"]->getRealValue(), preset->shape.lengthMs, 1.0e-3f);
        EXPECT_LT (parameters["outGain"]->getRealValue(), 0.0f) << "levelled down from full scale";
        EXPECT_EQ (parameters["rendererKey"]->getText (parameters["rendererKey"]->getValue(), 10), "C1") << "an export plays note 36";
        EXPECT_EQ (parameters["rendererVelocity"]->getRealValue(), 127.0f);
    }

    // Nothing was rewritten from the embedded copies: every file was found in the library.
    EXPECT_FALSE (clicks.getChildFile ("User").exists());
    EXPECT_FALSE (processor->getSubsFolder().getChildFile ("User").exists());
}

// Every preset played as a new user hears it first (loaded through the preset manager,
// note 36, velocity 127, 48 kHz): levelled to one loudness below the true-peak ceiling,
// within its category's ranges, and unlike every other.
TEST_F (FactoryPresetsTest, EveryPresetIsLevelledWithinItsCategoryAndUnlikeTheOthers)
{
    std::vector<FactoryLibraryCheck::Entry> entries;
    ASSERT_TRUE (FactoryLibraryCheck::measure (entries));
    ASSERT_EQ (entries.size(), (size_t) std::distance (FactoryPresetTable::begin(), FactoryPresetTable::end()));

    double quietest = 0.0, loudest = -100.0;

    for (const auto& e : entries)
    {
        SCOPED_TRACE (e.preset->path);
        const auto& f = e.figures;
        EXPECT_LE (f.truePeakDb, -1.0);
        EXPECT_NEAR (f.loudnessLufs, FactoryPresetTable::targetLufs, 1.5);
        quietest = juce::jmin (quietest, f.loudnessLufs);
        loudest = juce::jmax (loudest, f.loudnessLufs);

        const auto* r = FactoryPresetTable::rangesFor (e.preset->getCategory());
        ASSERT_NE (r, nullptr);
        EXPECT_TRUE (f.bodyHz >= r->minBodyHz && f.bodyHz <= r->maxBodyHz) << f.bodyHz;
        EXPECT_TRUE (f.decayMs >= r->minDecayMs && f.decayMs <= r->maxDecayMs) << f.decayMs;
        EXPECT_TRUE (f.clickToBodyDb >= r->minClickToBodyDb && f.clickToBodyDb <= r->maxClickToBodyDb) << f.clickToBodyDb;

        for (const auto& other : entries)
            if (&other != &e)
                EXPECT_GE (HitAnalysis::distance (f, other.figures), FactoryPresetTable::minDistance) << other.preset->path;

        if (juce::String (e.preset->path) == "Factory/Analog/default")
        {
            EXPECT_GE (f.bodyHz, 45.0);
            EXPECT_LE (f.bodyHz, 65.0);
        }
    }

    EXPECT_LE (loudest - quietest, 3.0);
    EXPECT_TRUE (FactoryLibraryCheck::findProblems (entries).isEmpty()) << FactoryLibraryCheck::findProblems (entries).joinIntoString ("\n");
}

// Softer notes sound softer everywhere; higher notes sound higher where the body tracks the key.
TEST_F (FactoryPresetsTest, VelocityAndKeyShapeEveryHit)
{
    for (auto* preset = FactoryPresetTable::begin(); preset != FactoryPresetTable::end(); ++preset)
    {
        SCOPED_TRACE (preset->path);
        processor = std::make_unique<Thud2AudioProcessor>();   // no earlier note to glide from
        load (*preset);

        const auto full = HitAnalysis::measure (FactoryHitRenderer::render (*processor, 36, 127));
        const auto soft = HitAnalysis::measure (FactoryHitRenderer::render (*processor, 36, 64));
        EXPECT_LT (soft.loudnessLufs, full.loudnessLufs - 1.5);

        // Played twice, so that a preset that slides between notes has arrived.
        FactoryHitRenderer::render (*processor, 48, 127);
        const auto high = HitAnalysis::measure (FactoryHitRenderer::render (*processor, 48, 127));

        if (preset->tracksKeys())
            EXPECT_GT (high.bodyHz, 1.6 * full.bodyHz) << full.bodyHz << " " << high.bodyHz;
        else
            EXPECT_NEAR (high.bodyHz, full.bodyHz, 0.05 * full.bodyHz);
    }
}

// The exported hit (offline renderer, the preset's render key and velocity) is the hit played.
TEST_F (FactoryPresetsTest, AnExportedHitSoundsAsPlayed)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (const juce::String path : { "Factory/Analog/default", "Factory/Punchy/Snappy", "Factory/Distorted/Saturated Tape" })
    {
        SCOPED_TRACE (path);
        const auto* preset = std::find_if (FactoryPresetTable::begin(), FactoryPresetTable::end(),
                                           [&] (const FactoryPreset& p) { return path == p.path; });
        ASSERT_NE (preset, FactoryPresetTable::end());
        processor = std::make_unique<Thud2AudioProcessor>();
        load (*preset);

        const auto played = HitAnalysis::measure (FactoryHitRenderer::render (*processor, 36, 127));
        const juce::File file (processor->getRenderer().renderToFile());
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        ASSERT_NE (reader, nullptr) << file.getFullPathName();
        juce::AudioBuffer<float> exported (2, (int) reader->lengthInSamples);
        ASSERT_TRUE (reader->read (&exported, 0, exported.getNumSamples(), 0, true, true));
        EXPECT_EQ (reader->sampleRate, FactoryHitRenderer::sampleRate);
        file.deleteFile();

        const auto figures = HitAnalysis::measure (exported);
        EXPECT_NEAR (figures.loudnessLufs, played.loudnessLufs, 0.3);
        EXPECT_NEAR (figures.bodyHz, played.bodyHz, 1.0);
        EXPECT_LE (figures.truePeakDb, FactoryPresetTable::maxTruePeakDb + 0.1);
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
        processor = std::make_unique<Thud2AudioProcessor>();
        load (*preset);
        processor->prepareToPlay (rate, blockSize);

        // Silent blocks first: the live gain ramps start from 0 and glide to their values,
        // where an export starts at once.
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int b = 0; b < 4; ++b)
        {
            juce::MidiBuffer none;
            processor->processBlock (buffer, none);
        }

        const auto& p = processor->getProductParameters();
        const auto path = processor->getRenderer().renderToFile();
        ASSERT_TRUE (path.isNotEmpty());
        juce::File (path).deleteFile();

        const auto hit = processor->getRenderer().getLastHit();
        const auto n = hit.getNumSamples();
        const auto latency = processor->getLatencySamples();
        ASSERT_GT (n, 0);

        juce::AudioBuffer<float> live (2, n + latency + blockSize);

        for (int start = 0; start + blockSize <= live.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (live.getArrayOfWritePointers(), 2, start, blockSize);
            juce::MidiBuffer midi;

            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, p.rendererKey->getIntValue() + 15,
                                                          (juce::uint8) p.rendererVelocity->getIntValue()),
                               0);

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
