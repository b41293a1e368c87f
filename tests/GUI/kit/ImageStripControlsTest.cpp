/*
 * Checks, each test on the message thread through TestEnvironment::runOnMessageThread, how
 * ImageBasedComponent takes its size from an image and stretches it to its bounds. It also checks
 * how StripImageButton and StripImageToggle cut a strip into frames and pick one by state, darken
 * a disabled button with a mask shaped like a frame, and follow the opacity of each new image. The
 * last test checks that ComponentSwitcher pages start hidden and follow its size. The quadrant
 * strip gives each 60 x 40 frame its own colour, so one centre pixel is enough to tell which row
 * and column a button drew.
 */
#include <gtest/gtest.h>

#include "GUI/kit/ComponentSwitcher.h"
#include "GUI/kit/ImageBasedComponent.h"
#include "GUI/kit/StripImageButton.h"
#include "GUI/kit/StripImageToggle.h"
#include "support/TestEnvironment.h"

using thud::test::TestEnvironment;

namespace
{
// Indexed [row][column] as the strip's frames are laid out; the button cases below show that row 1
// is picked when pressed or toggled on, and column 1 when highlighted.
const juce::Colour quadrant[2][2] = { { juce::Colour (0xffff0000), juce::Colour (0xff00ff00) },     // row 0: plain, over
                                      { juce::Colour (0xff0000ff), juce::Colour (0xffffff00) } };   // row 1: plain, over

/** A 120 x 80 strip with over frames: each 60 x 40 frame one colour. */
juce::Image makeQuadrantStrip (juce::Image::PixelFormat format = juce::Image::ARGB)
{
    // The final true clears the image to transparent, so an ARGB strip has no stray alpha and an
    // RGB strip stays fully opaque.
    juce::Image strip (format, 120, 80, true);
    juce::Graphics g (strip);

    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
        {
            g.setColour (quadrant[row][column]);
            // Frame (row, column) starts at (column * 60, row * 40); for example, row 1, column 1
            // fills (60, 40, 60, 40) with quadrant[1][1].
            g.fillRect (column * 60, row * 40, 60, 40);
        }

    return strip;
}

// Calls paintButton directly into a transparent image the button's size, so the parent, the
// look-and-feel and the repaint path play no part. The centre pixel, (30, 20) for a 60 x 40
// button, sits well away from frame edges, where smoothing could blend colours.
juce::Colour paintedCentre (StripImageButton& button, bool highlighted, bool down)
{
    juce::Image out (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g (out);
    button.paintButton (g, highlighted, down);
    return out.getPixelAt (button.getWidth() / 2, button.getHeight() / 2);
}
}

// The position (7, 9) must survive every setImage call; only the size may change.
TEST (ImageBasedComponent, TakesTheImageSizeOnceAndKeepsAHandSetSize)
{
    TestEnvironment::runOnMessageThread ([] {
        ImageBasedComponent panel;
        panel.setTopLeftPosition (7, 9);
        juce::Image image (juce::Image::ARGB, 400, 300, true);

        // Double resolution halves 400 x 300 to 200 x 150, and scale 1.5 makes that 300 x 225.
        panel.setImage (image, true, 1.5f);
        EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (7, 9, 300, 225));

        panel.setSize (50, 60);
        // Repeating the same call after a hand-set size leaves the 50 x 60 alone.
        panel.setImage (image, true, 1.5f);
        EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (7, 9, 50, 60));

        // Without double resolution the size is 400 * 1.5 by 300 * 1.5, which is 600 x 450, and it
        // replaces the hand-set size.
        panel.setImage (image, false, 1.5f);
        EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (7, 9, 600, 450));

        // A null image collapses the size to 0 x 0.
        panel.setImage ({}, false, 1.0f);
        EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (7, 9, 0, 0));
    });
}

// A 10 x 10 image shown in a 40 x 20 component: orange at a corner, at the centre and near the
// bottom-left shows the image fills the bounds on both axes, not just its own 10 x 10.
TEST (ImageBasedComponent, DrawsTheImageStretchedToItsBounds)
{
    TestEnvironment::runOnMessageThread ([] {
        juce::Image image (juce::Image::RGB, 10, 10, true);
        image.clear (image.getBounds(), juce::Colours::orange);

        ImageBasedComponent panel;
        panel.setImage (image, false, 1.0f);
        panel.setSize (40, 20);

        const auto shot = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
        EXPECT_EQ (shot.getPixelAt (0, 0), juce::Colours::orange);
        EXPECT_EQ (shot.getPixelAt (20, 10), juce::Colours::orange);
        EXPECT_EQ (shot.getPixelAt (1, 18), juce::Colours::orange);
    });
}

TEST (StripImageButton, ShowsTheFrameOfItsState)
{
    TestEnvironment::runOnMessageThread ([] {
        // The last argument marks the strip as having over frames, so the 120 x 80 strip splits
        // into 2 x 2 frames of 60 x 40.
        StripImageButton button ("b", makeQuadrantStrip(), true);
        button.setSize (60, 40);

        EXPECT_EQ (button.getFrameWidth(), 60);
        EXPECT_EQ (button.getFrameHeight(), 40);

        struct Case
        {
            bool highlighted, down, on;
            int row, column;
        };
        // The last two cases show that being toggled on picks the pressed row even without a
        // press, while highlighting still picks the over column.
        const Case cases[] = {
            { false, false, false, 0, 0 },
            { true, false, false, 0, 1 },
            { false, true, false, 1, 0 },
            { true, true, false, 1, 1 },
            { false, false, true, 1, 0 },
            { true, false, true, 1, 1 },
        };

        for (const auto& c : cases)
        {
            // dontSendNotification changes the state without calling any listeners before the
            // paint.
            button.setToggleState (c.on, juce::dontSendNotification);
            EXPECT_EQ (paintedCentre (button, c.highlighted, c.down), quadrant[c.row][c.column])
                << "highlighted " << c.highlighted << " down " << c.down << " on " << c.on;
        }
    });
}

