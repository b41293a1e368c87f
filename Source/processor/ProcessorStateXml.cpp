/*
 * Writes and reads the extra state of Thud2AudioProcessor's state document, and turns the file
 * references in it back into files that can be used. writeExtraState stores each click, sub, curve
 * and equaliser path relative to its content folder. It also embeds the bytes of click and sub
 * files, but only those that pass the same checks a reader applies. readExtraState resolves the
 * references through resolveFile, which may rewrite an embedded copy into the folder's "User"
 * library, and then hands the results to the synth, the envelopes and the processor's fields. The
 * static helpers hold every size, extension, path and content check, so writing and reading apply
 * the same rules.
 */
#include "processor/ProcessorStateXml.h"
#include "files/BoundedXmlReader.h"
#include "files/FileSafety.h"
#include "files/SafeFileWriter.h"
#include "processor/Thud2AudioProcessor.h"
#include "engine/XmlNumbers.h"
#include "presets/CurveFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// Click paths beyond this count are dropped on reading, and at most one "clickFileN" child is
// written per layer.
constexpr int numClickLayers = ProductParameters::numClickLayers;

// Sub, curve and equaliser documents are a few kilobytes; this leaves ample room.
constexpr size_t maxDocumentFileBytes = 1024 * 1024;

// How many numbered names are tried for a copy that needs a fresh one.
constexpr int maxNumberedCopies = 1000;

// These are the only characters decodeBase64 accepts after the size and dot; any other character
// refuses the text before any bytes are allocated.
const char* const base64Table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

/** "C:/..." or "C:": a path written on another system. */
bool isDrivePath (const juce::String& path)
{
    return path.length() >= 2 && juce::CharacterFunctions::isLetter (path[0]) && path[1] == ':';
}

juce::String withForwardSlashes (const juce::String& path)
{
    // References are compared and split on "/" only, so a path written with backslashes behaves
    // the same as one written with slashes.
    return path.replaceCharacter ('\\', '/');
}

juce::File fileFromPath (const juce::String& path)
{
    // A relative or unusable path gives the empty File, which callers treat as no file.
    return juce::File::isAbsolutePath (path) && FileSafety::isUsablePathText (path) ? juce::File (path) : juce::File();
}

/** Whether the path lies below the folder, compared as text (links are not resolved). */
bool isBelow (const juce::File& file, const juce::File& folder)
{
    const auto folderPath = folder.getFullPathName();
    // The trailing "/" keeps out a sibling with a longer name: with folder "/a/Clicks",
    // "/a/ClicksOld/x.wav" is not below it but "/a/Clicks/x.wav" is. An empty folder path has
    // nothing below it.
    return folderPath.isNotEmpty() && file.getFullPathName().startsWith (folderPath.trimCharactersAtEnd ("/") + "/");
}

size_t maxEmbeddedBytes (ProcessorStateXml::Kind kind)
{
    // Clicks are capped by ThudClick::maximumFileBytes; every other kind uses the one-megabyte
    // document cap.
    return kind == ProcessorStateXml::Kind::click ? ThudClick::maximumFileBytes : maxDocumentFileBytes;
}

/** Whether the element's "data" declares more bytes than the kind's reader takes. */
bool isOversized (const juce::XmlElement* element, ProcessorStateXml::Kind kind)
{
    if (element == nullptr)
        return false;

    // The declared size is the text before the dot of "<size>.<chars>". More than ten digits
    // counts as oversized without being parsed.
    const auto declared = element->getStringAttribute ("data").upToFirstOccurrenceOf (".", false, false);
    return declared.length() > 10 || (juce::uint64) declared.getLargeIntValue() > maxEmbeddedBytes (kind);
}

/** The decoded bytes are what the kind's reader accepts. */
bool isValidContent (const juce::MemoryBlock& data, ProcessorStateXml::Kind kind)
{
    // Empty data is never valid content, whatever the kind.
    if (data.isEmpty())
        return false;

    if (kind == ProcessorStateXml::Kind::click)
    {
        // The header check comes first, so only plausible audio reaches the format readers; the
        // data must then also give a reader and at least one playable frame.
        if (! ThudClick::hasPlayableHeader (data.getData(), data.getSize()))
            return false;

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        // The stream reads the block in place without copying it; the reader is created and
        // destroyed within this call, so the block outlives it.
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, false)));
        return reader != nullptr && ThudClick::getPlayableFrames (*reader, (juce::int64) data.getSize()) > 0;
    }

    // Sub, curve and equaliser content must be valid UTF-8 and must parse as XML within the
    // bounded reader's limits.
    return FileSafety::isValidUtf8 (static_cast<const char*> (data.getData()), data.getSize())
        && BoundedXmlReader::parse (data.getData(), data.getSize()) != nullptr;
}

