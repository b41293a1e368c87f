#include "files/UntrustedImage.h"

#include <csetjmp>
#include <cstdio>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace
{
using Format = UntrustedImage::Format;

int bigEndian16 (const juce::uint8* b) noexcept { return (b[0] << 8) | b[1]; }
int littleEndian16 (const juce::uint8* b) noexcept { return b[0] | (b[1] << 8); }

juce::uint32 bigEndian32 (const juce::uint8* b) noexcept
{
    return ((juce::uint32) b[0] << 24) | ((juce::uint32) b[1] << 16) | ((juce::uint32) b[2] << 8) | b[3];
}

Format readPng (const juce::uint8* b, size_t n, int& w, int& h)
{
    static const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };

    if (n < 24 || memcmp (b, signature, sizeof (signature)) != 0 || memcmp (b + 12, "IHDR", 4) != 0)
        return Format::none;

    const auto width = bigEndian32 (b + 16), height = bigEndian32 (b + 20);

    if (width > 0x7fffffff || height > 0x7fffffff)
        return Format::none;

    w = (int) width;
    h = (int) height;
    return Format::png;
}

/** The scans (start-of-scan markers) from the byte at i on, up to the end of the picture or
    of the bytes, walking the marker segments and skipping each scan's coded data. Every scan
    of a progressive picture is a pass of the decoder over all its blocks: the count bounds
    its work before it starts. */
int countJpegScans (const juce::uint8* b, size_t n, size_t i)
{
    int scans = 0;

    while (i + 1 < n)
    {
        if (b[i] != 0xff)
        {
            ++i;   // coded data
            continue;
        }

        const auto marker = b[i + 1];

        // A stuffed zero, a restart marker or a fill byte is coded data or padding.
        if (marker == 0x00 || marker == 0xff || (marker >= 0xd0 && marker <= 0xd7))
        {
            i += marker == 0xff ? 1 : 2;
            continue;
        }

        if (marker == 0xd9)
            break;

        i += 2;

        if (marker == 0x01 || marker == 0xd8)
            continue;

        if (i + 2 > n)
            break;

        if (marker == 0xda)
            ++scans;

        // The segment's own bytes may hold anything; the coded data after a scan's header is
        // walked byte by byte.
        i += juce::jmax ((size_t) 2, (size_t) bigEndian16 (b + i));
    }

    return scans;
}

Format readJpeg (const juce::uint8* b, size_t n, int& w, int& h)
{
    if (n < 4 || b[0] != 0xff || b[1] != 0xd8 || b[2] != 0xff)
        return Format::none;

    // Walks the marker segments up to the first frame header, as the decoder does.
    size_t i = 2;

    while (i < n)
    {
        if (b[i] != 0xff)
            return Format::none;

        while (i < n && b[i] == 0xff)
            ++i;

        if (i >= n)
            return Format::none;

        const auto marker = b[i++];

        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8))
            continue;

        if (marker == 0xd9 || marker == 0xda || i + 2 > n)
            return Format::none;

        const auto length = (size_t) bigEndian16 (b + i);

        if (length < 2)
            return Format::none;

        const bool isFrameHeader = marker >= 0xc0 && marker <= 0xcf
            && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;

        if (isFrameHeader)
        {
            if (length < 7 || i + 7 > n)
                return Format::none;

            h = bigEndian16 (b + i + 3);
            w = bigEndian16 (b + i + 5);
            return countJpegScans (b, n, i + length) <= UntrustedImage::maxJpegScans ? Format::jpeg : Format::none;
        }

        i += length;
    }

    return Format::none;
}

Format readGif (const juce::uint8* b, size_t n, int& w, int& h)
{
    if (n < 13 || (memcmp (b, "GIF87a", 6) != 0 && memcmp (b, "GIF89a", 6) != 0))
        return Format::none;

    const int screenWidth = littleEndian16 (b + 6), screenHeight = littleEndian16 (b + 8);

    if (screenWidth == 0 || screenHeight == 0)
        return Format::none;

    size_t i = 13;

    if ((b[10] & 0x80) != 0)
        i += 3u * (2u << (b[10] & 7));

    // The decoder sizes its image by the first frame, so that is the one to check.
    while (i < n)
    {
        const auto block = b[i++];

        if (block == 0x2c)
        {
            if (i + 9 > n)
                return Format::none;

            w = littleEndian16 (b + i + 4);
            h = littleEndian16 (b + i + 6);
            return Format::gif;
        }

        if (block != 0x21 || i >= n)
            return Format::none;

        ++i;   // the extension's label

        for (;;)
        {
            if (i >= n)
                return Format::none;

            const auto size = b[i++];

            if (size == 0)
                break;

            i += size;
        }
    }

    return Format::none;
}

const char base64Alphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
}

