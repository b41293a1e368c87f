/*
 * Implements the product look-and-feel. The constructor fills the colour table and takes three
 * fonts from the embedded font set. The four setters store fonts scaled once, at the moment they
 * are called. Most draw methods pick their behaviour from a component's name or type: ParamSlider,
 * StripImageSlider with an image, or a ParamComboBox ancestor. Everything else falls back to
 * TavorLookAndFeel or LookAndFeel_V3. layoutPresetBrowser places a browser's tabs, search box and
 * lists from fixed design rectangles multiplied by the current scale.
 */
#include "GUI/kit/ThudLookAndFeel.h"

#include "GUI/kit/ParamComboBox.h"
#include "GUI/kit/ParamSlider.h"

#include <sstream>

namespace
{

// Keeps hue and brightness and halves the saturation; barColourFor uses it to mute the bars of
// disabled sliders.
juce::Colour halfSaturated (juce::Colour c)
{
    return c.withSaturation (c.getSaturation() * 0.5f);
}
}

// The initialiser list reads fontSet, which the header declares before the three fonts, so it is
// already constructed when they are initialised.
ThudLookAndFeel::ThudLookAndFeel()
    : bitDustFont (fontSet.getFont (EmbeddedTypefaces::bitDustTwo)),
      numberFont (fontSet.getFont (EmbeddedTypefaces::numberFont)),
      curveBitFont (fontSet.getFont (EmbeddedTypefaces::tavorCurveBit7))
{
    setColour (barColourId, juce::Colour (0xff19404d));
    setColour (redColourId, juce::Colour (0xffb14f55));
    setColour (yellowColourId, juce::Colour (0xffccbc57));
    setColour (greenColourId, juce::Colour (0xff7dc450));
    setColour (blueColourId, juce::Colour (0xff58aecc));

    setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff323232));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff171717));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff407382));
    setColour (juce::PopupMenu::headerTextColourId, juce::Colours::white);
    setColour (juce::PopupMenu::textColourId, juce::Colours::lightgrey);
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::lightgrey);
    // Backgrounds whose alpha byte is zero are fully transparent, so whatever the parent paints
    // shows through.
    setColour (MultiSliderComponent::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::Label::textColourId, juce::Colour (0xffdddddd));
    setColour (juce::TextButton::textColourOffId, juce::Colours::lightgrey);
    setColour (juce::TextButton::textColourOnId, juce::Colours::lightgrey);
    setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    setColour (juce::ToggleButton::textColourId, juce::Colours::lightgrey);
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::ComboBox::textColourId, juce::Colours::white);
    setColour (juce::ComboBox::arrowColourId, juce::Colours::white);
    setColour (juce::ComboBox::buttonColourId, juce::Colours::white);
    setColour (juce::ComboBox::outlineColourId, juce::Colours::white);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::Slider::backgroundColourId, juce::Colours::black);
    setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xfffaffff));
    setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xfffaffff));
    setColour (juce::Slider::thumbColourId, juce::Colours::white);
    setColour (juce::Slider::trackColourId, juce::Colours::white);
    setColour (juce::AlertWindow::backgroundColourId, juce::Colours::black);
    setColour (juce::AlertWindow::outlineColourId, juce::Colour (0xfffaffff));
    setColour (juce::AlertWindow::textColourId, juce::Colours::white);
    setColour (juce::BubbleComponent::backgroundColourId, juce::Colour (0xaa000000));
    setColour (juce::BubbleComponent::outlineColourId, juce::Colour (0x7f000000));
    setColour (juce::TooltipWindow::textColourId, juce::Colours::lightgrey);
    setColour (juce::HyperlinkButton::textColourId, juce::Colours::lightgrey);
}

// Every one of the seven stored fonts is reset to a default Font in the body, before the member
// destructors run.
ThudLookAndFeel::~ThudLookAndFeel()
{
    labelFont = comboBoxFont = popupMenuFont = mainPresetFont = juce::Font();
    bitDustFont = numberFont = curveBitFont = juce::Font();
}

