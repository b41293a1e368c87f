#include "processor/ProcessorStateXml.h"
#include "processor/Thud2AudioProcessor.h"
#include "processor/XmlNumbers.h"

#include <juce_audio_formats/juce_audio_formats.h>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <cerrno>
 #include <unistd.h>
#endif

namespace
{
    constexpr int numClickLayers = ProductParameters::numClickLayers;

    const char* const base64Table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

    /** "C:/..." or "C:": a path written on another system. */
    bool isDrivePath (const juce::String& path)
    {
        return path.length() >= 2 && juce::CharacterFunctions::isLetter (path[0]) && path[1] == ':';
    }

    juce::String withForwardSlashes (const juce::String& path)
    {
        return path.replaceCharacter ('\\', '/');
    }

    juce::File fileFromPath (const juce::String& path)
    {
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    /** The decoded bytes are what the kind's reader accepts. */
    bool isValidContent (const juce::MemoryBlock& data, ProcessorStateXml::Kind kind)
    {
        if (data.isEmpty())
            return false;

        if (kind == ProcessorStateXml::Kind::click)
        {
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, false)));
            return reader != nullptr && reader->sampleRate > 0.0 && reader->lengthInSamples > 0;
        }

        return juce::CharPointer_UTF8::isValidString (static_cast<const char*> (data.getData()), (int) data.getSize())
            && juce::XmlDocument::parse (data.toString()) != nullptr;
    }

    /** The file's header is that of an audio format the click layers read. */
    bool isReadableAudioFile (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        return reader != nullptr && reader->sampleRate > 0.0 && reader->lengthInSamples > 0;
    }

    /** Moves the file to a name that must not exist yet; never replaces a file that appeared meanwhile. */
    bool moveWithoutReplacing (const juce::File& source, const juce::File& target)
    {
       #if JUCE_LINUX || JUCE_MAC || JUCE_BSD
        // A hard link fails when the target exists, where a rename would replace it.
        if (::link (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        {
            source.deleteFile();
            return true;
        }

        // Some file systems have no hard links: fall back to a checked rename.
        if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP)
            return false;
       #endif

        return ! target.exists() && source.moveFileTo (target);
    }

    void setFromAttribute (PluginParameter& parameter, const juce::XmlElement& element, juce::StringRef name)
    {
        // A missing or non-finite value keeps the present one; text that is no number reads as 0.
        const auto value = XmlNumbers::readFinite (element, name, (double) parameter.getRealValue());
        const auto clamped = juce::jlimit ((double) parameter.getMinimum(), (double) parameter.getMaximum(), value);
        parameter.setValueNotifyingHost (parameter.convertTo0to1 ((float) clamped));
    }

    const juce::XmlElement* firstChildNamedIgnoringCase (const juce::XmlElement& element, const juce::String& name)
    {
        for (auto* child : element.getChildIterator())
            if (child->getTagName().equalsIgnoreCase (name))
                return child;

        return nullptr;
    }

    /** The existing file a curve or equaliser reference names, or none. */
    juce::File findExistingFile (const juce::File& folder, const juce::String& storedPath, ProcessorStateXml::Kind kind)
    {
        const auto path = withForwardSlashes (storedPath);

        if (path.isEmpty() || isDrivePath (path) || ! ProcessorStateXml::hasExtensionOf (path, kind))
            return {};

        const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : folder.getChildFile (path);

        if (! juce::File::isAbsolutePath (path) && ! file.isAChildOf (folder))
            return {};

        return file.existsAsFile() ? file : juce::File();
    }
}

//==============================================================================
ProcessorStateXml::ProcessorStateXml (Thud2AudioProcessor& p)
    : ProcessorStateXml (p, { p.getClicksFolder(), p.getSubsFolder(), p.getCurvesFolder(), p.getEqsFolder() })
{
}

ProcessorStateXml::ProcessorStateXml (Thud2AudioProcessor& p, ContentFolders f)
    : processor (p), folders (std::move (f))
{
}

//==============================================================================
void ProcessorStateXml::writeState (juce::XmlElement& element) const
{
    processor.writeParametersToXml (element);
    writeExtraState (element);
}

