// Renders every control of the interface kit, in its states, at interface scale 1
// and 2 into PNG files, with synthetic skin images (the product's skin supplies the
// real ones):  thud_kit_gallery <output folder>
#include "GUI/kit/EQNumberSliderLookAndFeel.h"
#include "GUI/kit/ImageBasedComponent.h"
#include "GUI/kit/JoystickController.h"
#include "GUI/kit/ParamButton.h"
#include "GUI/kit/ParamComboBox.h"
#include "GUI/kit/ParamSlider.h"
#include "GUI/kit/ParamTab.h"
#include "GUI/kit/ParamsMultiSlider.h"
#include "GUI/kit/StripImageToggle.h"
#include "GUI/kit/TavorKeyboardComponent.h"
#include "GUI/kit/ThudCompressorThresholdLookAndFeel.h"
#include "GUI/kit/ThudLimiterThresholdLookAndFeel.h"
#include "GUI/kit/ThudNumberSliderLookAndFeel.h"
#include "GUI/kit/ThudOutputMeterLookAndFeel.h"
#include "engine/LevelCapture.h"
#include "gallery/GalleryOutput.h"
#include "parameters/FloatParameter.h"
#include "parameters/IntParameter.h"
#include "support/ParameterOwnerProcessor.h"

namespace
{
// Colours shared by the sheets and the synthetic images: panel fills backgrounds, accent marks lit
// and "on" states, and ink draws text.
const juce::Colour panel (0xff1d2226), panelLight (0xff2a3137), accent (0xff58aecc), ink (0xffd3d3d3);

//==============================================================================
// Synthetic skin images, drawn at a pixel factor r (1 normal, 2 for "@2" images).

juce::Image makeKnobStrip (int side, int frames, bool withDisabledColumn)
{
    juce::Image strip (juce::Image::ARGB, side * (withDisabledColumn ? 2 : 1), side * frames, true);
    juce::Graphics g (strip);

    for (int column = 0; column < (withDisabledColumn ? 2 : 1); ++column)
    {
        for (int k = 0; k < frames; ++k)
        {
            const auto area = juce::Rectangle<float> ((float) (column * side), (float) (k * side), (float) side, (float) side).reduced ((float) side * 0.08f);
            const auto centre = area.getCentre();
            const auto radius = area.getWidth() * 0.5f;
            const auto p = (float) k / (float) (frames - 1);
            // Angles run clockwise from twelve o'clock, as addCentredArc takes them. 1.25 pi to
            // 2.75 pi is a 270-degree sweep leaving a gap at the bottom. With 64 frames, frame 32
            // sits at 32 / 63, about 0.51 of it.
            const auto start = juce::MathConstants<float>::pi * 1.25f, end = juce::MathConstants<float>::pi * 2.75f;
            const auto angle = start + p * (end - start);
            const auto lit = column == 0 ? accent : juce::Colour (0xff5a5f63);

            juce::Path track, value;
            track.addCentredArc (centre.x, centre.y, radius * 0.92f, radius * 0.92f, 0.0f, start, end, true);
            value.addCentredArc (centre.x, centre.y, radius * 0.92f, radius * 0.92f, 0.0f, start, angle, true);
            g.setColour (juce::Colour (0xff0e1113));
            g.strokePath (track, juce::PathStrokeType (radius * 0.12f));
            g.setColour (lit);
            g.strokePath (value, juce::PathStrokeType (radius * 0.12f));

            const auto body = area.reduced (radius * 0.24f);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a535a), body.getX(), body.getY(),
                                                     juce::Colour (0xff1a1e21), body.getRight(), body.getBottom(), false));
            g.fillEllipse (body);
            g.setColour (juce::Colour (0xff0b0d0e));
            g.drawEllipse (body, juce::jmax (1.0f, radius * 0.03f));

            const auto inner = body.getWidth() * 0.5f;
            g.setColour (column == 0 ? ink : juce::Colour (0xff7a7f83));
            // The pointer runs from 25% to 85% of the body radius. x uses sin and y uses minus
            // cos, matching the arc's convention.
            g.drawLine (centre.x + std::sin (angle) * inner * 0.25f, centre.y - std::cos (angle) * inner * 0.25f,
                        centre.x + std::sin (angle) * inner * 0.85f, centre.y - std::cos (angle) * inner * 0.85f,
                        juce::jmax (1.5f, radius * 0.08f));
        }
    }

    return strip;
}

