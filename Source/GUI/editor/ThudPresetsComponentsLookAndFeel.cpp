/*
 * Styles the browser's scrollbars, file-list rows, recent-folder rows and call-out frame, with
 * every size multiplied by the inherited scale. The constructor sets transparent backgrounds and
 * outlines and one shared highlight colour. drawFileBrowserRow and drawContentRow both funnel into
 * drawRow. Both row painters stop the highlight at rightMargin from the list's right edge.
 * Recent-folder names that are too long are shortened by elideText.
 */
#include "GUI/editor/ThudPresetsComponentsLookAndFeel.h"

#include "GUI/editor/RecentFilesListComponent.h"

namespace
{
const juce::Colour highlight (0xff407382);
const juce::Colour transparent (0x00000000);
}

ThudPresetsComponentsLookAndFeel::ThudPresetsComponentsLookAndFeel()
{
    setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff323232));
    // Transparent list and editor backgrounds let the browser's background picture show through.
    setColour (juce::ListBox::backgroundColourId, transparent);
    setColour (juce::DirectoryContentsDisplayComponent::textColourId, juce::Colours::white);
    setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, highlight);
    setColour (juce::TextEditor::textColourId, juce::Colours::lightgrey);
    setColour (juce::CaretComponent::caretColourId, juce::Colours::lightgrey);
    setColour (juce::TextEditor::backgroundColourId, transparent);
    setColour (juce::TextEditor::highlightColourId, highlight);
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::lightgrey);
    setColour (juce::TextEditor::outlineColourId, transparent);
    setColour (juce::TextEditor::focusedOutlineColourId, transparent);
}

ThudPresetsComponentsLookAndFeel::~ThudPresetsComponentsLookAndFeel() = default;

int ThudPresetsComponentsLookAndFeel::getDefaultScrollbarWidth()
{
    return juce::roundToInt (5.0f * scale);
}

void ThudPresetsComponentsLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y,
                                                      int width, int height, bool vertical, int thumbStart,
                                                      int thumbSize, bool isMouseOver, bool isMouseDown)
{
    // With a zero thumb size nothing is drawn, not even a track.
    if (thumbSize <= 0)
        return;

    const auto thumb = vertical ? juce::Rectangle<int> (x, thumbStart, width, thumbSize)
                                : juce::Rectangle<int> (thumbStart, y, thumbSize, height);

    auto colour = bar.findColour (juce::ScrollBar::thumbColourId, true);

    if (isMouseOver || isMouseDown)
        colour = colour.withMultipliedAlpha (2.0f);

    g.setColour (colour);
    g.fillRect (thumb);
}

int ThudPresetsComponentsLookAndFeel::rightMargin (const juce::ListBox* list) const
{
    // The margin counts the visible scrollbar as part of itself. At scale 1 with a 5-pixel bar it
    // is 16 − 5 = 11, so the text and highlight end 16 pixels from the list's outer edge either
    // way.
    auto margin = juce::roundToInt (16.0f * scale);

    if (list != nullptr && list->getVerticalScrollBar().isVisible())
        margin -= list->getVerticalScrollBar().getWidth();

    return margin;
}

void ThudPresetsComponentsLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height,
                                                           const juce::File&, const juce::String& filename, juce::Image*,
                                                           const juce::String&, const juce::String&,
                                                           bool isDirectory, bool isItemSelected, int,
                                                           juce::DirectoryContentsDisplayComponent& display)
{
    // If the display is not a Component or a ListBox, the casts give null. Colours then come from
    // this look-and-feel, and the margin ignores any scrollbar.
    drawRow (g, width, height, filename, isDirectory, isItemSelected, dynamic_cast<juce::Component*> (&display),
             dynamic_cast<juce::ListBox*> (&display));
}

void ThudPresetsComponentsLookAndFeel::drawContentRow (juce::Graphics& g, int width, int height, const juce::String& filename,
                                                       bool isDirectory, bool isItemSelected, juce::ListBox& list)
{
    drawRow (g, width, height, filename, isDirectory, isItemSelected, &list, &list);
}

