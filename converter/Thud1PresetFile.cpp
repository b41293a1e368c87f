/*
 * Parses a Thud1 preset in stages and raises the status as each part is found whole: first the
 * magic, then the header and values, then the name record. read loads a regular file of bounded
 * size and passes the bytes to fromBytes, which reads nothing outside the buffer it is given. Each
 * failing check returns the result as far as it got, so a file whose name record is cut still
 * keeps its values.
 */
#include "converter/Thud1PresetFile.h"
#include "files/FileSafety.h"

#include <cstring>

namespace
{
constexpr juce::int64 headerSize = 24;
constexpr juce::int64 valueCountOffset = 20;
constexpr juce::int64 nameRecordSize = 20;   // codes, unused bytes and L, before the name

juce::int32 readInt32 (const juce::uint8* bytes, juce::int64 offset)
{
    // The unsigned word is cast to int32, so counts and lengths with the top bit set come out
    // negative, and the callers' "< 0" checks reject them.
    return (juce::int32) juce::ByteOrder::littleEndianInt (bytes + offset);
}

float readFloat32 (const juce::uint8* bytes, juce::int64 offset)
{
    const auto raw = juce::ByteOrder::littleEndianInt (bytes + offset);
    // The bits of the word are copied into the float, not converted, so the stored bit pattern is
    // kept exactly.
    float value;
    std::memcpy (&value, &raw, sizeof (value));
    return value;
}

/** The name's bytes as text; bytes that are not UTF-8 are taken one character each. */
juce::String decodeName (const juce::uint8* bytes, size_t length)
{
    const auto* text = reinterpret_cast<const char*> (bytes);

    // A zero byte sends the name to the byte-per-character path even when the bytes are valid
    // UTF-8.
    const auto hasZero = std::memchr (bytes, 0, length) != nullptr;

    if (! hasZero && juce::CharPointer_UTF8::isValidString (text, (int) length))
        return juce::String::fromUTF8 (text, (int) length);

    // A zero byte would end the text early: it becomes a replacement character.
    juce::String result;
    // Space is reserved up front, so the loop does not regrow the string for each byte.
    result.preallocateBytes (length * 2);

    for (size_t i = 0; i < length; ++i)
        result += juce::String::charToString (bytes[i] == 0 ? (juce::juce_wchar) 0xfffd : (juce::juce_wchar) bytes[i]);

    return result;
}
}

juce::String readFourCharCode (const void* bytes)
{
    const auto* b = static_cast<const juce::uint8*> (bytes);
    juce::String code;

    for (int i = 0; i < 4; ++i)
        code += juce::String::charToString ((juce::juce_wchar) b[i]);

    return code;
}

Thud1PresetFile Thud1PresetFile::read (const juce::File& file, const std::function<bool()>& shouldStop)
{
    juce::MemoryBlock data;

    // Any failure of the guarded read, including a stop request or a file over maximumFileSize,
    // gives unreadable and leaves every other field empty.
    if (! FileSafety::readRegularFile (file, data, (size_t) maximumFileSize, shouldStop))
    {
        Thud1PresetFile result;
        result.status = Status::unreadable;
        return result;
    }

    return fromBytes (data.getData(), data.getSize());
}

Thud1PresetFile Thud1PresetFile::fromBytes (const void* data, size_t byteCount)
{
    Thud1PresetFile result;
    const auto* bytes = static_cast<const juce::uint8*> (data);
    const auto size = (juce::int64) byteCount;

    // With fewer than four bytes or a different magic, the result keeps its default status,
    // notThud1.
    if (size < 4 || std::memcmp (bytes, "PHXF", 4) != 0)
        return result;

    // From here on the file is a Thud1 preset, so each early return reports how far parsing got.
    result.status = Status::damaged;

    if (size < headerSize)
        return result;

    result.formatCode = readFourCharCode (bytes + 8);
    const juce::int64 count = readInt32 (bytes, valueCountOffset);

    // The check is done in 64 bits. A count of 2147483647 gives 24 + 8589934588, which is past any
    // real buffer, so an oversized count never reaches resize.
    if (count < 0 || headerSize + 4 * count > size)
        return result;

    result.values.resize ((size_t) count);

    for (juce::int64 i = 0; i < count; ++i)
        result.values[(size_t) i] = readFloat32 (bytes, headerSize + 4 * i);

    // The values are complete at this point, and only the name record can still fail.
    result.status = Status::nameCut;
    const auto record = headerSize + 4 * count;

    if (record + nameRecordSize > size)
        return result;

    result.firstNameCode = readFourCharCode (bytes + record);
    // The second code starts 12 bytes into the record, after the first code and eight skipped
    // bytes.
    result.secondNameCode = readFourCharCode (bytes + record + 12);
    const juce::int64 nameLength = readInt32 (bytes, record + 16);

    // A length of 0 passes this check and gives an empty name with status complete.
    if (nameLength < 0 || record + nameRecordSize + nameLength > size)
        return result;

    result.clickName = decodeName (bytes + record + nameRecordSize, (size_t) nameLength);
    result.status = Status::complete;
    return result;
}