// A fader thumb with a grip line across its long side. For 14 by 20 (taller than wide), the line
// is horizontal at y = 10, from x = 2 over width 10, and 1 pixel thick.
juce::Image makeThumb (int w, int h, juce::Colour tint)
{
    juce::Image thumb (juce::Image::ARGB, w, h, true);
    juce::Graphics g (thumb);
    const auto area = thumb.getBounds().toFloat().reduced (0.5f);
    g.setGradientFill (juce::ColourGradient (tint.brighter (0.3f), 0, 0, tint.darker (0.6f), 0, (float) h, false));
    g.fillRoundedRectangle (area, (float) juce::jmin (w, h) * 0.2f);
    g.setColour (juce::Colour (0xff0b0d0e));
    g.drawRoundedRectangle (area, (float) juce::jmin (w, h) * 0.2f, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.8f));

    if (w >= h)
        g.fillRect (w / 2, h / 5, juce::jmax (1, w / 40), h - 2 * (h / 5));
    else
        g.fillRect (w / 5, h / 2, w - 2 * (w / 5), juce::jmax (1, h / 40));

    return thumb;
}

/** A button strip: rows normal / on, columns plain / over. */
juce::Image makeButtonStrip (int w, int h, bool overColumn, const FontSet& fonts, const juce::String& text, float r)
{
    // The strip is w or 2w wide and 2h tall. Inset, corner radius, border and text all scale with
    // r, so at r = 2 the lines are twice as thick.
    juce::Image strip (juce::Image::ARGB, w * (overColumn ? 2 : 1), h * 2, true);
    juce::Graphics g (strip);

    for (int row = 0; row < 2; ++row)
    {
        for (int column = 0; column < (overColumn ? 2 : 1); ++column)
        {
            const auto area = juce::Rectangle<float> ((float) (column * w), (float) (row * h), (float) w, (float) h).reduced (r);
            const auto on = row == 1;
            const auto base = on ? accent.darker (0.35f) : juce::Colour (0xff30383e);
            const auto face = column == 1 ? base.brighter (0.25f) : base;

            g.setGradientFill (juce::ColourGradient (face.brighter (0.15f), 0, area.getY(), face.darker (0.3f), 0, area.getBottom(), false));
            g.fillRoundedRectangle (area, 2.0f * r);
            g.setColour (on ? accent : juce::Colour (0xff0b0d0e));
            g.drawRoundedRectangle (area, 2.0f * r, r);
            g.setColour (on ? juce::Colours::white : ink);
            g.setFont (fonts.getFont (EmbeddedTypefaces::tavorCurve6, 8.0f * r));
            g.drawText (text, area.toNearestInt(), juce::Justification::centred, false);
        }
    }

    return strip;
}

// A dark rounded box, used as the backing behind faders and text boxes. The 0.5 * r inset keeps
// the r-wide border inside the image.
juce::Image makeDisplay (int w, int h, float r)
{
    juce::Image display (juce::Image::ARGB, w, h, true);
    juce::Graphics g (display);
    const auto area = display.getBounds().toFloat().reduced (0.5f * r);
    g.setColour (juce::Colour (0xff0f1214));
    g.fillRoundedRectangle (area, 2.0f * r);
    g.setColour (juce::Colour (0xff3c464d));
    g.drawRoundedRectangle (area, 2.0f * r, r);
    return display;
}

// The round backing of the XY pad, with crosshair lines stopping 4 pixels short of the rim.
juce::Image makeDisc (int side)
{
    juce::Image disc (juce::Image::ARGB, side, side, true);
    juce::Graphics g (disc);
    const auto area = disc.getBounds().toFloat().reduced (1.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff262d32), area.getCentreX(), area.getCentreY(),
                                             juce::Colour (0xff121517), area.getRight(), area.getBottom(), true));
    g.fillEllipse (area);
    g.setColour (juce::Colour (0xff3c464d));
    g.drawEllipse (area, 1.0f);
    g.drawLine (area.getCentreX(), area.getY() + 4, area.getCentreX(), area.getBottom() - 4, 0.5f);
    g.drawLine (area.getX() + 4, area.getCentreY(), area.getRight() - 4, area.getCentreY(), 0.5f);
    return disc;
}

// A key picture with two cells of height h stacked vertically, each with its own colour pair.
// Black and white keys use different pairs.
juce::Image makeKey (int w, int h, bool black)
{
    juce::Image key (juce::Image::ARGB, w, h * 2, true);
    juce::Graphics g (key);

    for (int row = 0; row < 2; ++row)
    {
        const auto area = juce::Rectangle<float> (0.0f, (float) (row * h), (float) w, (float) h).reduced (0.5f, 0.0f);
        const auto top = black ? juce::Colour (row ? 0xff2c4a55 : 0xff25292c) : juce::Colour (row ? 0xffb9dce8 : 0xffe8e8e4);
        const auto bottom = black ? juce::Colour (row ? 0xff1b2a30 : 0xff0d0f10) : juce::Colour (row ? 0xff8fbccc : 0xffc4c4bf);
        g.setGradientFill (juce::ColourGradient (top, 0, area.getY(), bottom, 0, area.getBottom(), false));
        g.fillRoundedRectangle (area.withTrimmedTop (-3.0f), 2.0f);
        g.setColour (juce::Colour (0xff0b0d0e));
        g.drawRoundedRectangle (area.withTrimmedTop (-3.0f), 2.0f, 0.8f);
    }

    return key;
}