void ThudPresetsComponentsLookAndFeel::drawRow (juce::Graphics& g, int width, int height, const juce::String& filename,
                                                bool isDirectory, bool isItemSelected, juce::Component* component,
                                                const juce::ListBox* list)
{
    const auto margin = rightMargin (list);

    auto colourFor = [this, component] (int id) {
        // The component's own colour is asked for without searching its parents, and this
        // look-and-feel is used when there is no component.
        return component != nullptr ? component->findColour (id, false) : findColour (id);
    };

    if (isItemSelected)
    {
        g.setColour (colourFor (juce::DirectoryContentsDisplayComponent::highlightColourId));
        g.fillRect (0, 0, width - margin, height);
    }

    const auto inset = juce::roundToInt (4.0f * scale);
    // Folders keep their full name, while files lose their extension: "kick.preset" is drawn as
    // "kick".
    const auto text = isDirectory ? filename : juce::File::createFileWithoutCheckingPath (filename).getFileNameWithoutExtension();

    g.setColour (colourFor (juce::DirectoryContentsDisplayComponent::textColourId));
    g.setFont (getPopupMenuFont());
    g.drawText (text, inset, 0, width - inset - margin, height, juce::Justification::centredLeft, true);
}

void ThudPresetsComponentsLookAndFeel::drawRecentFileRow (RecentFilesListComponent* owner, juce::Graphics& g,
                                                          int width, int height, const juce::String& text, bool isSelected)
{
    // The name ends where the highlight does: a long one is shortened inside it.
    const auto right = width - rightMargin (owner);

    if (isSelected)
    {
        g.setColour (findColour (juce::DirectoryContentsDisplayComponent::highlightColourId));
        g.fillRect (0, 0, right, height);
    }

    const auto inset = juce::roundToInt (4.0f * scale);
    // Clamped at 0 so a very narrow row asks for no negative width.
    const auto room = juce::jmax (0, right - inset);

    g.setColour (findColour (juce::DirectoryContentsDisplayComponent::textColourId));
    const auto font = getPopupMenuFont();
    g.setFont (font);
    g.drawFittedText (elideText (font, text, (float) room), inset, 0, room, height,
                      juce::Justification::centredLeft, 1, 1.0f);
}

juce::String ThudPresetsComponentsLookAndFeel::elideText (const juce::Font& font, const juce::String& text, float width)
{
    // Text that already fits is returned unchanged, without an ellipsis.
    if (font.getStringWidthFloat (text) <= width)
        return text;

    const auto ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);

    // Glyph advances add up along the text: the longest start that fits, found by halving.
    int fits = 0, tooLong = text.length();
    // Invariant: the first fits characters plus the ellipsis fit (or fits is 0), and the first
    // tooLong do not. For a 10-character name, the first probe is 5 characters, the next is 7 or
    // 2, and so on until the two bounds meet.
    while (tooLong - fits > 1)
    {
        const auto middle = (fits + tooLong) / 2;
        if (font.getStringWidthFloat (text.substring (0, middle).trimEnd() + ellipsis) <= width)
            fits = middle;
        else
            tooLong = middle;
    }

    const auto shortened = text.substring (0, fits).trimEnd() + ellipsis;
    // If even the ellipsis alone is too wide, an empty string is returned.
    return font.getStringWidthFloat (shortened) <= width ? shortened : juce::String();
}

void ThudPresetsComponentsLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g,
                                                                 const juce::Path& path, juce::Image&)
{
    // The frame hugs the content (JUCE leaves 4.5 pixels around it); the arrow's
    // spike in the path has no area and is left out.
    auto body = path.getBounds();

    // The first child is taken as the content. Without a child, the path's own bounds are used.
    if (auto* content = box.getNumChildComponents() > 0 ? box.getChildComponent (0) : nullptr)
        body = content->getBounds().toFloat().expanded (4.5f);

    // The corner is capped at 4 whatever the box asks for.
    const auto corner = juce::jmin (4.0f, getCallOutBoxCornerSize (box));
    juce::Path frame;
    frame.addRoundedRectangle (body, corner);

    // The shadow (radius 12, offset 3 downwards, both scaled) is drawn before the fill so it
    // appears only around and under the frame.
    juce::DropShadow (juce::Colour (0x99000000), juce::roundToInt (12.0f * scale), { 0, juce::roundToInt (3.0f * scale) })
        .drawForPath (g, frame);

    g.setColour (juce::Colour (0xff16191c));
    g.fillPath (frame);
    g.setColour (juce::Colour (0xff3a4248));
    g.strokePath (frame, juce::PathStrokeType (1.0f));
}
