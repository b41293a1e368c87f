#pragma once

#include <juce_graphics/juce_graphics.h>
#include <string>
#include <vector>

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

    /** A GIF of one frame (after a graphics control extension naming the transparent index,
        when there is one) with a table of 256 colours, index i being colours[i] (black past
        the list), whose LZW data is the codes as given, each written 9 bits wide (minimum
        code size 8: 256 clears, 257 ends, a decoder keeps reading 9 bits up to entry 511),
        in sub-blocks of 255 bytes. keep: how many bytes of the file are kept (a cut one). */
    static juce::MemoryBlock gifWithCodes (int width, int height, const std::vector<int>& codes, bool interlaced = false,
                                           const std::vector<juce::Colour>& colours = {}, int transparent = -1,
                                           size_t keep = std::string::npos)
    {
        juce::MemoryOutputStream out;
        out.write ("GIF89a", 6);
        out.writeShort ((short) width);
        out.writeShort ((short) height);
        const juce::uint8 screen[] = { 0x87, 0, 0 };
        out.write (screen, sizeof (screen));

        for (int i = 0; i < 256; ++i)
        {
            const auto c = i < (int) colours.size() ? colours[(size_t) i] : juce::Colours::black;
            out.writeByte ((char) c.getRed());
            out.writeByte ((char) c.getGreen());
            out.writeByte ((char) c.getBlue());
        }

        if (transparent >= 0)
        {
            const juce::uint8 control[] = { 0x21, 0xf9, 4, 1, 0, 0, (juce::uint8) transparent, 0 };
            out.write (control, sizeof (control));
        }

        out.writeByte (0x2c);
        out.writeShort (0);
        out.writeShort (0);
        out.writeShort ((short) width);
        out.writeShort ((short) height);
        out.writeByte (interlaced ? 0x40 : 0);
        out.writeByte (8);

        juce::MemoryBlock data;
        juce::uint32 bits = 0;
        int count = 0;

        for (auto code : codes)
        {
            bits |= (juce::uint32) (code & 0x1ff) << count;

            for (count += 9; count >= 8; count -= 8, bits >>= 8)
                data.append (&bits, 1);
        }

        if (count > 0)
            data.append (&bits, 1);

        for (size_t i = 0; i < data.getSize(); i += 255)
        {
            const auto n = juce::jmin ((size_t) 255, data.getSize() - i);
            out.writeByte ((char) n);
            out.write (static_cast<const char*> (data.getData()) + i, n);
        }

        out.writeByte (0);
        out.writeByte (0x3b);
        auto file = out.getMemoryBlock();

        if (keep < file.getSize())
            file.setSize (keep);

        return file;
    }

    /** The codes of a picture of these indices, one literal each, a clear code every 200
        (so every code stays 9 bits wide), then the end code. */
    static std::vector<int> gifLiterals (const std::vector<int>& indices)
    {
        std::vector<int> codes { 256 };

        for (size_t i = 0; i < indices.size(); ++i)
        {
            if (i > 0 && i % 200 == 0)
                codes.push_back (256);

            codes.push_back (indices[i]);
        }

        codes.push_back (257);
        return codes;
    }

    /** A 64 x 64 GIF of 847 bytes whose codes make entry 259's prefix 300 and entry 300's
        prefix 259, then ask for 259: a decoder that follows prefixes without a bound never
        ends that walk. (A code beyond the next free entry gives that entry the code itself
        as its prefix in a decoder that takes such codes.) */
    static juce::MemoryBlock codeTableLoopGif()
    {
        std::vector<int> codes { 256, 0, 300, 301 };
        codes.insert (codes.end(), 39, 0);       // entries 260 to 298
        for (auto code : { 259, 0, 259, 257 })   // entry 299, entry 300 after 259, then the loop
            codes.push_back (code);
        return gifWithCodes (64, 64, codes);
    }

    /** A 1024 x 1024 GIF cut inside its first data block. */
    static juce::MemoryBlock cutGif()
    {
        return gifWithCodes (1024, 1024, gifLiterals (std::vector<int> (2000, 1)), false, {}, -1, 802);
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
