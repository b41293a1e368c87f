/*
 * Paints the skin's drawing primitives in design pixels: window background, panels, wells, rules,
 * labels, buttons, switches with LEDs, knobs, fader caps and slots, and meter wells. The four
 * fonts are loaded once in the constructor and every text method goes through them, falling back
 * to the default font when one is missing. The same outline colour, corner radius and 1 px
 * highlight or shadow lines recur throughout, so nested shapes keep a 1 px border: the outer
 * rounded rectangle is filled in the outline colour, then the inner one is reduced by 1 px with
 * the radius less 1. Band and layer colours come from clamped four-entry tables.
 */
#include "SkinPainter.h"

namespace
{
// Returns null when the file can't be read or is empty, so fontOf can fall back.
juce::Typeface::Ptr loadTypeface (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data) || data.getSize() == 0)
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

juce::Font fontOf (const juce::Typeface::Ptr& face, float height)
{
    // With no typeface the default font at that height is used.
    return face != nullptr ? juce::Font (face).withHeight (height) : juce::Font (height);
}

// JUCE measures arc angles clockwise from twelve o'clock, so the sweep runs 270 degrees from lower
// left to lower right, with its middle (2π) straight up.
constexpr float startAngle = juce::MathConstants<float>::pi * 1.25f;
constexpr float endAngle = juce::MathConstants<float>::pi * 2.75f;
}

SkinPainter::SkinPainter (const juce::File& sansCondensed, const juce::File& sansCondensedBold,
                          const juce::File& titleRegular, const juce::File& titleBold)
    : sans (loadTypeface (sansCondensed)),
      sansBold (loadTypeface (sansCondensedBold)),
      titleFace (loadTypeface (titleBold)),
      titleFaceLight (loadTypeface (titleRegular))
{
    // A debug check only; release builds go on with fallback fonts.
    jassert (sans != nullptr && sansBold != nullptr && titleFace != nullptr && titleFaceLight != nullptr);
}

juce::Colour SkinPainter::layerColour (int layer)
{
    // Indices below 0 or above 3 clamp to the first or last colour.
    static const juce::uint32 colours[] = { yellow, green, red, blue };
    return juce::Colour (colours[juce::jlimit (0, 3, layer)]);
}

juce::Colour SkinPainter::bandColour (int band)
{
    static const juce::uint32 colours[] = { 0xffff6060, 0xfffeea61, 0xff96f352, 0xff64caff };
    return juce::Colour (colours[juce::jlimit (0, 3, band)]);
}

juce::Colour SkinPainter::bandDarkColour (int band)
{
    static const juce::uint32 colours[] = { 0xff651c1d, 0xff807528, 0xff3b671c, 0xff214f67 };
    return juce::Colour (colours[juce::jlimit (0, 3, band)]);
}

juce::Font SkinPainter::body (float height) const { return fontOf (sans, height); }
juce::Font SkinPainter::bold (float height) const { return fontOf (sansBold, height); }
juce::Font SkinPainter::title (float height) const { return fontOf (titleFace, height); }
juce::Font SkinPainter::titleLight (float height) const { return fontOf (titleFaceLight, height); }

void SkinPainter::windowBackground (juce::Graphics& g, juce::Rectangle<float> area) const
{
    // A vertical gradient from near-black at the top down to the window colour.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff15171a), 0.0f, area.getY(),
                                             juce::Colour (window), 0.0f, area.getBottom(), false));
    g.fillRect (area);
}

void SkinPainter::shadow (juce::Graphics& g, juce::Rectangle<float> area) const
{
    // The one shadow of the skin: soft, 2 px down.
    for (int i = 4; i >= 1; --i)
    {
        // Four passes, each 0.75 px larger than the next; they overlap, so the darkness builds to
        // about four layers near the shape and fades outwards.
        g.setColour (juce::Colours::black.withAlpha (0.09f));
        // The corner radius grows with each pass so the corners stay concentric.
        g.fillRoundedRectangle (area.translated (0.0f, 2.0f).expanded ((float) i * 0.75f), radius + (float) i * 0.75f);
    }
}

