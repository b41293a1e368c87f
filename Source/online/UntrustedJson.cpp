#include "online/UntrustedJson.h"

#include <string>

namespace
{
class Checker
{
public:
    Checker (const juce::uint8* start, size_t size) : p (start), end (start + size), copiedUpTo (start) {}

    /** The document with every surrogate pair written as the character; empty when none was. */
    std::string takeRewritten()
    {
        if (copiedUpTo == nullptr || rewritten.empty())
            return {};

        rewritten.append (reinterpret_cast<const char*> (copiedUpTo), (size_t) (end - copiedUpTo));
        return std::move (rewritten);
    }

    bool document()
    {
        skipSpace();

        if (p == end || (*p != '[' && *p != '{'))
            return false;

        if (! value (0))
            return false;

        skipSpace();
        return p == end;
    }

private:
    const juce::uint8* p;
    const juce::uint8* end;
    const juce::uint8* copiedUpTo;
    std::string rewritten;

    bool atEnd() const noexcept { return p == end; }

    void skipSpace() noexcept
    {
        while (p != end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }

    bool take (char c) noexcept
    {
        if (p != end && *p == (juce::uint8) c)
        {
            ++p;
            return true;
        }

        return false;
    }

    bool value (int depth)
    {
        skipSpace();

        if (atEnd())
            return false;

        switch (*p)
        {
            case '{': return object (depth + 1);
            case '[': return array (depth + 1);
            case '"': return string();
            case 't': return literal ("true");
            case 'f': return literal ("false");
            case 'n': return literal ("null");
            default: return number();
        }
    }

    bool object (int depth)
    {
        if (depth > UntrustedJson::maxDepth)
            return false;

        ++p;
        skipSpace();

        if (take ('}'))
            return true;

        for (;;)
        {
            skipSpace();

            if (atEnd() || *p != '"' || ! string())
                return false;

            skipSpace();

            if (! take (':') || ! value (depth))
                return false;

            skipSpace();

            if (take ('}'))
                return true;

            if (! take (','))
                return false;
        }
    }

    bool array (int depth)
    {
        if (depth > UntrustedJson::maxDepth)
            return false;

        ++p;
        skipSpace();

        if (take (']'))
            return true;

        for (;;)
        {
            if (! value (depth))
                return false;

            skipSpace();

            if (take (']'))
                return true;

            if (! take (','))
                return false;
        }
    }

    bool literal (const char* word)
    {
        for (; *word != 0; ++word)
            if (! take (*word))
                return false;

        return true;
    }

    int digits (int maxCount)
    {
        int count = 0;

        while (p != end && *p >= '0' && *p <= '9')
        {
            ++p;

            if (++count > maxCount)
                return -1;
        }

        return count;
    }

    bool number()
    {
        take ('-');

        if (atEnd())
            return false;

        if (take ('0'))
        {
            if (p != end && *p >= '0' && *p <= '9')
                return false;
        }
        else if (digits (18) <= 0)
        {
            return false;
        }

        if (take ('.') && digits (18) <= 0)
            return false;

        if (take ('e') || take ('E'))
        {
            if (! take ('+'))
                take ('-');

            if (digits (3) <= 0)
                return false;
        }

        return true;
    }

    static int hexValue (juce::uint8 c) noexcept
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool hex4 (int& code)
    {
        if (end - p < 4)
            return false;

        code = 0;

        for (int i = 0; i < 4; ++i)
        {
            const auto h = hexValue (*p++);

            if (h < 0)
                return false;

            code = code * 16 + h;
        }

        return true;
    }

    bool escape()
    {
        const auto start = p - 1;

        if (atEnd())
            return false;

        const auto c = *p++;

        // "\a" is not JSON, but juce::JSON writes it and reads it back.
        if (c == '"' || c == '\\' || c == '/' || c == 'a' || c == 'b' || c == 'f' || c == 'n' || c == 'r' || c == 't')
            return true;

        int code = 0;

        if (c != 'u' || ! hex4 (code) || code == 0 || (code >= 0xdc00 && code <= 0xdfff))
            return false;   // the parser ends strings at NUL

        if (code < 0xd800 || code > 0xdbff)
            return true;

        // A surrogate pair: the parser would read two halves, so the pair
        // becomes the character itself, written as UTF-8.
        int low = 0;

        if (end - p < 6 || p[0] != '\\' || p[1] != 'u')
            return false;

        p += 2;

        if (! hex4 (low) || low < 0xdc00 || low > 0xdfff)
            return false;

        const auto full = (juce::uint32) (0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00));
        rewritten.append (reinterpret_cast<const char*> (copiedUpTo), (size_t) (start - copiedUpTo));

        const char bytes[] = { (char) (0xf0 | (full >> 18)), (char) (0x80 | ((full >> 12) & 0x3f)),
                               (char) (0x80 | ((full >> 6) & 0x3f)), (char) (0x80 | (full & 0x3f)) };
        rewritten.append (bytes, 4);
        copiedUpTo = p;
        return true;
    }

    bool utf8Sequence()
    {
        const auto lead = *p++;
        int extra = 0;
        juce::uint32 code = 0;

        if (lead >= 0xc2 && lead <= 0xdf)
        {
            extra = 1;
            code = lead & 0x1fu;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            extra = 2;
            code = lead & 0x0fu;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            extra = 3;
            code = lead & 0x07u;
        }
        else
            return false;

        if (end - p < extra)
            return false;

        for (int i = 0; i < extra; ++i)
        {
            const auto c = *p++;

            if ((c & 0xc0) != 0x80)
                return false;

            code = (code << 6) | (c & 0x3fu);
        }

        if ((extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000))
            return false;   // overlong

        return code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
    }

    bool string()
    {
        ++p;

        for (;;)
        {
            if (atEnd())
                return false;

            const auto c = *p;

            if (c == '"')
            {
                ++p;
                return true;
            }

            if (c < 0x20)
                return false;

            if (c == '\\')
            {
                ++p;

                if (! escape())
                    return false;
            }
            else if (c >= 0x80)
            {
                if (! utf8Sequence())
                    return false;
            }
            else
            {
                ++p;
            }
        }
    }
};
}

bool UntrustedJson::isAcceptable (const void* data, size_t numBytes, size_t maxBytes)
{
    if (data == nullptr || numBytes == 0 || numBytes > maxBytes)
        return false;

    return Checker (static_cast<const juce::uint8*> (data), numBytes).document();
}

bool UntrustedJson::parse (const void* data, size_t numBytes, size_t maxBytes, juce::var& result)
{
    result = juce::var();

    if (data == nullptr || numBytes == 0 || numBytes > maxBytes)
        return false;

    Checker checker (static_cast<const juce::uint8*> (data), numBytes);

    if (! checker.document())
        return false;

    const auto rewritten = checker.takeRewritten();
    const auto text = rewritten.empty() ? juce::String::fromUTF8 (static_cast<const char*> (data), (int) numBytes)
                                        : juce::String::fromUTF8 (rewritten.data(), (int) rewritten.size());
    juce::var parsed;

    if (juce::JSON::parse (text, parsed).failed())
        return false;

    result = parsed;
    return true;
}
