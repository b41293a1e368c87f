#pragma once

#include <juce_core/juce_core.h>

/**
    Parses a JSON document that comes from outside (a server's answer or a
    cache file another process may have written) without trusting it:

    - at most a given number of bytes;
    - strict JSON in valid UTF-8, an object or an array at the top, nothing
      but white space after it;
    - objects and arrays nested at most 32 deep, checked before anything is
      parsed (the parser recurses once per level);
    - numbers of at most 18 digits before and after the point and 3 in the
      exponent, strings without NUL or lone surrogates.

    Only a document that passes every check reaches juce::JSON. Any thread.
*/
struct UntrustedJson
{
    static constexpr int maxDepth = 32;

    /** True when the bytes pass the checks; result is then the parsed document. */
    static bool parse (const void* data, size_t numBytes, size_t maxBytes, juce::var& result);

    static bool parse (const juce::MemoryBlock& block, size_t maxBytes, juce::var& result)
    {
        return parse (block.getData(), block.getSize(), maxBytes, result);
    }

    /** The structural checks alone. */
    static bool isAcceptable (const void* data, size_t numBytes, size_t maxBytes);
};