UntrustedImage::Format UntrustedImage::readHeader (const void* data, size_t numBytes, int& width, int& height)
{
    width = height = 0;

    if (data == nullptr)
        return Format::none;

    auto* b = static_cast<const juce::uint8*> (data);

    for (auto* reader : { &readPng, &readJpeg, &readGif })
    {
        const auto format = reader (b, numBytes, width, height);

        if (format != Format::none)
            return format;
    }

    width = height = 0;
    return Format::none;
}

namespace
{
/*  JUCE's own PNG and JPEG readers, built against Debian's libpng and libjpeg, return from
    the libraries' fatal-error handlers, which neither library allows: a picture whose data
    is broken after a sound header (a bad filter byte, a bad Huffman table, a file cut short
    while it was copied) ends the process. The libraries are called here directly, with
    error handling they support. */

/** libpng's simplified reader keeps its own jump point: a broken picture is a failed read. */
juce::Image decodeUntrustedPng (const void* data, size_t numBytes, int width, int height)
{
    png_image png {};
    png.version = PNG_IMAGE_VERSION;

    if (png_image_begin_read_from_memory (&png, data, numBytes) == 0)
        return {};

    if ((int) png.width != width || (int) png.height != height)
    {
        png_image_free (&png);
        return {};
    }

    png.format = PNG_FORMAT_BGRA;   // JUCE's ARGB pixels as they lie in memory, alpha not yet applied
    juce::Image image (juce::Image::ARGB, width, height, false);
    bool read = false;

    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        read = pixels.pixelStride == 4
            && png_image_finish_read (&png, nullptr, pixels.data, (png_int_32) pixels.lineStride, nullptr) != 0;

        for (int y = 0; read && y < height; ++y)
        {
            auto* line = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));

            for (int x = 0; x < width; ++x)
                line[x].premultiply();
        }
    }

    png_image_free (&png);
    return read ? image : juce::Image();
}

struct UntrustedJpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;

    static void fail (j_common_ptr info) { std::longjmp (reinterpret_cast<UntrustedJpegErrors*> (info->err)->jump, 1); }
    static void quiet (j_common_ptr) {}
};

/** libjpeg's fatal errors jump back here. Everything with a destructor exists before the
    jump point, so the jump skips none. */
juce::Image decodeUntrustedJpeg (const void* data, size_t numBytes, int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, false);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    if (pixels.pixelStride != 3)
        return {};

    jpeg_decompress_struct jpeg {};
    UntrustedJpegErrors errors {};
    jpeg.err = jpeg_std_error (&errors.manager);
    errors.manager.error_exit = UntrustedJpegErrors::fail;
    errors.manager.output_message = UntrustedJpegErrors::quiet;

    if (setjmp (errors.jump) != 0)
    {
        jpeg_destroy_decompress (&jpeg);
        return {};
    }

    jpeg_create_decompress (&jpeg);
    jpeg_mem_src (&jpeg, static_cast<const unsigned char*> (data), (unsigned long) numBytes);
    jpeg_read_header (&jpeg, TRUE);

    if ((int) jpeg.image_width != width || (int) jpeg.image_height != height)
        UntrustedJpegErrors::fail (reinterpret_cast<j_common_ptr> (&jpeg));

    jpeg.out_color_space = JCS_EXT_BGR;   // JUCE's RGB pixels as they lie in memory
    jpeg_start_decompress (&jpeg);

    while (jpeg.output_scanline < jpeg.output_height)
    {
        JSAMPROW row = pixels.getLinePointer ((int) jpeg.output_scanline);
        jpeg_read_scanlines (&jpeg, &row, 1);
    }

    jpeg_finish_decompress (&jpeg);
    jpeg_destroy_decompress (&jpeg);
    return image;
}

/** The bytes giflib reads, handed out up to their end and no further. */
struct UntrustedGifInput
{
    const GifByteType* data;
    size_t size, position;

    static int read (GifFileType* gif, GifByteType* into, int wanted)
    {
        auto& in = *static_cast<UntrustedGifInput*> (gif->UserData);
        const auto n = juce::jmin ((size_t) juce::jmax (0, wanted), in.size - in.position);
        memcpy (into, in.data + in.position, n);
        in.position += n;
        return (int) n;
    }
};

struct GifCloser
{
    void operator() (GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile (gif, &error);
    }
};

/** The first frame through giflib, record by record (DGifSlurp would read every frame): the
    graphics control extension before it names its transparent colour, its rows may come
    interlaced. Any error giflib reports, in the records or in the picture data, refuses
    the picture. width and height are the first frame's, checked against the limits by the
    caller; giflib's own allocations are its state and colour tables. */
