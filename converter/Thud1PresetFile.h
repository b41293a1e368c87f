#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/**
    A preset file of the earlier product Thud1 ("PHXF"), read from its bytes.

    Layout (integers and floats little-endian):
        0        "PHXF"
        8        a four-character code (read, not used)
        20       int32 N, the number of values
        24       N float32 values
        B        a four-character code (B = 24 + 4 N, read, not used)
        B + 12   a four-character code (read, not used)
        B + 16   int32 L, the length of the click sample name
        B + 20   L bytes of UTF-8, no terminator

    The format carries no lengths that can be trusted: every offset is
    worked out in 64 bits and checked against the size before it is read.

    A plain value type: any thread, one object per thread.
*/
class Thud1PresetFile
{
public:
    enum class Status
    {
        unreadable,   // no regular file, too large, or the read failed or was stopped
        notThud1,     // no "PHXF" at the start: not a Thud1 preset at all
        damaged,      // the header or the values run past the end: nothing can be converted
        nameCut,      // the values are whole but the click name record is cut or has a negative length
        complete
    };

    /** Files larger than this are no Thud1 presets and are not read. */
    static constexpr juce::int64 maximumFileSize = 16 * 1024 * 1024;

    /** Reads a regular file only (a FIFO or a device is never opened for a blocking read);
        shouldStop, when given, is asked while reading and ends the read. */
    static Thud1PresetFile read (const juce::File& file, const std::function<bool()>& shouldStop = {});
    static Thud1PresetFile fromBytes (const void* data, size_t size);

    Status status = Status::notThud1;
    std::vector<float> values;

    /** The click sample name as stored; bytes that are not UTF-8 are taken one character each. */
    juce::String clickName;

    /** The codes at 8, B and B + 12 (empty when not read). */
    juce::String formatCode, firstNameCode, secondNameCode;
};

/** Four bytes as a four-character text, one character per byte. */
juce::String readFourCharCode (const void* bytes);
