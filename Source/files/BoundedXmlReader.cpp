/*
 * Parses XML that comes from outside with pugixml and copies it into a juce::XmlElement tree,
 * refusing the whole document when any limit is broken. The text and file overloads and
 * parseHostChunk all end in the byte overload. copyElement copies one node and its attributes and
 * charges them to a Limits shared across the document. The walk in parse uses an explicit stack,
 * so deep nesting cannot exhaust the call stack.
 */
#include "files/BoundedXmlReader.h"
#include "files/FileSafety.h"

#include <cstring>
#include <pugixml.hpp>
#include <vector>

namespace
{
// AudioProcessor::copyXmlToBinary's magic number.
constexpr juce::uint32 hostChunkMagic = 0x21324356;

juce::String textOf (const pugi::char_t* text)
{
    return FileSafety::fromUntrustedUtf8 (text, std::strlen (text));
}

bool hasDtd (const char* data, size_t size)
{
    // The match is exact and byte for byte, so it is case-sensitive, and it refuses the document
    // even where the marker sits inside a comment or CDATA.
    static constexpr char marker[] = "<!DOCTYPE";
    const auto length = sizeof (marker) - 1;

    for (size_t i = 0; i + length <= size; ++i)
        if (data[i] == '<' && std::memcmp (data + i, marker, length) == 0)
            return true;

    return false;
}

struct Limits
{
    // Both counts cover the whole document, and text nodes also count as elements.
    int elements = 0, attributes = 0;
};

/** A copy of the node without its children, or null when over a limit or not valid for JUCE. */
std::unique_ptr<juce::XmlElement> copyElement (const pugi::xml_node& node, Limits& limits)
{
    const auto name = textOf (node.name());

    // The count goes up before the test, so element number maxElements + 1 is refused, and so is a
    // name JUCE's rule rejects.
    if (++limits.elements > BoundedXmlReader::maxElements || ! juce::XmlElement::isValidXmlName (name))
        return {};

    auto element = std::make_unique<juce::XmlElement> (name);
    int count = 0;

    for (auto attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute())
    {
        const auto attributeName = textOf (attribute.name());

        // count is the limit for this element alone, while limits.attributes is the limit for all
        // elements together.
        if (++count > BoundedXmlReader::maxAttributesPerElement || ++limits.attributes > BoundedXmlReader::maxAttributes
            || ! juce::XmlElement::isValidXmlName (attributeName))
            return {};

        element->setAttribute (attributeName, textOf (attribute.value()));
    }

    return element;
}
}

std::unique_ptr<juce::XmlElement> BoundedXmlReader::parse (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0 || numBytes > maxDocumentBytes || hasDtd (static_cast<const char*> (data), numBytes))
        return {};

    pugi::xml_document document;
    // Comments and processing instructions are not asked for, so pugixml drops them; entities are
    // expanded and line ends become '\n'.
    const auto flags = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol;

    if (! document.load_buffer (data, numBytes, flags, pugi::encoding_auto))
        return {};

    const auto rootNode = document.document_element();

    if (! rootNode)
        return {};

    Limits limits;
    auto root = copyElement (rootNode, limits);

    if (root == nullptr)
        return {};

    // Depth first without recursion. Children are prepended from the last to the
    // first, which keeps document order in constant time per child.
    struct Pending
    {
        pugi::xml_node node;
        juce::XmlElement* element;
        int depth;
    };
    // The root is at depth 1.
    std::vector<Pending> pending { { rootNode, root.get(), 1 } };

    while (! pending.empty())
    {
        // The entry is copied out because pop_back would leave a reference to it dangling.
        const auto [node, element, depth] = pending.back();
        pending.pop_back();

        for (auto child = node.last_child(); child; child = child.previous_sibling())
        {
            const auto type = child.type();

            if (type == pugi::node_pcdata || type == pugi::node_cdata)
            {
                if (++limits.elements > maxElements)
                    return {};

                element->prependChildElement (juce::XmlElement::createTextElement (textOf (child.value())));
            }
            else if (type == pugi::node_element)
            {
                // An element at depth maxDepth may keep text but no element children, so the tree
                // is at most 64 elements deep.
                if (depth >= maxDepth)
                    return {};

                auto copy = copyElement (child, limits);

                if (copy == nullptr)
                    return {};

                // Once prepended, the child is owned by its parent, so an early return frees the
                // partial tree through root.
                auto* added = copy.release();
                element->prependChildElement (added);
                pending.push_back ({ child, added, depth + 1 });
            }
        }
    }

    return root;
}

std::unique_ptr<juce::XmlElement> BoundedXmlReader::parse (const juce::String& text)
{
    // Passes the string's UTF-8 bytes without the terminating zero.
    return parse (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

std::unique_ptr<juce::XmlElement> BoundedXmlReader::parse (const juce::File& file)
{
    juce::MemoryBlock data;

    if (! FileSafety::readRegularFile (file, data, maxDocumentBytes))
        return {};

    return parse (data.getData(), data.getSize());
}

std::unique_ptr<juce::XmlElement> BoundedXmlReader::parseHostChunk (const void* data, size_t numBytes)
{
    // At least one byte must follow the 8-byte header of magic number and length.
    if (data == nullptr || numBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != hostChunkMagic)
        return {};

    const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    // The stated length is capped by the bytes present: with 20 bytes and a stated length of 100,
    // only 12 bytes are read.
    auto size = std::min (numBytes - 8, length);

    // The writer ends the text with a zero byte; the text stops at the first one.
    size = (size_t) (std::find (bytes + 8, bytes + 8 + size, '\0') - (bytes + 8));
    // A chunk whose text is empty gives size 0, which parse refuses.
    return parse (bytes + 8, size);
}
