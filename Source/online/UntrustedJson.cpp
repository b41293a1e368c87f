#include "online/UntrustedJson.h"

#include <rapidjson/reader.h>

#include <cstring>
#include <vector>

namespace
{
/** Builds the document from the reader's events, within the limits, keeping the named keys only. */
class Builder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Builder>
{
public:
    Builder (const UntrustedJson::Limits& l, const UntrustedJson::Names& names, const std::function<bool()>& stop)
        : limits (l), shouldStop (stop)
    {
        for (const auto& name : names)
            kept.push_back ({ name, std::strlen (name.getCharPointer().getAddress()) });

        levels.reserve ((size_t) juce::jmax (0, limits.maxDepth));
    }

    juce::var takeResult() { return std::move (root); }

    bool Null() { return add ({}); }
    bool Bool (bool b) { return add (b); }

    bool RawNumber (const char* text, rapidjson::SizeType length, bool)
    {
        juce::var value;
        return readNumber (text, length, value) && add (value);
    }

    bool String (const char* text, rapidjson::SizeType length, bool)
    {
        // An escaped NUL would end the text early, a lone low surrogate comes out as
        // a UTF-8 sequence no decoder accepts.
        if (std::memchr (text, 0, length) != nullptr)
            return false;

        for (auto* p = static_cast<const char*> (std::memchr (text, 0xed, length)); p != nullptr;
             p = static_cast<const char*> (std::memchr (p + 1, 0xed, (size_t) (text + length - p - 1))))
            if (p + 1 < text + length && (juce::uint8) p[1] >= 0xa0)
                return false;

        // add() counts the element first.
        if (! isKeeping (1))
            return add ({});

        return add (juce::String (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (text + length)));
    }

    bool Key (const char* text, rapidjson::SizeType length, bool)
    {
        auto& level = levels.back();

        if (++level.count > limits.maxKeysPerObject || ! tick())
            return false;

        level.key = {};

        if (level.keeping)
            for (const auto& name : kept)
                if (name.length == length && std::memcmp (name.text.getCharPointer().getAddress(), text, length) == 0)
                    level.key = name.text;

        return true;
    }

    bool StartObject() { return start (true); }
    bool EndObject (rapidjson::SizeType) { return end(); }
    bool StartArray() { return start (false); }
    bool EndArray (rapidjson::SizeType) { return end(); }

private:
    struct Name
    {
        juce::Identifier text;
        size_t length;
    };

    struct Level
    {
        juce::var container;
        bool isObject = false;
        bool keeping = true;
        int count = 0;
        juce::Identifier key;   // the kept key whose value comes next; null for a dropped one
    };

    const UntrustedJson::Limits& limits;
    const std::function<bool()>& shouldStop;
    std::vector<Name> kept;
    std::vector<Level> levels;
    juce::var root;
    bool started = false;
    int eventsUntilCheck = 0;

    bool tick()
    {
        if (--eventsUntilCheck > 0)
            return true;

        eventsUntilCheck = 256;
        return ! (shouldStop && shouldStop());
    }

    /** Whether the next value is kept: the top level, one of the first elements of a kept
        array, the value of a kept key. */
    bool isKeeping (int elementsToCome = 0) const
    {
        if (levels.empty())
            return true;

        const auto& level = levels.back();
        return level.keeping && (level.isObject ? ! level.key.isNull() : level.count + elementsToCome <= limits.maxKeptElements);
    }

    bool add (juce::var value, bool keep = true)
    {
        // The top must be an object or an array.
        if (levels.empty())
            return false;

        auto& level = levels.back();

        if (! level.isObject && ++level.count > limits.maxArrayLength)
            return false;

        if (! tick())
            return false;

        if (keep && isKeeping())
        {
            if (level.isObject)
                level.container.getDynamicObject()->setProperty (level.key, std::move (value));
            else
                level.container.getArray()->add (std::move (value));
        }

        return true;
    }

