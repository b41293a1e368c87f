/*
 * Generates the factory library into an output folder: click samples synthesised from the recipes
 * below, sub-oscillator partial sets, envelope curves, EQ settings, the presets that combine them,
 * and copies of the font licences. write runs these steps in order and stops at the first failure,
 * keeping whatever was already written. The order matters because writePresets reads the curve
 * files back from disk. Each preset is built by loading its files into a fresh processor, setting
 * its parameters, rendering a hit to level its output gain and saving through the processor's own
 * state writer. install copies a finished library tree into a data folder.
 */
#include "FactoryContent.h"
#include "ClickSynthesiser.h"
#include "FactoryHitRenderer.h"
#include "HitAnalysis.h"
#include "FactoryPresetTable.h"
#include "parameters/PluginParameter.h"
#include "processor/ProcessorStateXml.h"
#include "processor/Thud2AudioProcessor.h"
#include "engine/XmlNumbers.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <map>

namespace
{
using Kind = ClickRecipe::Kind;
using Filter = ClickRecipe::Filter;

/** Numbers as the product writes them: the float's value with 20 significant digits. */
juce::String numberText (float value) { return XmlNumbers::toText ((double) value); }

//==============================================================================
// category, name, extension, kind, length ms, decay ms, frequency, end frequency, sweep ms, pulse ms, brightness, filter, seed
const ClickRecipe clicks[] = {
    // Contact transients of a few milliseconds, knocks of tens, and a few characterful layers;
    // each sample lasts about as long as it takes to fall 60 dB.
    { "Beater", "Contact", ".wav", Kind::noise, 3.0f, 0.5f, 300.0f, 0.0f, 0.0f, 0.0f, 0.0f, Filter::highPass, 71 },
    { "Beater", "Felt Beater", ".wav", Kind::beater, 28.0f, 4.0f, 1800.0f, 0.0f, 0.0f, 0.90f, 0.6f, Filter::lowPass, 0 },
    { "Beater", "Wood Beater", ".wav", Kind::beater, 20.0f, 2.8f, 3000.0f, 0.0f, 0.0f, 0.35f, 0.8f, Filter::lowPass, 0 },
    { "Beater", "Plastic Beater", ".aiff", Kind::beater, 15.0f, 2.0f, 4500.0f, 0.0f, 0.0f, 0.20f, 0.9f, Filter::lowPass, 0 },
    { "Beater", "Hard Beater", ".wav", Kind::beater, 11.0f, 1.5f, 5200.0f, 0.0f, 0.0f, 0.12f, 1.0f, Filter::lowPass, 0 },
    { "Beater", "Soft Mallet", ".aiff", Kind::beater, 40.0f, 6.0f, 1200.0f, 0.0f, 0.0f, 1.40f, 0.4f, Filter::lowPass, 0 },

    { "Noise", "Air Burst", ".wav", Kind::noise, 20.0f, 3.0f, 4000.0f, 0.0f, 0.0f, 0.0f, 0.0f, Filter::highPass, 11 },
    { "Noise", "Dust Tick", ".aiff", Kind::noise, 6.0f, 0.9f, 6000.0f, 0.0f, 0.0f, 0.0f, 0.0f, Filter::bandPass, 23 },
    { "Noise", "Snap", ".wav", Kind::noise, 25.0f, 3.5f, 2500.0f, 0.0f, 0.0f, 0.0f, 0.0f, Filter::bandPass, 37 },
    { "Noise", "Dark Thump", ".aif", Kind::noise, 50.0f, 8.0f, 900.0f, 0.0f, 0.0f, 0.0f, 0.0f, Filter::lowPass, 41 },
    { "Noise", "Hiss Tail", ".wav", Kind::noise, 80.0f, 12.0f, 7000.0f, 0.0f, 0.0f, 0.0f, 0.0f, Filter::highPass, 53 },

    { "Tonal", "Sine Tick", ".wav", Kind::tonal, 22.0f, 3.5f, 1800.0f, 900.0f, 1.0f, 0.0f, 0.0f, Filter::lowPass, 0 },
    { "Tonal", "Blip", ".aiff", Kind::tonal, 16.0f, 2.5f, 3000.0f, 1200.0f, 0.8f, 0.0f, 0.2f, Filter::lowPass, 0 },
    { "Tonal", "Zap", ".wav", Kind::tonal, 45.0f, 7.0f, 6000.0f, 400.0f, 3.0f, 0.0f, 0.1f, Filter::lowPass, 0 },
    { "Tonal", "Knock", ".aiff", Kind::tonal, 40.0f, 6.5f, 900.0f, 600.0f, 4.0f, 0.0f, 0.3f, Filter::lowPass, 0 },
    { "Tonal", "Metal Tick", ".wav", Kind::tonal, 30.0f, 4.5f, 4200.0f, 4000.0f, 2.0f, 0.0f, 0.6f, Filter::lowPass, 0 },
};

//==============================================================================
struct SubRecipe
{
    // The path is relative to Subs/Factory and gets the .subs extension.
    const char* path;
    // gains[k] and ratios[k] describe the same partial, and each pair is written as one partial
    // element.
    float gains[8];
    float ratios[8];
};

// Partial levels (0..1) and frequency ratios (1..100) of the sub oscillator's eight partials.
const SubRecipe subs[] = {
    { "Basic/Pure Sine", { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }, { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f } },
    { "Basic/Warm", { 1.0f, 0.5f, 0.25f, 0.125f, 0.0625f, 0.0f, 0.0f, 0.0f }, { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f } },
    { "Basic/Odd", { 1.0f, 0.0f, 1.0f / 3.0f, 0.0f, 0.2f, 0.0f, 1.0f / 7.0f, 0.0f }, { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f } },
    // The lowest modes of an ideal circular membrane.
    { "Membrane/Drum Head", { 1.0f, 0.5f, 0.35f, 0.25f, 0.18f, 0.12f, 0.08f, 0.05f }, { 1.0f, 1.594f, 2.136f, 2.296f, 2.653f, 2.918f, 3.156f, 3.501f } },
    { "Membrane/Tight Skin", { 1.0f, 0.3f, 0.2f, 0.1f, 0.05f, 0.03f, 0.02f, 0.01f }, { 1.0f, 1.594f, 2.136f, 2.653f, 3.156f, 3.501f, 3.6f, 4.06f } },
};

//==============================================================================
struct CurvePoint
{
    // c becomes the node's curve value when written.
    float x, y, c;
};

struct CurveRecipe
{
    // The path is relative to Curves/Factory and gets the .curve extension.
    const char* path;
    std::initializer_list<CurvePoint> points;   // x rising from 0 to 1, y 0..1, curve -1..1
};

const CurveRecipe curves[] = {
    { "Amp/Punchy", { { 0.0f, 1.0f, 0.0f }, { 0.25f, 0.85f, 0.2f }, { 0.6f, 0.3f, -0.5f }, { 1.0f, 0.0f, 0.0f } } },
    { "Amp/Long Tail", { { 0.0f, 1.0f, 0.0f }, { 0.5f, 0.7f, -0.3f }, { 0.9f, 0.2f, -0.2f }, { 1.0f, 0.0f, 0.0f } } },
    { "Amp/Short", { { 0.0f, 1.0f, 0.0f }, { 0.15f, 0.5f, -0.6f }, { 0.4f, 0.0f, 0.4f }, { 1.0f, 0.0f, 0.0f } } },
    { "Pitch/Classic Drop", { { 0.0f, 1.0f, 0.0f }, { 0.2f, 0.35f, -0.7f }, { 1.0f, 0.1f, 0.0f } } },
    { "Pitch/Fast Drop", { { 0.0f, 1.0f, 0.0f }, { 0.08f, 0.2f, -0.8f }, { 1.0f, 0.05f, -0.2f } } },
    { "Pitch/Slow Glide", { { 0.0f, 0.8f, 0.0f }, { 0.7f, 0.3f, 0.3f }, { 1.0f, 0.2f, 0.0f } } },
    // Full level throughout: a click layer then plays its sample as it was made.
    { "Amp/Open", { { 0.0f, 1.0f, 0.0f }, { 1.0f, 1.0f, 0.0f } } },
};

//==============================================================================
struct Band
{
    // gainDb is written as a linear gain, not in dB.
    float q, frequency, gainDb;
    bool bypassed;
};

struct EqRecipe
{
    const char* path;
    Band bands[4];   // low shelf, peak, peak, high shelf
};

// A 0 dB band is written as gain 1, +4 dB as about 1.585 and -5 dB as about 0.562.
const EqRecipe eqs[] = {
    { "Basic/Flat", { { 0.707f, 50.0f, 0.0f, false }, { 0.707f, 200.0f, 0.0f, false }, { 0.707f, 1000.0f, 0.0f, false }, { 0.707f, 5000.0f, 0.0f, false } } },
    { "Basic/Air", { { 0.707f, 50.0f, 0.0f, true }, { 0.707f, 200.0f, -1.0f, false }, { 2.0f, 3500.0f, 2.0f, false }, { 0.707f, 10000.0f, 4.0f, false } } },
    { "Shape/Sub Boost", { { 0.707f, 60.0f, 4.0f, false }, { 1.2f, 250.0f, -2.0f, false }, { 0.707f, 1000.0f, 0.0f, true }, { 0.707f, 6000.0f, 0.0f, true } } },
    { "Shape/Scoop", { { 0.707f, 80.0f, 2.0f, false }, { 1.5f, 400.0f, -5.0f, false }, { 1.0f, 2500.0f, -1.0f, false }, { 0.707f, 8000.0f, 2.0f, false } } },
};

//==============================================================================
std::unique_ptr<juce::AudioFormat> formatFor (const juce::String& extension)
{
    // Every other extension, both .aiff and .aif, gets AIFF.
    if (extension == ".wav")
        return std::make_unique<juce::WavAudioFormat>();

    return std::make_unique<juce::AiffAudioFormat>();
}
}

