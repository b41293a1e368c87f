#include "converter/PresetConverter.h"
#include "converter/Thud1PresetFile.h"
#include "files/DataFolders.h"
#include "files/FileSafety.h"
#include "files/SafeFileWriter.h"
#include "engine/ThudClick.h"
#include "engine/XmlNumbers.h"
#include "ProductIdentity.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::String makerName (ProductIdentity::maker);
const juce::String pluginName (ProductIdentity::name);
const juce::String thud1Name ("Thud - Arlo Venn");

/** Indexes past this one carry nothing that is converted. */
constexpr int numMappedValues = 784;
constexpr int recordsPerEnvelope = 64;
constexpr int numNodeParameters = 8;

struct Node
{
    float x, y, curve;
};

/** The three envelopes of the old format: element, node-parameter name, first value index. */
struct OldEnvelope
{
    const char* tag;
    const char* parameterName;
    int firstValue;
};
constexpr OldEnvelope oldEnvelopes[] = { { "subAmpEnv", "subAmp", 258 },   // in the plug-in's document order
                                         { "subPitchEnv", "subPitch", 0 },
                                         { "clickAmpEnv0", "clickAmp1", 514 } };

/** Envelopes the old format does not have; written with a new envelope's nodes so that
        nothing of the preset loaded before stays in them. */
constexpr OldEnvelope otherEnvelopes[] = { { "clickAmpEnv1", "clickAmp2", -1 },
                                           { "clickAmpEnv2", "clickAmp3", -1 } };

/** The nodes of a new envelope. */
const std::vector<Node> initialNodes { { 0.0f, 0.5f, 0.0f }, { 1.0f, 0.0f, 0.0f } };

void setNumber (juce::XmlElement& element, const juce::String& name, double value)
{
    if (std::isfinite (value))
        element.setAttribute (name, XmlNumbers::toText (value));
}

void setFlag (juce::XmlElement& element, const juce::String& name, float value)
{
    element.setAttribute (name, value > 0.0f ? "1" : "0");
}

/** 20 log10 of the squared level in percent, floored at -60 dB. */
double gainInDecibels (float percent)
{
    const auto level = percent / 100.0f;
    return 20.0 * std::log10 (std::max ((double) (level * level), 0.001));
}

/** The nodes of one old envelope: records whose first value is above 0, as the plug-in
        will hold them (clamped and sorted). A single node becomes a flat line, none the
        nodes of a new envelope, so that loading replaces whatever nodes were there. */
std::vector<Node> readEnvelope (const std::vector<float>& values, int firstValue)
{
    std::vector<Node> nodes;
    const auto count = (int) values.size();

    for (int record = 0; record < recordsPerEnvelope; ++record)
    {
        const auto start = firstValue + 4 * record;

        if (start + 2 >= count)
            break;

        if (! (values[(size_t) start] > 0.0f))
            continue;

        const auto x = values[(size_t) start + 1];
        const auto y = values[(size_t) start + 2];
        const auto curve = record == 0 ? 0.0f : values[(size_t) start - 1] / 100.0f;

        if (! std::isfinite (x) || ! std::isfinite (y) || ! std::isfinite (curve))
            continue;

        nodes.push_back ({ juce::jlimit (0.0f, 1.0f, x), juce::jlimit (0.0f, 1.0f, y), juce::jlimit (-1.0f, 1.0f, curve) });
    }

    std::stable_sort (nodes.begin(), nodes.end(), [] (const Node& a, const Node& b) { return a.x < b.x; });

    if (nodes.empty())
        return initialNodes;

    if (nodes.size() == 1)
        nodes.push_back ({ 1.0f, nodes.front().y, 0.0f });

    return nodes;
}

std::unique_ptr<juce::XmlElement> createEnvelopeElement (const char* tag, const std::vector<Node>& nodes)
{
    auto element = std::make_unique<juce::XmlElement> (tag);

    for (const auto& node : nodes)
    {
        auto* point = element->createNewChildElement ("point");
        point->setAttribute ("x", XmlNumbers::toText (node.x));
        point->setAttribute ("y", XmlNumbers::toText (node.y));
        point->setAttribute ("c", XmlNumbers::toText (node.curve));
    }

    return element;
}

/** The node parameters mirror the first eight nodes; the others take their initial values. */
void setNodeParameters (juce::XmlElement& root, const juce::String& name, const std::vector<Node>& nodes)
{
    for (int i = 0; i < numNodeParameters; ++i)
    {
        const auto hasNode = i < (int) nodes.size();
        const auto prefix = name + "node" + juce::String (i + 1);
        root.setAttribute (prefix + "X", XmlNumbers::toText (hasNode ? nodes[(size_t) i].x : (i == 0 ? 0.0f : 1.0f)));
        root.setAttribute (prefix + "Y", XmlNumbers::toText (hasNode ? nodes[(size_t) i].y : 0.0f));
    }
}