    bool start (bool isObject)
    {
        if ((int) levels.size() >= limits.maxDepth || (levels.empty() && started))
            return false;

        if (! levels.empty() && ! levels.back().isObject && ++levels.back().count > limits.maxArrayLength)
            return false;

        started = true;
        Level level;
        level.isObject = isObject;
        level.keeping = isKeeping() && (int) levels.size() < limits.maxKeptDepth;

        if (level.keeping)
            level.container = isObject ? juce::var (new juce::DynamicObject()) : juce::var (juce::Array<juce::var>());

        levels.push_back (std::move (level));
        return tick();
    }

    bool end()
    {
        auto level = std::move (levels.back());
        levels.pop_back();

        if (levels.empty())
        {
            root = std::move (level.container);
            return true;
        }

        // Counted when it started.
        if (! levels.back().isObject)
            --levels.back().count;

        return add (std::move (level.container), level.keeping);
    }

    /** A number of at most 18 digits before and after the point and 3 in the exponent:
        a whole number as an int (or a 64-bit one where it does not fit), else a double. */
    static bool readNumber (const char* text, size_t length, juce::var& value)
    {
        const auto* p = text;
        const auto* const stop = text + length;
        const auto digits = [&p, stop] {
            int n = 0;

            for (; p != stop && *p >= '0' && *p <= '9'; ++p)
                ++n;

            return n;
        };

        const bool negative = p != stop && *p == '-';
        p += negative ? 1 : 0;
        const auto* const whole = p;

        if (digits() > 18)
            return false;

        const auto wholeLength = (size_t) (p - whole);
        bool isWhole = true;

        if (p != stop && *p == '.')
        {
            ++p;
            isWhole = false;

            if (digits() > 18)
                return false;
        }

        if (p != stop && (*p == 'e' || *p == 'E'))
        {
            ++p;
            isWhole = false;

            if (p != stop && (*p == '+' || *p == '-'))
                ++p;

            if (digits() > 3)
                return false;
        }

        if (! isWhole)
        {
            value = juce::String (text, length).getDoubleValue();
            return true;
        }

        juce::int64 v = 0;

        for (size_t i = 0; i < wholeLength; ++i)
            v = v * 10 + (whole[i] - '0');

        v = negative ? -v : v;

        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            value = (int) v;
        else
            value = v;

        return true;
    }
};

/** The document's bytes as the reader takes them, with juce::JSON's "\a" (no JSON) read
    as "\u0007", so that the caches this program wrote read back; no copy is made. */
class BellReadingStream
{
public:
    using Ch = char;

    BellReadingStream (const char* data, size_t size) : begin (data), p (data), end (data + size) {}

    Ch Peek() const { return bell > 0 ? bellEscape[5 - bell] : (p != end ? *p : '\0'); }

    Ch Take()
    {
        if (bell > 0)
            return bellEscape[5 - bell--];

        if (p == end)
            return '\0';

        const auto c = *p++;

        if (escaped)
        {
            escaped = false;   // the escaped character, whatever it is
        }
        else if (c == '\\')
        {
            escaped = p == end || *p != 'a';

            if (! escaped)
            {
                ++p;
                bell = 5;
            }
        }

        return c;
    }

    size_t Tell() const { return (size_t) (p - begin); }

    // Never written to (the reader does not parse in place).
    Ch* PutBegin() { return nullptr; }
    void Put (Ch) {}
    void Flush() {}
    size_t PutEnd (Ch*) { return 0; }

private:
    static constexpr const char* bellEscape = "u0007";
    const char *begin, *p, *end;
    int bell = 0;   // characters of bellEscape still to come
    bool escaped = false;
};
}

bool UntrustedJson::parse (const void* data, size_t numBytes, const Limits& limits, const Names& keptNames,
                           juce::var& result, const std::function<bool()>& shouldStop)
{
    result = juce::var();

    // A NUL byte is no JSON anywhere, and the reader would take it for the end.
    if (data == nullptr || numBytes == 0 || numBytes > limits.maxBytes || std::memchr (data, 0, numBytes) != nullptr)
        return false;

    BellReadingStream stream (static_cast<const char*> (data), numBytes);

    constexpr unsigned flags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag
        | rapidjson::kParseNumbersAsStringsFlag;
    Builder builder (limits, keptNames, shouldStop);
    rapidjson::Reader reader;

    if (reader.Parse<flags> (stream, builder).IsError())
        return false;

    result = builder.takeResult();
    return result.isObject() || result.isArray();
}