//==============================================================================
/** A caption in the pixel face of the labels. */
struct Caption : public juce::Component
{
    // Captions ignore the mouse, so one laid over a control never takes its clicks.
    Caption (const FontSet& f, const juce::String& t, float s) : fonts (f), text (t), scale (s) { setInterceptsMouseClicks (false, false); }

    void paint (juce::Graphics& g) override
    {
        g.setColour (ink.withAlpha (0.7f));
        g.setFont (fonts.getFont (EmbeddedTypefaces::tavorCurve6, 8.0f * scale));
        g.drawText (text, getLocalBounds(), juce::Justification::topLeft, false);
    }

    // Refers to the owning sheet's FontSet. ControlsSheet deletes its captions through owned
    // before that FontSet is destroyed.
    const FontSet& fonts;
    juce::String text;
    float scale;
};

/** A component that draws popup-menu items and a scrollbar through the look-and-feel. */
struct MenuSample : public juce::Component
{
    MenuSample (ThudLookAndFeel& l, float s) : lf (l), scale (s) {}

    void paint (juce::Graphics& g) override
    {
        g.setColour (lf.findColour (juce::PopupMenu::backgroundColourId));
        g.fillRect (getLocalBounds());

        // At scale 2 each item is 32 pixels tall and 340 wide in a 360-wide sample. The rightmost
        // 20 pixels hold the scrollbar.
        const auto h = juce::roundToInt (16 * scale);
        const auto w = getWidth() - juce::roundToInt (10 * scale);
        int y = 0;

        auto item = [&] (const juce::String& text, bool active, bool highlighted, bool ticked, bool sub, const juce::String& shortcut) {
            lf.drawPopupMenuItem (g, { 0, y, w, h }, false, active, highlighted, ticked, sub, text, shortcut, nullptr, nullptr);
            y += h;
        };

        item ("Init preset", true, false, false, false, "Ctrl+N");
        item ("Highlighted item", true, true, false, false, {});
        item ("Ticked item", true, false, true, false, {});
        item ("Inactive item", false, false, false, false, {});
        // A separator, drawn at half an item's height. The six rows fill 5 * 16 + 8 = 88 of the
        // 100 design pixels.
        lf.drawPopupMenuItem (g, { 0, y, w, h / 2 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
        y += h / 2;
        item ("Sub-menu", true, false, false, true, {});

        // A temporary vertical bar, needed only as the argument to drawScrollbar. It gets the
        // look-and-feel just for the call and drops it before it is destroyed. The thumb is drawn
        // at 12 design pixels from the top, 40 long.
        juce::ScrollBar bar (true);
        bar.setLookAndFeel (&lf);
        lf.drawScrollbar (g, bar, w, 0, getWidth() - w, getHeight(), true, juce::roundToInt (12 * scale), juce::roundToInt (40 * scale), false, false);
        bar.setLookAndFeel (nullptr);
    }

    ThudLookAndFeel& lf;
    float scale;
};

struct TypefaceSheet : public juce::Component
{
    // Lists each embedded font as one row: a small label column at the left and a sample line at x
    // = 200. uses and heights are indexed by the font number i.
    TypefaceSheet (float s) : scale (s)
    {
        setSize (juce::roundToInt (560 * scale), juce::roundToInt (150 * scale));
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (panel);
        const char* uses[] = { "0  number boxes, LENGTH / PITCH  10.5", "1  version line  12", "2  popup  12",
                               "3  Tavor Curve 6  8", "4  Tavor Curve Bit 7  10", "5  BitDust Two  8" };
        const float heights[] = { 10.5f, 12.0f, 12.0f, 8.0f, 10.0f, 8.0f };
        int y = juce::roundToInt (8 * scale);

        for (int i = 0; i < EmbeddedTypefaces::numFonts; ++i)
        {
            const auto font = fonts.getFont (i, heights[i] * scale);
            // Each row is the font's height plus 10 design pixels tall. Font 0 at scale 2 is 21
            // high in a 41-pixel row.
            const auto lineHeight = juce::roundToInt ((heights[i] + 10.0f) * scale);

            g.setColour (ink.withAlpha (0.55f));
            g.setFont (fonts.getFont (EmbeddedTypefaces::tavorCurve6, 8.0f * scale));
            g.drawText (uses[i], juce::roundToInt (8 * scale), y, juce::roundToInt (190 * scale), lineHeight, juce::Justification::topLeft, false);

            g.setColour (juce::Colours::white);
            g.setFont (font);
            g.drawSingleLineText ("Thud 2  C#2 -0.25 L 440.5 Hz  KICK 808 ABCxyz", juce::roundToInt (200 * scale),
                                  y + (int) std::ceil (font.getAscent()));
            y += lineHeight;
        }
    }

    FontSet fonts;
    float scale;
};

struct ControlsSheet : public juce::Component
{
    // Lays out every kit control at fixed design positions, multiplied by scale through px. Each
    // look-and-feel gets the scale first. The font heights are passed unscaled.
    explicit ControlsSheet (float s) : scale (s)
    {
        lf.scale = scale;
        numberLf.scale = scale;
        eqLf.scale = scale;
        compressorLf.scale = scale;
        limiterLf.scale = scale;
        lf.setComboBoxFont (fonts.getFont (EmbeddedTypefaces::tavorCurve6, 8.0f));
        lf.setPopupMenuFont (fonts.getFont (EmbeddedTypefaces::condensedObliqueFont, 12.0f));
        lf.setLabelFont (fonts.getFont (EmbeddedTypefaces::tavorCurve6, 8.0f));
        lf.setMainPresetFont (fonts.getFont (EmbeddedTypefaces::tavorCurveBit7, 10.0f));
        setLookAndFeel (&lf);

        // r is the pixel factor of the synthetic images: 2 from scale 2 up, otherwise 1. dbl tells
        // each component that its picture is double resolution.
        const auto r = scale >= 2.0f ? 2 : 1;
        const auto dbl = r == 2;
        setSize (px (620), px (420));

        // Knobs: minimum, middle, maximum, disabled.
        const auto knobStrip = makeKnobStrip (48 * r, 64, true);
        // Normalised positions for the four knobs. The fourth, at 0.7, is the disabled one.
        const double knobValues[] = { 0.0, 0.5, 1.0, 0.7 };
        for (int i = 0; i < 4; ++i)
        {
            auto* knob = add (new ParamSlider (*level, juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox, nullptr),
                              10 + i * 56, 20, 48, 48);
            knob->image = knobStrip;
            knob->doubleResolution = dbl;
            knob->hasDisabledImages = true;
            knob->setValue (knob->proportionOfLengthToValue (knobValues[i]), juce::dontSendNotification);
            knob->setEnabled (i != 3);
        }
        caption ("strip knobs: min, 0.5, max, disabled", 10, 6, 240);

        // Faders with thumb images.
        add (new ImageBasedComponent(), 0, 0, 0, 0)->setImage (makeDisplay (170 * r, 8 * r, (float) r), dbl, scale);
        // owned.getLast() is the component just added by add.
        owned.getLast()->setTopLeftPosition (px (250), px (26));
        auto* gain = add (new ParamSlider (*level, juce::Slider::LinearHorizontal, juce::Slider::NoTextBox, nullptr), 250, 20, 170, 20);
        gain->setName ("gainFader");
        gain->image = makeThumb (14 * r, 20 * r, juce::Colour (0xff6e7a82));
        gain->doubleResolution = dbl;
        gain->scale = scale;
        gain->setValue (gain->proportionOfLengthToValue (0.6), juce::dontSendNotification);

        auto* length = add (new ParamSlider (*length_, juce::Slider::LinearHorizontal, juce::Slider::NoTextBox, nullptr), 250, 48, 170, 22);
        length->setName ("maxTimeSlider");
        length->image = makeDisplay (110 * r, 22 * r, (float) r);
        length->doubleResolution = dbl;
        length->scale = scale;
        length->setValue (length->proportionOfLengthToValue (0.3), juce::dontSendNotification);
        caption ("gainFader, maxTimeSlider", 250, 6, 170);

        auto* pitch = add (new ParamSlider (*pitch_, juce::Slider::LinearVertical, juce::Slider::NoTextBox, nullptr), 436, 20, 22, 170);
        pitch->setName ("maxPitchSlider");
        pitch->image = makeDisplay (22 * r, 100 * r, (float) r);
        pitch->doubleResolution = dbl;
        pitch->scale = scale;
        // Set in the parameter's units, Hz, inside its range of 20 to 2000.
        pitch->setValue (1250.0, juce::dontSendNotification);
        caption ("maxPitchSlider", 420, 6, 70);

        auto* velocity = add (new ParamSlider (*level, juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox, nullptr), 250, 80, 170, 14);
        velocity->setName ("velocityFader");
        velocity->setColour (juce::Slider::thumbColourId, juce::Colour (0xff407382));
        velocity->setValue (velocity->proportionOfLengthToValue (0.45), juce::dontSendNotification);
        auto* velocityOff = add (new ParamSlider (*level, juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox, nullptr), 250, 100, 170, 14);
        velocityOff->setName ("velocityFader");
        velocityOff->setColour (juce::Slider::thumbColourId, juce::Colour (0xff407382));
        velocityOff->setValue (velocityOff->proportionOfLengthToValue (0.7), juce::dontSendNotification);
        velocityOff->setEnabled (false);
        caption ("velocityFader, enabled and disabled", 250, 116, 170);

        // Buttons: normal, over, pressed, on, disabled.
        const auto strip = makeButtonStrip (44 * r, 18 * r, true, fonts, "LAYER", (float) r);
        const char* states[] = { "normal", "over", "down", "on", "disabled" };
        for (int i = 0; i < 5; ++i)
        {
            auto* button = add (new StripImageButton ("b", {}, true), 10 + i * 50, 92, 44, 18);
            button->setImage (strip, dbl);
            button->setToggleState (i == 3, juce::dontSendNotification);
            button->setEnabled (i != 4);
            buttonStates.add ({ button, i == 1, i == 2 });
            caption (states[i], 10 + i * 50, 112, 48);
        }
        caption ("StripImageButton", 10, 80, 200);

        auto* toggle = new StripImageToggle ("t");
        toggle->setImage (makeButtonStrip (44 * r, 18 * r, false, fonts, "MONO", (float) r), dbl);
        // The parameter is set to 1 and then pushed into the button, so it renders on.
        auto* bound = add (new ParamButton ("monoButton", toggle, *onOff, nullptr, false), 10, 140, 44, 18);
        onOff->setValue (1.0f);
        bound->syncFromParameter();
        caption ("ParamButton on", 10, 160, 80);

        // Combo boxes: the distortion type box in its four colours.
        for (int i = 0; i < 4; ++i)
        {
            auto* combo = add (new ParamComboBox ("distoTypeComboBox", *type, nullptr), 100 + i * 74, 140, 68, 16);
            // Set without notification, so each of the four boxes bound to the same parameter
            // shows its own item.
            combo->getComboBox().setSelectedItemIndex (i, juce::dontSendNotification);
        }
        caption ("distoTypeComboBox, positions 0..3", 100, 160, 240);

        // Text buttons: the main preset box and another combo-like button.
        add (new ImageBasedComponent(), 0, 0, 0, 0)->setImage (makeDisplay (230 * r, 20 * r, (float) r), dbl, scale);
        owned.getLast()->setTopLeftPosition (px (10), px (186));
        add (new ImageBasedComponent(), 0, 0, 0, 0)->setImage (makeDisplay (170 * r, 20 * r, (float) r), dbl, scale);
        owned.getLast()->setTopLeftPosition (px (250), px (186));
        auto* preset = add (new juce::TextButton ("presetComboBox2018"), 10, 186, 230, 20);
        preset->setButtonText ("Factory / Kicks / Deep Thud 808*");
        auto* category = add (new juce::TextButton ("categoryComboBox"), 250, 186, 170, 20);
        category->setButtonText ("Acoustic");
        caption ("presetComboBox2018, categoryComboBox", 10, 208, 240);

        // Number boxes.
        for (int i = 0; i < 3; ++i)
        {
            // Three number boxes: two with the number look-and-feel and the third with the EQ one.
            // The middle one is disabled. The text box is given the component's full size, so the
            // box is all text.
            auto* box = add (new juce::Slider (juce::Slider::LinearVertical, juce::Slider::TextBoxBelow), 10 + i * 60, 232, 54, 16);
            // The cast gives both branches of the conditional one pointer type.
            box->setLookAndFeel (i == 2 ? static_cast<juce::LookAndFeel*> (&eqLf) : &numberLf);
            box->setTextBoxStyle (juce::Slider::TextBoxBelow, false, px (54), px (16));
            box->setRange (-24.0, 24.0, 0.1);
            box->setValue (i == 0 ? 3.5 : -12.25, juce::dontSendNotification);
            box->setTextValueSuffix (i == 2 ? " dB" : "");
            box->setColour (juce::Slider::textBoxTextColourId, ink);
            box->setColour (juce::Slider::textBoxHighlightColourId, accent);
            box->setEnabled (i != 1);
            // lookAndFeelUsers lists the children with their own look-and-feel, so the destructor
            // can detach them.
            lookAndFeelUsers.add (box);
        }
        auto* tall = add (new juce::Slider (juce::Slider::LinearVertical, juce::Slider::TextBoxBelow), 200, 226, 16, 60);
        tall->setLookAndFeel (&numberLf);
        tall->setTextBoxStyle (juce::Slider::TextBoxBelow, false, px (16), px (60));
        tall->setRange (0.0, 100.0, 1.0);
        tall->setValue (64.0, juce::dontSendNotification);
        tall->setColour (juce::Slider::textBoxTextColourId, ink);
        lookAndFeelUsers.add (tall);
        caption ("number boxes: on, off, EQ; tall", 10, 252, 185);

        // Multi-slider.
        juce::Array<PluginParameter*> harmonics;
        // Copies into an array of the base PluginParameter pointers, which ParamsMultiSlider
        // takes.
        for (auto* p : subs)
            harmonics.add (p);
        auto* bars = add (new ParamsMultiSlider (harmonics, nullptr), 250, 226, 160, 60);
        bars->setColour (juce::Slider::thumbColourId, lf.findColour (ThudLookAndFeel::barColourId).brighter (0.6f));
        bars->setColour (MultiSliderComponent::backgroundColourId, juce::Colour (0xff121517));
        bars->syncFromParameters();
        bars->resized();
        caption ("ParamsMultiSlider", 250, 288, 160);

        // Threshold faders.
        auto* compressor = add (new juce::Slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox), 500, 20, 20, 160);
        compressor->setLookAndFeel (&compressorLf);
        compressor->setRange (0.0, 1.0);
        compressor->setValue (0.7, juce::dontSendNotification);
        auto* limiter = add (new juce::Slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox), 530, 20, 20, 160);
        limiter->setLookAndFeel (&limiterLf);
        limiter->setRange (0.0, 1.0);
        limiter->setValue (0.4, juce::dontSendNotification);
        auto* limiterOff = add (new juce::Slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox), 560, 20, 20, 160);
        limiterOff->setLookAndFeel (&limiterLf);
        limiterOff->setRange (0.0, 1.0);
        limiterOff->setValue (0.4, juce::dontSendNotification);
        limiterOff->setEnabled (false);
        lookAndFeelUsers.add (compressor);
        lookAndFeelUsers.add (limiter);
        lookAndFeelUsers.add (limiterOff);
        caption ("thresholds", 500, 6, 100);