void ProcessorStateXml::writeExtraState (juce::XmlElement& element) const
{
    const auto clickFiles = processor.getClickFiles();
    juce::StringArray storedClicks;

    for (int i = 0; i < numClickLayers; ++i)
    {
        const auto file = fileFromPath (clickFiles[i]);
        storedClicks.add (file == juce::File() ? withForwardSlashes (clickFiles[i]) : toStoredPath (file, folders.clicks));

        if (! file.existsAsFile() || ! hasExtensionOf (clickFiles[i], Kind::click))
            continue;

        // Only a file that reads as audio goes into the document: a shared preset
        // must not carry whatever else a path happened to name. The file itself is
        // asked, so the writer never waits for the layer's loader.
        if (isReadableAudioFile (file))
            embedFileIntoXml (*element.createNewChildElement ("clickFile" + juce::String (i)), file, storedClicks[i]);
    }

    element.setAttribute ("clicksFiles", storedClicks.joinIntoString (";"));

    const std::pair<const char*, const ThudEnvelope*> envelopes[] =
    {
        { "subAmpEnv", &processor.getSubAmpEnvelope() },
        { "subPitchEnv", &processor.getSubPitchEnvelope() },
        { "clickAmpEnv0", processor.getClickAmpEnvelope (0) },
        { "clickAmpEnv1", processor.getClickAmpEnvelope (1) },
        { "clickAmpEnv2", processor.getClickAmpEnvelope (2) },
    };

    for (const auto& [tag, envelope] : envelopes)
        if (auto nodes = envelope->writeNodesToXml (tag))
            element.addChildElement (nodes.release());

    const auto subPath = toStoredPath (processor.subFile, folders.subs);
    element.setAttribute ("subFilePath", subPath);
    element.setAttribute ("subHasBeenModified", processor.subModified ? "1" : "0");

    if (processor.subFile.existsAsFile() && hasExtensionOf (processor.subFile.getFileName(), Kind::sub))
        embedFileIntoXml (*element.createNewChildElement ("subFile"), processor.subFile, subPath);

    for (int j = 0; j < Thud2AudioProcessor::numCurveSlots; ++j)
    {
        element.setAttribute ("curveFilePath" + juce::String (j), toStoredPath (processor.curveFiles[j], folders.curves));
        element.setAttribute ("curveHasBeenModified" + juce::String (j), processor.curveModified[j] ? "1" : "0");
    }

    element.setAttribute ("eqFilePath", toStoredPath (processor.eqFile, folders.eqs));
    element.setAttribute ("eqHasBeenModified", processor.eqModified ? "1" : "0");
    element.setAttribute ("subWaveformsViewStates", processor.subWaveformsViewState);
}

void ProcessorStateXml::readExtraState (const juce::XmlElement& element)
{
    juce::StringArray clickPaths;
    clickPaths.addTokens (element.getStringAttribute ("clicksFiles"), ";", {});
    clickPaths.removeRange (numClickLayers, clickPaths.size());

    if (resolveClickFile (folders.clicks, clickPaths, element))
        for (int i = 0; i < numClickLayers; ++i)
            processor.getClicksContentsLists (i).refreshAll();

    processor.getSynth().setClickFiles (clickPaths);

    const std::pair<const char*, ThudEnvelope*> envelopes[] =
    {
        { "subAmpEnv", &processor.getSubAmpEnvelope() },
        { "subPitchEnv", &processor.getSubPitchEnvelope() },
        { "clickAmpEnv0", processor.getClickAmpEnvelope (0) },
        { "clickAmpEnv1", processor.getClickAmpEnvelope (1) },
        { "clickAmpEnv2", processor.getClickAmpEnvelope (2) },
    };

    for (const auto& [tag, envelope] : envelopes)
        if (auto* nodes = firstChildNamedIgnoringCase (element, tag))
            envelope->readNodesFromXml (nodes);

    auto subPath = element.getStringAttribute ("subFilePath");

    if (resolveSubFile (folders.subs, subPath, element))
        processor.getSubsContentsLists().refreshAll();

    const auto subWasModified = element.getBoolAttribute ("subHasBeenModified");
    loadSubsFile (fileFromPath (subPath));
    processor.subModified = subWasModified;

    for (int j = 0; j < Thud2AudioProcessor::numCurveSlots; ++j)
    {
        const auto curve = findExistingFile (folders.curves, element.getStringAttribute ("curveFilePath" + juce::String (j)), Kind::curve);
        processor.curveFiles[j] = curve;
        processor.curveModified[j] = curve == juce::File() || element.getBoolAttribute ("curveHasBeenModified" + juce::String (j));
    }

    const auto eqFile = findExistingFile (folders.eqs, element.getStringAttribute ("eqFilePath"), Kind::eq);
    processor.eqFile = eqFile;
    processor.eqModified = true;

    if (eqFile != juce::File())
    {
        processor.getEq().loadFromXml (juce::XmlDocument::parse (eqFile).get());
        processor.eqModified = element.getBoolAttribute ("eqHasBeenModified");
    }

    processor.subWaveformsViewState = element.getIntAttribute ("subWaveformsViewStates", 1);
}

