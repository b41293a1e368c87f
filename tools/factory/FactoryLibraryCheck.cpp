/*
 * Loads every preset of FactoryPresetTable from the installed presets folder into a processor of
 * its own, renders one hit and keeps its HitAnalysis figures with the output gain the preset
 * stored. findProblems and describe work only on those entries: the first tests each against the
 * shared loudness and peak limits and its category's ranges, then every pair for likeness; the
 * second prints them as a Markdown table with each preset's nearest neighbour.
 */
#include "FactoryLibraryCheck.h"
#include "FactoryHitRenderer.h"
#include "presets/PluginPresetManager.h"
#include "processor/Thud2AudioProcessor.h"

bool FactoryLibraryCheck::measure (std::vector<Entry>& entries)
{
    // Cleared first; when a preset fails, false is returned with the entries measured up to that
    // preset.
    entries.clear();

    for (auto* preset = FactoryPresetTable::begin(); preset != FactoryPresetTable::end(); ++preset)
    {
        // A new processor per preset, so no parameter, sample or envelope state carries over from
        // the previous hit.
        Thud2AudioProcessor processor;
        // The preset's path plus the extension, for example Factory/Analog/Round.preset below the
        // presets folder.
        const auto file = processor.getPresetManager().getPresetsFolder().getChildFile (juce::String (preset->path) + ".preset");

        if (! file.existsAsFile() || ! FactoryHitRenderer::loadPreset (processor, file))
            return false;

        Entry entry;
        entry.preset = preset;
        // Read after loading, so it is the output gain the preset file carries, the value chosen
        // when the library was levelled.
        entry.outGainDb = processor.getProductParameters().outGain->getRealValue();
        entry.hit = FactoryHitRenderer::render (processor, 36, 127);
        entry.figures = HitAnalysis::measure (entry.hit);
        entries.push_back (std::move (entry));
    }

    return true;
}

juce::StringArray FactoryLibraryCheck::findProblems (const std::vector<Entry>& entries)
{
    juce::StringArray problems;

    // Written as a negated range test so that a NaN figure is reported as outside too.
    const auto outside = [&] (const Entry& e, const char* what, double value, double low, double high) {
        if (! (value >= low && value <= high))
            problems.add (juce::String (e.preset->path) + ": " + what + " " + juce::String (value, 1)
                          + " outside " + juce::String (low, 1) + ".." + juce::String (high, 1));
    };

    for (const auto& e : entries)
    {
        const auto& f = e.figures;
        outside (e, "true peak dBTP", f.truePeakDb, -100.0, FactoryPresetTable::maxTruePeakDb);
        outside (e, "loudness LUFS", f.loudnessLufs, FactoryPresetTable::targetLufs - FactoryPresetTable::toleranceLu,
                 FactoryPresetTable::targetLufs + FactoryPresetTable::toleranceLu);

        if (const auto* r = FactoryPresetTable::rangesFor (e.preset->getCategory()))
        {
            outside (e, "body Hz", f.bodyHz, r->minBodyHz, r->maxBodyHz);
            outside (e, "-20 dB decay ms", f.decayMs, r->minDecayMs, r->maxDecayMs);
            outside (e, "click-to-body dB", f.clickToBodyDb, r->minClickToBodyDb, r->maxClickToBodyDb);
        }
        else
        {
            problems.add (juce::String (e.preset->path) + ": no ranges for its category");
        }
    }

    // Each unordered pair is compared once: 20 entries give 190 comparisons.
    for (size_t i = 0; i < entries.size(); ++i)
        for (size_t j = i + 1; j < entries.size(); ++j)
        {
            const auto d = HitAnalysis::distance (entries[i].figures, entries[j].figures);

            if (d < FactoryPresetTable::minDistance)
                problems.add (juce::String (entries[i].preset->path) + " and " + entries[j].preset->path
                              + " are too alike (distance " + juce::String (d, 2) + ")");
        }

    return problems;
}

juce::String FactoryLibraryCheck::describe (const std::vector<Entry>& entries)
{
    juce::String text;
    text << "| Preset | Output gain dB | True peak dBTP | Loudness LUFS | Body Hz at 100 ms | -20 dB decay ms | Click-to-body dB | Centroid Hz | Nearest preset (distance) |\n"
         << "|---|---:|---:|---:|---:|---:|---:|---:|---|\n";

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& e = entries[i];
        const auto& f = e.figures;
        // Sentinel distance; with a single entry no neighbour replaces it, and it is printed as
        // the distance beside an empty name.
        double nearest = 1.0e9;
        juce::String nearestName;

        for (size_t j = 0; j < entries.size(); ++j)
            if (j != i)
            {
                const auto d = HitAnalysis::distance (f, entries[j].figures);

                if (d < nearest)
                {
                    nearest = d;
                    nearestName = entries[j].preset->path;
                }
            }

        text << "| " << e.preset->path << " | " << juce::String (e.outGainDb, 1) << " | " << juce::String (f.truePeakDb, 2)
             << " | " << juce::String (f.loudnessLufs, 2) << " | " << juce::String (f.bodyHz, 1) << " | " << juce::String (juce::roundToInt (f.decayMs))
             << " | " << juce::String (f.clickToBodyDb, 1) << " | " << juce::String (juce::roundToInt (f.centroidHz))
             << " | " << nearestName.fromFirstOccurrenceOf ("/", false, false) << " (" << juce::String (nearest, 2) << ") |\n";
    }

    return text;
}
