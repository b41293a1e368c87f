/*
 * Colours and draws the update popup. The constructor sets the colour ids that the stock text
 * button, label, text editor and hyperlink drawing read. The two button overrides draw text
 * buttons as an outline that fills on hover or press. drawPopupPanel and drawChoiceButton paint,
 * in design pixels times a scale, the panel and choice buttons the popup uses when its skin has no
 * pictures for them.
 */
#include "GUI/online/PopupLookAndFeel.h"
#include "ProductIdentity.h"

namespace
{
// The face is a gradient from panelTop to panelBottom; outline is the dark edge and each rule's
// under-stroke, and wellFill is the inside of the change-log well.
const juce::Colour panelTop (0xff1e2125), panelBottom (0xff181a1e), outline (0xff08090b),
    wellFill (0xff0a0b0d), dimGrey (0xff8d939a);

bool isEnabledWithParents (juce::Component& c)
{
    return c.isEnabled();   // false when the component or any parent is disabled
}
}

PopupLookAndFeel::PopupLookAndFeel()
{
    // Both button colour ids are equal, so a pressed text button, which drawButtonBackground fills
    // with buttonOnColourId, looks like a hovered one.
    setColour (juce::TextButton::buttonColourId, buttonColour);
    setColour (juce::TextButton::buttonOnColourId, buttonColour);
    setColour (juce::Label::textColourId, juce::Colours::lightgrey);
    setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0xfff5f5f5));
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xff000000));
    setColour (juce::CaretComponent::caretColourId, juce::Colour (0xfff5f5f5));
    setColour (juce::TextEditor::textColourId, juce::Colour (0xfff5f5f5));
    setColour (juce::HyperlinkButton::textColourId, buttonColour);
}

PopupLookAndFeel::~PopupLookAndFeel() = default;

juce::Font PopupLookAndFeel::getPlainFont (juce::Component& c, float height)
{
    // The cast reads the component's own look-and-feel, not this one, which is why the function
    // can be static.
    if (auto* thud = dynamic_cast<ThudLookAndFeel*> (&c.getLookAndFeel()))
        return thud->getFontSet().getFont (EmbeddedTypefaces::condensedFont, height);

    return juce::Font (height);
}

juce::Font PopupLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The height grows with the button up to a cap: an 18-pixel button gets 10.8, and any button
    // from 25 pixels up gets 15.
    return getFontSet().getFont (EmbeddedTypefaces::condensedFont,
                                 juce::jmin (0.6f * (float) buttonHeight, 15.0f));
}

void PopupLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                             bool isMouseOver, bool isDown)
{
    const auto colour = button.findColour (isDown ? juce::TextButton::buttonOnColourId
                                                  : juce::TextButton::buttonColourId);
    g.setColour (colour);
    // The outline is drawn in every state. The fill over it is drawn only while an enabled button
    // is hovered or held.
    g.drawRect (0, 0, button.getWidth(), button.getHeight(), 1);

    if (isEnabledWithParents (button) && (isMouseOver || isDown))
        g.fillRect (0, 0, button.getWidth(), button.getHeight());
}

void PopupLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isMouseOver, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    const auto colour = button.findColour ((isMouseOver || button.getToggleState()) ? juce::TextButton::textColourOnId
                                                                                    : juce::TextButton::textColourOffId);
    g.setFont (font);
    g.setColour (colour.withAlpha (isEnabledWithParents (button) ? 1.0f : 0.7f));

    const auto text = button.getButtonText();

    if (text.isEmpty())
        return;

    // The text starts at half the spare width but never less than 20 pixels in. A 100-pixel button
    // with 40 pixels of text starts it at 30, centred; a 60-pixel one with 50 pixels of text
    // starts it at 20 and ellipsizes it within the remaining 40.
    const auto textWidth = (int) std::ceil (font.getStringWidthFloat (text));
    const auto x = juce::jmax (20, juce::roundToInt ((float) (button.getWidth() - textWidth) / 2.0f));
    g.drawText (text, juce::Rectangle<int> (x, 0, button.getWidth() - x, button.getHeight()),
                juce::Justification::centredLeft, true);
}

