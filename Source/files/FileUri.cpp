/*
 * Builds a file URI by appending each UTF-8 byte of the path, copying letters, digits, "/", "-",
 * ".", "_" and "~" as they are and percent-encoding every other byte.
 */
#include "files/FileUri.h"

juce::String FileUri::fromPath (const juce::String& path)
{
    static constexpr const char* hexDigits = "0123456789ABCDEF";
    juce::String uri ("file://");

    for (auto* p = path.toRawUTF8(); *p != 0; ++p)
    {
        const auto byte = (unsigned char) *p;

        const auto isAsciiAlphanumeric = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9');

        if (isAsciiAlphanumeric || byte == '/' || byte == '-' || byte == '.' || byte == '_' || byte == '~')
            uri << (char) byte;
        else
            uri << '%' << hexDigits[byte >> 4] << hexDigits[byte & 15];
    }

    return uri;
}