/** The name's folders and file, split at ":", "\" and "/"; empty when a piece is empty,
        "." or "..", or holds a character no stored path may hold. */
juce::StringArray splitClickName (const juce::String& name)
{
    juce::StringArray pieces;
    pieces.addTokens (name, ":\\/", {});

    for (const auto& piece : pieces)
    {
        if (piece.isEmpty() || piece == "." || piece == ".." || piece.containsChar (';') || piece.containsChar (0xfffd))
            return {};

        for (auto c : piece)
            if (c < 0x20)
                return {};
    }

    return pieces;
}

/** A name inside the folder, joined as text: getChildFile takes a name starting with "~"
        for a path below the home folder. */
juce::File childOf (const juce::File& folder, const juce::String& name)
{
    return juce::File (folder.getFullPathName() + "/" + name);
}

juce::String withBackslashes (const juce::String& path) { return path.replaceCharacter ('/', '\\'); }
juce::String withSlashes (const juce::String& path) { return path.replaceCharacter ('\\', '/'); }
}

//==============================================================================
PresetConverter::PresetConverter (const juce::File& maker)
    : makerFolder (maker),
      fixedValues { { "filter1Bypass", 1 }, { "filter3Bypass", 1 }, { "filter4Bypass", 1 }, { "limiterActive", 1 }, { "limiterLookahead", 2 }, { "distAlgo", 2 } }
{
}

juce::File PresetConverter::getMakerDataFolder()
{
    return DataFolders::getCommonAppDataDirectory().getChildFile (makerName);
}

juce::File PresetConverter::getDefaultThud1PresetsFolder()
{
    const auto presets = getMakerDataFolder().getChildFile (thud1Name).getChildFile ("Presets");
    return presets.isDirectory() ? presets : getMakerDataFolder();
}

juce::File PresetConverter::getDefaultThud2PresetsFolder()
{
    // Only the path: the conversion makes the folders when it writes the first preset.
    return DataFolders::getCommonDataFolderPath (makerName, pluginName).getChildFile ("presets/User");
}

juce::File PresetConverter::getThud1ClicksFolder() const
{
    return makerFolder.getChildFile (thud1Name).getChildFile ("Clicks");
}

juce::File PresetConverter::getThud2ClicksFolder() const
{
    return makerFolder.getChildFile (pluginName).getChildFile ("Clicks");
}

//==============================================================================
juce::String PresetConverter::convertPreset (const juce::File& input, const juce::File& output, const StopCheck& shouldStop) const
{
    juce::String log;
    const auto document = createDocument (Thud1PresetFile::read (input, shouldStop), log, shouldStop);

    if (document == nullptr)
        return log;

    // Written whole or not at all: a full disk leaves no cut preset behind.
    if (! output.getParentDirectory().createDirectory()
        || ! SafeFileWriter::writeXml (output, *document, SafeFileWriter::Mode::createNew))
        log << "ERROR : Could not write file : " << output.getFullPathName() << "\n";

    return log;
}