/** The file reads back as a click the layers would play (asked of the file itself,
        so the writer never waits for a layer's loader). */
bool isReadableAudioFile (const juce::File& file)
{
    juce::MemoryBlock data;
    // The file is read with the click cap as its limit and then judged by the same test a decoded
    // embedded copy gets.
    return FileSafety::readRegularFile (file, data, maxEmbeddedBytes (ProcessorStateXml::Kind::click))
        && isValidContent (data, ProcessorStateXml::Kind::click);
}

void setFromAttribute (PluginParameter& parameter, const juce::XmlElement& element, juce::StringRef name)
{
    // A missing or non-finite value keeps the present one; text that is no number reads as 0.
    const auto value = XmlNumbers::readFinite (element, name, (double) parameter.getRealValue());
    // The value is clamped to the parameter's range before it is normalised: with a range of 0 to
    // 1, a stored 5 becomes 1 and -2 becomes 0.
    const auto clamped = juce::jlimit ((double) parameter.getMinimum(), (double) parameter.getMaximum(), value);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 ((float) clamped));
}

const juce::XmlElement* firstChildNamedIgnoringCase (const juce::XmlElement& element, const juce::String& name)
{
    // Tags are compared ignoring case, so "SUBAMPENV" matches "subAmpEnv"; the first match wins.
    for (auto* child : element.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (name))
            return child;

    return nullptr;
}

/** The existing file a curve or equaliser reference names, or none. */
juce::File findExistingFile (const juce::File& folder, const juce::String& storedPath, ProcessorStateXml::Kind kind)
{
    // Used only for curve and equaliser references, which are looked up and never rewritten from
    // an embedded copy.
    const auto path = withForwardSlashes (storedPath);

    // An empty path, a drive path from another system or a wrong extension gives no file.
    if (path.isEmpty() || isDrivePath (path) || ! ProcessorStateXml::hasExtensionOf (path, kind))
        return {};

    // An absolute path is taken as it stands; a relative one must stay below the folder as text,
    // so "../x.curve" is refused.
    const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : folder.getChildFile (path);

    if (! FileSafety::isUsablePathText (path) || (! juce::File::isAbsolutePath (path) && ! isBelow (file, folder)))
        return {};

    // Only an existing regular file counts; otherwise the empty File is returned, which
    // readExtraState treats as modified.
    return FileSafety::isRegularFile (file) ? file : juce::File();
}
}

//==============================================================================
ProcessorStateXml::ProcessorStateXml (Thud2AudioProcessor& p)
    : ProcessorStateXml (p, { p.getClicksFolder(), p.getSubsFolder(), p.getCurvesFolder(), p.getEqsFolder() })
{
}

// The folders are taken as given, so the references can be made relative to folders other than the
// processor's own.
ProcessorStateXml::ProcessorStateXml (Thud2AudioProcessor& p, ContentFolders f)
    : processor (p), folders (std::move (f))
{
}

//==============================================================================
void ProcessorStateXml::writeState (juce::XmlElement& element) const
{
    // The parameters go first, as attributes on the element itself; the extra state then adds more
    // attributes and children to the same element.
    processor.writeParametersToXml (element);
    writeExtraState (element);
}