//==============================================================================
bool FactoryContent::writeDocument (const juce::XmlElement& document, const juce::File& file)
{
    // Fails if the parent folder can't be made or the XML can't be written; a folder that already
    // exists is fine.
    return file.getParentDirectory().createDirectory() && document.writeTo (file);
}

bool FactoryContent::write (const juce::File& outputFolder)
{
    // Content comes first because writePresets parses the curve files that writeCurves writes.
    return writeContentFiles (outputFolder)
        && writePresets (outputFolder)
        && writeFontLicences (outputFolder.getChildFile ("Licences/Fonts"));
}

bool FactoryContent::writeFontLicences (const juce::File& root)
{
    // The build names the licence files of the embedded fonts; a library without
    // them would ship the fonts without their terms, so a missing one is a failure.
    const auto licences = juce::StringArray::fromTokens (THUD_FONT_LICENCES, "|", {});

    // An empty list is a failure, as is a folder that can't be created.
    if (licences.isEmpty() || ! root.createDirectory())
        return false;

    for (const auto& path : licences)
    {
        const juce::File licence (path);

        // Each licence keeps its own file name under root, so two licences with the same name
        // leave only the later one.
        if (! licence.existsAsFile() || ! licence.copyFileTo (root.getChildFile (licence.getFileName())))
            return false;
    }

    return true;
}