void SkinPainter::panel (juce::Graphics& g, juce::Rectangle<float> area) const
{
    shadow (g, area);
    g.setColour (juce::Colour (outline));
    g.fillRoundedRectangle (area, radius);
    const auto inner = area.reduced (1.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (panelTop), 0.0f, inner.getY(),
                                             juce::Colour (panelBottom), 0.0f, inner.getBottom(), false));
    g.fillRoundedRectangle (inner, radius - 1.0f);
    g.setColour (juce::Colour (highlight));
    // The top highlight is inset by the inner corner radius so it doesn't run past the rounded
    // corners.
    g.fillRect (inner.getX() + radius - 1.0f, inner.getY(), inner.getWidth() - 2.0f * (radius - 1.0f), 1.0f);
}

void SkinPainter::well (juce::Graphics& g, juce::Rectangle<float> area) const
{
    // Lit from above: a highlight under the lower edge, a shadow inside the upper one.
    g.setColour (juce::Colour (0x12ffffff));
    // Drawn first and 1 px lower, so only a 1 px strip shows beneath the outline.
    g.fillRoundedRectangle (area.translated (0.0f, 1.0f), radius);
    g.setColour (juce::Colour (outline));
    g.fillRoundedRectangle (area, radius);
    const auto inner = area.reduced (1.0f);
    g.setColour (juce::Colour (wellFill));
    g.fillRoundedRectangle (inner, radius - 1.0f);
    g.setColour (juce::Colour (0x66000000));
    // A 1 px dark line along the inner top edge, inset 1 px each side to clear the corners.
    g.fillRect (inner.getX() + 1.0f, inner.getY(), inner.getWidth() - 2.0f, 1.0f);
}

void SkinPainter::headerRule (juce::Graphics& g, float x, float y, float width) const
{
    // A dark line over a faint light one gives an engraved rule 2 px tall.
    g.setColour (juce::Colour (outline));
    g.fillRect (x, y, width, 1.0f);
    g.setColour (juce::Colour (0x10ffffff));
    g.fillRect (x, y + 1.0f, width, 1.0f);
}

void SkinPainter::label (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                         juce::Colour colour, juce::Justification justification, float height) const
{
    g.setColour (colour);
    g.setFont (bold (height).withExtraKerningFactor (0.03f));
    // Text that doesn't fit is not shortened with ellipses.
    g.drawText (text, area, justification, false);
}

void SkinPainter::sectionTitle (juce::Graphics& g, const juce::String& text, float x, float y, juce::Colour colour) const
{
    g.setColour (colour);
    g.setFont (title (11.0f).withExtraKerningFactor (0.12f));
    // The title box is a fixed 200 by 14 px from (x, y), text centred vertically at the left.
    g.drawText (text, juce::Rectangle<float> (x, y, 200.0f, 14.0f), juce::Justification::centredLeft, false);
}

void SkinPainter::buttonFace (juce::Graphics& g, juce::Rectangle<float> area, ButtonState state,
                              const juce::String& text, juce::Colour textColour, float textHeight) const
{
    const bool pressed = state == ButtonState::pressed || state == ButtonState::pressedOver;
    const bool over = state == ButtonState::over || state == ButtonState::pressedOver;

    g.setColour (juce::Colour (outline));
    g.fillRoundedRectangle (area, radius);
    const auto inner = area.reduced (1.0f);

    // Pressed inverts the depth: a darker top than bottom reads as pushed in.
    auto top = juce::Colour (pressed ? 0xff16181b : 0xff2c3035);
    auto bottom = juce::Colour (pressed ? 0xff1d2024 : 0xff222529);
    if (over)
    {
        top = top.brighter (0.18f);
        bottom = bottom.brighter (0.18f);
    }
    g.setGradientFill (juce::ColourGradient (top, 0.0f, inner.getY(), bottom, 0.0f, inner.getBottom(), false));
    g.fillRoundedRectangle (inner, radius - 1.0f);

    g.setColour (pressed ? juce::Colour (0x55000000) : juce::Colour (over ? 0x30ffffff : 0x22ffffff));
    g.fillRect (inner.getX() + 1.0f, inner.getY(), inner.getWidth() - 2.0f, 1.0f);

    if (text.isNotEmpty())
    {
        auto colour = textColour;
        if (over)
            colour = colour.brighter (0.25f);
        // For pressedOver the pressed colour replaces the brightened one, since it is applied
        // last.
        if (pressed)
            colour = juce::Colour (0xff8fc6d4);
        // The text drops 1 px when pressed, in step with the darker, sunken face.
        label (g, text, inner.translated (0.0f, pressed ? 1.0f : 0.0f), colour, juce::Justification::centred, textHeight);
    }
}