void ProcessorStateXml::writeExtraState (juce::XmlElement& element) const
{
    // A relative or unusable path is kept as text with "/" separators. An absolute one is stored
    // relative to the clicks folder when it lies below it.
    const auto clickFiles = processor.getClickFiles();
    juce::StringArray storedClicks;

    for (int i = 0; i < numClickLayers; ++i)
    {
        const auto file = fileFromPath (clickFiles[i]);
        storedClicks.add (file == juce::File() ? withForwardSlashes (clickFiles[i]) : toStoredPath (file, folders.clicks));

        // Only an existing regular file with a click extension is considered for embedding; the
        // stored path is written in either case.
        if (! FileSafety::isRegularFile (file) || ! hasExtensionOf (clickFiles[i], Kind::click))
            continue;

        // Only a file that reads as audio goes into the document: a shared preset
        // must not carry whatever else a path happened to name. The file itself is
        // asked, so the writer never waits for the layer's loader.
        if (isReadableAudioFile (file))
            embedFileIntoXml (*element.createNewChildElement ("clickFile" + juce::String (i)), file, storedClicks[i]);
    }

    // One entry per layer, so on reading, entry i pairs with the child "clickFile" + i.
    element.setAttribute ("clicksFiles", storedClicks.joinIntoString (";"));

    const std::pair<const char*, const ThudEnvelope*> envelopes[] = {
        { "subAmpEnv", &processor.getSubAmpEnvelope() },
        { "subPitchEnv", &processor.getSubPitchEnvelope() },
        { "clickAmpEnv0", processor.getClickAmpEnvelope (0) },
        { "clickAmpEnv1", processor.getClickAmpEnvelope (1) },
        { "clickAmpEnv2", processor.getClickAmpEnvelope (2) },
    };

    // An envelope whose nodes CurveFile::write does not turn into an element adds no child; the
    // element takes ownership of each child it is given.
    for (const auto& [tag, envelope] : envelopes)
        if (auto nodes = CurveFile::write (envelope->getNodes(), tag))
            element.addChildElement (nodes.release());

    // The stored sub path is also the embedded copy's "fullpath", so both name the file in the
    // same way.
    const auto subPath = toStoredPath (processor.subFile, folders.subs);
    element.setAttribute ("subFilePath", subPath);
    element.setAttribute ("subHasBeenModified", processor.subModified ? "1" : "0");

    // Sub documents are embedded without a content check here; the reader checks the decoded
    // bytes.
    if (FileSafety::isRegularFile (processor.subFile) && hasExtensionOf (processor.subFile.getFileName(), Kind::sub))
        embedFileIntoXml (*element.createNewChildElement ("subFile"), processor.subFile, subPath);

    // Curve and equaliser files are only referenced, never embedded.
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
    // Entries beyond numClickLayers are removed, so each index stays a layer.
    clickPaths.addTokens (element.getStringAttribute ("clicksFiles"), ";", {});
    clickPaths.removeRange (numClickLayers, clickPaths.size());

    // Resolving runs before the oversized check below and may replace a missing path with a User
    // copy. The click lists rescan only when a file was looked up elsewhere or written.
    if (resolveClickFile (folders.clicks, clickPaths, element))
        for (int i = 0; i < numClickLayers; ++i)
            processor.getClicksContentsLists (i).refreshAll();

    // A layer whose file is missing here and whose embedded copy is larger than any click
    // the product plays keeps the sound it has.
    const auto currentClicks = processor.getClickFiles();

    // The check runs on the resolved path, so a layer falls back to its current file only when
    // resolving could not produce an existing file.
    for (int i = 0; i < clickPaths.size(); ++i)
        if (isOversized (element.getChildByName ("clickFile" + juce::String (i)), Kind::click)
            && ! FileSafety::isRegularFile (fileFromPath (clickPaths[i])))
            clickPaths.set (i, currentClicks[i]);

    processor.getSynth().setClickFiles (clickPaths);

    const std::pair<const char*, ThudEnvelope*> envelopes[] = {
        { "subAmpEnv", &processor.getSubAmpEnvelope() },
        { "subPitchEnv", &processor.getSubPitchEnvelope() },
        { "clickAmpEnv0", processor.getClickAmpEnvelope (0) },
        { "clickAmpEnv1", processor.getClickAmpEnvelope (1) },
        { "clickAmpEnv2", processor.getClickAmpEnvelope (2) },
    };

    // An envelope with no matching child keeps its nodes as they are.
    for (const auto& [tag, envelope] : envelopes)
        if (auto* nodes = firstChildNamedIgnoringCase (element, tag))
            processor.getEnvelopeParameters (*envelope)->readNodes (nodes);

    auto subPath = element.getStringAttribute ("subFilePath");

    // The sub path is resolved in place, so loadSubsFile reads the file it now names; a path that
    // does not parse as a sub document clears processor.subFile.
    if (resolveSubFile (folders.subs, subPath, element))
        processor.getSubsContentsLists().refreshAll();

    // Read before loadSubsFile, which resets subModified to false, and restored after it, so the
    // flag ends up as the document says.
    const auto subWasModified = element.getBoolAttribute ("subHasBeenModified");
    loadSubsFile (fileFromPath (subPath));
    processor.subModified = subWasModified;

    for (int j = 0; j < Thud2AudioProcessor::numCurveSlots; ++j)
    {
        const auto curve = findExistingFile (folders.curves, element.getStringAttribute ("curveFilePath" + juce::String (j)), Kind::curve);
        processor.curveFiles[j] = curve;
        // A slot whose file is gone is always marked modified, whatever the document says.
        processor.curveModified[j] = curve == juce::File() || element.getBoolAttribute ("curveHasBeenModified" + juce::String (j));
    }

    const auto eqFile = findExistingFile (folders.eqs, element.getStringAttribute ("eqFilePath"), Kind::eq);
    processor.eqFile = eqFile;
    // Marked modified unless an equaliser file was found and loaded; in that case the document's
    // flag holds.
    processor.eqModified = true;

    if (eqFile != juce::File())
    {
        processor.loadEqFile (eqFile);
        processor.eqModified = element.getBoolAttribute ("eqHasBeenModified");
    }

    // Defaults to 1 when the attribute is absent.
    processor.subWaveformsViewState = XmlNumbers::readInt (element, "subWaveformsViewStates", 1);
}

