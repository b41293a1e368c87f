/*
 * Checks that a library manifest (a version plus a map from library paths to content digests)
 * comes back unchanged from toBytes() and fromBytes(). It also checks that fromBytes() returns no
 * value for any text that is not a whole list as written. The refusal cases are built from a
 * sample's serialized text. A resealing helper appends a fresh "end" line with the body's digest,
 * so header, path and format checks are tested apart from the seal.
 */
#include "files/LibraryManifest.h"

#include <gtest/gtest.h>

namespace
{
// Two entries: a path with spaces, parentheses and an accented letter, and a path with "@" whose
// digest is of zero bytes. Odd names and empty content both go through the round trip.
LibraryManifest sampleManifest()
{
    LibraryManifest manifest;
    manifest.version = "1.2.0";
    // CharPointer_UTF8 makes the escaped bytes read as UTF-8, giving a key with a real accented
    // character.
    manifest.digests[juce::String (juce::CharPointer_UTF8 ("presets/Factory/Deep Kicks/B\xc3\xb6se (soft).preset"))] = LibraryManifest::digestOf ("<preset/>", 9);
    manifest.digests["GUI/Default/layout@2.xml"] = LibraryManifest::digestOf ("", 0);
    return manifest;
}

// Raw UTF-8 bytes without a terminating NUL, so the block's size is the byte count, not the
// character count.
juce::MemoryBlock bytesOf (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}
}

// What is written reads back as it was, names with spaces and accents included.
TEST (LibraryManifest, ReadsBackWhatItWrote)
{
    const auto read = LibraryManifest::fromBytes (sampleManifest().toBytes());
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (read->version, "1.2.0");
    EXPECT_EQ (read->digests, sampleManifest().digests);
    // Two inputs of equal length that differ in one byte must give different digests.
    EXPECT_NE (LibraryManifest::digestOf ("<preset/>", 9), LibraryManifest::digestOf ("<preset/ ", 9));
}

// Anything but a whole list as written is refused as a whole: a later version then treats
// every differing file as the user's instead of replacing it.
TEST (LibraryManifest, RefusesAListItDidNotWriteWhole)
{
    const auto text = sampleManifest().toBytes().toString();
    // The trailing newline is trimmed first, so lastIndexOfChar finds the break before the last
    // line; text.substring (0, lastLine) is then everything but that line.
    const auto lastLine = text.trimCharactersAtEnd ("\n").lastIndexOfChar ('\n') + 1;
    // Appends an "end" line with the digest of the body's UTF-8 bytes, so a case built with it is
    // refused only for what its body holds.
    const auto resealed = [] (const juce::String& body) {
        return body + "end " + LibraryManifest::digestOf (body.toRawUTF8(), body.getNumBytesAsUTF8()) + "\n";
    };

    // Puts raw bytes between two texts, since a juce::String cannot carry an embedded NUL.
    const auto withBytes = [] (const juce::String& before, const char* bytes, size_t size, const juce::String& after) {
        auto block = bytesOf (before);
        block.append (bytes, size);
        block.append (after.toRawUTF8(), after.getNumBytesAsUTF8());
        return block;
    };

    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
    } cases[] = {
        { "empty", bytesOf ({}) },
        { "cut short", bytesOf (text.dropLastCharacters (3)) },
        { "without its last line", bytesOf (text.substring (0, lastLine)) },
        { "a digit changed", bytesOf (text.replaceFirstOccurrenceOf ("9:", "8:")) },
        { "a line added", bytesOf (text.substring (0, lastLine) + "9:0000000000000000 extra.preset\n" + text.substring (lastLine)) },
        { "another header", bytesOf (resealed ("thud other list 1.2.0\n")) },
        { "a path leaving the library", bytesOf (resealed ("thud factory library 1.2.0\n9:0000000000000000 ../x.preset\n")) },
        { "a path named twice", bytesOf (resealed ("thud factory library 1.2.0\n9:0000000000000000 a.preset\n1:0000000000000000 a.preset\n")) },
        { "a digest of another form", bytesOf (resealed ("thud factory library 1.2.0\n9:00 a.preset\n")) },
        // Whole text: nothing may hide behind a NUL, and no line holds a control character.
        { "a NUL after its last line", withBytes (text, "\0", 1, "9:0000000000000000 extra.preset\n") },
        { "a NUL as its last byte", withBytes (text, "\0", 1, {}) },
        { "a control character in the header", bytesOf (resealed ("thud factory library 1.2.0\x01\n")) },
        { "a carriage return", bytesOf (resealed ("thud factory library 1.2.0\r\n")) },
    };

    // Every case must be refused outright, with no partial result.
    for (const auto& c : cases)
        EXPECT_FALSE (LibraryManifest::fromBytes (c.bytes).has_value()) << c.name;

    EXPECT_TRUE (LibraryManifest::fromBytes (bytesOf (resealed ("thud factory library 1.2.0\n9:0000000000000000 a.preset\n"))))
        << "the resealing itself is sound";
}