        // A tab group over a stepped parameter: the third tab is on.
        juce::Array<juce::Button*> tabButtons;
        const char* tabNames[] = { "SUB", "CLICK", "BOTH" };
        for (int i = 0; i < 3; ++i)
        {
            // Three toggles 56 design pixels wide, stepped 60 apart.
            auto* tab = add (new StripImageToggle ("tab" + juce::String (i)), 430 + i * 60, 316, 56, 18);
            tab->setImage (makeButtonStrip (56 * r, 18 * r, false, fonts, tabNames[i], (float) r), dbl);
            tabButtons.add (tab);
        }
        // tabs keeps pointers to the three buttons held in owned. The destructor destroys tabs
        // first, while those buttons still exist.
        tabs = std::make_unique<ParamTab> (tabButtons, *tabParameter, 11, nullptr);
        // Set and then synced, so the buttons reflect the parameter before the snapshot.
        tabParameter->setValue (1.0f);
        tabs->syncFromParameter();
        caption ("ParamTab", 430, 336, 100);

        // Popup menu and scrollbar.
        auto* menu = new MenuSample (lf, scale);
        addAndMakeVisible (menu);
        owned.add (menu);
        menu->setBounds (px (430), px (196), px (180), px (100));
        caption ("popup items, scrollbar", 430, 298, 180);