//==============================================================================
void ThudLookAndFeel::setLabelFont (const juce::Font& f) { labelFont = f.withHeight (f.getHeight() * scale); }
// Like setLabelFont, each setter multiplies the height by the scale of the moment. At scale 1.5 a
// 12 px font is stored at 18 px and stays at 18 px if the scale changes later.
void ThudLookAndFeel::setComboBoxFont (const juce::Font& f) { comboBoxFont = f.withHeight (f.getHeight() * scale); }
void ThudLookAndFeel::setPopupMenuFont (const juce::Font& f) { popupMenuFont = f.withHeight (f.getHeight() * scale); }
void ThudLookAndFeel::setMainPresetFont (const juce::Font& f) { mainPresetFont = f.withHeight (f.getHeight() * scale); }

juce::Colour ThudLookAndFeel::selectedLayerColour (juce::LookAndFeel& lf, const juce::ComboBox& box)
{
    // The index is zero-based, so 0, -1 (nothing selected) and anything above 3 all give blue.
    switch (box.getSelectedItemIndex())
    {
        case 1: return lf.findColour (redColourId);
        case 2: return lf.findColour (yellowColourId);
        case 3: return lf.findColour (greenColourId);
        default: return lf.findColour (blueColourId);
    }
}

// From 1000 up the value is in thousands with one decimal: 12345 gives "12.3 K". Below that, the
// stream's default formatting is used: 440.5 gives "440.5 Hz".
juce::String ThudLookAndFeel::formatPitchText (double value)
{
    if (value >= 1000.0)
        return juce::String (value / 1000.0, 1) + " K";

    std::ostringstream text;
    text << value;
    return juce::String (text.str()) + " Hz";
}

ParamComboBox* ThudLookAndFeel::findParamComboBox (juce::Component* c)
{
    // Returns null for a null component. Otherwise the search starts at the component's parent,
    // not at the component itself.
    return c != nullptr ? c->findParentComponentOfClass<ParamComboBox>() : nullptr;
}

juce::Colour ThudLookAndFeel::barColourFor (juce::Slider& slider)
{
    // The thumb colour is looked up through the parents too. A disabled slider or parent gives the
    // half-saturated version.
    const auto colour = slider.findColour (juce::Slider::thumbColourId, true);
    return isDrawnDisabled (slider) ? halfSaturated (colour) : colour;
}

//==============================================================================
void ThudLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                     bool vertical, int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown)
{
    // A thumb narrower than one pixel draws nothing; no track is ever painted.
    if (thumbSize < 1)
        return;

    juce::Rectangle<int> thumb;

    // The thumb is inset 3 design pixels across its width and 1 along its length. The int casts
    // truncate: at scale 1.5, 4.5 becomes 4 and 1.5 becomes 1.
    if (vertical)
        thumb = juce::Rectangle<int> (x, thumbStart, width, thumbSize).reduced ((int) (3.0f * scale), (int) scale);
    else
        thumb = juce::Rectangle<int> (thumbStart, y, thumbSize, height).reduced ((int) scale, (int) (3.0f * scale));

    auto colour = bar.findColour (juce::ScrollBar::thumbColourId, true);

    // Hover or press doubles the alpha, capped at 255: an alpha of 100 becomes 200 and an opaque
    // thumb stays opaque.
    if (isMouseOver || isMouseDown)
        colour = colour.withAlpha ((juce::uint8) juce::jmin (255, colour.getAlpha() * 2));

    g.setColour (colour);
    g.fillRect (thumb);
}

juce::Font ThudLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    // The button with this name gets the main preset font at its stored height, whatever its own
    // height.
    if (button.getName() == "presetComboBox2018")
        return mainPresetFont;

    // Other buttons use the combo box font, clamped to the button height: a 14 px font in a 12 px
    // button is drawn at 12 px.
    return comboBoxFont.withHeight (juce::jmin (comboBoxFont.getHeight(), (float) buttonHeight));
}

void ThudLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isMouseOver, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    const auto text = button.getButtonText();

    g.setFont (font);
    // A toggled-on button keeps the "on" text colour even without the mouse over it.
    g.setColour (button.findColour ((isMouseOver || button.getToggleState()) ? juce::TextButton::textColourOnId
                                                                             : juce::TextButton::textColourOffId));
    if (text.isEmpty())
        return;

    const auto width = button.getWidth();
    const auto height = button.getHeight();
    juce::Rectangle<int> area (0, 0, width, height);

    if (button.getName().contains ("ComboBox"))
    {
        // The text is centred but never starts before x 20. Width 100 with text 80 wide gives 10,
        // raised to 20; width 200 with text 60 wide gives 70.
        const auto left = juce::jmax (20, juce::roundToInt (((float) width - font.getStringWidthFloat (text)) * 0.5f));
        area = { left, 0, width - left, height };
    }

    g.drawText (text, area, juce::Justification::left, true);
}

