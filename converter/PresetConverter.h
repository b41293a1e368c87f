#pragma once

#include <juce_core/juce_core.h>

#include <vector>

class Thud1PresetFile;

/**
    Turns preset files of the earlier product Thud1 into Thud 2 preset files.

    The old file is a list of float values addressed by index plus the name
    of one click sample. The indexes that have a meaning here become
    parameter attributes and the nodes of three envelopes; the click sample
    is found again in the old click library and embedded into the new
    document, which has the layout of the plug-in's state document.

    Old files are untrusted: a file that is not a Thud1 preset, or whose
    values run past its end, produces no output; a click name may only name a
    file inside the old click library.

    Threads: one converter per thread; convertPreset and convertFolder run on
    the caller's thread (the converter program's worker thread) and touch
    only the files they are given and the old click library.
*/
class PresetConverter
{
public:
    /** Where the folder conversion reports to; called on the converting thread. */
    class LogSink
    {
    public:
        virtual ~LogSink() = default;
        /** One piece of text for the log; the log ends every piece with a line break. */
        virtual void addToLog (const juce::String& text) = 0;
        /** The share of the files done so far, 0..1. */
        virtual void reportProgress (double) {}
        /** Asked before each file; true ends the run. */
        virtual bool shouldStop()       { return false; }
    };

    /** The old click library is looked up below makerFolder / "Thud - Arlo Venn" / "Clicks". */
    explicit PresetConverter (const juce::File& makerFolder = getMakerDataFolder());

    /** Converts one file and writes the output only when the input is a readable Thud1 preset
        (creating its parent folders). Returns the text for the log: empty when there was
        nothing to report, else one or more lines, each ending with a line break. */
    juce::String convertPreset (const juce::File& input, const juce::File& output) const;

    /** The document convertPreset writes, or none when the file cannot be converted; log gets the text. */
    std::unique_ptr<juce::XmlElement> createDocument (const Thud1PresetFile& preset, juce::String& log) const;

    /** Converts every "*.preset" below source into the same relative path below destination.
        Refuses (and logs why) when destination holds anything that is not hidden, or when a
        folder is missing. Logs "> converting <path>.." and the preset's own text for every
        file, then "done!". Returns false when it refused or was stopped. */
    bool convertFolder (const juce::File& source, const juce::File& destination, LogSink& sink) const;

    /** True when the folder exists and directly holds nothing but hidden files and folders. */
    static bool isEmptyDestination (const juce::File& folder);

    //==============================================================================
    /** <common application data> / "Tavor Quillon" */
    static juce::File getMakerDataFolder();
    /** The old presets folder when it exists, otherwise the maker folder. */
    static juce::File getDefaultThud1PresetsFolder();
    /** The "Thud 1 Presets" category of the plug-in's User presets, created when missing,
        so that converted presets appear in the plug-in's preset browser. */
    static juce::File getDefaultThud2PresetsFolder();

    juce::File getThud1ClicksFolder() const;
    /** The plug-in's click library, which the embedded copies name. */
    juce::File getThud2ClicksFolder() const;

    //==============================================================================
    static constexpr const char* notThud1Text = "Skipped : not a Thud1 preset\n";
    static constexpr const char* damagedText = "ERROR : The preset ends before its values, nothing converted\n";
    static constexpr const char* nameCutText = "Warning : The click sample name is cut short, converted without a click\n";
    static constexpr const char* notEmptyText = "The destination folder is not empty. Please select an empty one!";

private:
    void addClick (juce::XmlElement& root, const juce::String& name, juce::String& log) const;
    juce::File findInThud1Clicks (const juce::String& fileName) const;
    bool isInsideThud1Clicks (const juce::File& file) const;

    juce::File makerFolder;
    std::vector<std::pair<juce::String, int>> fixedValues;
};