bool ProcessorStateXml::loadSubsFile (const juce::File& file)
{
    const auto document = parseDocumentFile (file);
    // The flag is cleared before the result is known, so a failed load also leaves the sub marked
    // unmodified.
    processor.subModified = false;

    if (document == nullptr)
    {
        processor.subFile = juce::File();
        return false;
    }

    processor.subFile = file;
    const auto& p = processor.getProductParameters();
    // Children past numPartials are ignored; with fewer children, the remaining partials keep
    // their values.
    const auto numPartials = juce::jmin (document->getNumChildElements(), ProductParameters::numPartials);

    for (int k = 0; k < numPartials; ++k)
    {
        // Child k sets partial k. A child with another tag is skipped but still uses its index:
        // with the tags partial, note, partial, the third child sets partial 2 and partial 1 stays
        // as it was.
        const auto* partial = document->getChildElement (k);

        if (! partial->getTagName().equalsIgnoreCase ("partial"))
            continue;

        // While subHarmoLock is on, the gains stay and only the frequency ratios are read.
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
    // A file without a click extension is capped as a sub document, the only other kind that is
    // embedded.
    const auto kind = hasExtensionOf (file.getFileName(), Kind::click) ? Kind::click : Kind::sub;

    // Only what a reader would take back goes in: a copy above the cap would be refused there.
    if (! FileSafety::readRegularFile (file, data, maxEmbeddedBytes (kind)))
        return false;

    // The attributes are set only after a successful read, so a failed embed leaves the new child
    // without attributes.
    element.setAttribute ("fullpath", recordedPath);
    element.setAttribute ("data", data.toBase64Encoding());
    return true;
}

bool ProcessorStateXml::decodeBase64 (const juce::String& text, juce::MemoryBlock& result)
{
    // With "12.xxxx", dot is 2 and the size text is "12". A dot at 0 (no digits) or no dot at all
    // (-1) is refused.
    const auto dot = text.indexOfChar ('.');

    // Up to 10 digits: the size of any file a document can hold.
    if (dot < 1 || dot > 10)
        return false;

    const auto sizeText = text.substring (0, dot);

    if (! sizeText.containsOnly ("0123456789"))
        return false;

    const auto size = sizeText.getLargeIntValue();
    // Base-64 carries 6 bits per character, so size bytes need exactly (size × 8 + 5) / 6
    // characters. For example, 3 bytes need 29 / 6 = 4 characters and 1 byte needs 13 / 6 = 2; any
    // other count is refused.
    const auto chars = text.substring (dot + 1);

    // The size must match the characters given before anything is allocated.
    if ((size * 8 + 5) / 6 != (juce::int64) chars.length() || ! chars.containsOnly (base64Table))
        return false;

    // The decoded block must also come out at exactly the declared size.
    return result.fromBase64Encoding (text) && (juce::int64) result.getSize() == size;
}

bool ProcessorStateXml::decodeEmbeddedData (const juce::XmlElement& element, Kind kind, juce::MemoryBlock& data)
{
    // Refused from its declared size, before anything is decoded.
    if (isOversized (&element, kind))
        return false;

    // Valid base-64 is not enough: the bytes must also be content the kind's reader accepts.
    return decodeBase64 (element.getStringAttribute ("data"), data) && isValidContent (data, kind);
}

bool ProcessorStateXml::writeEmbeddedFileData (const juce::XmlElement& element, const juce::File& file, Kind kind)
{
    // Never overwrites: an existing file, any symbolic link (even a dangling one) or the empty
    // File refuses the write.
    if (file == juce::File() || file.exists() || file.isSymbolicLink())
        return false;

    juce::MemoryBlock data;

    // The data is checked before the parent folder is created, so refused data creates no folders.
    if (! decodeEmbeddedData (element, kind, data) || ! file.getParentDirectory().createDirectory())
        return false;

    // Written beside the target and moved into place once complete, never over a
    // file or through a link that appeared meanwhile.
    return SafeFileWriter::write (file, data, SafeFileWriter::Mode::createNew);
}

std::unique_ptr<juce::XmlElement> ProcessorStateXml::parseDocumentFile (const juce::File& file)
{
    juce::MemoryBlock data;

    // Only regular files within the document cap are read; anything else gives null.
    if (! FileSafety::readRegularFile (file, data, maxDocumentFileBytes))
        return {};

    return BoundedXmlReader::parse (data.getData(), data.getSize());
}

//==============================================================================
bool ProcessorStateXml::hasExtensionOf (const juce::String& path, Kind kind)
{
    const auto extension = path.fromLastOccurrenceOf (".", true, false);

    // The extension includes its dot. An extension containing a separator comes from a dot in a
    // folder name, as in "a.b/kick", and matches no kind.
    if (extension.containsAnyOf ("/\\"))
        return false;

    switch (kind)
    {
        // Compared ignoring case, so "KICK.WAV" counts as a click.
        case Kind::click: return juce::StringArray { ".wav", ".wave", ".aif", ".aiff" }.contains (extension, true);
        case Kind::sub: return extension.equalsIgnoreCase (".subs");
        case Kind::curve: return extension.equalsIgnoreCase (".curve");
        case Kind::eq: return extension.equalsIgnoreCase (".eq");
    }

    return false;
}

juce::String ProcessorStateXml::toStoredPath (const juce::File& file, const juce::File& folder)
{
    // The empty File is stored as empty text.
    if (file == juce::File())
        return {};

    // With folder "/x/Clicks", "/x/Clicks/Factory/kick.wav" is stored as "Factory/kick.wav"; a
    // file elsewhere keeps its full path.
    if (isBelow (file, folder))
        return withForwardSlashes (file.getRelativePathFrom (folder));

    return withForwardSlashes (file.getFullPathName());
}

bool ProcessorStateXml::resolveClickFile (const juce::File& clicksFolder, juce::StringArray& paths, const juce::XmlElement& element)
{
    bool changed = false;

    for (int i = 0; i < paths.size(); ++i)
    {
        auto path = paths[i];
        // resolveFile is called on the left of "||", so every path is resolved even after an
        // earlier one has changed.
        changed = resolveFile (clicksFolder, path, element.getChildByName ("clickFile" + juce::String (i)), Kind::click) || changed;
        paths.set (i, path);
    }

    return changed;
}

bool ProcessorStateXml::resolveSubFile (const juce::File& subsFolder, juce::String& path, const juce::XmlElement& element)
{
    return resolveFile (subsFolder, path, element.getChildByName ("subFile"), Kind::sub);
}

// Rewrites path to the full path of the file to use and returns true only when a file was looked
// up under another name or written. An empty stored path is left unchanged.
bool ProcessorStateXml::resolveFile (const juce::File& folder, juce::String& path, const juce::XmlElement* embedded, Kind kind)
{
    const auto stored = withForwardSlashes (path);

    if (stored.isEmpty())
        return false;

    // A reference with the wrong extension or unusable text is cleared rather than kept.
    if (! hasExtensionOf (stored, kind) || ! FileSafety::isUsablePathText (stored))
    {
        path = {};
        return false;
    }

    juce::File file;

    // An absolute path that exists is used as it stands, even outside the folder.
    if (juce::File::isAbsolutePath (stored) && ! isDrivePath (stored))
    {
        file = juce::File (stored);

        if (FileSafety::isRegularFile (file))
        {
            path = file.getFullPathName();
            return false;
        }
    }
    else if (! isDrivePath (stored))
    {
        // A relative path is taken below the folder; a drive path leaves file empty and falls
        // through to the name-only case below.
        file = folder.getChildFile (stored);
    }

    const auto userFolder = folder.getChildFile ("User");

    if (isBelow (file, folder))
    {
        if (FileSafety::isRegularFile (file))
        {
            path = file.getFullPathName();
            return false;
        }

        bool changed = false;
        const auto factoryFolder = folder.getChildFile ("Factory");

        // A missing factory file is looked for at the same relative place under "User":
        // "Factory/Kicks/k.wav" becomes "User/Kicks/k.wav". This counts as a change even when that
        // file exists.
        if (isBelow (file, factoryFolder))
        {
            file = userFolder.getChildFile (file.getRelativePathFrom (factoryFolder));
            changed = true;
        }

        // A copy is only ever written where the real path, links resolved, stays inside the folder.
        if (embedded != nullptr && ! file.exists() && FileSafety::isInside (file, folder)
            && writeEmbeddedFileData (*embedded, file, kind))
            changed = true;

        // The path names the chosen file even when it is still missing, so the reference is kept.
        path = file.getFullPathName();
        return changed;
    }

    // A path outside the content folder ("..", another system's drive, an absolute
    // path that is gone): only its file name counts, and a copy goes to "User".
    const auto target = userFolder.getChildFile (stored.fromLastOccurrenceOf ("/", false, false));

    // Nothing is written without an embedded copy, or when the real path of the target leaves the
    // folder.
    if (embedded != nullptr && FileSafety::isInside (target, folder))
    {
        juce::MemoryBlock data;

        if (decodeEmbeddedData (*embedded, kind, data))
        {
            // An earlier copy with the same bytes is used again; otherwise the first free
            // numbered name takes a new one.
            const auto copy = findCopyOrFreeName (target, data);

            // Reusing an identical copy is not a change, so no rescan is asked for.
            if (FileSafety::isRegularFile (copy))
            {
                path = copy.getFullPathName();
                return false;
            }

            // A fresh copy goes only to a name that was free; its folder is created and its real
            // path is checked again just before writing.
            if (copy != juce::File() && copy.getParentDirectory().createDirectory()
                && FileSafety::isInside (copy, folder)
                && SafeFileWriter::write (copy, data, SafeFileWriter::Mode::createNew))
            {
                path = copy.getFullPathName();
                return true;
            }
        }
    }

    // When nothing could be used or written, the path names the User target if it exists,
    // otherwise the original location. A drive path, which left file empty, names the User target.
    path = (FileSafety::isRegularFile (target) || file == juce::File()) ? target.getFullPathName() : file.getFullPathName();
    return false;
}

juce::File ProcessorStateXml::findCopyOrFreeName (const juce::File& target, const juce::MemoryBlock& data)
{
    const auto folder = target.getParentDirectory();
    const auto stem = target.getFileNameWithoutExtension();
    const auto extension = target.getFileExtension();

    for (int n = 1; n <= maxNumberedCopies; ++n)
    {
        // Candidate 1 is the target itself; later candidates put the number before the extension:
        // "kick.wav", "kick(2).wav", "kick(3).wav", and so on.
        const auto candidate = n == 1 ? target : folder.getChildFile (stem + "(" + juce::String (n) + ")" + extension);

        // The first name that neither exists nor is a link is free and is returned for writing.
        if (! candidate.exists() && ! candidate.isSymbolicLink())
            return candidate;

        juce::MemoryBlock existing;

        // An occupied name is reused only when it is a regular file with the same size and bytes
        // as the data. Sizes are compared first, so a file of a different size is never read.
        if (FileSafety::isRegularFile (candidate) && candidate.getSize() == (juce::int64) data.getSize()
            && FileSafety::readRegularFile (candidate, existing, data.getSize()) && existing == data)
            return candidate;
    }

    // When all 1000 names hold other bytes, the empty File is returned, and resolveFile writes
    // nothing.
    return {};
}