bool ProcessorStateXml::loadSubsFile (const juce::File& file)
{
    const auto document = file.existsAsFile() ? juce::XmlDocument::parse (file) : nullptr;
    processor.subModified = false;

    if (document == nullptr)
    {
        processor.subFile = juce::File();
        return false;
    }

    processor.subFile = file;
    const auto& p = processor.getProductParameters();
    const auto numPartials = juce::jmin (document->getNumChildElements(), ProductParameters::numPartials);

    for (int k = 0; k < numPartials; ++k)
    {
        const auto* partial = document->getChildElement (k);

        if (! partial->getTagName().equalsIgnoreCase ("partial"))
            continue;

        if (! p.subHarmoLock->isOn())
            setFromAttribute (*p.subHarmo[k], *partial, "gain");

        setFromAttribute (*p.subFreqRatio[k], *partial, "freqratio");
    }

    return true;
}

//==============================================================================
bool ProcessorStateXml::embedFileIntoXml (juce::XmlElement& element, const juce::File& file, const juce::String& recordedPath)
{
    juce::MemoryBlock data;

    if (! file.existsAsFile() || ! file.loadFileAsData (data))
        return false;

    element.setAttribute ("fullpath", recordedPath);
    element.setAttribute ("data", data.toBase64Encoding());
    return true;
}

bool ProcessorStateXml::decodeBase64 (const juce::String& text, juce::MemoryBlock& result)
{
    const auto dot = text.indexOfChar ('.');

    // Up to 10 digits: the size of any file a document can hold.
    if (dot < 1 || dot > 10)
        return false;

    const auto sizeText = text.substring (0, dot);

    if (! sizeText.containsOnly ("0123456789"))
        return false;

    const auto size = sizeText.getLargeIntValue();
    const auto chars = text.substring (dot + 1);

    // The size must match the characters given before anything is allocated.
    if ((size * 8 + 5) / 6 != (juce::int64) chars.length() || ! chars.containsOnly (base64Table))
        return false;

    return result.fromBase64Encoding (text) && (juce::int64) result.getSize() == size;
}

bool ProcessorStateXml::writeEmbeddedFileData (const juce::XmlElement& element, const juce::File& file, Kind kind)
{
    if (file == juce::File() || file.exists())
        return false;

    juce::MemoryBlock data;

    if (! decodeBase64 (element.getStringAttribute ("data"), data) || ! isValidContent (data, kind))
        return false;

    const auto folder = file.getParentDirectory();

    if (! folder.createDirectory())
        return false;

    // Written beside the target and moved into place once complete, so that a
    // failure leaves no empty or partial file under the real name.
    const auto temporary = folder.getNonexistentChildFile ("." + file.getFileName(), ".part", false);
    bool written = false;

    {
        juce::FileOutputStream out (temporary, 16384);
        written = out.openedOk() && out.write (data.getData(), data.getSize());
        out.flush();
        written = written && out.getStatus().wasOk();
    }

    const auto moved = written && moveWithoutReplacing (temporary, file);
    temporary.deleteFile();
    return moved;
}

