#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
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
    file inside the old click library. Only regular files are read, within a
    size limit, so a FIFO or a device among them neither blocks nor fills the
    memory. Outputs are written whole or not at all.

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
        virtual bool shouldStop() { return false; }
    };

    /** The old click library is looked up below makerFolder / "Thud - Arlo Venn" / "Clicks". */
    explicit PresetConverter (const juce::File& makerFolder = getMakerDataFolder());

    /** Asked now and then while files are read; true ends the work at once. */
    using StopCheck = std::function<bool()>;

    /** Converts one file and writes the output only when the input is a readable Thud1 preset
        (creating its parent folders). The output appears whole or not at all; an output that
        exists already is never replaced. Returns the text for the log: empty when there was
        nothing to report, else one or more lines, each ending with a line break. */
    juce::String convertPreset (const juce::File& input, const juce::File& output, const StopCheck& shouldStop = {}) const;

    /** The document convertPreset writes, or none when the file cannot be converted; log gets the text. */
    std::unique_ptr<juce::XmlElement> createDocument (const Thud1PresetFile& preset, juce::String& log,
                                                      const StopCheck& shouldStop = {}) const;

    /** Converts every "*.preset" below source into destination, laid out as the plug-in's User
        library lists presets (<category>/<file>): a preset in a subfolder of source goes to the
        category named after that subfolder (nested subfolders joined into one name with " - "),
        a preset at the top of source to "Thud 1 Presets". The destination is created when
        missing. Refuses (and logs why) when the source is missing or a category it would write
        into holds anything that is not hidden. Logs "> converting <path>.." and the preset's own
        text for every file, then "done!". Returns false when it refused or was stopped. */
    bool convertFolder (const juce::File& source, const juce::File& destination, LogSink& sink) const;

    /** The category a preset at this path relative to the source folder goes to. */
    static juce::String getCategoryFor (const juce::String& relativePath);

    /** The "*.preset" files below source, in the order they are converted. */
    static juce::Array<juce::File> findPresets (const juce::File& source);

    /** The categories of destination that the conversion of source would write into and that
        already hold something that is not hidden; empty when the conversion may go ahead. */
    static juce::StringArray findCategoriesInUse (const juce::File& source, const juce::File& destination);

    /** The text that refuses a conversion into the given categories: each name in double
        quotes, its spaces no-break spaces, so that wrapping keeps a name on one line. */
    static juce::String getCategoriesInUseText (const juce::StringArray& categories);

    /** True when the folder exists and directly holds nothing but hidden files and folders. */
    static bool isEmptyDestination (const juce::File& folder);

    //==============================================================================
    /** <common application data> / <maker> */
    static juce::File getMakerDataFolder();
    /** The old presets folder when it exists, otherwise the maker folder. */
    static juce::File getDefaultThud1PresetsFolder();
    /** The plug-in's User presets library, so that converted presets appear in the plug-in's
        preset browser. Not created here: the conversion creates what it writes into. */
    static juce::File getDefaultThud2PresetsFolder();

    juce::File getThud1ClicksFolder() const;
    /** The plug-in's click library, which the embedded copies name. */
    juce::File getThud2ClicksFolder() const;

    /** How many times the old click library has been listed, for tests: a folder conversion
        lists it at most once, when the first click is not where its preset says. */
    int getNumClickLibraryScans() const noexcept { return numClickLibraryScans; }

    //==============================================================================
    static constexpr const char* notThud1Text = "Skipped : not a Thud1 preset\n";
    static constexpr const char* damagedText = "ERROR : The preset ends before its values, nothing converted\n";
    static constexpr const char* nameCutText = "Warning : The click sample name is cut short, converted without a click\n";
    static constexpr const char* unreadableText = "ERROR : Could not read the preset, nothing converted\n";
    /** A click the old library does not hold: the preset is still written, so it is a warning.
        The path follows, then one of the two lines below. */
    static constexpr const char* clickNotFoundText = "Warning : Could not find file : ";
    static constexpr const char* clickMarkedMissingText = " converted with the click marked missing\n";
    static constexpr const char* clickLeftOutText = " converted without a click\n";
    static constexpr const char* defaultCategory = "Thud 1 Presets";

private:
    void addClick (juce::XmlElement& root, const juce::String& name, juce::String& log, const StopCheck& shouldStop) const;
    juce::File findInThud1Clicks (const juce::String& fileName) const;
    bool isInsideThud1Clicks (const juce::File& file) const;

    juce::File makerFolder;
    std::vector<std::pair<juce::String, int>> fixedValues;

    // The old click library's files, listed once per folder conversion (and once per
    // preset outside one), so that many missing clicks do not list it again and again.
    mutable std::optional<juce::Array<juce::File>> clickLibraryIndex;
    mutable bool keepClickLibraryIndex = false;
    mutable int numClickLibraryScans = 0;
};