void SkinPainter::led (juce::Graphics& g, juce::Point<float> centre, float diameter, bool on, juce::Colour colour) const
{
    const auto r = juce::Rectangle<float> (diameter, diameter).withCentre (centre);
    if (on)
    {
        g.setColour (colour.withAlpha (0.25f));
        // A 25 % halo 2 px wider all round sits under the lit body.
        g.fillEllipse (r.expanded (2.0f));
        g.setColour (colour);
        g.fillEllipse (r);
        g.setColour (juce::Colours::white.withAlpha (0.55f));
        // A specular dot shifted up and left. Example: a 6 px LED loses 1.8 px per side, leaving a
        // 2.4 px dot 0.6 px off centre.
        g.fillEllipse (r.reduced (diameter * 0.3f).translated (-diameter * 0.1f, -diameter * 0.1f));
    }
    else
    {
        g.setColour (juce::Colour (outline));
        g.fillEllipse (r);
        // Unlit keeps a trace of the hue: saturation cut to 35 % and brightness fixed at 0.22.
        g.setColour (colour.withSaturation (colour.getSaturation() * 0.35f).withBrightness (0.22f));
        g.fillEllipse (r.reduced (1.0f));
    }
}

void SkinPainter::toggleFace (juce::Graphics& g, juce::Rectangle<float> area, bool on, const juce::String& text,
                              juce::Colour colour, bool withLed, float textHeight) const
{
    g.setColour (juce::Colour (outline));
    g.fillRoundedRectangle (area, radius);
    const auto inner = area.reduced (1.0f);

    if (on)
    {
        const auto base = juce::Colour (0xff1b1e22);
        // The face blends the dark base 34 % towards the colour at the top and 20 % at the bottom,
        // with a 1 px border in the colour.
        g.setGradientFill (juce::ColourGradient (base.interpolatedWith (colour, 0.34f), 0.0f, inner.getY(),
                                                 base.interpolatedWith (colour, 0.20f), 0.0f, inner.getBottom(), false));
        g.fillRoundedRectangle (inner, radius - 1.0f);
        g.setColour (colour.withAlpha (0.85f));
        g.drawRoundedRectangle (inner.reduced (0.5f), radius - 1.0f, 1.0f);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff25282c), 0.0f, inner.getY(),
                                                 juce::Colour (0xff1c1f22), 0.0f, inner.getBottom(), false));
        g.fillRoundedRectangle (inner, radius - 1.0f);
        g.setColour (juce::Colour (0x1affffff));
        g.fillRect (inner.getX() + 1.0f, inner.getY(), inner.getWidth() - 2.0f, 1.0f);
    }

    auto textArea = inner;
    if (withLed)
    {
        // The LED is at most 6 px, smaller on short switches. Example: inner height 16 gives 6 px,
        // height 10 gives 4 px; it sits 4 px from the left edge.
        const float d = juce::jmin (6.0f, inner.getHeight() - 6.0f);
        const float ledX = inner.getX() + 4.0f + d * 0.5f;
        led (g, { ledX, inner.getCentreY() }, d, on, colour);
        // The text is centred in what remains right of the LED and a 5 px gap.
        textArea = textArea.withTrimmedLeft (d + 5.0f);
    }

    if (text.isNotEmpty())
        label (g, text, textArea, on ? juce::Colour (0xfff4f6f8) : juce::Colour (dimGrey),
               juce::Justification::centred, textHeight);
}

