/*
 * Gives the converter's widgets a flat, rounded look on top of LookAndFeel_V4. The constructor
 * writes fixed colours into per-widget colour IDs and into an edited copy of the V4 colour scheme.
 * The draw overrides then paint buttons, combo boxes, text editors and progress bars as rounded
 * rectangles with a 4-pixel corner, or 3 pixels for fields. A button whose component name equals
 * accentButtonName gets the accent fill and white bold text, while other buttons get a grey
 * two-stop gradient. Every font these overrides return comes from getUiFont, with the height
 * chosen at each call site.
 */
#include "converter/ConverterLookAndFeel.h"

namespace
{
const juce::Colour fieldColour (0xfffbfbfb);
const juce::Colour outlineColour (0xff9da3a9);
const juce::Colour buttonTop (0xfff7f7f7);
const juce::Colour buttonBottom (0xffe6e7e9);
constexpr float cornerSize = 4.0f;

// Matches on the component name alone, with a case-sensitive comparison, so any button given
// accentButtonName is drawn as the accent button.
bool isAccent (const juce::Component& c) { return c.getName() == ConverterLookAndFeel::accentButtonName; }
}

ConverterLookAndFeel::ConverterLookAndFeel()
{
    const juce::Colour window (windowColour), text (textColour), accent (accentColour);

    setColour (juce::ResizableWindow::backgroundColourId, window);
    setColour (juce::DocumentWindow::textColourId, text);
    setColour (juce::Label::textColourId, text);
    setColour (juce::TextButton::textColourOffId, text);
    setColour (juce::TextButton::textColourOnId, text);
    setColour (juce::ComboBox::textColourId, text);
    setColour (juce::ComboBox::backgroundColourId, fieldColour);
    setColour (juce::ComboBox::outlineColourId, outlineColour);
    setColour (juce::ComboBox::arrowColourId, text.withAlpha (0.7f));
    setColour (juce::TextEditor::textColourId, text);
    setColour (juce::TextEditor::backgroundColourId, fieldColour);
    setColour (juce::TextEditor::outlineColourId, outlineColour);
    setColour (juce::TextEditor::focusedOutlineColourId, accent);
    setColour (juce::TextEditor::highlightColourId, accent.withAlpha (0.25f));
    setColour (juce::TextEditor::highlightedTextColourId, text);
    setColour (juce::CaretComponent::caretColourId, text);
    setColour (juce::PopupMenu::backgroundColourId, fieldColour);
    setColour (juce::PopupMenu::textColourId, text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accent);
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    setColour (juce::AlertWindow::backgroundColourId, window.brighter (0.12f));
    setColour (juce::AlertWindow::textColourId, text);
    setColour (juce::AlertWindow::outlineColourId, outlineColour);
    setColour (juce::ProgressBar::backgroundColourId, fieldColour);
    setColour (juce::ProgressBar::foregroundColourId, accent);
    setColour (juce::ScrollBar::thumbColourId, outlineColour);

    // Copies the scheme currently installed, replaces nine of its UI colours, and installs the
    // edited copy with setColourScheme.
    auto scheme = getCurrentColourScheme();
    scheme.setUIColour (ColourScheme::windowBackground, window);
    scheme.setUIColour (ColourScheme::widgetBackground, fieldColour);
    scheme.setUIColour (ColourScheme::menuBackground, fieldColour);
    scheme.setUIColour (ColourScheme::outline, outlineColour);
    scheme.setUIColour (ColourScheme::defaultText, text);
    scheme.setUIColour (ColourScheme::defaultFill, accent);
    scheme.setUIColour (ColourScheme::highlightedText, juce::Colours::white);
    scheme.setUIColour (ColourScheme::highlightedFill, accent);
    scheme.setUIColour (ColourScheme::menuText, text);
    setColourScheme (scheme);
}