//==============================================================================
void ThudLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                         bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                         bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                                         const juce::Drawable*, const juce::Colour* textColourToUse)
{
    if (isSeparator)
    {
        // The separator is two 1-px lines, dark then light, just above the row's middle and inset
        // 5 px at each side.
        auto r = area.reduced (5, 0);
        r.removeFromTop (r.getHeight() / 2 - 1);

        g.setColour (juce::Colour (0x33000000));
        g.fillRect (r.removeFromTop (1));
        g.setColour (juce::Colour (0x66ffffff));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    auto r = area.reduced (1);
    juce::Colour textColour;

    // A ticked item is marked by the highlight alone: no tick mark is drawn. A greyed-out
    // item is never highlighted: it cannot be chosen.
    if (isActive && (isHighlighted || isTicked))
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        textColour = findColour (juce::PopupMenu::highlightedTextColourId);
    }
    else
    {
        textColour = textColourToUse != nullptr ? *textColourToUse : findColour (juce::PopupMenu::textColourId);
    }

    // Inactive items keep their chosen colour at 30 % of its alpha.
    if (! isActive)
        textColour = textColour.withMultipliedAlpha (0.3f);

    auto font = getPopupMenuFont();
    // The font is capped at the row height divided by 1.3: a 26 px row allows at most 20 px.
    const auto maxFontHeight = (float) area.getHeight() / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);
    g.setColour (textColour);

    // A left margin of half the row height plus one pixel (never more than the width) stays empty,
    // because no tick is drawn.
    r.removeFromLeft (juce::jmin (r.getWidth(), r.getHeight() / 2) + 1);

    if (hasSubMenu)
    {
        // The arrow is 0.6 of the font's ascent tall. Its room is cut from the right, and the
        // triangle starts at the new right edge and points into that room.
        const auto arrowH = 0.6f * font.getAscent();
        r.removeFromRight (juce::jmin (r.getWidth(), (int) arrowH));

        const auto xr = (float) r.getRight();
        const auto cy = (float) r.getCentreY();

        juce::Path arrow;
        arrow.addTriangle (xr, cy - arrowH * 0.5f, xr, cy + arrowH * 0.5f, xr + 0.6f * arrowH, cy);
        g.fillPath (arrow);
    }

    // A 3 px right margin is kept. The text starts one pixel lower and is kept to a single line.
    r.removeFromRight (3);
    g.drawFittedText (text, r.getX(), r.getY() + 1, r.getWidth(), r.getHeight() - 1, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // The shortcut goes at the right end of the same area as the item text, at 75 % height and
        // 95 % width.
        auto shortcutFont = font.withHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

juce::Font ThudLookAndFeel::getPopupMenuFont()
{
    return popupMenuFont;
}

void ThudLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardHeight,
                                                 int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        // A separator is 50 px wide and half the standard height, or 10 px when no standard height
        // is given.
        idealWidth = 50;
        idealHeight = standardHeight > 0 ? standardHeight / 2 : 10;
        return;
    }

    auto font = getPopupMenuFont();

    if (standardHeight > 0 && font.getHeight() > (float) standardHeight / 1.3f)
        font.setHeight ((float) standardHeight / 1.3f);

    // The width uses the height before the 40 % extra is added. With no standard height and a 14
    // px font: height round(18.2) = 18, width = text width + 18, final height 18 + 7 = 25.
    idealHeight = standardHeight > 0 ? standardHeight : juce::roundToInt (font.getHeight() * 1.3f);
    idealWidth = font.getStringWidth (text) + idealHeight;
    idealHeight += juce::roundToInt (0.4f * (float) idealHeight);
}