std::unique_ptr<juce::XmlElement> PresetConverter::createDocument (const Thud1PresetFile& preset, juce::String& log,
                                                                   const StopCheck& shouldStop) const
{
    using Status = Thud1PresetFile::Status;

    if (preset.status == Status::unreadable)
    {
        log << unreadableText;
        return {};
    }

    if (preset.status == Status::notThud1)
    {
        log << notThud1Text;
        return {};
    }

    if (preset.status == Status::damaged)
    {
        log << damagedText;
        return {};
    }

    auto root = std::make_unique<juce::XmlElement> ("thud2");

    for (const auto& [name, value] : fixedValues)
        root->setAttribute (name, value);

    const auto& values = preset.values;
    const auto count = std::min ((int) values.size(), numMappedValues);
    double q = 0.0;   // band 2's Q, worked out from its gain and frequency

    for (int index = 256; index < count; ++index)
    {
        const auto v = values[(size_t) index];

        if (! std::isfinite (v))
            continue;

        switch (index)
        {
            case 256: setNumber (*root, "maxEnvPitch", v); break;
            case 257: setNumber (*root, "maxEnvTime", v); break;

            case 770:
                if (v == 0.0f)
                {
                    root->setAttribute ("filter2Bypass", 1);
                }
                else
                {
                    setNumber (*root, "filter2Gain", v);
                    q = std::min (18.0 / (3.0 * v), 10.0);

                    if (v < 0.0f)
                        q *= -10.0;
                }
                break;

            case 771:
            {
                setNumber (*root, "filter2Freq", v);
                const auto ratio = (double) v / 44100.0;

                if (q != 0.0 && ratio / q > 0.78)
                    q = ratio / 0.78;

                setNumber (*root, "filter2Q", q);
                break;
            }

            case 772: setNumber (*root, "driveAmount", v); break;
            case 773: setNumber (*root, "pitchClick0", v * 12.0f / 100.0f); break;
            case 774: setNumber (*root, "subGain", gainInDecibels (v)); break;
            case 775: setNumber (*root, "gainClick0", gainInDecibels (v)); break;
            case 776: setFlag (*root, "gate", v); break;

            case 777:
                setFlag (*root, "subKeytrack", v);

                for (int i = 0; i < 3; ++i)
                    setFlag (*root, "click" + juce::String (i) + "Keytrack", v);
                break;

            case 779: setFlag (*root, "muteClick0", v); break;
            case 780: setFlag (*root, "soloClick0", v); break;
            case 781: setNumber (*root, "dist", v); break;
            case 782: setNumber (*root, "distMix", v); break;
            case 783: setNumber (*root, "distTone", v / 200.0f); break;
            default: break;
        }
    }

    std::vector<std::pair<const OldEnvelope*, std::vector<Node>>> envelopes;

    for (const auto& envelope : oldEnvelopes)
        envelopes.emplace_back (&envelope, readEnvelope (values, envelope.firstValue));

    for (const auto& envelope : otherEnvelopes)
        envelopes.emplace_back (&envelope, initialNodes);

    for (const auto& [envelope, nodes] : envelopes)
        setNodeParameters (*root, envelope->parameterName, nodes);

    if (preset.status == Status::nameCut)
    {
        log << nameCutText;
        root->setAttribute ("clicksFiles", ";;");
    }
    else
    {
        addClick (*root, preset.clickName, log, shouldStop);
    }

    for (const auto& [envelope, nodes] : envelopes)
        root->addChildElement (createEnvelopeElement (envelope->tag, nodes).release());

    return root;
}

//==============================================================================
void PresetConverter::addClick (juce::XmlElement& root, const juce::String& name, juce::String& log,
                                const StopCheck& shouldStop) const
{
    // A document written by the plug-in always names three click layers, empty ones
    // included, so that loading it empties the layers it does not use.
    if (name.isEmpty())
    {
        root.setAttribute ("clicksFiles", ";;");
        return;
    }

    const auto factory = getThud1ClicksFolder().getChildFile ("Factory");
    const auto pieces = splitClickName (name);

    if (pieces.isEmpty())
    {
        // A name that would leave the click library is never looked up nor named.
        log << clickNotFoundText << factory.getFullPathName() << "/" << withSlashes (name.replaceCharacter (':', '/')) << "\n"
            << clickLeftOutText;
        root.setAttribute ("clicksFiles", ";;");
        return;
    }

    // Joined as text: getChildFile would take a leading "~" for the home folder.
    auto file = juce::File (factory.getFullPathName() + "/" + pieces.joinIntoString ("/"));
    auto relativeName = pieces.joinIntoString ("\\");

    if (! FileSafety::isRegularFile (file) || ! isInsideThud1Clicks (file))
    {
        const auto match = findInThud1Clicks (file.getFileName());

        if (match == juce::File())
        {
            log << clickNotFoundText << file.getFullPathName() << "\n"
                << clickMarkedMissingText;
        }
        else
        {
            log << "Warning : Could not find file : " << file.getFullPathName() << "\n using : " << match.getFullPathName() << "\n";
            file = match;
            relativeName = withBackslashes (file.getRelativePathFrom (factory));
        }
    }

    const auto newPath = relativeName.startsWith ("User") ? relativeName : "Factory/" + relativeName;
    root.setAttribute ("clicksFiles", newPath + ";;");

    auto* clickFile = root.createNewChildElement ("clickFile0");
    juce::MemoryBlock data;

    if (isInsideThud1Clicks (file) && FileSafety::readRegularFile (file, data, ThudClick::maximumFileBytes, shouldStop))
    {
        clickFile->setAttribute ("fullpath", getThud2ClicksFolder().getChildFile (withSlashes (newPath)).getFullPathName());
        clickFile->setAttribute ("data", data.toBase64Encoding());
    }
}