// Static, so other code can take the same face without an instance; bold picks juce::Font::bold,
// otherwise plain.
juce::Font ConverterLookAndFeel::getUiFont (float height, bool bold)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, bold ? juce::Font::bold : juce::Font::plain);
}

//==============================================================================
void ConverterLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                 bool isMouseOverButton, bool isButtonDown)
{
    // The half-pixel inset keeps the 1-pixel outline, which is stroked centred on the edge, fully
    // inside the button.
    const auto bounds = button.getLocalBounds().toFloat().reduced (0.5f);
    // A disabled button keeps its colours but draws every fill and outline at 0.45 alpha. The
    // backgroundColour argument is never read.
    const auto alpha = button.isEnabled() ? 1.0f : 0.45f;

    if (isAccent (button))
    {
        auto fill = juce::Colour (accentColour);

        // Pressed takes precedence over hover when both hold. Pressing darkens the fill by 0.25
        // and hovering brightens it by 0.15.
        if (isButtonDown)
            fill = fill.darker (0.25f);
        else if (isMouseOverButton)
            fill = fill.brighter (0.15f);

        g.setGradientFill (juce::ColourGradient::vertical (fill.brighter (0.12f).withMultipliedAlpha (alpha), bounds.getY(),
                                                           fill.withMultipliedAlpha (alpha), bounds.getBottom()));
        g.fillRoundedRectangle (bounds, cornerSize);
        g.setColour (fill.darker (0.3f).withMultipliedAlpha (alpha));
        g.drawRoundedRectangle (bounds, cornerSize, 1.0f);
        return;
    }

    auto top = buttonTop, bottom = buttonBottom;

    // Pressing swaps the two stops, so the darker one ends up on top. Hovering brightens the top
    // by 0.3 but the bottom only by 0.05, which steepens the gradient.
    if (isButtonDown)
        std::swap (top, bottom);
    else if (isMouseOverButton)
    {
        top = top.brighter (0.3f);
        bottom = bottom.brighter (0.05f);
    }

    g.setGradientFill (juce::ColourGradient::vertical (top.withMultipliedAlpha (alpha), bounds.getY(),
                                                       bottom.withMultipliedAlpha (alpha), bounds.getBottom()));
    g.fillRoundedRectangle (bounds, cornerSize);
    g.setColour (outlineColour.withMultipliedAlpha (alpha));
    g.drawRoundedRectangle (bounds, cornerSize, 1.0f);
}

// Hover and press state are ignored here; only the enabled state, through the same 0.45 alpha, and
// the accent name change the text.
void ConverterLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto alpha = button.isEnabled() ? 1.0f : 0.45f;
    const auto colour = isAccent (button) ? juce::Colours::white : juce::Colour (textColour);

    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (colour.withMultipliedAlpha (alpha));
    // The text is inset 6 px horizontally and 2 px vertically, and held to one line.
    // drawFittedText squeezes or truncates text that does not fit.
    g.drawFittedText (button.getButtonText(), button.getLocalBounds().reduced (6, 2), juce::Justification::centred, 1);
}

juce::Font ConverterLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    // The font height is 52% of the button, capped at 14. A 35-px button gives 18.2, which is
    // capped to 14; a 20-px button gives 10.4. Only the accent button is bold.
    return getUiFont (juce::jmin (14.0f, (float) buttonHeight * 0.52f), isAccent (button));
}

//==============================================================================
void ConverterLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                         int, int, int, int, juce::ComboBox& box)
{
    // The arrow position arguments are unused, so the box draws only a filled body and an outline.
    // The outline turns to the accent colour while the box or any of its children has keyboard
    // focus.
    const auto bounds = juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height).reduced (0.5f);
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (bounds, cornerSize - 1.0f);
    g.setColour (box.hasKeyboardFocus (true) ? juce::Colour (accentColour) : outlineColour);
    g.drawRoundedRectangle (bounds, cornerSize - 1.0f, 1.0f);
}

juce::Font ConverterLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return getUiFont (13.0f);
}

void ConverterLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Insets the text label by 4 px left and right and 1 px top and bottom. It uses the same 13-px
    // font as getComboBoxFont.
    label.setBounds (4, 1, box.getWidth() - 8, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

juce::Button* ConverterLookAndFeel::createFilenameComponentBrowseButton (const juce::String& text)
{
    // The FilenameComponent takes ownership of the returned button. As a plain TextButton it is
    // painted by drawButtonBackground above.
    return new juce::TextButton (text);
}

void ConverterLookAndFeel::layoutFilenameComponent (juce::FilenameComponent& chooser, juce::ComboBox* box, juce::Button* browse)
{
    // If either part is missing, nothing is laid out.
    if (browse == nullptr || box == nullptr)
        return;

    const auto height = chooser.getHeight();
    // The browse button is height + 4 wide, flush right, with a 5-px gap before the box. For a
    // 400×25 chooser, the browse button sits at x 371 with width 29, and the box is 366 wide.
    browse->setBounds (chooser.getWidth() - height - 4, 0, height + 4, height);
    box->setBounds (0, 0, chooser.getWidth() - height - 9, height);
}

//==============================================================================
void ConverterLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // The background fills the full area with a 3-px corner. The outline below is inset by half a
    // pixel, always uses outlineColour, and does not change with focus.
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), cornerSize - 1.0f);
}

void ConverterLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (outlineColour);
    g.drawRoundedRectangle (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height).reduced (0.5f), cornerSize - 1.0f, 1.0f);
}

//==============================================================================
void ConverterLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                            double progress, const juce::String& textToShow)
{
    const auto bounds = juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height).reduced (0.5f);
    // A radius of half the height turns the track into a pill.
    const auto radius = bounds.getHeight() * 0.5f;

    g.setColour (bar.findColour (juce::ProgressBar::backgroundColourId));
    g.fillRoundedRectangle (bounds, radius);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (bounds, radius, 1.0f);

    auto filled = juce::Rectangle<float>();

    // A progress value outside 0 to 1, such as JUCE's negative value for an indeterminate bar,
    // draws no fill and leaves filled empty.
    if (progress >= 0.0 && progress <= 1.0)
    {
        // The fill is never narrower than it is tall, so it stays a circle at low values. For a
        // 200×20 bar at 0.05, the width is max(16, 196 × 0.05 = 9.8) = 16.
        filled = bounds.reduced (2.0f).withWidth (juce::jmax (bounds.getHeight() - 4.0f, (bounds.getWidth() - 4.0f) * (float) progress));
        g.setColour (juce::Colour (accentColour));
        g.fillRoundedRectangle (filled, filled.getHeight() * 0.5f);
    }

    if (textToShow.isNotEmpty())
    {
        // Dark text over the empty stretch, white over the filled one.
        g.setFont (getUiFont ((float) height * 0.6f));

        // Both passes draw the same centred text, each inside a saved state so the clip resets
        // between them. With an empty fill, the exclusion removes nothing and the white pass clips
        // everything away.
        for (const auto onFill : { false, true })
        {
            juce::Graphics::ScopedSaveState state (g);

            if (onFill)
                g.reduceClipRegion (filled.getSmallestIntegerContainer());
            else
                g.excludeClipRegion (filled.getSmallestIntegerContainer());

            g.setColour (onFill ? juce::Colours::white : juce::Colour (textColour));
            g.drawText (textToShow, 0, 0, width, height, juce::Justification::centred, false);
        }
    }
}

// Dialogs use fixed sizes: a 16-px bold title, a 14-px message, and 13 px for everything else.
juce::Font ConverterLookAndFeel::getAlertWindowTitleFont() { return getUiFont (16.0f, true); }
juce::Font ConverterLookAndFeel::getAlertWindowMessageFont() { return getUiFont (14.0f); }
juce::Font ConverterLookAndFeel::getAlertWindowFont() { return getUiFont (13.0f); }
