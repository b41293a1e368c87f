#pragma once

#include <juce_core/juce_core.h>

class Thud2AudioProcessor;

/**
    The processor's state document: every parameter's real value plus the
    extra state (click and sub files with embedded copies of their bytes, the
    envelopes' nodes, the curve and equaliser files, the sub view state).

    File references are written relative to their content folder with "/"
    separators. On reading, a reference is accepted only with its kind's
    extensions and as well-formed UTF-8; a relative path must stay inside the
    content folder, an absolute one is read only when it exists. Only regular
    files are read or embedded. A missing file is looked up in the "User"
    library and, failing that, rewritten from its embedded copy: only where
    the real path (links resolved) stays inside the content folder, never over
    an existing file or through a link, and an earlier copy with the same
    bytes is used again instead of a new numbered one.
*/
class ProcessorStateXml
{
public:
    /** The content folders the document's references are relative to. */
    struct ContentFolders
    {
        juce::File clicks, subs, curves, eqs;
    };

    /** The kinds of file a document refers to. */
    enum class Kind
    {
        click,
        sub,
        curve,
        eq
    };

    /** Uses the processor's own content folders. */
    explicit ProcessorStateXml (Thud2AudioProcessor& processor);
    ProcessorStateXml (Thud2AudioProcessor& processor, ContentFolders folders);

    /** The parameters as attributes of the element itself, then the extra state. */
    void writeState (juce::XmlElement& element) const;
    void writeExtraState (juce::XmlElement& element) const;
    void readExtraState (const juce::XmlElement& element);

    /** Reads a ".subs" file into the sub parameters (within their ranges); false when it does not parse. */
    bool loadSubsFile (const juce::File& file);

    //==============================================================================
    /** Sets "fullpath" (the given text) and "data" (the file's bytes in base-64) when the file can be read. */
    static bool embedFileIntoXml (juce::XmlElement& element, const juce::File& file, const juce::String& recordedPath);

    /** Writes the element's "data" into a file that does not exist yet. The data is decoded and
        checked as the kind's content before anything is created; the file appears complete or not at all. */
    static bool writeEmbeddedFileData (const juce::XmlElement& element, const juce::File& file, Kind kind);

    /** The element's "data" decoded and checked as the kind's content, refused above the size a
        reader of that kind takes (ThudClick::maximumFileBytes for clicks) before it is decoded. */
    static bool decodeEmbeddedData (const juce::XmlElement& element, Kind kind, juce::MemoryBlock& data);

    /** A sub, curve or equaliser document file, read only when it is a regular file of a sane size. */
    static std::unique_ptr<juce::XmlElement> parseDocumentFile (const juce::File& file);

    /** Decodes JUCE's base-64 text ("<size>.<chars>"), refusing text whose size does not match its characters. */
    static bool decodeBase64 (const juce::String& text, juce::MemoryBlock& result);

    /** Resolves the click paths in place (see the class comment); true when a file was looked up
        elsewhere or written, so that the click lists should rescan. */
    static bool resolveClickFile (const juce::File& clicksFolder, juce::StringArray& paths, const juce::XmlElement& element);
    static bool resolveSubFile (const juce::File& subsFolder, juce::String& path, const juce::XmlElement& element);

    /** A reference as stored in a document: relative to the folder with "/" when inside it, else the full path. */
    static juce::String toStoredPath (const juce::File& file, const juce::File& folder);

    /** Whether the file name has one of the kind's extensions, ignoring case. */
    static bool hasExtensionOf (const juce::String& path, Kind kind);

private:
    static bool resolveFile (const juce::File& folder, juce::String& path, const juce::XmlElement* embedded, Kind kind);
    static juce::File findCopyOrFreeName (const juce::File& target, const juce::MemoryBlock& data);

    Thud2AudioProcessor& processor;
    ContentFolders folders;
};
