/*
 * Decides which offered interface scales fit the screen space left to the editor, and builds the
 * size menu from that. roomFor finds the editor around any component and the display its top-level
 * window is on, then trims the window's own chrome and the peer's frame from that display's user
 * area. fits compares the rounded design size at a scale with that room. fittingScale and
 * menuItems step through the percents table relative to the chosen scale. Nothing is cached: each
 * call reads the desktop afresh.
 */
#include "GUI/editor/InterfaceSizes.h"

#include "GUI/editor/SkinLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// The component itself when it is an editor, else its nearest editor ancestor, else the component,
// so even a lone component still leads to a top-level window.
const juce::Component& editorOf (const juce::Component& component)
{
    if (auto* editor = dynamic_cast<const juce::AudioProcessorEditor*> (&component))
        return *editor;
    if (auto* editor = component.findParentComponentOfClass<juce::AudioProcessorEditor>())
        return *editor;
    return component;
}

// A window not on the desktop, or one whose bounds match no display, falls back to the primary
// display; that result may be null, which userAreaFor turns into an empty room.
const juce::Displays::Display* displayOf (const juce::Component& window)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();

    if (window.isOnDesktop())
        if (auto* display = displays.getDisplayForRect (window.getScreenBounds()))
            return display;

    return displays.getPrimaryDisplay();
}
}

bool InterfaceSizes::fits (float scale, juce::Rectangle<int> room)
{
    // An empty room means no display is known, so every scale counts as fitting.
    if (room.isEmpty())
        return true;

    // Both sides are rounded before comparing. For example, a design width of 800 at scale 1.25
    // needs 1000 pixels of room width.
    return juce::roundToInt ((float) SkinLimits::designWidth * scale) <= room.getWidth()
        && juce::roundToInt ((float) SkinLimits::designHeight * scale) <= room.getHeight();
}

float InterfaceSizes::fittingScale (float chosen, juce::Rectangle<int> room)
{
    if (fits (chosen, room))
        return chosen;

    // Walks from the largest offered size down and takes the first one below the chosen scale that
    // fits. For example, if 2.0 is chosen and the room only fits 1.5, then 400 through 200 are
    // skipped and 150 gives 1.5.
    for (int i = numPercents; --i >= 0;)
        if (const auto scale = (float) percents[i] / 100.0f; scale < chosen && fits (scale, room))
            return scale;

    // Even when nothing fits, the smallest offered scale is returned, so the caller always gets a
    // scale to use.
    return (float) percents[0] / 100.0f;
}

std::vector<InterfaceSizes::MenuItem> InterfaceSizes::menuItems (int option, juce::Rectangle<int> room)
{
    const auto offered = std::find (std::begin (percents), std::end (percents), option) != std::end (percents);
    const auto chosen = offered ? option : 100;
    // The percent the window actually shows. For example, a choice of 200 on a screen that only
    // fits 150 gives 150, and the 200 item then gets the "too large" note.
    const auto shown = juce::roundToInt (fittingScale ((float) chosen / 100.0f, room) * 100.0f);

    std::vector<MenuItem> items;
    for (int i = 0; i < numPercents; ++i)
    {
        const auto percent = percents[i];
        auto text = juce::String (percent) + "%";
        if (percent == chosen && chosen != shown)
            text << " (your choice, too large for this screen)";
        // Ids start at 1 because a popup menu reports 0 when dismissed.
        items.push_back ({ i + 1, percent, text, fits ((float) percent / 100.0f, room), percent == shown });
    }
    return items;
}

juce::Rectangle<int> InterfaceSizes::userAreaFor (const juce::Component& component)
{
    const auto& editor = editorOf (component);
    const auto* display = displayOf (*editor.getTopLevelComponent());
    return display != nullptr ? display->userArea : juce::Rectangle<int>();
}

juce::Rectangle<int> InterfaceSizes::roomFor (const juce::Component& component)
{
    const auto& editor = editorOf (component);
    const auto* window = editor.getTopLevelComponent();
    auto room = userAreaFor (editor);

    // What the window around the editor takes beside it: its own title bar and border
    // (the Standalone app's), then the frame a window manager draws around it.
    if (window != &editor && window->isOnDesktop())
        room = room.withTrimmedRight (window->getWidth() - editor.getWidth()).withTrimmedBottom (window->getHeight() - editor.getHeight());

    // The peer's frame is subtracted only when the peer reports one.
    if (auto* peer = window->getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            room = frame->subtractedFrom (room);

    return room;
}
