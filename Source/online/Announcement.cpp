/*
 * Builds an Announcement from one feed element: text keys count only when they hold a scalar, each
 * text is cut or emptied at its cap, and the id is narrowed to int or set to -1. A stored small
 * picture is base-64 decoded and kept only when setSmallPicture's header checks pass, the same
 * checks that bytes handed in later go through.
 */
#include "online/Announcement.h"
#include "files/UntrustedImage.h"

#include <cmath>
#include <limits>

namespace
{
// Numbers and booleans become their text form; arrays, objects, missing keys and anything else
// give an empty string rather than a serialised structure.
juce::String readText (const juce::var& element, const char* key)
{
    const auto& value = element[key];

    if (value.isString() || value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        return value.toString();

    return {};
}

juce::String cut (const juce::String& text, int maxLength)
{
    return text.length() > maxLength ? text.substring (0, maxLength) : text;
}

// Unlike cut, this gives an empty string: a shortened address or date would name something else,
// so the value is dropped whole.
juce::String dropIfLonger (const juce::String& text, int maxLength)
{
    return text.length() > maxLength ? juce::String() : text;
}
}

int Announcement::readId (const juce::var& value)
{
    constexpr auto lowest = (juce::int64) std::numeric_limits<int>::min();
    constexpr auto highest = (juce::int64) std::numeric_limits<int>::max();

    if (value.isInt())
        return (int) value;

    if (value.isInt64())
    {
        const auto v = (juce::int64) value;
        return (v >= lowest && v <= highest) ? (int) v : -1;
    }

    if (value.isDouble())
    {
        const auto d = (double) value;
        // NaN and infinities are refused; a finite fraction is truncated toward zero, so 3.7 gives
        // 3.
        return (std::isfinite (d) && d >= (double) lowest && d <= (double) highest) ? (int) d : -1;
    }

    if (value.isString())
    {
        const auto text = value.toString().trim();
        const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;

        // The sign is stripped only for this test. At most 10 digits bounds the value before it is
        // parsed: "99999999999" is refused here, while "4294967296" passes and then fails the
        // range check below. "+5" and "1e3" give -1.
        if (digits.isEmpty() || digits.length() > 10 || ! digits.containsOnly ("0123456789"))
            return -1;

        const auto v = text.getLargeIntValue();
        return (v >= lowest && v <= highest) ? (int) v : -1;
    }

    return -1;
}

Announcement::Announcement (const juce::var& element)
{
    if (! element.isObject())
        return;

    id = readId (element["id"]);
    title = cut (readText (element, "title"), maxTitleLength);
    description = cut (readText (element, "description"), maxDescriptionLength);
    url = dropIfLonger (readText (element, "url"), maxAddressLength);
    date = dropIfLonger (readText (element, "date"), maxDateLength);
    mediumImage = dropIfLonger (readText (element, "medium_image"), maxAddressLength);
    smallImage = dropIfLonger (readText (element, "small_image"), maxAddressLength);

    const auto& stored = element["small_image_data"];
    juce::MemoryBlock bytes;

    if (stored.isString() && UntrustedImage::decodeBase64 (stored.toString(), bytes))
        setSmallPicture (bytes);
}

const juce::MemoryBlock& Announcement::getSmallPictureBytes() const noexcept
{
    static const juce::MemoryBlock none;
    return smallPicture != nullptr ? *smallPicture : none;
}

void Announcement::setSmallPicture (const juce::MemoryBlock& bytes)
{
    // Cleared first, so bytes that fail the checks leave no picture rather than an earlier one.
    smallPicture.reset();
    smallPictureSize = {};
    int width = 0, height = 0;

    if (bytes.isEmpty() || bytes.getSize() > UntrustedImage::maxBytes
        || UntrustedImage::readHeader (bytes.getData(), bytes.getSize(), width, height) == UntrustedImage::Format::none
        || width <= 0 || height <= 0 || width > UntrustedImage::maxSide || height > UntrustedImage::maxSide)
        return;

    // The bytes are copied once into a shared block, which copies of this announcement then share.
    smallPicture = std::make_shared<const juce::MemoryBlock> (bytes);
    smallPictureSize = { width, height };
}

const UntrustedJson::Names& Announcement::getKeys()
{
    static const UntrustedJson::Names keys { "id", "title", "description", "url", "date",
                                             "medium_image", "small_image", "small_image_data" };
    return keys;
}