//==============================================================================
bool ProcessorStateXml::hasExtensionOf (const juce::String& path, Kind kind)
{
    const auto extension = path.fromLastOccurrenceOf (".", true, false);

    if (extension.containsAnyOf ("/\\"))
        return false;

    switch (kind)
    {
        case Kind::click:   return juce::StringArray { ".wav", ".wave", ".aif", ".aiff" }.contains (extension, true);
        case Kind::sub:     return extension.equalsIgnoreCase (".subs");
        case Kind::curve:   return extension.equalsIgnoreCase (".curve");
        case Kind::eq:      return extension.equalsIgnoreCase (".eq");
    }

    return false;
}

juce::String ProcessorStateXml::toStoredPath (const juce::File& file, const juce::File& folder)
{
    if (file == juce::File())
        return {};

    if (file.isAChildOf (folder))
        return withForwardSlashes (file.getRelativePathFrom (folder));

    return withForwardSlashes (file.getFullPathName());
}

bool ProcessorStateXml::resolveClickFile (const juce::File& clicksFolder, juce::StringArray& paths, const juce::XmlElement& element)
{
    bool changed = false;

    for (int i = 0; i < paths.size(); ++i)
    {
        auto path = paths[i];
        changed = resolveFile (clicksFolder, path, element.getChildByName ("clickFile" + juce::String (i)), Kind::click) || changed;
        paths.set (i, path);
    }

    return changed;
}

bool ProcessorStateXml::resolveSubFile (const juce::File& subsFolder, juce::String& path, const juce::XmlElement& element)
{
    return resolveFile (subsFolder, path, element.getChildByName ("subFile"), Kind::sub);
}

bool ProcessorStateXml::resolveFile (const juce::File& folder, juce::String& path, const juce::XmlElement* embedded, Kind kind)
{
    const auto stored = withForwardSlashes (path);

    if (stored.isEmpty())
        return false;

    if (! hasExtensionOf (stored, kind))
    {
        path = {};
        return false;
    }

    juce::File file;

    if (juce::File::isAbsolutePath (stored) && ! isDrivePath (stored))
    {
        file = juce::File (stored);

        if (file.existsAsFile())
        {
            path = file.getFullPathName();
            return false;
        }
    }
    else if (! isDrivePath (stored))
    {
        file = folder.getChildFile (stored);
    }

    const auto userFolder = folder.getChildFile ("User");

    if (file.isAChildOf (folder))
    {
        if (file.existsAsFile())
        {
            path = file.getFullPathName();
            return false;
        }

        bool changed = false;
        const auto factoryFolder = folder.getChildFile ("Factory");

        if (file.isAChildOf (factoryFolder))
        {
            file = userFolder.getChildFile (file.getRelativePathFrom (factoryFolder));
            changed = true;
        }

        if (! file.existsAsFile() && embedded != nullptr && writeEmbeddedFileData (*embedded, file, kind))
            changed = true;

        path = file.getFullPathName();
        return changed;
    }

    // A path outside the content folder ("..", another system's drive, an absolute
    // path that is gone): only its file name counts, and a copy goes to "User".
    auto target = userFolder.getChildFile (stored.fromLastOccurrenceOf ("/", false, false));

    if (embedded != nullptr)
    {
        juce::MemoryBlock data;

        if (target.existsAsFile() && decodeBase64 (embedded->getStringAttribute ("data"), data)
             && target.getSize() == (juce::int64) data.getSize())
        {
            juce::MemoryBlock existing;

            if (target.loadFileAsData (existing) && existing == data)
            {
                path = target.getFullPathName();
                return false;
            }
        }

        const auto copy = target.exists() ? target.getNonexistentSibling (true) : target;

        if (writeEmbeddedFileData (*embedded, copy, kind))
        {
            path = copy.getFullPathName();
            return true;
        }
    }

    path = (target.existsAsFile() || file == juce::File()) ? target.getFullPathName() : file.getFullPathName();
    return false;
}