void SkinPainter::knob (juce::Graphics& g, juce::Rectangle<float> area, float value, bool bipolar,
                        juce::Colour colour, bool disabled) const
{
    const auto centre = area.getCentre();
    const float size = area.getWidth();
    // The track sits 2.5 px inside the edge; knobs 40 px or larger get a thicker track.
    const float trackRadius = size * 0.5f - 2.5f;
    const float trackWidth = size >= 40.0f ? 3.5f : 3.0f;
    const float angle = startAngle + value * (endAngle - startAngle);
    const auto arcColour = disabled ? juce::Colour (0xff4b4f55) : colour;

    juce::Path track;
    track.addCentredArc (centre.x, centre.y, trackRadius, trackRadius, 0.0f, startAngle, endAngle, true);
    g.setColour (juce::Colour (0xff07080a));
    // A wide dark stroke under a narrower grey one leaves a dark outline around the track.
    g.strokePath (track, juce::PathStrokeType (trackWidth + 1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colour (0xff2a2d32));
    g.strokePath (track, juce::PathStrokeType (trackWidth - 1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // Bipolar knobs fill from the top centre, others from the start of the sweep.
    const float from = bipolar ? (startAngle + endAngle) * 0.5f : startAngle;
    // No arc when the value sits on its origin. Example: a bipolar knob at 0.5 gives angle 2π,
    // equal to the origin.
    if (std::abs (angle - from) > 0.001f)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, trackRadius, trackRadius, 0.0f,
                           juce::jmin (from, angle), juce::jmax (from, angle), true);
        if (! disabled)
        {
            // A wider, faint stroke under the arc gives a glow, left off when disabled.
            g.setColour (colour.withAlpha (0.22f));
            g.strokePath (arc, juce::PathStrokeType (trackWidth + 2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        g.setColour (arcColour);
        g.strokePath (arc, juce::PathStrokeType (trackWidth - 0.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    if (bipolar)
    {
        // The centre notch, so the neutral position reads at a glance.
        const auto top = centre.getPointOnCircumference (trackRadius + trackWidth * 0.5f + 1.0f, (startAngle + endAngle) * 0.5f);
        g.setColour (juce::Colour (disabled ? 0xff5a5e64 : 0xff9aa0a6));
        // A 1 by 2 px mark just outside the track at twelve o'clock.
        g.fillRect (juce::Rectangle<float> (1.0f, 2.0f).withCentre (top.translated (0.0f, 0.5f)));
    }

    // The cap.
    const float capRadius = trackRadius - trackWidth - 2.5f;
    // The cap fills what is left inside the track, 2.5 px clear. Example: size 40 gives track
    // radius 17.5, width 3.5, cap radius 11.5.
    const auto cap = juce::Rectangle<float> (capRadius * 2.0f, capRadius * 2.0f).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillEllipse (cap.translated (0.0f, 1.5f).expanded (0.5f));
    g.setColour (juce::Colour (outline));
    g.fillEllipse (cap);
    const auto body = cap.reduced (1.0f);
    const auto top = juce::Colour (disabled ? 0xff2b2e32 : 0xff40454c);
    const auto bottom = juce::Colour (disabled ? 0xff1a1c1f : 0xff1f2226);
    g.setGradientFill (juce::ColourGradient (top, centre.x, body.getY(), bottom, centre.x, body.getBottom(), false));
    g.fillEllipse (body);
    // A gradient stroke: the ring is lit at the top and fades out by the middle of the cap.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x30ffffff), centre.x, body.getY(),
                                             juce::Colour (0x00ffffff), centre.x, body.getY() + body.getHeight() * 0.5f, false));
    g.drawEllipse (body.reduced (0.5f), 1.0f);

    // The pointer runs from 30 % of the cap radius to 2 px short of its edge, at the same angle as
    // the arc's end.
    const auto inner = centre.getPointOnCircumference (capRadius * 0.30f, angle);
    const auto outer = centre.getPointOnCircumference (capRadius - 2.0f, angle);
    g.setColour (disabled ? juce::Colour (0xff70757b) : juce::Colour (0xffeef0f2));
    g.drawLine ({ inner, outer }, size >= 40.0f ? 2.2f : 2.0f);
}

void SkinPainter::faderCap (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour index, bool vertical) const
{
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // The shadow is the area less its top pixel and the body the area less its bottom one, so the
    // shadow shows as 1 px under the body.
    g.fillRoundedRectangle (area.withTrimmedTop (1.0f), radius);
    const auto body = area.withTrimmedBottom (1.0f);
    g.setColour (juce::Colour (outline));
    g.fillRoundedRectangle (body, radius);
    const auto inner = body.reduced (1.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a5057), 0.0f, inner.getY(),
                                             juce::Colour (0xff26292e), 0.0f, inner.getBottom(), false));
    g.fillRoundedRectangle (inner, radius - 1.0f);
    g.setColour (juce::Colour (0x40ffffff));
    g.fillRect (inner.getX() + 1.0f, inner.getY(), inner.getWidth() - 2.0f, 1.0f);

    // The index line crosses the travel: a 2 px bar across a vertical cap, a 2 px upright bar on a
    // horizontal one, each 4 px shorter than the inner face.
    g.setColour (index);
    if (vertical)
        g.fillRect (juce::Rectangle<float> (inner.getWidth() - 4.0f, 2.0f).withCentre (inner.getCentre()));
    else
        g.fillRect (juce::Rectangle<float> (2.0f, inner.getHeight() - 4.0f).withCentre (inner.getCentre()));
}

void SkinPainter::faderSlot (juce::Graphics& g, juce::Rectangle<float> bounds, float capLength, bool vertical, bool ticks) const
{
    // Trimming half the cap length from each end leaves the path of the cap's centre.
    const float inset = capLength * 0.5f;
    if (vertical)
    {
        const auto travel = bounds.withTrimmedTop (inset).withTrimmedBottom (inset);
        // A 4 px well 4 px longer than that path, its left edge floored to a whole pixel so it
        // stays sharp.
        well (g, juce::Rectangle<float> (4.0f, travel.getHeight() + 4.0f).withCentre (travel.getCentre()).withX (std::floor (travel.getCentreX() - 2.0f)));
        g.setColour (juce::Colour (0xff3a3e44));
        for (int i = 0; i <= (ticks ? 10 : -1); ++i)
        {
            // With ticks on, eleven marks divide the travel into tenths, rounded to whole pixels;
            // the loop bound of -1 skips them when off.
            const float y = std::round (travel.getY() + travel.getHeight() * (float) i / 10.0f);
            // Marks 0, 5 and 10 are 4 px long, the rest 2 px; each sits 1 px outside the bounds on
            // both sides.
            const float w = (i % 5 == 0) ? 4.0f : 2.0f;
            g.fillRect (bounds.getX() - w - 1.0f, y, w, 1.0f);
            g.fillRect (bounds.getRight() + 1.0f, y, w, 1.0f);
        }
    }
    else
    {
        const auto travel = bounds.withTrimmedLeft (inset).withTrimmedRight (inset);
        // Horizontal slots get the same centred 4 px well, with no ticks.
        well (g, juce::Rectangle<float> (travel.getWidth() + 4.0f, 4.0f).withCentre (travel.getCentre()).withY (std::floor (travel.getCentreY() - 2.0f)));
    }
}

void SkinPainter::meterWell (juce::Graphics& g, juce::Rectangle<float> area, bool ticks) const
{
    // Expanded 1 px so the well's outline lies outside the area and the whole area stays usable
    // inside.
    well (g, area.expanded (1.0f));
    if (! ticks)
        return;
    g.setColour (juce::Colour (0xff3a3e44));
    // The meters read up to +10 dB; ticks at 0, -10, ..., -60 dB.
    for (int db = 0; db >= -60; db -= 10)
    {
        // The area spans +10 dB at the top to -60 dB at the bottom. Example: height 140 puts 0 dB
        // 20 px down and -60 dB at the bottom edge; the 0 dB tick is 4 px long.
        const float y = std::round (area.getY() + area.getHeight() * (10.0f - (float) db) / 70.0f);
        g.fillRect (area.getRight() + 2.0f, y, db == 0 ? 4.0f : 2.0f, 1.0f);
    }
}