bool FactoryContent::writeContentFiles (const juce::File& outputFolder)
{
    // Each kind goes to its own Factory folder; writeCurves also writes each preset's own curves
    // one level up, in Curves.
    return writeClicks (outputFolder.getChildFile ("Clicks/Factory"))
        && writeSubs (outputFolder.getChildFile ("Subs/Factory"))
        && writeCurves (outputFolder.getChildFile ("Curves/Factory"))
        && writeEqs (outputFolder.getChildFile ("EQs/Factory"));
}

bool FactoryContent::writeClicks (const juce::File& root)
{
    for (const auto& recipe : clicks)
    {
        // The file goes to Clicks/Factory/<category>/<name><extension>. Lengths follow the 60 dB
        // fall, about 6.9 time constants: Felt Beater's 4 ms decay gives about 28 ms.
        const auto file = root.getChildFile (recipe.category).getChildFile (juce::String (recipe.name) + recipe.extension);
        const auto buffer = ClickSynthesiser::render (recipe);
        const auto format = formatFor (recipe.extension);

        // Deleting first keeps a FileOutputStream from appending to an old file; deleteFile also
        // succeeds when there is no file.
        if (! file.getParentDirectory().createDirectory() || ! file.deleteFile())
            return false;

        std::unique_ptr<juce::OutputStream> stream (new juce::FileOutputStream (file));

        if (! static_cast<juce::FileOutputStream*> (stream.get())->openedOk())
            return false;

        // The writer makes a mono, 24-bit file at the synthesiser's 48 kHz, with no metadata.
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), ClickSynthesiser::sampleRate,
                                                                                  1, 24, {}, 0));
        if (writer == nullptr)
            return false;

        stream.release();   // the writer owns it now

        if (! writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()))
            return false;
    }

    return true;
}