        // XY pad on a disc, and a keyboard.
        auto* disc = add (new ImageBasedComponent(), 0, 0, 0, 0);
        disc->setImage (makeDisc (80 * r), dbl, scale);
        disc->setTopLeftPosition (px (330), px (316));
        auto* pad = add (new JoystickController(), 330, 316, 80, 80);
        pad->setMargin (px (8));
        pad->setHandleImage (makeThumb (16 * r, 16 * r, accent));
        pad->setPosition (0.55f, 0.35f, juce::dontSendNotification);
        caption ("JoystickController", 330, 400, 100);

        // Notes 36 to 71 are three octaves. The same picture serves all three black-key images,
        // and seven identical white-key pictures fill the white set. Marks go on 36, 48 and 60,
        // one per octave.
        auto* keys = new TavorKeyboardComponent (keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard);
        addAndMakeVisible (keys);
        owned.add (keys);
        const auto blackKey = makeKey (10 * r, 34 * r, true);
        keys->setBlackKeyImages (blackKey, blackKey, blackKey, dbl, scale);
        juce::Array<juce::Image> whites;
        for (int i = 0; i < 7; ++i)
            whites.add (makeKey (14 * r, 56 * r, false));
        keys->setWhiteKeyImages (whites, dbl, scale);
        keys->setAvailableRange (36, 71);
        keys->setScrollButtonsVisible (false);
        keys->setLowestVisibleKey (36);
        keys->setMarkedNotes ({ 36, 48, 60 }, juce::Colours::white, accent);
        keys->setBounds (px (10), px (336), px (300), px (56));
        // Two notes held on channel 1 of keyboardState, so the snapshot shows them down.
        keyboardState.noteOn (1, 52, 1.0f);
        keyboardState.noteOn (1, 49, 1.0f);
        caption ("TavorKeyboardComponent", 10, 394, 200);
    }

    // Teardown order: the tab group goes while its buttons live, the children with their own
    // look-and-feel are detached, all children are deleted, and the sheet's own look-and-feel goes
    // last.
    ~ControlsSheet() override
    {
        tabs.reset();

        for (auto* c : lookAndFeelUsers)
            c->setLookAndFeel (nullptr);

        owned.clear();
        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (panel);
    }

    // For each button in the "over" or "down" state, covers its normal drawing with the panel
    // colour and paints it again with those flags. The origin moves to the button and the clip
    // shrinks to its bounds. ScopedSaveState restores both before the next button.
    void paintOverChildren (juce::Graphics& g) override
    {
        // Buttons under the mouse or pressed, which a snapshot cannot show by itself.
        for (auto& state : buttonStates)
        {
            if (! state.highlighted && ! state.down)
                continue;

            juce::Graphics::ScopedSaveState saved (g);
            g.setOrigin (state.button->getPosition());
            g.reduceClipRegion (state.button->getLocalBounds());
            g.fillAll (panel);
            state.button->paintButton (g, state.highlighted, state.down);
        }
    }

    // Design pixels to device pixels: 620 at scale 2 is 1240.
    int px (int designPixels) const { return juce::roundToInt ((float) designPixels * scale); }

    // Takes ownership in owned, makes the child visible and sets its scaled bounds. Returns the
    // same typed pointer so the caller can keep configuring it.
    template <typename C>
    C* add (C* c, int x, int y, int w, int h)
    {
        owned.add (c);
        addAndMakeVisible (c);
        c->setBounds (px (x), px (y), px (w), px (h));
        return c;
    }

    // Every caption is 12 design pixels tall.
    void caption (const juce::String& text, int x, int y, int w)
    {
        add (new Caption (fonts, text, scale), x, y, w, 12);
    }

    struct ButtonState
    {
        StripImageButton* button;
        bool highlighted, down;
    };

    float scale;
    FontSet fonts;
    ThudLookAndFeel lf;
    ThudNumberSliderLookAndFeel numberLf;
    EQNumberSliderLookAndFeel eqLf;
    ThudCompressorThresholdLookAndFeel compressorLf;
    ThudLimiterThresholdLookAndFeel limiterLf;
    // Declared before the parameter members, whose initialisers, makeType and makeSubs included,
    // run in declaration order and create their parameters against this processor.
    thud::test::ParameterOwnerProcessor processor;
    FloatParameter* level = PluginParameter::createFor<FloatParameter> (processor, "level", "Level", -60.0f, 6.0f, 0.0f, "dB");
    FloatParameter* length_ = PluginParameter::createFor<FloatParameter> (processor, "length", "Length", 50.0f, 3000.0f, 600.0f, "ms");
    FloatParameter* pitch_ = PluginParameter::createFor<FloatParameter> (processor, "pitch", "Pitch", 20.0f, 2000.0f, 440.0f, "Hz");
    IntParameter* type = makeType();
    IntParameter* onOff = PluginParameter::createFor<IntParameter> (processor, "mono", "Mono", 1, 0);
    IntParameter* tabParameter = PluginParameter::createFor<IntParameter> (processor, "layer", "Layer", 2, 0);
    std::unique_ptr<ParamTab> tabs;
    juce::Array<FloatParameter*> subs = makeSubs();
    juce::MidiKeyboardState keyboardState;
    juce::OwnedArray<juce::Component> owned;
    juce::Array<juce::Component*> lookAndFeelUsers;
    juce::Array<ButtonState> buttonStates;

