/*
 * Checks the about box on the message thread. It tests the picture and version line bounds at
 * scale 1 and 2, with single and double resolution pictures, and the version line's font and
 * colour. It also checks that clicks land on the box itself rather than its children, and the
 * alpha of the veil and the picture.
 */
#include <gtest/gtest.h>

#include "BuiltInPictures.h"
#include "GUI/editor/ThudAboutComp.h"
#include "GUI/kit/ThudLookAndFeel.h"
#include "support/TestEnvironment.h"

using namespace thud::test;

TEST (ThudAboutComp, PictureAndVersionLineFollowScaleAndResolution)
{
    TestEnvironment::runOnMessageThread ([] {
        // Each case is one layout to check: picture resolution, interface scale, component size,
        // and the expected bounds of the picture and the version line.
        struct Case
        {
            bool doubleImage;
            float scale;
            int w, h;
            juce::Rectangle<int> picture, line;
        };
        // Window 1000 x 600 at scale 1, 2000 x 1200 at scale 2.
        const Case cases[] = {
            { false, 1.0f, 1000, 600, { 163, 186, 674, 228 }, { 163 + 526, 186 + 106, 1000 - 526 - 5 - 163, 15 } },
            { true, 2.0f, 2000, 1200, { 326, 372, 1348, 456 }, { 326 + 1052, 372 + 212, 2000 - 1052 - 10 - 326, 30 } },
            { false, 2.0f, 2000, 1200, { 326, 372, 1348, 456 }, { 326 + 1052, 372 + 212, 2000 - 1052 - 10 - 326, 30 } },
        };

        // At scale 1, the line starts 526 right of and 106 below the picture's corner, at (689,
        // 292). It is 15 high and 306 wide, which is 1000 − 526 − 5 − 163. Scale 2 doubles every
        // figure, whether the picture is single or double resolution.
        for (const auto& c : cases)
        {
            ThudLookAndFeel lf;
            lf.scale = c.scale;
            ThudAboutComp about;
            about.setLookAndFeel (&lf);
            about.setBounds (0, 0, c.w, c.h);
            // The picture, its resolution flag and the scale are set after the bounds.
            about.setImage (BuiltInPictures::about (c.doubleImage), c.doubleImage, c.scale);

            EXPECT_EQ (about.getPicture().getBounds(), c.picture) << c.scale << " " << c.doubleImage;
            EXPECT_EQ (about.getVersionLabel().getBounds(), c.line) << c.scale << " " << c.doubleImage;
            // The version font is 12 high at scale 1 and grows in proportion to the scale.
            EXPECT_FLOAT_EQ (about.getVersionLabel().getFont().getHeight(), 12.0f * c.scale);
            // The look is detached while both objects still exist at the end of the pass.
            about.setLookAndFeel (nullptr);
        }
    });
}

TEST (ThudAboutComp, VeilTakesTheClicksAndTheLineKeepsItsFont)
{
    TestEnvironment::runOnMessageThread ([] {
        ThudLookAndFeel lf;
        ThudAboutComp about;
        about.setLookAndFeel (&lf);
        about.setBounds (0, 0, 1000, 600);
        about.setVisible (true);
        about.setImage (BuiltInPictures::about (false), false, 1.0f);
        // A version text with two spaces and a date in brackets, which the check below reads back
        // unchanged.
        about.setVersionText ("2.0.0  (Dec 14 2026)");

        // The centre of the picture hits the box itself, so neither the picture nor the line takes
        // the click.
        EXPECT_EQ (about.getComponentAt (500, 300), &about) << "the picture and the line let clicks through";
        EXPECT_EQ (about.getVersionLabel().getText(), "2.0.0  (Dec 14 2026)");
        EXPECT_FLOAT_EQ (about.getVersionLabel().getFont().getHeight(), 12.0f);
        EXPECT_EQ (about.getVersionLabel().findColour (juce::Label::textColourId), juce::Colour (0xffd3d3d3));

        const auto snapshot = about.createComponentSnapshot ({ 0, 0, 1000, 600 });
        // A corner outside the picture is only faintly covered, with alpha 0x26, while the next
        // check finds the picture's centre fully opaque.
        EXPECT_EQ (snapshot.getPixelAt (5, 5).getAlpha(), 0x26) << "a faint veil";
        EXPECT_EQ (snapshot.getPixelAt (500, 300).getAlpha(), 0xff) << "the picture is opaque";

        about.setLookAndFeel (nullptr);
    });
}