bool FactoryContent::writeSubs (const juce::File& root)
{
    for (const auto& recipe : subs)
    {
        juce::XmlElement document ("subs");

        for (int k = 0; k < 8; ++k)
        {
            auto* partial = document.createNewChildElement ("partial");
            partial->setAttribute ("gain", numberText (recipe.gains[k]));
            partial->setAttribute ("freqratio", numberText (recipe.ratios[k]));
        }

        // Saved as Subs/Factory/<path>.subs, for example Basic/Warm.subs.
        if (! writeDocument (document, root.getChildFile (juce::String (recipe.path) + ".subs")))
            return false;
    }

    return true;
}

bool FactoryContent::writeCurve (const std::vector<EnvelopeNode>& nodes, const juce::File& file)
{
    juce::XmlElement document ("env");

    for (const auto& point : nodes)
    {
        auto* node = document.createNewChildElement ("point");
        node->setAttribute ("x", numberText (point.x));
        node->setAttribute ("y", numberText (point.y));
        node->setAttribute ("c", numberText (point.curve));
    }

    return writeDocument (document, file);
}

bool FactoryContent::writeCurves (const juce::File& root)
{
    for (const auto& recipe : curves)
    {
        std::vector<EnvelopeNode> nodes;

        // Recipe points are copied as they stand, and their order becomes the file's order.
        for (const auto& point : recipe.points)
            nodes.push_back ({ point.x, point.y, point.c });

        if (! writeCurve (nodes, root.getChildFile (juce::String (recipe.path) + ".curve")))
            return false;
    }

    // Each preset's own sub curves, drawn from its shape.
    const auto content = root.getParentDirectory();

    // Each preset's sub pitch and amp curves come from its shape's nodes, at paths relative to
    // Curves that writePresets later reads back.
    for (auto* preset = FactoryPresetTable::begin(); preset != FactoryPresetTable::end(); ++preset)
        if (! writeCurve (preset->shape.pitchNodes(), content.getChildFile (preset->getSubPitchCurve()))
            || ! writeCurve (preset->shape.ampNodes(), content.getChildFile (preset->getSubAmpCurve())))
            return false;

    return true;
}

bool FactoryContent::writeEqs (const juce::File& root)
{
    for (const auto& recipe : eqs)
    {
        juce::XmlElement document ("eq");

        for (const auto& band : recipe.bands)
        {
            auto* filter = document.createNewChildElement ("filter");
            filter->setAttribute ("q", numberText (band.q));
            filter->setAttribute ("f", numberText (band.frequency));
            // The -1000 dB floor means any gain at or below it is written as 0.
            filter->setAttribute ("g", numberText (juce::Decibels::decibelsToGain (band.gainDb, -1000.0f)));
            filter->setAttribute ("bypass", band.bypassed ? "1" : "0");
        }

        if (! writeDocument (document, root.getChildFile (juce::String (recipe.path) + ".eq")))
            return false;
    }

    return true;
}