private:
    // A stepped parameter whose values 0 to 3 are given the four names the combo boxes show.
    IntParameter* makeType()
    {
        auto* p = PluginParameter::createFor<IntParameter> (processor, "distoType", "Type", 3, 0);
        const char* names[] = { "Clean", "Diode", "Tube", "Tape" };
        for (int i = 0; i < 4; ++i)
            p->setTextForValue (i, names[i]);
        return p;
    }

    // Eight parameters from 0 to 1 with fixed values, one per bar of the multi-slider.
    juce::Array<FloatParameter*> makeSubs()
    {
        juce::Array<FloatParameter*> result;
        const float values[] = { 1.0f, 0.62f, 0.8f, 0.35f, 0.5f, 0.18f, 0.27f, 0.08f };
        for (int i = 0; i < 8; ++i)
        {
            auto* p = PluginParameter::createFor<FloatParameter> (processor, "sub" + juce::String (i), "Sub", 0.0f, 1.0f, values[i]);
            result.add (p);
        }
        return result;
    }
};

struct MeterSheet : public juce::Component
{
    // Three level captures held at constant levels of -70, -6 and +2 dB. Each drives a plain bar,
    // an output-zone bar and a column meter, at the x and y positions each call gives.
    explicit MeterSheet (float s) : scale (s)
    {
        outputLf.scale = scale;
        setSize (px (360), px (160));
        const float levels[] = { -70.0f, -6.0f, 2.0f };

        for (int i = 0; i < 3; ++i)
        {
            auto* capture = captures.add (new LevelCapture());
            capture->prepare (48000.0, 512);
            // A block of 512 samples at the constant amplitude 10^(dB / 20): -6 dB is about 0.501
            // and +2 dB about 1.259.
            std::vector<float> block (512, std::pow (10.0f, levels[i] / 20.0f));
            capture->copyBlock (block.data(), (int) block.size());
            capture->updateLevel();

            // Called straight away within the same loop pass, so capturing capture by reference is
            // enough. poll reads the capture at once, since no timer runs before the snapshot.
            auto addMeter = [&] (juce::LookAndFeel& look, int x, int y, int w, int h) {
                auto* meter = meters.add (new PeakMeterComponent (capture, -60.0f));
                meter->setLookAndFeel (&look);
                meter->setColour (PeakMeterComponent::backgroundColourId, juce::Colour (0xff101314));
                addAndMakeVisible (meter);
                meter->setBounds (px (x), px (y), px (w), px (h));
                meter->poll();
            };

            addMeter (lf, 20 + i * 40, 20, 8, 106);         // plain bar
            addMeter (outputLf, 34 + i * 40, 20, 8, 106);   // output zones
            addMeter (lf, 150, 30 + i * 34, 81, 9);         // columns
        }

        // The last meter added, the +2 dB column meter, gets its own meter colour.
        meters.getLast()->setColour (PeakMeterComponent::meterColourId, juce::Colour (0xffb14f55));
    }

