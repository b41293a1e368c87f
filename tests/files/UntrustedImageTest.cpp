/*
 * Tests UntrustedImage against pictures built by the test data helpers. Each test feeds bytes to
 * decode, readHeader or decodeBase64 and checks the result: the bounds, a null or invalid image,
 * or single pixels. The cases cover decoding of small PNG, JPEG and GIF files and refusing
 * oversized, unknown, cut or hostile input. They also cover GIF interlacing and transparency,
 * base64 count checks and a JPEG scan-count limit. Two file-local helpers rewrite a generated
 * JPEG's marker segments so that its header passes but its data fails.
 */
#include <gtest/gtest.h>

#include "files/UntrustedImage.h"
#include "online/OnlineTestData.h"
#include "support/JpegTestData.h"

using thud::test::JpegTestData;
using thud::test::OnlineTestData;

TEST (UntrustedImage, DecodesSmallPicturesOfEachFormat)
{
    const auto png = OnlineTestData::png (8, 6);
    const auto jpeg = OnlineTestData::jpeg (16, 9);
    const auto gif = OnlineTestData::gif (2, 2, 2, 2);

    EXPECT_EQ (UntrustedImage::decode (png).getBounds(), juce::Rectangle<int> (8, 6));
    EXPECT_EQ (UntrustedImage::decode (jpeg).getBounds(), juce::Rectangle<int> (16, 9));

    // readHeader reports the size through these out parameters and returns the format it
    // recognised, so both are checked after each call.
    int w = 0, h = 0;
    EXPECT_EQ (UntrustedImage::readHeader (jpeg.getData(), jpeg.getSize(), w, h), UntrustedImage::Format::jpeg);
    EXPECT_EQ (w, 16);
    EXPECT_EQ (h, 9);
    EXPECT_EQ (UntrustedImage::readHeader (gif.getData(), gif.getSize(), w, h), UntrustedImage::Format::gif);
    EXPECT_EQ (w, 2);
    EXPECT_EQ (h, 2);

    // Every pixel is written as a literal code, so the whole LZW path runs and not just the
    // header.
    const auto whole = OnlineTestData::gifWithCodes (2, 2, OnlineTestData::gifLiterals ({ 0, 1, 1, 0 }));
    EXPECT_EQ (UntrustedImage::decode (whole).getBounds(), juce::Rectangle<int> (2, 2));
}

TEST (UntrustedImage, RefusesBombsAndStrangersBeforeDecoding)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
    };
    // A null image is the refusal signal for each case. "One pixel too wide" puts 1025 against a
    // 1024 side limit. The 68-byte PNG carries no pixel data, so only its claimed size can refuse
    // it.
    const Case cases[] = {
        { "68-byte PNG claiming 900000 x 900000", OnlineTestData::pngClaiming (900000, 900000, 0) },
        { "PNG claiming 20000 x 20000", OnlineTestData::pngClaiming (20000, 20000, 200000) },
        { "PNG one pixel too wide", OnlineTestData::pngClaiming (1025, 1, 10) },
        { "GIF whose frame is 60000 x 60000", OnlineTestData::gif (1, 1, 60000, 60000) },
        { "GIF with an empty screen", OnlineTestData::gif (0, 0, 1, 1) },
        { "JPEG of 2000 x 10", OnlineTestData::jpeg (2000, 10) },
        { "no signature", juce::MemoryBlock ("hello world, no picture here", 28) },
        { "empty", juce::MemoryBlock() },
        { "more than 256 KB", juce::MemoryBlock (UntrustedImage::maxBytes + 1, true) },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (UntrustedImage::decode (c.bytes).isNull()) << c.name;

    // Keeps the bomb tiny, so its refusal must come from the header claim and not from the input's
    // length.
    EXPECT_LT (OnlineTestData::pngClaiming (900000, 900000, 0).getSize(), 70u);
}