TEST (StripImageButton, WithoutOverFramesUsesTheFirstColumnAndAnOddHeightLosesItsLastRow)
{
    TestEnvironment::runOnMessageThread ([] {
        // A strip with no over frames has one column and two rows: an 81-pixel height gives 81 / 2
        // = 40 per frame, and the last row of pixels is never shown.
        StripImageToggle toggle ("t", juce::Image (juce::Image::ARGB, 60, 81, true));
        EXPECT_EQ (toggle.getFrameWidth(), 60);
        EXPECT_EQ (toggle.getFrameHeight(), 40);
        EXPECT_TRUE (toggle.getClickingTogglesState());

        // Without over frames the frame takes the full 120-pixel width, so the centre (60, 20)
        // lands on the first green pixel of the top row, and highlighting does not move it.
        StripImageButton plain ("p", makeQuadrantStrip(), false);
        plain.setSize (120, 40);
        EXPECT_EQ (plain.getFrameWidth(), 120);
        EXPECT_EQ (paintedCentre (plain, true, false), quadrant[0][1]);   // the centre of the full-width frame
    });
}

TEST (StripImageButton, DisabledIsDarkenedByAMaskOfTheFrameShape)
{
    TestEnvironment::runOnMessageThread ([] {
        // A frame with a transparent hole: the mask follows the pressed frame's alpha.
        juce::Image strip (juce::Image::ARGB, 20, 20, true);
        {
            juce::Graphics g (strip);
            g.setColour (juce::Colour (0xff808080));
            g.fillRect (0, 0, 20, 20);
            // The normal frame is the top 20 x 10 and the pressed frame the bottom 20 x 10, so
            // this hole sits at local (15, 0) to (20, 10) in the pressed frame.
            strip.clear ({ 0, 0, 5, 10 });     // hole in the normal frame
            strip.clear ({ 15, 10, 5, 10 });   // hole in the pressed frame
        }

        juce::Component parent;
        StripImageButton button ("b", strip, false);
        parent.addAndMakeVisible (button);
        button.setBounds (0, 0, 20, 10);

        juce::Image enabled (juce::Image::ARGB, 20, 10, true);
        {
            juce::Graphics g (enabled);
            button.paintButton (g, false, false);
        }

        // Disabling the parent is enough: the button reports itself as not enabled without its own
        // flag being changed.
        parent.setEnabled (false);
        juce::Image disabled (juce::Image::ARGB, 20, 10, true);
        {
            juce::Graphics g (disabled);
            button.paintButton (g, false, false);
        }

        // 0x66 black over the opaque grey is the expected darkened colour; the red channel is
        // compared within 1 to allow for rounding.
        const auto darkened = juce::Colour (0xff808080).overlaidWith (juce::Colour (0x66000000));

        EXPECT_EQ (enabled.getPixelAt (10, 5), juce::Colour (0xff808080));
        EXPECT_NEAR (disabled.getPixelAt (10, 5).getRed(), darkened.getRed(), 1);
        EXPECT_EQ (disabled.getPixelAt (10, 5).getAlpha(), 0xff);
        // At (2, 5) the normal frame is transparent but the pressed frame is opaque, so only the
        // mask is drawn there, at its own alpha.
        EXPECT_EQ (disabled.getPixelAt (2, 5).getAlpha(), 0x66) << "the mask fills the normal frame's hole";
        // At (17, 5) the pressed frame has its hole, so the grey normal frame shows undarkened.
        EXPECT_EQ (disabled.getPixelAt (17, 5), juce::Colour (0xff808080)) << "no mask where the pressed frame is empty";
    });
}

TEST (StripImageButton, OpacityFollowsEveryNewImage)
{
    TestEnvironment::runOnMessageThread ([] {
        // A button built without an image reports itself as not opaque.
        StripImageButton button ("b");
        EXPECT_FALSE (button.isOpaque());

        button.setImage (makeQuadrantStrip (juce::Image::RGB), false);
        EXPECT_TRUE (button.isOpaque());

        // Going from RGB to ARGB must clear the opaque flag again.
        button.setImage (makeQuadrantStrip (juce::Image::ARGB), false);
        EXPECT_FALSE (button.isOpaque()) << "a re-skin with alpha must not keep stale pixels behind it";

        const auto rgb = makeQuadrantStrip (juce::Image::RGB);
        // The second argument sets double resolution, and it is reported back by
        // isDoubleResolution.
        button.setImage (rgb, true);
        EXPECT_TRUE (button.isOpaque());
        EXPECT_TRUE (button.isDoubleResolution());
    });
}

TEST (ComponentSwitcher, PagesAreAddedHiddenAndFollowItsSize)
{
    TestEnvironment::runOnMessageThread ([] {
        // The switcher is sized before pages are added, so the first check shows a new page takes
        // the switcher's bounds at once.
        ComponentSwitcher switcher;
        switcher.setSize (100, 50);

        auto* first = new juce::Component();
        auto* second = new juce::Component();
        switcher.addComponent (first);
        switcher.addComponent (second);

        EXPECT_FALSE (first->isVisible());
        EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (0, 0, 100, 50));

        // Resizing the switcher resizes every page, not only a visible one; both pages become 30 x
        // 20.
        switcher.setSize (30, 20);
        EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (0, 0, 30, 20));
        EXPECT_EQ (second->getBounds(), juce::Rectangle<int> (0, 0, 30, 20));
        EXPECT_EQ (switcher.getNumPages(), 2);
    });
}
