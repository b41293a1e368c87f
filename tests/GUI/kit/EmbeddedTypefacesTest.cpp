/*
 * Checks that FontSet objects share a single EmbeddedTypefaces holder, created once even by
 * concurrent constructors and destroyed with the last set. It also checks that every embedded
 * typeface has outlines and its declared name, and that the pixel faces land on whole screen
 * pixels. renderText draws a string into an image and countInked counts inked and blurred pixels,
 * which the tests compare against their expectations.
 */
#include <gtest/gtest.h>

#include "GUI/kit/FontSet.h"
#include "support/TestEnvironment.h"

#include <thread>
#include <vector>

using thud::test::TestEnvironment;

namespace
{
/** Draws a text in white on transparent at an integer baseline position. */
juce::Image renderText (const juce::Font& font, const juce::String& text, int width = 200, int height = 40)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    // Drawn at x = 2 with the baseline at the ascent rounded up plus 2, both whole pixels, so an
    // unblurred pixel face has no reason to spread across pixels.
    g.drawSingleLineText (text, 2, (int) std::ceil (font.getAscent()) + 2);
    return image;
}

/** Counts inked pixels, and among them those with a blurred edge. Glyph positions are
        sums of float advances, so a pixel may lose 1/256 of its cover: that is not a blur. */
int countInked (const juce::Image& image, int& partial)
{
    int inked = 0;
    partial = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto a = image.getPixelAt (x, y).getAlpha();
            inked += a > 0 ? 1 : 0;
            // An alpha from 5 to 250 counts as a blurred edge; values within 4 of either end are
            // taken as full or empty, which covers the 1/256 loss described above.
            partial += (a > 4 && a < 251) ? 1 : 0;
        }

    return inked;
}
}

TEST (EmbeddedTypefaces, FontSetsShareOneHolderThatLivesWhileAnyExists)
{
    TestEnvironment::runOnMessageThread ([] {
        // No holder may exist before the test starts, or the counts below would be off.
        ASSERT_EQ (EmbeddedTypefaces::getInstance(), nullptr);
        const auto createdBefore = EmbeddedTypefaces::getNumCreated();

        auto first = std::make_unique<FontSet>();
        auto second = std::make_unique<FontSet>();
        EXPECT_EQ (first->getHolder(), second->getHolder());
        // Two sets increase the creation count by exactly one.
        EXPECT_EQ (EmbeddedTypefaces::getNumCreated(), createdBefore + 1);

        first.reset();
        // The holder outlives the first set while the second still uses it, and the second set can
        // still render text.
        EXPECT_NE (EmbeddedTypefaces::getInstance(), nullptr);

        int partial = 0;
        EXPECT_GT (countInked (renderText (second->getFont (EmbeddedTypefaces::bitDustTwo, 8.0f), "Thud 2"), partial), 20);

        second.reset();
        EXPECT_EQ (EmbeddedTypefaces::getInstance(), nullptr);

        FontSet again;
        EXPECT_NE (again.getHolder(), nullptr);
        // A set made after the last one is gone creates a new holder, the second of this test.
        EXPECT_EQ (EmbeddedTypefaces::getNumCreated(), createdBefore + 2);
    });
}

TEST (EmbeddedTypefaces, ConcurrentAcquiresCreateOneHolder)
{
    ASSERT_EQ (EmbeddedTypefaces::getInstance(), nullptr);
    const auto createdBefore = EmbeddedTypefaces::getNumCreated();

    std::vector<std::unique_ptr<FontSet>> sets (8);
    std::vector<std::thread> threads;
    std::atomic<bool> go { false };

    for (auto& set : sets)
        threads.emplace_back ([&set, &go] { while (! go) std::this_thread::yield(); set = std::make_unique<FontSet>(); });

    go = true;

    for (auto& t : threads)
        t.join();

    EXPECT_EQ (EmbeddedTypefaces::getNumCreated(), createdBefore + 1);

    for (auto& set : sets)
        EXPECT_EQ (set->getHolder(), sets.front()->getHolder());

    sets.clear();
    EXPECT_EQ (EmbeddedTypefaces::getInstance(), nullptr);
}

TEST (EmbeddedTypefaces, EveryIndexHasOutlinesAndItsDeclaredName)
{
    TestEnvironment::runOnMessageThread ([] {
        FontSet fonts;
        const juce::String sample ("C#2 -0.25 L 440.5 Hz");

        // Expected names for the indices from tavorCurve6 up, in index order.
        const char* pixelFaces[] = { "Tavor Curve 6", "Tavor Curve Bit 7", "BitDust Two" };

        for (int i = 0; i < EmbeddedTypefaces::numFonts; ++i)
        {
            SCOPED_TRACE (i);
            const auto font = fonts.getFont (i, 16.0f);
            auto typeface = font.getTypefacePtr();
            ASSERT_NE (typeface, nullptr);

            // Every character of the sample except spaces must have a glyph outline.
            for (auto ch : sample)
            {
                if (ch == ' ')
                    continue;

                juce::Path outline;
                typeface->getOutlineForGlyph ((int) ch, outline);
                EXPECT_FALSE (outline.isEmpty()) << "no outline for " << juce::String::charToString (ch);
            }

            EXPECT_TRUE (typeface->getName().isNotEmpty());

            if (i >= EmbeddedTypefaces::tavorCurve6)
            {
                EXPECT_EQ (typeface->getName(), juce::String (pixelFaces[i - EmbeddedTypefaces::tavorCurve6]));
                EXPECT_EQ (typeface->getStyle(), juce::String ("Regular"));
            }
        }

        // A font fetched without a height also reports the face name.
        EXPECT_EQ (fonts.getFont (EmbeddedTypefaces::bitDustTwo).getTypefaceName(), juce::String ("BitDust Two"));
    });
}

TEST (EmbeddedTypefaces, PixelFacesPutOneFontPixelOnWholeScreenPixels)
{
    TestEnvironment::runOnMessageThread ([] {
        FontSet fonts;

        struct Case
        {
            int index;
            float height;
            int cellWidth;
        };
        // For each pixel face: a height and the width of one glyph cell at that height.
        const Case cases[] = {
            { EmbeddedTypefaces::tavorCurve6, 8.0f, 5 },
            { EmbeddedTypefaces::tavorCurveBit7, 10.0f, 6 },
            { EmbeddedTypefaces::bitDustTwo, 8.0f, 6 },
        };

        for (const auto& c : cases)
        {
            for (const auto scale : { 1.0f, 2.0f })
            {
                SCOPED_TRACE (juce::String (c.index) + " at scale " + juce::String (scale));
                const auto font = fonts.getFont (c.index, c.height * scale);

                // Three glyphs are three cells, scaled with the height: 3 × 5 = 15 pixels for
                // tavorCurve6 at 8, and 30 at 16.
                EXPECT_FLOAT_EQ (font.getStringWidthFloat ("AbC"), 3.0f * (float) c.cellWidth * scale);

                int partial = 0;
                const auto inked = countInked (renderText (font, "C#2 -0.25 L 440.5 Hz"), partial);
                EXPECT_GT (inked, 40);
                // Any pixel counted as blurred means a font pixel fell across a boundary between
                // screen pixels.
                EXPECT_EQ (partial, 0) << "edges between pixels are blurred";
            }
        }
    });
}
