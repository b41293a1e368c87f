/*
 * Renders real sliders, meters and popup items through TavorLookAndFeel, ThudLookAndFeel and the
 * threshold look-and-feels, and checks pixels, sizes and values. Film-strip knobs must pick the
 * frame matching their value, and switch to a disabled column when the knob or a parent is
 * disabled. Double-resolution thumbs and fader caps must be sized from their image and scale, and
 * wide meters must light alternate columns. Further tests cover popup items, stored and button
 * fonts, pitch text, readout offsets and the colour table. Each test attaches a look-and-feel,
 * draws or measures, then sets it back to nullptr before the look-and-feel goes out of scope.
 */
#include <gtest/gtest.h>

#include "GUI/kit/StripImageSlider.h"
#include "GUI/kit/ThudCompressorThresholdLookAndFeel.h"
#include "GUI/kit/ThudLimiterThresholdLookAndFeel.h"
#include "GUI/kit/ThudLookAndFeel.h"
#include "support/TestEnvironment.h"

using thud::test::TestEnvironment;

namespace
{
// The red channel holds the frame index and the green channel holds 0 or 200 for the column, so
// frames 0 to 255 in either column have distinct colours.
juce::Colour frameColour (int frame, int column)
{
    return juce::Colour::fromRGB ((juce::uint8) frame, (juce::uint8) (column * 200), 77);
}

/** A film strip of square frames of side s, each frame one colour; a second column for disabled frames. */
juce::Image makeFilmStrip (int side, int frames, bool disabledColumn)
{
    // Frames are stacked downward in each column; 100 frames of side 64 give a strip 64 pixels
    // wide (128 with the disabled column) and 6400 tall.
    juce::Image strip (juce::Image::ARGB, side * (disabledColumn ? 2 : 1), side * frames, true);
    juce::Graphics g (strip);

    for (int column = 0; column < (disabledColumn ? 2 : 1); ++column)
        for (int k = 0; k < frames; ++k)
        {
            g.setColour (frameColour (k, column));
            g.fillRect (column * side, k * side, side, side);
        }

    return strip;
}

juce::Image snapshot (juce::Component& c)
{
    // Scale 1 and clipping to the component make snapshot pixels match component coordinates one
    // for one.
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

/** The bounds of the pixels of one colour. */
juce::Rectangle<int> boundsOfColour (const juce::Image& image, juce::Colour colour)
{
    // Starts empty, seeds a 1 x 1 rectangle at the first matching pixel and grows it by union; the
    // result stays empty if the colour never appears.
    juce::Rectangle<int> found;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) == colour)
                found = found.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : found.getUnion ({ x, y, 1, 1 });

    return found;
}
}

TEST (TavorLookAndFeel, StripKnobShowsTheFrameOfItsPosition)
{
    TestEnvironment::runOnMessageThread ([] {
        TavorLookAndFeel lf;
        StripImageSlider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        knob.setLookAndFeel (&lf);
        knob.setRange (0.0, 1.0);
        knob.image = makeFilmStrip (64, 100, false);
        knob.setSize (32, 32);

        // With 100 frames, 0.5 maps to frame 50 and 1.0 to the last frame, 99, not 100.
        const std::pair<double, int> cases[] = { { 0.0, 0 }, { 0.5, 50 }, { 1.0, 99 } };

        for (const auto& [position, frame] : cases)
        {
            knob.setValue (position, juce::dontSendNotification);
            // The 64-pixel frame is drawn into a 32 x 32 knob, so the centre (16, 16) falls inside
            // the single-colour frame.
            EXPECT_EQ (snapshot (knob).getPixelAt (16, 16), frameColour (frame, 0)) << position;
        }

        knob.setLookAndFeel (nullptr);
    });
}