TEST (UntrustedImage, HostileGifsAreRefusedOrDecodedWithinTheirBuffers)
{
    // Each within every size limit; a reader that trusts the codes writes or reads outside
    // its buffers on them (the sanitizer build stops there).
    const auto ones = OnlineTestData::gifLiterals (std::vector<int> (64 * 64, 1));
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
    };
    // With 8-bit indices, code 256 is clear and 257 is end. The initial table holds 258 entries,
    // so a first code of 416 or 511 points past it. The last gifWithCodes argument cuts the file
    // to that many bytes.
    const Case cases[] = {
        { "1024 x 1024, cut inside its first data block", OnlineTestData::cutGif() },
        { "codes looping in the code table", OnlineTestData::codeTableLoopGif() },
        { "cut after its frame's header", OnlineTestData::gifWithCodes (64, 64, ones, false, {}, -1, 792) },
        { "cut inside its last data block", OnlineTestData::gifWithCodes (64, 64, ones, false, {}, -1, 4000) },
        { "first code beyond the table", OnlineTestData::gifWithCodes (64, 64, { 4000 % 512, 511, 257 }) },
        { "codes only clears", OnlineTestData::gifWithCodes (64, 64, std::vector<int> (3000, 256)) },
        { "end code at once", OnlineTestData::gifWithCodes (64, 64, { 257 }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto picture = UntrustedImage::decode (c.bytes);
        // Refusal and a picture of the claimed size both pass. The check is that decoding stays
        // inside its buffers, not that a picture comes out.
        EXPECT_TRUE (picture.isNull() || picture.getBounds() == juce::Rectangle<int> (64, 64)
                     || picture.getBounds() == juce::Rectangle<int> (1024, 1024));
    }

    EXPECT_LT (OnlineTestData::codeTableLoopGif().getSize(), 900u);
    // The exact size pins where the cut falls inside the first data block.
    EXPECT_EQ (OnlineTestData::cutGif().getSize(), 802u);
}

TEST (UntrustedImage, GifsGiveTheirFirstFrameWithItsTransparencyInterlacedOrNot)
{
    // 5 x 11: row y of index y % 3, but column 0 of index 3.
    const std::vector<juce::Colour> colours { juce::Colours::red, juce::Colours::lime, juce::Colours::blue, juce::Colours::white };
    // Column 0 uses index 3: white, or fully transparent when index 3 is the transparent one. The
    // other columns repeat red, lime and blue down the rows. For example, (2, 4) gives 4 % 3 = 1,
    // lime.
    const auto expected = [&] (int x, int y, bool clear) {
        return x == 0 ? (clear ? juce::Colour (0x00000000) : colours[3]) : colours[(size_t) (y % 3)];
    };

    for (const bool interlaced : { false, true })
        for (const int transparent : { -1, 3 })
        {
            SCOPED_TRACE (juce::String (interlaced ? "interlaced" : "in order") + ", transparent " + juce::String (transparent));
            std::vector<int> indices;
            // Interlaced indices are stored in the GIF pass order. For 11 rows that is rows 0 and
            // 8, then row 4, then rows 2, 6 and 10, then the odd rows. The decoder must therefore
            // put each row back in its place.
            for (const auto& [first, step] : interlaced ? std::vector<std::pair<int, int>> { { 0, 8 }, { 4, 8 }, { 2, 4 }, { 1, 2 } }
                                                        : std::vector<std::pair<int, int>> { { 0, 1 } })
                for (int y = first; y < 11; y += step)
                    for (int x = 0; x < 5; ++x)
                        indices.push_back (x == 0 ? 3 : y % 3);

            auto bytes = OnlineTestData::gifWithCodes (5, 11, OnlineTestData::gifLiterals (indices), interlaced, colours, transparent);

            // A second frame is never read, whatever it holds.
            bytes.setSize (bytes.getSize() - 1);
            // The last byte is dropped and a second image descriptor with its own data is
            // appended. The result must still be the first frame alone.
            const juce::uint8 second[] = { 0x2c, 0, 0, 0, 0, 0x60, 0xea, 0x60, 0xea, 0, 8, 0xff, 1, 2, 3 };
            bytes.append (second, sizeof (second));

            const auto picture = UntrustedImage::decode (bytes);
            // ASSERT stops the test here, so the pixel loop never reads a picture of the wrong
            // size.
            ASSERT_EQ (picture.getBounds(), juce::Rectangle<int> (5, 11));

            for (int y = 0; y < 11; ++y)
                for (int x = 0; x < 5; ++x)
                    ASSERT_EQ (picture.getPixelAt (x, y), expected (x, y, transparent == 3)) << x << ", " << y;
        }
}

TEST (UntrustedImage, Base64CountsAreCheckedBeforeAnythingIsAllocated)
{
    const auto png = OnlineTestData::png (3, 3);
    const auto good = png.toBase64Encoding();

    struct Case
    {
        juce::String text;
        bool ok;
    };
    // The text is "count.base64", where the count is the number of decoded bytes. The 262145 case
    // is one byte over maxBytes and carries (262145 * 8 + 5) / 6 characters, enough data, so only
    // the count refuses it. A zero count, leading space, missing dot or bad character is also
    // refused.
    const Case cases[] = {
        { good, true },
        { "-1.AAAA", false },   // juce would try to allocate SIZE_MAX bytes
        { "999999999.AAAA", false },
        { "262145." + juce::String::repeatedString ("A", (262145 * 8 + 5) / 6), false },
        { "0.", false },
        { "4.AAA", false },   // four bytes need six characters
        { "3.AA!A", false },
        { " 3.AAAA", false },
        { "3AAAA", false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        juce::MemoryBlock bytes;
        EXPECT_EQ (UntrustedImage::decodeBase64 (c.text, bytes), c.ok) << c.text.substring (0, 20);
    }

    juce::MemoryBlock decoded;
    ASSERT_TRUE (UntrustedImage::decodeBase64 (good, decoded));
    // The accepted text must round-trip to the original PNG bytes.
    EXPECT_EQ (decoded, png);
}

TEST (UntrustedImage, AJpegWithMoreScansThanARealOneIsRefusedBeforeDecoding)
{
    // Within every byte and size limit, and about 20 s of one core in the decoder.
    const auto flood = JpegTestData::scanFlood (1024, 21662);
    ASSERT_EQ (flood.getSize(), UntrustedImage::maxBytes);
    int w = 0, h = 0;
    EXPECT_EQ (UntrustedImage::readHeader (flood.getData(), flood.getSize(), w, h), UntrustedImage::Format::none);
    EXPECT_TRUE (UntrustedImage::decode (flood).isNull());

    const auto photograph = JpegTestData::photographLike (320, 240);
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        juce::Rectangle<int> expected;
    };
    const Case cases[] = {
        { "progressive, ten scans", JpegTestData::encode (photograph, true), { 320, 240 } },
        { "baseline", JpegTestData::encode (photograph, false), { 320, 240 } },
        { "64 scans", JpegTestData::scanFlood (1024, 62), { 1024, 1024 } },
        { "65 scans", JpegTestData::scanFlood (1024, 63), {} },
        { "65 scans of one block", JpegTestData::scanFlood (8, 63), {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (UntrustedImage::decode (c.bytes).getBounds(), c.expected) << c.name;
}

/** The JPEG up to its first scan: a header and tables, no picture. */
static juce::MemoryBlock jpegWithoutScan (const juce::MemoryBlock& jpeg)
{
    // Walks marker segments from offset 2, just past the start marker. Each segment is 0xFF, a
    // marker and a big-endian length that counts itself. For example, a length of 16 at offset 2
    // puts the next marker at 20. The walk stops at start-of-scan (0xDA) or at a byte that is not
    // 0xFF.
    const auto* b = static_cast<const juce::uint8*> (jpeg.getData());
    size_t end = 2;

    // end + 4 < size keeps both length bytes inside the block before they are read.
    while (end + 4 < jpeg.getSize() && b[end] == 0xff && b[end + 1] != 0xda)
        end += 2 + (size_t) ((b[end + 2] << 8) | b[end + 3]);

    return { b, end };
}

/** Every code count of every Huffman table set to 255: more codes than 16 bits can hold. */
static juce::MemoryBlock brokenJpegTables (juce::MemoryBlock jpeg)
{
    auto* b = static_cast<juce::uint8*> (jpeg.getData());

    for (size_t i = 2; i + 4 < jpeg.getSize() && b[i] == 0xff && b[i + 1] != 0xda;)
    {
        const auto length = (size_t) ((b[i + 2] << 8) | b[i + 3]);

        // In a DHT segment, i + 4 is the table's class-and-id byte and the 16 code counts follow
        // it. Setting each count to 255 claims more codes than any code length allows.
        if (b[i + 1] == 0xc4)
            for (size_t k = i + 5; k < i + 5 + 16 && k < jpeg.getSize(); ++k)
                b[k] = 0xff;

        i += 2 + length;
    }

    return jpeg;
}

TEST (UntrustedImage, APictureWhoseDataIsBrokenIsRefusedQuietly)
{
    // Headers that pass every check, data that the decoder finds broken half-way.
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
    };
    const Case cases[] = {
        { "PNG whose first row has filter type 9", OnlineTestData::pngClaiming (4, 4, 4 * 17, 9) },
        { "PNG with half its rows", OnlineTestData::pngClaiming (4, 4, 2 * 17) },
        { "PNG without pixel data", OnlineTestData::pngClaiming (4, 4, 0) },
        { "JPEG cut before its scan", jpegWithoutScan (OnlineTestData::jpeg (64, 48)) },
        { "JPEG whose Huffman tables are broken", brokenJpegTables (OnlineTestData::jpeg (64, 48)) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // isValid is checked rather than isNull: the header passes, so the refusal has to come
        // from the broken data.
        EXPECT_FALSE (UntrustedImage::decode (c.bytes).isValid());
    }

    // The same pictures whole, with the pixels they hold.
    const auto png = UntrustedImage::decode (OnlineTestData::pngClaiming (4, 4, 4 * 17));
    ASSERT_TRUE (png.isValid());
    // The same claimed rows, whole, decode to fully transparent black.
    EXPECT_EQ (png.getPixelAt (2, 2), juce::Colour (0x00000000));
    EXPECT_EQ (UntrustedImage::decode (OnlineTestData::png (8, 6)).getPixelAt (3, 3), juce::Colours::orange);
    const auto jpeg = UntrustedImage::decode (OnlineTestData::jpeg (64, 48));
    ASSERT_EQ (jpeg.getBounds(), juce::Rectangle<int> (64, 48));
    const auto teal = jpeg.getPixelAt (30, 20);
    // JPEG is lossy, so each channel is allowed to differ from teal by up to 3.
    EXPECT_NEAR (teal.getRed(), juce::Colours::teal.getRed(), 3);
    EXPECT_NEAR (teal.getGreen(), juce::Colours::teal.getGreen(), 3);
    EXPECT_NEAR (teal.getBlue(), juce::Colours::teal.getBlue(), 3);
}
