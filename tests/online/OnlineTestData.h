#pragma once

#include <juce_graphics/juce_graphics.h>
#include <string>

namespace thud::test
{
/** Pictures, picture-shaped traps and hostile documents for the online tests. */
struct OnlineTestData
{
    /** One JSON object of short distinct keys ("k0":0,"k1":0,...), at least minBytes long:
        1 MB holds about 96 000 keys. */
    static std::string manyKeysObject (size_t minBytes)
    {
        std::string text = "{";

        for (int i = 0; text.size() < minBytes; ++i)
            text += (i > 0 ? ",\"k" : "\"k") + std::to_string (i) + "\":0";

        return text + "}";
    }

    /** News caches of at most size bytes that pass every check of the reader, in the shapes
        that cost it most. */
    enum class CacheShape
    {
        nestedEmptyObjects,   ///< [[{},{},...],[{},...],...]: arrays of 100 000 empty objects
        fiftyLongTexts,       ///< 50 announcements whose descriptions fill the size
        oneLongText,          ///< one announcement whose description is the whole size
        oneLongBellText,      ///< the same made of juce::JSON's "\a" escapes
    };

    static std::string largestCache (CacheShape shape, size_t size)
    {
        std::string text;

        switch (shape)
        {
            case CacheShape::nestedEmptyObjects:
            {
                std::string inner = "[{}";
                for (int i = 1; i < 100000; ++i)
                    inner += ",{}";
                inner += "]";

                text = "[" + inner;
                while (text.size() + inner.size() + 2 <= size)
                    text += "," + inner;
                return text + "]";
            }

            case CacheShape::fiftyLongTexts:
            {
                const auto length = size / 50 - 64;
                text = "[";
                for (int i = 0; i < 50; ++i)
                    text += (i > 0 ? ",{\"id\":" : "{\"id\":") + std::to_string (i) + ",\"description\":\"" + std::string (length, 'd') + "\"}";
                return text + "]";
            }

            case CacheShape::oneLongText:
                return "[{\"id\":1,\"description\":\"" + std::string (size - 64, 'd') + "\"}]";

            case CacheShape::oneLongBellText:
                text = "[{\"id\":1,\"description\":\"";
                for (size_t i = 0; i < (size - 64) / 2; ++i)
                    text += "\\a";
                return text + "\"}]";
        }

        return text;
    }

    /** A news cache of count announcements, each with a stored PNG of side x side pixels
        (a different colour each, so none compresses to the same bytes). */
    static juce::String pictureCache (int count, int side)
    {
        juce::String text = "[";

        for (int i = 0; i < count; ++i)
            text << (i > 0 ? "," : "") << "{\"id\":" << i << ",\"title\":\"News " << i << "\",\"small_image_data\":\""
                 << png (side, side, juce::Colour ((juce::uint32) (0xff102030 + i * 0x030507))).toBase64Encoding() << "\"}";

        return text + "]";
    }

    static juce::MemoryBlock png (int width, int height, juce::Colour colour = juce::Colours::orange)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        image.clear (image.getBounds(), colour);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    static juce::MemoryBlock jpeg (int width, int height)
    {
        juce::Image image (juce::Image::RGB, width, height, true);
        image.clear (image.getBounds(), juce::Colours::teal);
        juce::MemoryOutputStream out;
        juce::JPEGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    /** A GIF whose header says width x height for the screen and frameWidth x frameHeight for its one frame. */
    static juce::MemoryBlock gif (int width, int height, int frameWidth, int frameHeight)
    {
        juce::MemoryOutputStream out;
        out.write ("GIF89a", 6);
        out.writeShort ((short) width);
        out.writeShort ((short) height);
        const juce::uint8 screen[] = { 0x80, 0, 0, 0, 0, 0, 255, 255, 255 };   // two-colour table
        out.write (screen, sizeof (screen));
        out.writeByte (0x2c);
        out.writeShort (0);
        out.writeShort (0);
        out.writeShort ((short) frameWidth);
        out.writeShort ((short) frameHeight);
        const juce::uint8 data[] = { 0, 2, 2, 0x44, 0x01, 0, 0x3b };
        out.write (data, sizeof (data));
        return out.getMemoryBlock();
    }

    /** A PNG that claims width x height; its picture data is a little compressed nothing. */
    /** A PNG whose pixel data is zeroBytes of zeros, but for its first byte (the first row's filter type). */
    static juce::MemoryBlock pngClaiming (juce::uint32 width, juce::uint32 height, size_t zeroBytes, juce::uint8 firstByte = 0)
    {
        juce::MemoryOutputStream out;
        const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
        out.write (signature, sizeof (signature));

        juce::MemoryOutputStream header;
        header.writeIntBigEndian ((int) width);
        header.writeIntBigEndian ((int) height);
        const juce::uint8 rest[] = { 8, 6, 0, 0, 0 };
        header.write (rest, sizeof (rest));
        writeChunk (out, "IHDR", header.getMemoryBlock());

        if (zeroBytes > 0)
        {
            juce::MemoryOutputStream compressed;
            {
                juce::GZIPCompressorOutputStream zip (compressed, 9, 0);
                juce::MemoryBlock zeros (zeroBytes, true);
                zeros[0] = (char) firstByte;
                zip.write (zeros.getData(), zeros.getSize());
            }

            writeChunk (out, "IDAT", compressed.getMemoryBlock());
        }

        writeChunk (out, "IEND", {});
        return out.getMemoryBlock();
    }

    static juce::uint32 crc32 (const juce::uint8* data, size_t size, juce::uint32 crc = 0xffffffffu)
    {
        for (size_t i = 0; i < size; ++i)
        {
            crc ^= data[i];

            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }

        return crc;
    }

    static void writeChunk (juce::OutputStream& out, const char* type, const juce::MemoryBlock& data)
    {
        out.writeIntBigEndian ((int) data.getSize());
        juce::MemoryBlock typed (type, 4);
        typed.append (data.getData(), data.getSize());
        out.write (typed.getData(), typed.getSize());
        const auto crc = crc32 (static_cast<const juce::uint8*> (typed.getData()), typed.getSize()) ^ 0xffffffffu;
        out.writeIntBigEndian ((int) crc);
    }
};
}