juce::Image decodeUntrustedGif (const void* data, size_t numBytes, int width, int height)
{
    UntrustedGifInput input { static_cast<const GifByteType*> (data), numBytes, 0 };
    int error = 0;
    const std::unique_ptr<GifFileType, GifCloser> gif (DGifOpen (&input, &UntrustedGifInput::read, &error));

    if (gif == nullptr)
        return {};

    int transparent = NO_TRANSPARENT_COLOR;

    for (;;)
    {
        GifRecordType record = UNDEFINED_RECORD_TYPE;

        if (DGifGetRecordType (gif.get(), &record) == GIF_ERROR || record != EXTENSION_RECORD_TYPE)
        {
            if (record != IMAGE_DESC_RECORD_TYPE)
                return {};

            break;
        }

        int code = 0;
        GifByteType* block = nullptr;

        if (DGifGetExtension (gif.get(), &code, &block) == GIF_ERROR)
            return {};

        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr)
        {
            GraphicsControlBlock control {};

            if (DGifExtensionToGCB (block[0], block + 1, &control) == GIF_OK)
                transparent = control.TransparentColor;
        }

        while (block != nullptr)
            if (DGifGetExtensionNext (gif.get(), &block) == GIF_ERROR)
                return {};
    }

    if (DGifGetImageDesc (gif.get()) == GIF_ERROR || gif->Image.Width != width || gif->Image.Height != height)
        return {};

    const auto* colours = gif->Image.ColorMap != nullptr ? gif->Image.ColorMap : gif->SColorMap;

    if (colours == nullptr || colours->Colors == nullptr)
        return {};

    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    std::vector<GifPixelType> line ((size_t) width);

    // Interlaced rows come every 8th from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
    const int starts[] = { 0, 4, 2, 1 }, steps[] = { 8, 8, 4, 2 };
    const int passes = gif->Image.Interlace ? 4 : 1;

    for (int pass = 0; pass < passes; ++pass)
    {
        for (int y = passes > 1 ? starts[pass] : 0; y<height; y += passes> 1 ? steps[pass] : 1)
        {
            if (DGifGetLine (gif.get(), line.data(), width) == GIF_ERROR)
                return {};

            auto* out = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));

            for (int x = 0; x < width; ++x)
            {
                const int index = line[(size_t) x];

                // A transparent pixel, or one past the table, stays clear.
                if (index != transparent && index < colours->ColorCount)
                {
                    const auto& c = colours->Colors[index];
                    out[x].setARGB (0xff, c.Red, c.Green, c.Blue);
                }
            }
        }
    }

    return image;
}
}

juce::Image UntrustedImage::decode (const void* data, size_t numBytes, const Limits& limits, Format only)
{
    if (numBytes == 0 || numBytes > limits.maxBytes)
        return {};

    int w = 0, h = 0;
    const auto format = readHeader (data, numBytes, w, h);
    const auto withinLimits = [&limits] (int width, int height) {
        return width >= 1 && height >= 1 && width <= limits.maxSide && height <= limits.maxSide
            && (juce::int64) width * height <= limits.maxPixels;
    };

    if (format == Format::none || (only != Format::none && format != only) || ! withinLimits (w, h))
        return {};

    // A GIF's screen is checked as well: it is the size the picture says it has.
    if (format == Format::gif
        && ! withinLimits (littleEndian16 (static_cast<const juce::uint8*> (data) + 6), littleEndian16 (static_cast<const juce::uint8*> (data) + 8)))
        return {};

    switch (format)
    {
        case Format::png: return decodeUntrustedPng (data, numBytes, w, h);
        case Format::jpeg: return decodeUntrustedJpeg (data, numBytes, w, h);
        case Format::gif: return decodeUntrustedGif (data, numBytes, w, h);
        case Format::none: break;
    }

    return {};
}

bool UntrustedImage::decodeBase64 (const juce::String& text, juce::MemoryBlock& result)
{
    result.reset();
    const auto dot = text.indexOfChar ('.');

    if (dot < 1 || dot > 7)
        return false;

    size_t count = 0;

    for (int i = 0; i < dot; ++i)
    {
        const auto c = text[i];

        if (c < '0' || c > '9')
            return false;

        count = count * 10 + (size_t) (c - '0');
    }

    if (count < 1 || count > maxBytes)
        return false;

    const auto characters = text.substring (dot + 1);

    if ((size_t) characters.length() != (count * 8 + 5) / 6
        || ! characters.containsOnly (base64Alphabet))
        return false;

    return result.fromBase64Encoding (text) && result.getSize() == count;
}

UntrustedImage::Format UntrustedImage::formatOfFileName (const juce::String& fileName)
{
    const auto extension = fileName.fromLastOccurrenceOf (".", false, false).toLowerCase();

    if (! fileName.containsChar ('.'))
        return Format::none;

    return extension == "png"                       ? Format::png
        : extension == "jpg" || extension == "jpeg" ? Format::jpeg
        : extension == "gif"                        ? Format::gif
                                                    : Format::none;
}
