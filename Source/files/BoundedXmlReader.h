#pragma once

#include <juce_core/juce_core.h>

/**
    The one way the plug-in reads an XML document that comes from outside: the
    host's state chunk, presets, ".subs", ".eq" and ".curve" files, MIDI maps
    and the settings file.

    Documents are parsed by pugixml, whose parser keeps no recursion and no
    state that can loop, and then copied into a juce::XmlElement under fixed
    limits: a document above any limit is refused as a whole, as one that does
    not parse. Text is made well-formed UTF-8 (ill-formed bytes become U+FFFD).
    Processing instructions and comments are dropped; a document with a DTD is
    refused. Building the element tree takes time linear in the document.

    Any thread may call these; they keep no state.
*/
struct BoundedXmlReader
{
    static constexpr size_t maxDocumentBytes = 64 * 1024 * 1024;
    static constexpr int maxDepth = 64;
    static constexpr int maxElements = 250000;
    static constexpr int maxAttributesPerElement = 512;
    static constexpr int maxAttributes = 1000000;

    /** The document's root element, or null. */
    static std::unique_ptr<juce::XmlElement> parse (const void* data, size_t numBytes);
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    /** Reads a regular file of at most maxDocumentBytes. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::File& file);

    /** A host chunk as AudioProcessor::copyXmlToBinary writes it: a magic number, the text's
        length and the text. */
    static std::unique_ptr<juce::XmlElement> parseHostChunk (const void* data, size_t numBytes);
};