//==============================================================================
void ThudLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                                    int bx, int by, int bw, int bh, juce::ComboBox& box)
{
    auto* owner = findParamComboBox (&box);

    // Only a combo box inside a ParamComboBox named "distoTypeComboBox" is drawn here; every other
    // one uses LookAndFeel_V3.
    if (owner == nullptr || owner->getName() != "distoTypeComboBox")
    {
        LookAndFeel_V3::drawComboBox (g, width, height, isButtonDown, bx, by, bw, bh, box);
        return;
    }

    g.fillAll (box.findColour (juce::ComboBox::backgroundColourId));

    g.setColour (selectedLayerColour (*this, box));
    // The outline uses the colour of the selected layer. The half-pixel offset and width - 1 keep
    // the 1-px stroke inside the bounds, and jmax stops a zero-size box from giving negative
    // sizes.
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (0, width - 1), (float) juce::jmax (0, height - 1), 1.0f, 1.0f);

    // The arrow points down between 33 % and 63 % of the button height, with its x origin pulled
    // in to 0.9 of the button's x.
    const auto x0 = 0.9f * (float) bx;
    juce::Path arrow;
    arrow.addTriangle (x0 + 0.5f * (float) bw, (float) by + 0.63f * (float) bh,
                       x0 + 0.78f * (float) bw, (float) by + 0.33f * (float) bh,
                       x0 + 0.22f * (float) bw, (float) by + 0.33f * (float) bh);
    g.fillPath (arrow);
}

juce::Font ThudLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return comboBoxFont;
}

void ThudLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    auto* owner = findParamComboBox (&label);

    // As in drawComboBox, only labels with a "distoTypeComboBox" ParamComboBox ancestor are drawn
    // here, in the layer colour of that owner's combo box.
    if (owner == nullptr || owner->getName() != "distoTypeComboBox")
    {
        LookAndFeel_V3::drawLabel (g, label);
        return;
    }

    const auto font = getLabelFont (label);
    const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());

    g.setFont (font);
    g.setColour (selectedLayerColour (*this, owner->getComboBox()));
    // The line count is the area height over the font height, at least 1: a 30 px area with a 14
    // px font allows 2 lines.
    g.drawFittedText (label.getText(), area, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                      label.getMinimumHorizontalScale());
}

juce::Font ThudLookAndFeel::getLabelFont (juce::Label& label)
{
    // A label inside any combo box takes the combo box font, so the box text matches the scaled
    // font set through setComboBoxFont.
    if (auto* box = label.findParentComponentOfClass<juce::ComboBox>())
        return getComboBoxFont (*box);

    return labelFont;
}

//==============================================================================
void ThudLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                        float sliderPos, float minSliderPos, float maxSliderPos,
                                        juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // The vertical bar fills from the value position down, with a height of 1 + height -
    // sliderPos.
    if (style == juce::Slider::LinearBarVertical)
    {
        g.setColour (barColourFor (slider));
        g.fillRect (juce::Rectangle<float> ((float) x, sliderPos, (float) width, 1.0f + (float) height - sliderPos));
        return;
    }

    // The horizontal bar fills from x to the value position, over the full height.
    if (style == juce::Slider::LinearBar)
    {
        g.setColour (barColourFor (slider));
        g.fillRect (juce::Rectangle<float> ((float) x, (float) y, sliderPos - (float) x, (float) height));
        return;
    }

    // Other styles draw the background (empty in this class) and then the thumb.
    drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void ThudLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height,
                                             float sliderPos, float minSliderPos, float maxSliderPos,
                                             juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const auto name = slider.getName();
    const auto isParamSlider = dynamic_cast<ParamSlider*> (&slider) != nullptr;

    // The length slider draws its cap and then, to the left of it, the caption and the value. Each
    // text box is one thumb radius wide and sits at the bottom of the area.
    if (isParamSlider && name == "maxTimeSlider")
    {
        TavorLookAndFeel::drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);

        const auto r = getSliderThumbRadius (slider);
        // The caption starts 45 design pixels before the thumb position.
        const auto left = juce::roundToInt (sliderPos - 45.0f * scale);

        const auto font = getNumberFont (10.5f * scale);
        g.setColour (juce::Colours::lightgrey);
        g.setFont (font);
        g.drawText ("LENGTH", left, y, r, height, juce::Justification::bottomLeft, true);
        g.drawText (slider.getTextFromValue (slider.getValue()), left + getReadoutOffset (font, "LENGTH", 45.0f), y, r, height,
                    juce::Justification::bottomLeft, true);
        return;
    }

    if (isParamSlider && name == "maxPitchSlider")
    {
        TavorLookAndFeel::drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);

        const auto r = getSliderThumbRadius (slider);
        const auto text = formatPitchText (slider.getValue());
        // The pitch text is drawn after a rotation of minus a quarter turn, so rotated x maps to
        // device y negated. The caption therefore starts 30 design pixels below the thumb and
        // reads upward, and the slider width is the height of its box.
        const auto f = juce::roundToInt (-sliderPos - 30.0f * scale);

        // Saving the state undoes the rotation when the block returns, so later drawing is not
        // rotated.
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::rotation (-1.5707964f));
        const auto font = getNumberFont (10.5f * scale);
        g.setColour (juce::Colours::lightgrey);
        g.setFont (font);
        g.drawText ("PITCH", f, 1, r, width, juce::Justification::topLeft, true);
        g.drawText (text, f + getReadoutOffset (font, "PITCH", 32.0f), 1, r, width, juce::Justification::topLeft, true);
        return;
    }

    // A fader the skin gives a cap shows the cap; a bare one shows a line in its thumb colour.
    if (hasCap (slider))
    {
        TavorLookAndFeel::drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    g.setColour (slider.findColour (juce::Slider::thumbColourId));

    // The bare line is 2 px thick, centred on sliderPos and across the full width or height.
    // Styles that are neither vertical nor among these four horizontal ones get no thumb.
    if (isVerticalStyle (style))
        g.fillRect (x, (int) sliderPos - 1, width, 2);
    else if (style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar
             || style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal)
        g.fillRect ((int) sliderPos - 1, y, 2, height);
}