juce::File PresetConverter::findInThud1Clicks (const juce::String& fileName) const
{
    if (fileName.isEmpty())
        return {};

    if (! clickLibraryIndex.has_value())
    {
        // Symbolic links are not followed, so no match can lie outside the library.
        auto files = getThud1ClicksFolder().findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, true, "*",
                                                            juce::File::FollowSymlinks::no);
        files.removeIf ([] (const juce::File& file) { return ! FileSafety::isRegularFile (file); });
        std::sort (files.begin(), files.end(),
                   [] (const juce::File& a, const juce::File& b) { return a.getFullPathName() < b.getFullPathName(); });
        clickLibraryIndex = std::move (files);
        ++numClickLibraryScans;
    }

    const auto& candidates = *clickLibraryIndex;
    juce::File match;

    // The same name ignoring case first, then a name that ends with it; the name's own
    // characters are taken literally, never as wildcards.
    for (const auto& candidate : candidates)
    {
        if (candidate.getFileName().equalsIgnoreCase (fileName) && isInsideThud1Clicks (candidate))
        {
            match = candidate;
            break;
        }
    }

    if (match == juce::File())
    {
        for (const auto& candidate : candidates)
        {
            if (candidate.getFileName().endsWithIgnoreCase (fileName) && isInsideThud1Clicks (candidate))
            {
                match = candidate;
                break;
            }
        }
    }

    if (! keepClickLibraryIndex)
        clickLibraryIndex.reset();

    return match;
}

bool PresetConverter::isInsideThud1Clicks (const juce::File& file) const
{
    // On real paths: a link inside the library may not lead the copy out of it.
    return FileSafety::isInside (file, getThud1ClicksFolder());
}

//==============================================================================
bool PresetConverter::isEmptyDestination (const juce::File& folder)
{
    return folder.isDirectory()
        && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles) == 0;
}

juce::String PresetConverter::getCategoryFor (const juce::String& relativePath)
{
    juce::StringArray folders;
    folders.addTokens (relativePath, "/", {});
    folders.removeEmptyStrings();
    folders.remove (folders.size() - 1);

    return folders.isEmpty() ? juce::String (defaultCategory) : folders.joinIntoString (" - ");
}

juce::Array<juce::File> PresetConverter::findPresets (const juce::File& source)
{
    auto files = source.findChildFiles (juce::File::findFiles, true, "*.preset", juce::File::FollowSymlinks::noCycles);
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFullPathName() < b.getFullPathName(); });
    return files;
}

juce::StringArray PresetConverter::findCategoriesInUse (const juce::File& source, const juce::File& destination)
{
    juce::StringArray categories;

    for (const auto& file : findPresets (source))
        categories.addIfNotAlreadyThere (getCategoryFor (file.getRelativePathFrom (source)));

    juce::StringArray inUse;

    for (const auto& category : categories)
    {
        const auto folder = childOf (destination, category);

        if (folder.exists() && ! isEmptyDestination (folder))
            inUse.add (category);
    }

    inUse.sort (true);
    return inUse;
}

juce::String PresetConverter::getCategoriesInUseText (const juce::StringArray& categories)
{
    // Each name quoted and held together by no-break spaces, so that a message box
    // wrapping the text breaks between the names, never inside one.
    juce::StringArray quoted;
    for (const auto& name : categories)
        quoted.add ("\"" + name.replaceCharacter (' ', (juce::juce_wchar) 0x00a0) + "\"");

    return "The destination folder already holds the categories " + quoted.joinIntoString (", ")
        + ". Please select another folder, or move them away!";
}

bool PresetConverter::convertFolder (const juce::File& source, const juce::File& destination, LogSink& sink) const
{
    if (! source.isDirectory() || destination == juce::File() || destination.existsAsFile())
    {
        sink.addToLog ("ERROR : Both folders must exist");
        return false;
    }

    if (const auto inUse = findCategoriesInUse (source, destination); ! inUse.isEmpty())
    {
        sink.addToLog (getCategoriesInUseText (inUse));
        return false;
    }

    if (! destination.createDirectory())
    {
        sink.addToLog ("ERROR : Could not create folder : " + destination.getFullPathName());
        return false;
    }

    const auto files = findPresets (source);
    const StopCheck shouldStop = [&sink] { return sink.shouldStop(); };

    keepClickLibraryIndex = true;
    clickLibraryIndex.reset();

    const auto finish = [this] (bool result) {
        keepClickLibraryIndex = false;
        clickLibraryIndex.reset();
        return result;
    };

    for (int i = 0; i < files.size(); ++i)
    {
        if (sink.shouldStop())
            return finish (false);

        const auto relative = files[i].getRelativePathFrom (source);
        sink.addToLog ("> converting " + relative + "..\n");

        const auto output = childOf (childOf (destination, getCategoryFor (relative)), files[i].getFileName());

        if (output.exists())
        {
            sink.addToLog ("Skipped : " + output.getFullPathName() + " exists already\n");
        }
        else
        {
            const auto text = convertPreset (files[i], output, shouldStop);

            // A read cut short by the stop is no fault of the preset.
            if (sink.shouldStop())
                return finish (false);

            sink.addToLog (text);
        }

        sink.reportProgress ((double) (i + 1) / (double) files.size());
    }

    sink.addToLog ("done!");
    return finish (true);
}
