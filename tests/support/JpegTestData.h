#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdio>
#include <jpeglib.h>

namespace thud::test
{
/** JPEGs made on the spot: a progressive one of thousands of cheap scans, a photograph-like
    picture, and the progressive and baseline forms libjpeg writes of a picture. */
struct JpegTestData
{
    /** A progressive greyscale JPEG of side x side pixels (side a multiple of 8): a DC scan,
        an AC scan and then refinementScans AC refinement scans, each 12 bytes that end every
        block of the picture at once. The decoder still walks every coefficient of every
        block for each of them. With side 1024 and 21 662 refinements it is 262 144 bytes. */
    static juce::MemoryBlock scanFlood (int side, int refinementScans)
    {
        juce::MemoryOutputStream out;
        const auto bytes = [&out] (std::initializer_list<int> list) {
            for (auto b : list)
                out.writeByte ((char) b);
        };

        bytes ({ 0xff, 0xd8 });

        bytes ({ 0xff, 0xdb, 0x00, 0x43, 0x00 });   // one quantisation table of ones
        for (int i = 0; i < 64; ++i)
            bytes ({ 1 });

        bytes ({ 0xff, 0xc2, 0x00, 0x0b, 0x08, side >> 8, side & 0xff, side >> 8, side & 0xff, 0x01, 0x01, 0x11, 0x00 });

        // One code of one bit each: DC difference 0, and an end-of-band run of 2^14 and more.
        bytes ({ 0xff, 0xc4, 0x00, 0x14, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00 });
        bytes ({ 0xff, 0xc4, 0x00, 0x14, 0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xe0 });

        // DC first scan: one zero bit per block.
        bytes ({ 0xff, 0xda, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00 });
        const auto blocks = (side / 8) * (side / 8);
        for (int i = 0; i < (blocks + 7) / 8; ++i)
            bytes ({ 0x00 });

        // AC scans: the run's code, 14 zero bits of run length, one bit of padding.
        const auto acScan = [&bytes] (int approximation) {
            bytes ({ 0xff, 0xda, 0x00, 0x08, 0x01, 0x01, 0x00, 0x01, 0x3f, approximation, 0x00, 0x01 });
        };

        acScan (0x01);

        for (int i = 0; i < refinementScans; ++i)
            acScan (0x10);

        bytes ({ 0xff, 0xd9 });
        return out.getMemoryBlock();
    }

    /** A picture with the detail of a photograph: soft gradients, hard edges, fine texture
        and noise, the same for the same seed. */
    static juce::Image photographLike (int width, int height, int seed = 1)
    {
        juce::Image image (juce::Image::RGB, width, height, true);
        juce::Random random (seed);

        {
            juce::Graphics g (image);
            const auto w = (float) width, h = (float) height;
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff20344f), 0.0f, 0.0f, juce::Colour (0xffd8a25c), w, h, false));
            g.fillAll();

            for (int i = 0; i < 60; ++i)
            {
                const auto colour = juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u).withAlpha (0.4f + 0.5f * random.nextFloat());
                g.setColour (colour);
                const auto x = random.nextFloat() * w, y = random.nextFloat() * h, r = (0.02f + 0.15f * random.nextFloat()) * w;
                g.fillEllipse (x - r, y - r, 2.0f * r, 2.0f * r);
            }

            g.setColour (juce::Colours::white.withAlpha (0.8f));
            g.setFont (h / 12.0f);
            g.drawText ("Thud 2 kick session", image.getBounds().reduced (width / 10), juce::Justification::bottomLeft);
        }

        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto grain = (float) random.nextInt (31) - 15.0f;
                const auto texture = 12.0f * std::sin ((float) x * 0.31f) * std::cos ((float) y * 0.17f);
                const auto c = data.getPixelColour (x, y);
                const auto shift = [&] (juce::uint8 v) { return (juce::uint8) juce::jlimit (0, 255, (int) ((float) v + grain + texture)); };
                data.setPixelColour (x, y, juce::Colour (shift (c.getRed()), shift (c.getGreen()), shift (c.getBlue())));
            }

        return image;
    }

    /** The picture as libjpeg writes it: progressive (its standard ten scans) or baseline. */
    static juce::MemoryBlock encode (const juce::Image& image, bool progressive, int quality = 85)
    {
        jpeg_compress_struct info {};
        jpeg_error_mgr errors {};
        info.err = jpeg_std_error (&errors);
        jpeg_create_compress (&info);

        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest (&info, &buffer, &size);

        info.image_width = (JDIMENSION) image.getWidth();
        info.image_height = (JDIMENSION) image.getHeight();
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults (&info);
        jpeg_set_quality (&info, quality, TRUE);

        if (progressive)
            jpeg_simple_progression (&info);

        jpeg_start_compress (&info, TRUE);
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        juce::HeapBlock<JSAMPLE> row ((size_t) image.getWidth() * 3);

        while (info.next_scanline < info.image_height)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = data.getPixelColour (x, (int) info.next_scanline);
                row[3 * x] = c.getRed();
                row[3 * x + 1] = c.getGreen();
                row[3 * x + 2] = c.getBlue();
            }

            JSAMPROW rows[] = { row.get() };
            jpeg_write_scanlines (&info, rows, 1);
        }

        jpeg_finish_compress (&info);
        jpeg_destroy_compress (&info);

        juce::MemoryBlock result (buffer, size);
        std::free (buffer);
        return result;
    }
};
}
