#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Turns picture bytes from outside (a server, the news cache, a skin someone
    downloaded) into an image without handing a decoder anything it could
    choke on: the bytes must be within the limits' byte count, start with a
    PNG, JPEG or GIF signature, and declare a size within the limits' side
    and pixel count in their header, all checked before the decoder sees
    them. A few kilobytes can declare gigabytes of pixels. A JPEG's marker
    segments are walked to its end first: one with more than maxJpegScans
    scans is refused, since each scan costs a pass over the whole picture.

    The decoders are Debian's libpng, libjpeg and giflib, called with their
    errors honoured (never JUCE's own readers); a GIF gives its first frame,
    read record by record, whose screen and frame sizes are both checked.

    Also reads the news cache's stored pictures (juce::MemoryBlock's base-64
    text: a byte count, a ".", then the characters), checking the count and
    the characters before anything is allocated. Any thread.
*/
struct UntrustedImage
{
    /** The news pictures' limits. */
    static constexpr size_t maxBytes = 256 * 1024;
    static constexpr int maxSide = 1024;
    /** A progressive JPEG is decoded in one pass over all its blocks per scan: real ones have
        about ten scans, a hostile one can have thousands within maxBytes (seconds each). */
    static constexpr int maxJpegScans = 64;

    struct Limits
    {
        size_t maxBytes;
        int maxSide;
        juce::int64 maxPixels;
    };

    enum class Format
    {
        none,
        png,
        jpeg,
        gif
    };

    /** The format the signature names and the size its header declares
        (for a GIF, the first frame's size, which is what gets allocated).
        Format::none when the bytes are none of these, the header is cut off or
        a JPEG has more than maxJpegScans scans. */
    static Format readHeader (const void* data, size_t numBytes, int& width, int& height);

    /** A null image unless every check passes and the decoder succeeds. When a format
        is given (a skin's file name names one), bytes of another format are refused. */
    static juce::Image decode (const void* data, size_t numBytes, const Limits& limits, Format only = Format::none);

    /** The format a skin's picture file name gives (".png", ".jpg" or ".jpeg", ".gif", in
        any case); Format::none for any other name. */
    static Format formatOfFileName (const juce::String& fileName);

    /** decode() within the news pictures' limits. */
    static juce::Image decode (const void* data, size_t numBytes)
    {
        return decode (data, numBytes, { maxBytes, maxSide, (juce::int64) maxSide * maxSide });
    }

    static juce::Image decode (const juce::MemoryBlock& block)
    {
        return decode (block.getData(), block.getSize());
    }

    /** Decodes juce::MemoryBlock::toBase64Encoding text of 1 to maxBytes
        bytes; false (and nothing allocated) when the count is not plain
        digits in that range or the characters do not match it. */
    static bool decodeBase64 (const juce::String& text, juce::MemoryBlock& result);
};
