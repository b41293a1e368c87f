// Pictures from outside as the news panel and a skin read them: the first byte chooses the
// limits (bit 0: a skin's, else the news pictures') and the format the bytes must have
// (bits 1-2: any of PNG, JPEG and GIF, or PNG, JPEG or GIF alone, as a skin's file name
// asks); the rest are the picture's bytes.
#include "FuzzEnvironment.h"
#include "GUI/editor/SkinLayout.h"
#include "files/UntrustedImage.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    thud::fuzz::FuzzEnvironment::initialise();

    if (size < 1)
        return 0;

    using Format = UntrustedImage::Format;
    static const Format formats[] = { Format::none, Format::png, Format::jpeg, Format::gif };
    const auto skin = (data[0] & 1) != 0;
    const auto news = UntrustedImage::Limits { UntrustedImage::maxBytes, UntrustedImage::maxSide,
                                               (juce::int64) UntrustedImage::maxSide * UntrustedImage::maxSide };
    const auto picture = UntrustedImage::decode (data + 1, size - 1, skin ? SkinLimits::picture : news, formats[(data[0] >> 1) & 3]);

    // Every pixel of what was decoded is there to be read.
    if (picture.isValid())
    {
        const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
        juce::uint32 sum = 0;

        for (int y = 0; y < pixels.height; ++y)
            sum += pixels.getLinePointer (y)[pixels.lineStride - 1];

        juce::ignoreUnused (sum);
    }

    return 0;
}