    ~MeterSheet() override
    {
        // Detaches each meter's look-and-feel before the meters are destroyed.
        for (auto* m : meters)
            m->setLookAndFeel (nullptr);
    }

    // Draws the level labels under the bars and beside the column meters, plus the two captions,
    // all in scaled design pixels.
    void paint (juce::Graphics& g) override
    {
        g.fillAll (panel);
        g.setColour (ink.withAlpha (0.7f));
        g.setFont (fonts.getFont (EmbeddedTypefaces::tavorCurve6, 8.0f * scale));
        const char* texts[] = { "-70", "-6", "+2" };
        for (int i = 0; i < 3; ++i)
        {
            g.drawText (texts[i], px (20 + i * 40), px (132), px (30), px (12), juce::Justification::topLeft, false);
            g.drawText (texts[i], px (240), px (30 + i * 34), px (20), px (12), juce::Justification::topLeft, false);
        }
        g.drawText ("bar and output meters at -70 / -6 / +2 dB", px (20), px (146), px (300), px (12), juce::Justification::topLeft, false);
        g.drawText ("column meters", px (150), px (14), px (100), px (12), juce::Justification::topLeft, false);
    }

    int px (int designPixels) const { return juce::roundToInt ((float) designPixels * scale); }

    float scale;
    FontSet fonts;
    TavorLookAndFeel lf;
    ThudOutputMeterLookAndFeel outputLf;
    juce::OwnedArray<LevelCapture> captures;
    juce::OwnedArray<PeakMeterComponent> meters;
};
}

int main (int argc, char** argv)
{
    return GalleryOutput::run (argc, argv, "thud_kit_gallery", "the kit gallery",
                               [] (float scale, const juce::String& suffix, const juce::File& folder) {
                                   bool ok = true;
                                   {
                                       TypefaceSheet sheet (scale);
                                       ok = GalleryOutput::writePng (sheet, folder.getChildFile ("typefaces" + suffix)) && ok;
                                   }
                                   {
                                       ControlsSheet sheet (scale);
                                       ok = GalleryOutput::writePng (sheet, folder.getChildFile ("controls" + suffix)) && ok;
                                   }
                                   {
                                       MeterSheet sheet (scale);
                                       ok = GalleryOutput::writePng (sheet, folder.getChildFile ("meters" + suffix)) && ok;
                                   }
                                   return ok;
                               });
}
