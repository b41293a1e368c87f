/*
 * Turns the install list into UTF-8 text and back. toBytes writes a header, one digest-and-path
 * line per entry and a closing line holding the digest of everything before it. fromBytes refuses
 * the whole text unless its bytes, that closing digest, the header and every entry check out.
 */
#include "files/LibraryManifest.h"

#include "files/FileSafety.h"

#include <algorithm>

namespace
{
constexpr const char* manifestHeader = "thud factory library ";
constexpr const char* manifestEnd = "end ";

bool isDigestText (const juce::String& text)
{
    const auto size = text.upToFirstOccurrenceOf (":", false, false);
    const auto hash = text.fromFirstOccurrenceOf (":", false, false);
    // Twenty digits hold any 64-bit count; sixteen lowercase hex digits are the padded hash that
    // digestOf writes.
    return size.isNotEmpty() && size.length() <= 20 && size.containsOnly ("0123456789") && hash.length() == 16
        && hash.containsOnly ("0123456789abcdef");
}

/** A path inside the library: relative, no empty, "." or ".." part, no control characters. */
bool isLibraryPath (const juce::String& path)
{
    if (path.isEmpty() || ! FileSafety::isUsablePathText (path) || path.containsChar ('\\'))
        return false;

    // fromTokens keeps empty tokens, so a leading, trailing or doubled "/" yields an empty part
    // and the path is refused.
    for (const auto& part : juce::StringArray::fromTokens (path, "/", {}))
        if (part.isEmpty() || part == "." || part == "..")
            return false;

    return true;
}
}

juce::String LibraryManifest::digestOf (const void* data, size_t numBytes)
{
    auto hash = (juce::uint64) 0xcbf29ce484222325ull;

    for (size_t i = 0; i < numBytes; ++i)
    {
        hash ^= static_cast<const juce::uint8*> (data)[i];
        hash *= (juce::uint64) 0x100000001b3ull;
    }

    // Example: three bytes give "3:" followed by 16 hex digits; the cast to int64 keeps all 64
    // bits, and paddedLeft restores the leading zeros that toHexString drops.
    return juce::String ((juce::uint64) numBytes) + ":" + juce::String::toHexString ((juce::int64) hash).paddedLeft ('0', 16);
}

juce::String LibraryManifest::digestOf (const juce::MemoryBlock& data)
{
    return digestOf (data.getData(), data.getSize());
}

juce::MemoryBlock LibraryManifest::toBytes() const
{
    juce::String text = manifestHeader + version + "\n";

    for (const auto& [path, digest] : digests)
        text << digest << " " << path << "\n";

    // The closing digest covers the header and every entry line, newlines included, so fromBytes
    // can recompute it over the same bytes.
    const auto digest = digestOf (text.toRawUTF8(), text.getNumBytesAsUTF8());
    text << manifestEnd << digest << "\n";
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

std::optional<LibraryManifest> LibraryManifest::fromBytes (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*> (bytes.getData());

    // Lines of text and nothing else: a NUL would end the text early and leave a list behind it.
    const auto isTextByte = [] (char c) { return c == '\n' || ((unsigned char) c >= 0x20 && c != 0x7f); };

    if (bytes.getSize() > maxBytes || ! FileSafety::isValidUtf8 (data, bytes.getSize())
        || ! std::all_of (data, data + bytes.getSize(), isTextByte))
        return std::nullopt;

    // The last line holds the digest of everything before it.
    const auto text = juce::String::fromUTF8 (data, (int) bytes.getSize());
    // Trailing newlines are trimmed first so that the search finds the newline before the last
    // line; endLine is the start of that line, and 0 when there is only one line.
    const auto endLine = text.trimCharactersAtEnd ("\n").lastIndexOfChar ('\n') + 1;
    const auto body = text.substring (0, endLine);

    if (endLine <= 0 || ! text.endsWithChar ('\n')
        || text.substring (endLine) != manifestEnd + digestOf (body.toRawUTF8(), body.getNumBytesAsUTF8()) + "\n")
        return std::nullopt;

    auto lines = juce::StringArray::fromLines (body);
    lines.removeEmptyStrings (false);

    if (lines.isEmpty() || ! lines[0].startsWith (manifestHeader))
        return std::nullopt;

    LibraryManifest manifest;
    manifest.version = lines[0].substring ((int) strlen (manifestHeader));

    for (int i = 1; i < lines.size(); ++i)
    {
        const auto digest = lines[i].upToFirstOccurrenceOf (" ", false, false);
        const auto path = lines[i].fromFirstOccurrenceOf (" ", false, false);

        // A second line for the same path fails emplace, and the whole list is refused.
        if (! isDigestText (digest) || ! isLibraryPath (path) || ! manifest.digests.emplace (path, digest).second)
            return std::nullopt;
    }

    return manifest;
}