bool ThudLookAndFeel::hasCap (juce::Slider& slider)
{
    auto* strip = dynamic_cast<StripImageSlider*> (&slider);
    // A cap exists only for a StripImageSlider whose image is valid; any other slider returns
    // false.
    return strip != nullptr && strip->image.isValid();
}

int ThudLookAndFeel::getReadoutOffset (const juce::Font& font, const juce::String& caption, float designOffset) const
{
    // The design offset leaves a space after the caption at 100 %; the font's
    // widths do not grow exactly with the scale, so at other scales the caption
    // and a space may need more.
    return juce::roundToInt (juce::jmax (designOffset * scale, font.getStringWidthFloat (caption + " ")));
}

int ThudLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    // The base class's radius is multiplied by the scale and rounded: 10 at scale 1.5 gives 15.
    return juce::roundToInt ((float) TavorLookAndFeel::getSliderThumbRadius (slider) * scale);
}

void ThudLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                        float proportion, float startAngle, float endAngle, juce::Slider& slider)
{
    // Only the slider named "velocityFader" is drawn here, and as a horizontal bar even though it
    // comes through the rotary path. Every other rotary slider uses TavorLookAndFeel.
    if (slider.getName() != "velocityFader")
    {
        TavorLookAndFeel::drawRotarySlider (g, x, y, width, height, proportion, startAngle, endAngle, slider);
        return;
    }

    g.setColour (barColourFor (slider));
    // The bar width is the proportion of the width: 0.25 of 200 px fills 50 px.
    g.fillRect (x, y, juce::roundToInt ((float) width * proportion), height);

    g.setColour (juce::Colours::lightgrey);
    g.setFont (getBitDustFont (8.0f * scale));
    // The value text starts a tenth of the width times the scale in, and is clipped to the
    // slider's full bounds.
    g.drawText (slider.getTextFromValue (slider.getValue()),
                juce::roundToInt (0.1f * scale * (float) width), 0, slider.getWidth(), slider.getHeight(),
                juce::Justification::left, true);
}

juce::Slider::SliderLayout ThudLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    auto layout = LookAndFeel_V3::getSliderLayout (slider);

    // Bar sliders get the whole component as their slider area, replacing the layout's own slider
    // bounds.
    if (slider.isBar())
        layout.sliderBounds = slider.getLocalBounds();

    return layout;
}

void ThudLookAndFeel::drawMultiSliderBackground (juce::Graphics& g, MultiSliderComponent& c)
{
    // Draws exactly as the base does; only the bar gap below differs.
    TavorLookAndFeel::drawMultiSliderBackground (g, c);
}

float ThudLookAndFeel::getMultiSliderBarGap (MultiSliderComponent&)
{
    // The gap is 2 design pixels scaled: 3 at scale 1.5.
    return 2.0f * scale;
}

