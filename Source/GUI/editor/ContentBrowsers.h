#pragma once

#include "GUI/editor/EditorLayout.h"
#include "GUI/editor/ThudPresetBrowserComponent.h"

#include <functional>

class Thud2AudioProcessor;

/**
    The content browsers the editor opens from its buttons (presets, subs,
    curves, equaliser files, and one per click slot), each in a call-out box on
    the editor, at most one of a kind (of a slot) at a time. A file picked in one
    goes to the fileChosen callback, with the browser's kind and slot.

    Threads: message thread only.
*/
class ContentBrowsers : public ThudPresetBrowserComponent::Listener
{
public:
    /** The kinds of content browser, each opened from its button. */
    enum class Kind
    {
        presets,
        subs,
        curves,
        eqs,
        clicks
    };

    /** window: the editor the boxes open on; boxLookAndFeel draws the boxes. */
    ContentBrowsers (Thud2AudioProcessor& processor, juce::Component& window, EditorLayout& layout,
                     juce::LookAndFeel& boxLookAndFeel);
    ~ContentBrowsers() override;

    /** A file picked in a browser of a kind (clicks: with its slot, the others with slot 0). */
    std::function<void (Kind, int slot, const juce::File&)> fileChosen;

    /** How the browsers are drawn: the skin's double images, the display's, the interface scale. */
    struct Look
    {
        bool doubleImages = false, hiDpi = false;
        float scale = 1.0f;
    };

    /** Opens a new browser of that kind at its button, closing one of that kind still open.
        slot: the click slot, or for curves the source whose curve file is marked current. */
    void open (Kind kind, int slot, juce::Component& button, Look look);
    /** The open browser of a kind (clicks: of that slot), or null. */
    ThudPresetBrowserComponent* get (Kind kind, int slot = 0) const;
    /** Unregisters from every open browser and closes its box (the editor is going). */
    void closeAll();

    /** The browser a weak reference still holds, or null. */
    static ThudPresetBrowserComponent* getOpenBrowser (const juce::Component::SafePointer<juce::Component>& reference);
    /** The area a browser opens on, from its button's bounds and the browser's size. */
    static juce::Rectangle<int> browserFitArea (Kind kind, juce::Rectangle<int> buttonBounds, int width, int height);
    /** Where the browser itself goes: the fit area, unless it would leave the window. One that
        would leave it below (above) its button opens on the other side when there is room there;
        what still sticks out moves back inside, 5 pixels from the window's edge. */
    static juce::Rectangle<int> placeBrowser (juce::Rectangle<int> fitArea, juce::Rectangle<int> buttonBounds,
                                              juce::Rectangle<int> editorBounds);

    /** A browser's answer: passed on when the browser is one of the open ones. */
    void presetFileChosen (ThudPresetBrowserComponent*, const juce::File&) override;

private:
    static constexpr int numClickSlots = 3;

    void close (juce::Component::SafePointer<juce::Component>& reference);
    juce::Component::SafePointer<juce::Component>* reference (Kind kind, int slot);

    Thud2AudioProcessor& processor;
    juce::Component& window;
    EditorLayout& layout;
    juce::LookAndFeel& boxLookAndFeel;
    juce::Component::SafePointer<juce::Component> presetsBrowser, clicksBrowsers[numClickSlots],
        subsBrowser, curvesBrowser, eqsBrowser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentBrowsers)
};