void PopupLookAndFeel::drawPopupPanel (juce::Graphics& g, juce::Rectangle<int> bounds, float s)
{
    const auto area = bounds.toFloat();
    const auto px = [s] (float designPixels) { return designPixels * s; };
    const auto radius = px (3.0f);

    // A soft shadow, the outline, then the face lit from above.
    for (int i = 4; i >= 1; --i)
    {
        // Four layers, each shifted 2 design pixels down and grown by i, are drawn at the same
        // faint alpha from the largest inward, so the shadow darkens where they overlap, toward
        // the panel.
        g.setColour (juce::Colours::black.withAlpha (0.12f));
        g.fillRoundedRectangle (area.translated (0.0f, px (2.0f)).expanded (px ((float) i)), radius + px ((float) i));
    }

    g.setColour (outline);
    g.fillRoundedRectangle (area, radius);
    // The outline is the gap between area and inner, at least one pixel wide even below scale 1;
    // the inner corner radius shrinks by the same amount, never below zero.
    const auto inner = area.reduced (juce::jmax (1.0f, s));
    g.setGradientFill (juce::ColourGradient (panelTop, 0.0f, inner.getY(), panelBottom, 0.0f, inner.getBottom(), false));
    g.fillRoundedRectangle (inner, juce::jmax (0.0f, radius - s));
    g.setColour (juce::Colour (0x1cffffff));
    // This faint highlight along the top is inset by the corner radius at each end, so it stays on
    // the flat part of the edge.
    g.fillRect (inner.getX() + radius, inner.getY(), inner.getWidth() - 2.0f * radius, juce::jmax (1.0f, s));

    const auto x0 = area.getX(), y0 = area.getY(), w = area.getWidth();
    // A rule is an engraved groove: a dark line with a faint light line just below it, each at
    // least one pixel tall, inset 12 design pixels from each side.
    const auto rule = [&] (float y) {
        g.setColour (outline);
        g.fillRect (x0 + px (12.0f), y0 + px (y), w - px (24.0f), juce::jmax (1.0f, s));
        g.setColour (juce::Colour (0x10ffffff));
        g.fillRect (x0 + px (12.0f), y0 + px (y) + juce::jmax (1.0f, s), w - px (24.0f), juce::jmax (1.0f, s));
    };

    // Title with the accent bar under it, and the line that says what is offered.
    g.setColour (juce::Colours::lightgrey);
    g.setFont (getFontSet().getFont (EmbeddedTypefaces::numberFont, px (17.0f)).withExtraKerningFactor (0.06f));
    g.drawText ("UPDATE AVAILABLE", juce::Rectangle<float> (x0 + px (24.0f), y0 + px (22.0f), w - px (48.0f), px (22.0f)),
                juce::Justification::centredLeft, true);
    g.setColour (buttonColour);
    g.fillRect (x0 + px (25.0f), y0 + px (48.0f), px (28.0f), px (2.0f));

    rule (62.0f);

    g.setColour (dimGrey);
    g.setFont (getFontSet().getFont (EmbeddedTypefaces::condensedFont, px (12.0f)));
    g.drawFittedText ("A newer version of " + juce::String (ProductIdentity::name) + " is ready to download.",
                      juce::Rectangle<float> (x0 + px (27.0f), y0 + px (72.0f), w - px (54.0f), px (18.0f)).toNearestInt(),
                      juce::Justification::centredLeft, 1, 1.0f);

    g.setColour (buttonColour.brighter (0.4f));
    g.setFont (getFontSet().getFont (EmbeddedTypefaces::condensedFont, px (10.0f)).withExtraKerningFactor (0.12f));
    g.drawText ("WHAT'S NEW", juce::Rectangle<float> (x0 + px (27.0f), y0 + px (102.0f), w - px (54.0f), px (14.0f)),
                juce::Justification::centredLeft, true);

    // The well the change log sits in (the text box is at 27, 128, 280 x 96).
    const juce::Rectangle<float> well (x0 + px (21.0f), y0 + px (121.0f), px (292.0f), px (109.0f));
    g.setColour (juce::Colour (0x12ffffff));
    // The light copy shifted one pixel down shows as a highlight under the well's bottom edge. The
    // outline and a reduced dark fill follow, leaving 6 to 7 design pixels around the text box.
    g.fillRoundedRectangle (well.translated (0.0f, juce::jmax (1.0f, s)), radius);
    g.setColour (outline);
    g.fillRoundedRectangle (well, radius);
    g.setColour (wellFill);
    g.fillRoundedRectangle (well.reduced (juce::jmax (1.0f, s)), juce::jmax (0.0f, radius - s));

    rule (239.0f);
}

void PopupLookAndFeel::drawChoiceButton (juce::Graphics& g, juce::Button& button, const juce::String& text,
                                         bool primary, bool isMouseOver, bool isDown)
{
    const auto enabled = isEnabledWithParents (button);
    const auto area = button.getLocalBounds();
    const auto lit = enabled && (isMouseOver || isDown);

    // A primary button is buttonColour at rest and brighter while lit; any other is near-black at
    // rest and half-transparent buttonColour while lit. Holding it down darkens whichever fill
    // applies.
    auto fill = primary ? buttonColour : juce::Colour (0xff1b1e22);
    if (lit)
        fill = primary ? buttonColour.brighter (0.25f) : buttonColour.withAlpha (0.55f);
    if (isDown)
        fill = fill.darker (0.3f);

    g.setColour (fill);
    g.fillRect (area);
    g.setColour (primary ? buttonColour.brighter (0.35f) : buttonColour);
    g.drawRect (area, 1);

    auto colour = (primary || lit) ? juce::Colour (0xfff5f5f5) : juce::Colours::lightgrey;
    g.setColour (colour.withAlpha (enabled ? 1.0f : 0.7f));
    g.setFont (getFontSet().getFont (EmbeddedTypefaces::condensedFont,
                                     juce::jmin (0.6f * (float) button.getHeight(), 15.0f)));
    g.drawText (text, area.reduced (2, 0), juce::Justification::centred, true);
}
