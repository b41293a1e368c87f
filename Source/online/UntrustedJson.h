#pragma once

#include <juce_core/juce_core.h>
#include <functional>

/**
    Parses a JSON document that comes from outside (a server's answer or a
    cache file another process may have written) without trusting it, in one
    pass whose time and memory grow with the document's size:

    - at most a given number of bytes;
    - strict JSON in valid UTF-8, an object or an array at the top, nothing
      but white space after it (juce::JSON's "\a" for BEL is read too, so the
      caches this program wrote read back);
    - objects and arrays nested at most maxDepth deep, at most
      maxKeysPerObject keys in any object and maxArrayLength elements in any
      array;
    - numbers of at most 18 digits before and after the point and 3 in the
      exponent, strings without NUL or lone surrogates.

    Only the object keys the caller names are kept; every other key and its
    value are checked like the rest and dropped, so the parsed document holds
    no name the sender chose. So are containers nested deeper than
    maxKeptDepth (the top one is at depth 1) and the elements of an array
    after its first maxKeptElements: what is kept can be bounded by what the
    caller reads, whatever the document's shape. Besides what is kept, a
    parse holds one string of the document at a time. The caller's stop
    callback is asked every few hundred values; when it says stop, the parse
    fails.

    Any thread.
*/
struct UntrustedJson
{
    struct Limits
    {
        size_t maxBytes = 0;
        int maxDepth = 32;
        int maxKeysPerObject = 256;
        int maxArrayLength = 100000;
        int maxKeptDepth = 32;
        int maxKeptElements = 100000;
    };

    /** The object keys a document keeps. */
    using Names = juce::Array<juce::Identifier>;

    static constexpr int maxDepth = 32;

    /** True when the bytes pass every check; result is then the parsed document. */
    static bool parse (const void* data, size_t numBytes, const Limits& limits, const Names& keptNames,
                       juce::var& result, const std::function<bool()>& shouldStop = {});

    static bool parse (const juce::MemoryBlock& block, const Limits& limits, const Names& keptNames,
                       juce::var& result, const std::function<bool()>& shouldStop = {})
    {
        return parse (block.getData(), block.getSize(), limits, keptNames, result, shouldStop);
    }
};