//==============================================================================
void ThudLookAndFeel::layoutPresetBrowser (juce::Component& browser,
                                           juce::Button& factoryTab, juce::Button& userTab,
                                           juce::Button& dlcTab, juce::Button& recentTab,
                                           juce::TextEditor& searchBox,
                                           juce::Component& banksList, juce::Component& categoriesList,
                                           juce::Component& itemsList, juce::Component& recentList,
                                           bool)
{
    // Design pixels times the scale, each truncated on its own.
    const auto s = scale;
    // Example: at scale 1.5, rect (26, 23, 47, 17) gives (39, 34, 70, 25), since 34.5 and 70.5
    // both truncate.
    auto px = [s] (int v) { return (int) ((float) v * s); };
    auto rect = [px] (int x, int y, int w, int h) { return juce::Rectangle<int> (px (x), px (y), px (w), px (h)); };

    const auto name = browser.getName();
    const auto W = browser.getWidth();
    const auto H = browser.getHeight();
    // The DLC tab's toggle state decides whether the banks list gets a place.
    const auto banksShown = dlcTab.getToggleState();
    // Children not used by a browser are given this empty rectangle, which is zero-sized.
    const juce::Rectangle<int> none;

    const auto presets = name == "presetsBrowser";
    const auto subs = name == "subsBrowser";
    // Any name that is neither "presetsBrowser" nor "subsBrowser" takes the third layout; names
    // starting with "clicksBrowser" add the recent tab and list.
    const auto clicks = name.startsWith ("clicksBrowser");

    // Tabs and search box.
    if (presets)
    {
        factoryTab.setBounds (rect (26, 23, 47, 17));
        userTab.setBounds (rect (83, 23, 47, 17));
        dlcTab.setBounds (rect (139, 23, 35, 17));
        recentTab.setBounds (none);
        // The search box is placed from the right edge: at scale 1 and width 500 it starts at x
        // 354.
        searchBox.setBounds (W - px (146), px (24), px (115), px (17));
    }
    else if (subs)
    {
        factoryTab.setBounds (rect (20, 17, 47, 17));
        userTab.setBounds (none);
        dlcTab.setBounds (none);
        recentTab.setBounds (none);
        searchBox.setBounds (W - px (130), px (18), px (115), px (17));
    }
    else
    {
        factoryTab.setBounds (rect (20, 17, 47, 17));
        userTab.setBounds (rect (77, 17, 47, 17));
        dlcTab.setBounds (rect (133, 17, 35, 17));
        recentTab.setBounds (clicks ? rect (177, 17, 47, 17) : none);

        // Beside the recent tab the search box takes the room up to the right margin,
        // so that its hint reads whole.
        if (clicks)
            searchBox.setBounds (px (232), px (18), W - px (15) - px (232), px (17));
        else
            searchBox.setBounds (W - px (93), px (18), px (78), px (17));
    }

    // Lists.
    if (presets)
    {
        // The lists fill the height between the top at 90 and a bottom margin of 40, both in
        // design pixels.
        const auto listHeight = H - px (40) - px (90);

        if (banksShown)
        {
            // With banks shown, the three columns move right to make room for the banks list.
            banksList.setBounds (px (28), px (90), px (130), listHeight);
            categoriesList.setBounds (px (172), px (90), px (145), listHeight);
            itemsList.setBounds (px (330), px (90), px (185), listHeight);
        }
        else
        {
            banksList.setBounds (none);
            categoriesList.setBounds (px (25), px (90), px (145), listHeight);
            itemsList.setBounds (px (185), px (90), px (185), listHeight);
        }

        recentList.setBounds (none);
    }
    else if (banksShown && ! subs)
    {
        banksList.setBounds (rect (16, 81, 130, 150));
        categoriesList.setBounds (rect (160, 81, 130, 150));
        itemsList.setBounds (rect (305, 81, 145, 150));
        recentList.setBounds (none);
    }
    else
    {
        banksList.setBounds (none);
        categoriesList.setBounds (rect (20, 81, 130, 150));
        itemsList.setBounds (rect (166, 81, 145, 150));
        // The clicks browser's recent list is given the same rectangle as the categories list.
        recentList.setBounds (clicks ? rect (20, 81, 130, 150) : none);
    }
}