TEST (TavorLookAndFeel, StripKnobUsesItsDisabledColumnWhenItOrAParentIsDisabled)
{
    TestEnvironment::runOnMessageThread ([] {
        TavorLookAndFeel lf;
        juce::Component parent;
        StripImageSlider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        parent.addAndMakeVisible (knob);
        knob.setLookAndFeel (&lf);
        knob.image = makeFilmStrip (64, 100, true);
        knob.hasDisabledImages = true;
        knob.setSize (64, 64);
        knob.setValue (knob.getMinimum(), juce::dontSendNotification);

        // Enabled, the knob shows column 0, the normal frames.
        EXPECT_EQ (snapshot (knob).getPixelAt (10, 10), frameColour (0, 0));

        parent.setEnabled (false);
        // Disabling only the parent switches the knob to column 1.
        EXPECT_EQ (snapshot (knob).getPixelAt (10, 10), frameColour (0, 1));

        parent.setEnabled (true);
        // With the parent enabled again, the drawAsDisabled property alone also selects the
        // disabled column.
        knob.getProperties().set ("drawAsDisabled", true);
        EXPECT_EQ (snapshot (knob).getPixelAt (10, 10), frameColour (0, 1));

        knob.setLookAndFeel (nullptr);
    });
}

TEST (TavorLookAndFeel, StripShorterThanOneFrameShowsItsTopFrame)
{
    TestEnvironment::runOnMessageThread ([] {
        // A 64 x 32 strip is shorter than one square frame of side 64 (the strip width), so the
        // only frame, index 0, is chosen.
        const auto frame = TavorLookAndFeel::getStripFrame (juce::Image (juce::Image::ARGB, 64, 32, true), false, false, 1.0f);
        EXPECT_EQ (frame.index, 0);
        EXPECT_EQ (frame.side, 64);

        // A NaN position must not become an out-of-range index; it falls back to frame 0.
        const auto nan = TavorLookAndFeel::getStripFrame (juce::Image (juce::Image::ARGB, 64, 640, true), false, false, std::nanf (""));
        EXPECT_EQ (nan.index, 0);

        TavorLookAndFeel lf;
        StripImageSlider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        knob.setLookAndFeel (&lf);
        // Only the top half of a single frame remains, yet the maximum value still draws frame 0's
        // colour.
        knob.image = makeFilmStrip (64, 1, false).getClippedImage ({ 0, 0, 64, 32 });
        knob.setSize (64, 64);
        knob.setValue (knob.getMaximum(), juce::dontSendNotification);
        EXPECT_EQ (snapshot (knob).getPixelAt (10, 10), frameColour (0, 0));
        knob.setLookAndFeel (nullptr);
    });
}