bool FactoryContent::writePresets (const juce::File& outputFolder)
{
    // The curve paths below are resolved against folders.curves, the Curves folder itself rather
    // than its Factory subfolder.
    const ProcessorStateXml::ContentFolders folders { outputFolder.getChildFile ("Clicks"), outputFolder.getChildFile ("Subs"),
                                                      outputFolder.getChildFile ("Curves"), outputFolder.getChildFile ("EQs") };

    for (auto* preset = FactoryPresetTable::begin(); preset != FactoryPresetTable::end(); ++preset)
    {
        // The preset's files are set up as a state document naming them, read by the
        // processor's own reader; then its parameters; then the real writer writes it.
        juce::XmlElement source ("Thud2");
        // The three click files are joined with ';' into one attribute.
        source.setAttribute ("clicksFiles", juce::StringArray (preset->clicks, 3).joinIntoString (";"));
        source.setAttribute ("subFilePath", preset->sub);

        const juce::String curves[] = { preset->getSubPitchCurve(), preset->getSubAmpCurve(),
                                        preset->clickAmpCurves[0], preset->clickAmpCurves[1], preset->clickAmpCurves[2] };
        const char* const envelopeTags[] = { "subPitchEnv", "subAmpEnv", "clickAmpEnv0", "clickAmpEnv1", "clickAmpEnv2" };

        for (int j = 0; j < 5; ++j)
        {
            source.setAttribute ("curveFilePath" + juce::String (j), curves[j]);
            source.setAttribute ("curveHasBeenModified" + juce::String (j), "0");

            // An empty curve path gets no envelope element, though its empty file-path attribute
            // is still written.
            if (curves[j].isEmpty())
                continue;

            // The curve file must already be on disk; a missing or malformed one fails the whole
            // write.
            auto nodes = juce::XmlDocument::parse (folders.curves.getChildFile (curves[j]));

            if (nodes == nullptr)
                return false;

            // The parsed document is renamed to the tag its slot has in the state, for example
            // subAmpEnv for slot 1.
            nodes->setTagName (envelopeTags[j]);
            source.addChildElement (nodes.release());
        }

        source.setAttribute ("eqFilePath", preset->eq);
        source.setAttribute ("eqHasBeenModified", "0");

        // A new processor for each preset, so nothing from the previous preset carries over.
        Thud2AudioProcessor processor;
        ProcessorStateXml state (processor, folders);
        // The processor's own reader takes the document as it would a saved state.
        state.readExtraState (source);

        std::map<juce::String, PluginParameter*> parameters;

        for (auto* p : processor.getPluginParameters())
            parameters[p->getParameterID()] = p;

        // Sets a parameter from its real value, converted to the 0..1 range and reported through
        // the host call. An unknown ID returns false, and the caller then abandons the whole
        // write.
        const auto set = [&] (const juce::String& id, float value) {
            const auto found = parameters.find (id);

            if (found == parameters.end())
                return false;

            found->second->setValueNotifyingHost (found->second->convertTo0to1 (value));
            return true;
        };

        // An exported hit plays the note and velocity the preset is voiced and levelled at:
        // note 36 ("C1"), velocity 127.
        if (! set ("maxEnvPitch", preset->shape.maxPitch()) || ! set ("maxEnvTime", preset->shape.lengthMs) || ! set ("outGain", 0.0f)
            || ! set ("rendererKey", 36.0f - 15.0f) || ! set ("rendererVelocity", 127.0f))
            return false;

        // These are applied after the fixed values above, so a preset that names one of them
        // overrides it. The renderer key goes in as 36 - 15 = 21, and outGain starts at 0 dB
        // unless the preset sets it.
        for (const auto& [id, value] : preset->parameters)
            if (! set (id, value))
                return false;

        // Levelled by measurement: the output gain brings the hit to the common loudness,
        // or as close as the true-peak ceiling allows (rounded down to 0.1 dB).
        if (! FactoryHitRenderer::waitForSound (processor))
            return false;

        const auto hit = FactoryHitRenderer::render (processor, 36, 127);
        const auto loudness = HitAnalysis::integratedLoudness (hit);
        const auto peak = HitAnalysis::truePeak (hit);
        // The result is the smaller of the change that reaches the target loudness and the
        // headroom to 0.2 dB below the true-peak ceiling. For example, a hit 2.46 LU above target
        // with peak room to spare gets -2.46, which is floored to -2.5 and kept within -60..0, so
        // the output is never boosted.
        const auto gain = juce::jmin (FactoryPresetTable::targetLufs - loudness, FactoryPresetTable::maxTruePeakDb - 0.2 - peak);
        set ("outGain", (float) juce::jlimit (-60.0, 0.0, std::floor (gain * 10.0) / 10.0));

        juce::XmlElement document (processor.getStateTagName());
        // The processor's state writer saves the preset with the levelled gain, and it is written
        // to presets/<path>.preset.
        state.writeState (document);

        if (! writeDocument (document, outputFolder.getChildFile ("presets").getChildFile (juce::String (preset->path) + ".preset")))
            return false;
    }

    return true;
}

//==============================================================================
bool FactoryContent::install (const juce::File& libraryFolder, const juce::File& dataFolder)
{
    // A missing library folder is a failure rather than an empty install.
    if (! libraryFolder.isDirectory())
        return false;

    for (const auto& entry : juce::RangedDirectoryIterator (libraryFolder, true, "*", juce::File::findFiles))
    {
        // Every file found recursively keeps its path relative to the library, so it lands at the
        // same relative place in dataFolder and replaces any file already there.
        const auto target = dataFolder.getChildFile (entry.getFile().getRelativePathFrom (libraryFolder));

        if (! target.getParentDirectory().createDirectory() || ! entry.getFile().copyFileTo (target))
            return false;
    }

    return true;
}