TEST (TavorLookAndFeel, DoubleResolutionThumbIsDrawnAtHalfItsScaledSize)
{
    TestEnvironment::runOnMessageThread ([] {
        juce::Image thumb (juce::Image::ARGB, 40, 20, true);
        thumb.clear (thumb.getBounds(), juce::Colours::red);

        TavorLookAndFeel tavor;
        ThudLookAndFeel thud;

        StripImageSlider fader (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        fader.image = thumb;
        fader.doubleResolution = true;
        fader.scale = 1.5f;
        fader.setSize (200, 40);

        fader.setLookAndFeel (&tavor);
        // The 40 x 20 double-resolution image is 20 x 10 logical, and along a horizontal fader the
        // expected radius is half of 20, which is 10.
        EXPECT_EQ (tavor.getSliderThumbRadius (fader), 10);
        // Drawn at half size times the fader's scale: 40 / 2 * 1.5 = 30 wide and 20 / 2 * 1.5 = 15
        // tall.
        EXPECT_EQ (boundsOfColour (snapshot (fader), juce::Colours::red).getWidth(), 30);
        EXPECT_EQ (boundsOfColour (snapshot (fader), juce::Colours::red).getHeight(), 15);

        thud.scale = 2.0f;
        fader.setLookAndFeel (&thud);
        // With its own scale set to 2, ThudLookAndFeel gives the same thumb a radius of 20.
        EXPECT_EQ (thud.getSliderThumbRadius (fader), 20);

        fader.setSliderStyle (juce::Slider::LinearVertical);
        EXPECT_EQ (tavor.getSliderThumbRadius (fader), 5) << "the image height along a vertical fader";

        fader.setLookAndFeel (nullptr);
    });
}

TEST (ThudLookAndFeel, AFaderWithACapShowsItWhateverItsNameAndLookAndFeel)
{
    // Each row: a fader the skin gives a cap, under the look-and-feel the editor sets on it. The
    // cap travels as any fader's (its half length inset at both ends) and darkens when disabled.
    TestEnvironment::runOnMessageThread ([] {
        ThudLookAndFeel thud;
        ThudCompressorThresholdLookAndFeel compressor;
        ThudLimiterThresholdLookAndFeel limiter;
        // Each pair is a fader name and the look-and-feel it is given; names and look-and-feel
        // types differ across the rows, but every row expects the same cap position and dimming.
        const std::pair<const char*, ThudLookAndFeel*> rows[] { { "clickGainFader0", &thud }, { "subGainFader", &thud }, { "gainFader", &thud }, { "limiterThresholdFader", &limiter }, { "compressorThresholdFader", &compressor } };
        const juce::Colour capColour (0xffd9a441);
        // Double resolution at fader scale 2 draws the cap at 40 x 24 again, so its bounds can be
        // compared in whole pixels.
        juce::Image cap (juce::Image::ARGB, 40, 24, true);   // a double-resolution cap of 20 x 12
        cap.clear (cap.getBounds(), capColour);

        for (auto [name, lookAndFeel] : rows)
        {
            SCOPED_TRACE (name);
            lookAndFeel->scale = 2.0f;
            juce::Component parent;
            StripImageSlider fader (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
            fader.setName (name);
            fader.image = cap;
            fader.doubleResolution = true;
            fader.scale = 2.0f;
            fader.setRange (0.0, 1.0);
            fader.setValue (1.0, juce::dontSendNotification);
            fader.setLookAndFeel (lookAndFeel);
            // In 168 pixels, a 24-pixel cap with a radius of 12 inset at each end spans 0 to 24 at
            // the maximum and 144 to 168 at the minimum.
            fader.setBounds (0, 0, 40, 168);
            parent.setBounds (0, 0, 40, 168);
            // The fader is added to the parent so that disabling the parent later dims it.
            parent.addAndMakeVisible (fader);

            EXPECT_EQ (lookAndFeel->getSliderThumbRadius (fader), 12);
            EXPECT_EQ (boundsOfColour (snapshot (fader), capColour), juce::Rectangle<int> (0, 0, 40, 24)) << "at the top";

            fader.setValue (0.0, juce::dontSendNotification);
            EXPECT_EQ (boundsOfColour (snapshot (fader), capColour), juce::Rectangle<int> (0, 144, 40, 24)) << "at the bottom";

            parent.setEnabled (false);
            // (20, 150) lies inside the cap at the bottom position set just above.
            const auto dimmed = snapshot (fader).getPixelAt (20, 150);
            // The dimmed brightness must fall between 40 % and 80 % of the cap's own.
            EXPECT_LT (dimmed.getBrightness(), capColour.getBrightness() * 0.8f);
            EXPECT_GT (dimmed.getBrightness(), capColour.getBrightness() * 0.4f) << "darkened, still seen";
            fader.setLookAndFeel (nullptr);
        }
    });
}

TEST (TavorLookAndFeel, WideMeterLightsEveryOtherColumn)
{
    TestEnvironment::runOnMessageThread ([] {
        TavorLookAndFeel lf;
        // No level source is given; drawPeakMeter is called with explicit values, so the meter
        // only supplies size and minimum.
        PeakMeterComponent meter (nullptr, -60.0f);
        meter.setLookAndFeel (&lf);
        meter.setSize (9, 3);

        juce::Image image (juce::Image::ARGB, 9, 3, true);
        juce::Graphics g (image);
        lf.drawPeakMeter (g, meter, 0.0f, -25.0f);   // q = 35 / 70 = 0.5

        const auto lit = juce::Colour (0xff3e7180);
        const auto dim = juce::Colour (0xff1f3840);

        for (int x = 0; x < 9; ++x)
        {
            // Odd columns are gaps left transparent; of the even-column bars, those left of x = 4
            // are lit and the rest drawn dim.
            const auto expected = (x % 2 != 0) ? juce::Colour (0x00000000) : (x < 4 ? lit : dim);
            EXPECT_EQ (image.getPixelAt (x, 1).getARGB(), expected.getARGB()) << "column " << x;
        }

        // Narrower than tall: one bar from the top offset down.
        meter.setSize (4, 100);
        // On a 4 x 100 meter at the same level, the top 50 rows stay empty and the lit bar starts
        // at row 50.
        juce::Image tall (juce::Image::ARGB, 4, 100, true);
        juce::Graphics tg (tall);
        lf.drawPeakMeter (tg, meter, 0.0f, -25.0f);
        EXPECT_EQ (tall.getPixelAt (1, 49).getAlpha(), 0);
        EXPECT_EQ (tall.getPixelAt (1, 50), lit);
        meter.setLookAndFeel (nullptr);
    });
}

TEST (ThudLookAndFeel, TickedPopupItemIsHighlightedWithoutTickMarkAndAGreyedOutOneNever)
{
    TestEnvironment::runOnMessageThread ([] {
        ThudLookAndFeel lf;
        // A fixed popup font makes every render lay out the same text, so whole images can be
        // compared pixel by pixel.
        lf.setPopupMenuFont (lf.getFontSet().getFont (EmbeddedTypefaces::condensedObliqueFont, 14.0f));

        auto render = [&lf] (bool highlighted, bool ticked, bool active = true) {
            juce::Image image (juce::Image::ARGB, 120, 22, true);
            juce::Graphics g (image);
            // The flags are separator, active, highlighted, ticked and has-submenu, followed by
            // the text, an empty shortcut, no icon and no text colour.
            lf.drawPopupMenuItem (g, { 0, 0, 120, 22 }, false, active, highlighted, ticked, false, "Item", {}, nullptr, nullptr);
            return image;
        };

        const auto ticked = render (false, true);
        const auto highlighted = render (true, false);
        const auto plain = render (false, false);

        // A ticked item gets the highlight background 0xff407382, the same value set for
        // PopupMenu::highlightedBackgroundColourId in the colour table test.
        EXPECT_EQ (ticked.getPixelAt (3, 3), juce::Colour (0xff407382));
        EXPECT_EQ (plain.getPixelAt (3, 3).getAlpha(), 0);
        // A menu opens with its box's item highlighted, whether it can be chosen or not.
        EXPECT_EQ (render (true, true, false).getPixelAt (3, 3).getAlpha(), 0) << "greyed out and highlighted";

        // ASSERT stops at the first differing pixel, so a tick mark fails with one message instead
        // of thousands.
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 120; ++x)
                ASSERT_EQ (ticked.getPixelAt (x, y), highlighted.getPixelAt (x, y)) << x << ", " << y;
    });
}

TEST (ThudLookAndFeel, FontsAreScaledWhenStoredAndByNameForButtons)
{
    TestEnvironment::runOnMessageThread ([] {
        ThudLookAndFeel lf;
        lf.scale = 2.0f;
        // Fonts are multiplied by the scale when stored: 12 at scale 2 becomes 24, and a later
        // change of scale leaves the stored height alone.
        lf.setLabelFont (juce::Font (12.0f));
        lf.setMainPresetFont (lf.getFontSet().getFont (EmbeddedTypefaces::tavorCurveBit7, 10.0f));
        lf.setComboBoxFont (lf.getFontSet().getFont (EmbeddedTypefaces::tavorCurve6, 8.0f));
        EXPECT_FLOAT_EQ (lf.getStoredLabelFont().getHeight(), 24.0f);

        lf.scale = 3.0f;
        EXPECT_FLOAT_EQ (lf.getStoredLabelFont().getHeight(), 24.0f);

        juce::TextButton preset ("presetComboBox2018"), other ("presetComboBox");
        // The button named presetComboBox2018 gets the stored preset font, 10 * 2 = 20, for any
        // button height, from 4 to 400.
        EXPECT_FLOAT_EQ (lf.getTextButtonFont (preset, 4).getHeight(), 20.0f);
        EXPECT_FLOAT_EQ (lf.getTextButtonFont (preset, 400).getHeight(), 20.0f);
        EXPECT_EQ (lf.getTextButtonFont (preset, 4).getTypefaceName(), juce::String ("Tavor Curve Bit 7"));
        // Other buttons get a height limited by the button: 10 for a 10-pixel button, but only 16
        // for a 40-pixel one.
        EXPECT_FLOAT_EQ (lf.getTextButtonFont (other, 10).getHeight(), 10.0f) << "limited to the button height";
        EXPECT_FLOAT_EQ (lf.getTextButtonFont (other, 40).getHeight(), 16.0f);

        juce::Label label;
        EXPECT_FLOAT_EQ (lf.getLabelFont (label).getHeight(), 24.0f);
        juce::ComboBox box;
        box.addAndMakeVisible (label);
        // Once the label is a child of a ComboBox, getLabelFont returns the stored combo font in
        // place of the label font.
        EXPECT_EQ (lf.getLabelFont (label).getTypefaceName(), juce::String ("Tavor Curve 6")) << "a combo box's label uses the combo font";
    });
}

TEST (ThudLookAndFeel, PitchTextAndScaledGeometry)
{
    // Below 1000 the value is shown in Hz, with one decimal only when it has a fraction; from 1000
    // up it is shown in K with one decimal, so 12345 shows as 12.3 K.
    const std::pair<double, const char*> pitches[] = {
        { 999.0, "999 Hz" }, { 1000.0, "1.0 K" }, { 440.5, "440.5 Hz" }, { 440.0, "440 Hz" }, { 12345.0, "12.3 K" }
    };

    for (const auto& [value, text] : pitches)
        EXPECT_EQ (ThudLookAndFeel::formatPitchText (value), juce::String (text));

    TestEnvironment::runOnMessageThread ([] {
        ThudLookAndFeel lf;
        lf.scale = 1.5f;

        MultiSliderComponent bars;
        // At scale 1.5 the expected bar gap is 3, which is 2 at scale 1.
        EXPECT_FLOAT_EQ (lf.getMultiSliderBarGap (bars), 3.0f);

        juce::Slider plain (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
        plain.setSize (20, 100);
        // A plain linear fader's thumb radius is 9 times the scale, rounded to a whole pixel.
        EXPECT_EQ (lf.getSliderThumbRadius (plain), juce::roundToInt (9 * 1.5f));

        juce::Slider bar (juce::Slider::LinearBarVertical, juce::Slider::NoTextBox);
        bar.setSize (20, 100);
        EXPECT_EQ (lf.getSliderLayout (bar).sliderBounds, bar.getLocalBounds()) << "bars keep their whole bounds";
    });
}

TEST (ThudLookAndFeel, FaderReadoutsLeaveASpaceAfterTheirCaptionAtEveryScale)
{
    TestEnvironment::runOnMessageThread ([] {
        ThudLookAndFeel lf;
        const std::pair<const char*, float> captions[] = { { "PITCH", 32.0f }, { "LENGTH", 45.0f } };

        for (auto scale : { 0.75f, 1.0f, 1.25f, 1.5f, 2.0f, 2.5f, 3.0f, 4.0f })
        {
            lf.scale = scale;
            // The number font is scaled the same way as the design size of 10.5.
            const auto font = lf.getNumberFont (10.5f * scale);

            for (auto [caption, designOffset] : captions)
            {
                const auto offset = lf.getReadoutOffset (font, caption, designOffset);
                // The offset must clear the caption's width plus a space, with half a pixel of
                // slack for rounding.
                EXPECT_GE ((float) offset, font.getStringWidthFloat (juce::String (caption) + " ") - 0.5f) << caption << " at " << scale;
                // It must also be no less than the design offset times the scale, rounded.
                EXPECT_GE (offset, juce::roundToInt (designOffset * scale)) << "never closer than designed";
            }
        }

        lf.scale = 1.0f;
        // At scale 1, LENGTH fits within 45, so the design value is returned unchanged.
        EXPECT_EQ (lf.getReadoutOffset (lf.getNumberFont (10.5f), "LENGTH", 45.0f), 45) << "the design where it has room";
    });
}

TEST (ThudLookAndFeel, SetsTheColourTable)
{
    TestEnvironment::runOnMessageThread ([] {
        ThudLookAndFeel lf;

        const std::pair<int, juce::uint32> colours[] = {
            { ThudLookAndFeel::barColourId, 0xff19404d },
            { ThudLookAndFeel::blueColourId, 0xff58aecc },
            { juce::PopupMenu::backgroundColourId, 0xff171717 },
            { juce::PopupMenu::highlightedBackgroundColourId, 0xff407382 },
            { juce::Slider::rotarySliderFillColourId, 0xfffaffff },
            { juce::BubbleComponent::backgroundColourId, 0xaa000000 },
            { PeakMeterComponent::meterColourId, 0xff3e7180 },
            { PeakMeterComponent::clipColourId, 0xff962024 },
            { MultiSliderComponent::backgroundColourId, 0x00000000 },
        };

        for (const auto& [id, argb] : colours)
            EXPECT_EQ (lf.findColour (id).getARGB(), argb) << std::hex << id;
    });
}
