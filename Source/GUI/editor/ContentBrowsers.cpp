/*
 * Opens the editor's content browsers (presets, subs, curves, EQs and one per click slot) in
 * call-out boxes over the window, at most one per reference. Each reference is a SafePointer that
 * open() sets and close() clears. Opening a kind first closes the one still open. The browser is
 * sized by its skin, placed beside its button, and kept inside the window. A chosen file comes
 * back through presetFileChosen, which finds the browser's kind and slot and passes them to
 * fileChosen. close() detaches a browser and its box from the editor before the modal manager
 * deletes them.
 */
#include "GUI/editor/ContentBrowsers.h"

#include "GUI/editor/OpenBrowser.h"
#include "GUI/editor/SkinLayout.h"
#include "presets/PluginPresetManager.h"
#include "processor/Thud2AudioProcessor.h"

ContentBrowsers::ContentBrowsers (Thud2AudioProcessor& p, juce::Component& w, EditorLayout& l, juce::LookAndFeel& lf)
    : processor (p), window (w), layout (l), boxLookAndFeel (lf)
{
}

ContentBrowsers::~ContentBrowsers()
{
    closeAll();
}

// Null for a click slot outside 0 to numClickSlots − 1; any other kind ignores the slot.
juce::Component::SafePointer<juce::Component>* ContentBrowsers::reference (Kind kind, int slot)
{
    switch (kind)
    {
        case Kind::presets: return &presetsBrowser;
        case Kind::subs: return &subsBrowser;
        case Kind::curves: return &curvesBrowser;
        case Kind::eqs: return &eqsBrowser;
        case Kind::clicks: return juce::isPositiveAndBelow (slot, numClickSlots) ? &clicksBrowsers[slot] : nullptr;
    }
    return nullptr;
}

ThudPresetBrowserComponent* ContentBrowsers::getOpenBrowser (const juce::Component::SafePointer<juce::Component>& reference)
{
    // Null once the browser is gone, even if the reference was set.
    return OpenBrowser::find<ThudPresetBrowserComponent> (reference);
}

ThudPresetBrowserComponent* ContentBrowsers::get (Kind kind, int slot) const
{
    // Casts away const only to look up the reference; nothing is changed.
    auto* r = const_cast<ContentBrowsers*> (this)->reference (kind, slot);
    return r != nullptr ? getOpenBrowser (*r) : nullptr;
}

juce::Rectangle<int> ContentBrowsers::browserFitArea (Kind kind, juce::Rectangle<int> b, int width, int height)
{
    switch (kind)
    {
        // Centred under the button, 13 pixels below it. For a button at x 100, 60 wide, and a
        // 301-wide browser: 150.5 rounds to 150, so x = 100 + 30 − 150 = −20.
        case Kind::presets:
            // half the browser's width to the nearest whole number, halves to even
            return { b.getX() + b.getWidth() / 2 - (int) std::nearbyint (width / 2.0), b.getBottom() + 13, width, height };
        // Above the button, with a 2-pixel gap.
        case Kind::subs: return { b.getX() - 6, b.getY() - height - 2, width, height };
        case Kind::curves:
        case Kind::eqs: return { b.getX() - 6, b.getBottom() - 2, width, height };
        case Kind::clicks: return { b.getX() - 97, b.getBottom() - 3, width, height };
    }
    return {};
}

juce::Rectangle<int> ContentBrowsers::placeBrowser (juce::Rectangle<int> area, juce::Rectangle<int> button, juce::Rectangle<int> bounds)
{
    // The browser must stay at least 5 pixels inside the window.
    const auto inside = bounds.reduced (5);

    // A browser below the button that runs off the bottom is mirrored above it, with the same gap.
    // Button at y 100, bottom 120, area at y 133, 200 high: the new y is 100 − 13 − 200 = −113. It
    // is kept only if it fits the top edge.
    if (area.getBottom() > inside.getBottom() && area.getY() >= button.getCentreY())
    {
        const auto above = area.withY (button.getY() + (button.getBottom() - area.getY()) - area.getHeight());
        if (above.getY() >= inside.getY())
            area = above;
    }
    else if (area.getY() < inside.getY() && area.getBottom() <= button.getCentreY())
    {
        // The mirror case: a browser above the button that runs off the top is tried below it.
        const auto below = area.withY (button.getBottom() + (button.getY() - area.getBottom()));
        if (below.getBottom() <= inside.getBottom())
            area = below;
    }

    // Whatever was chosen is then pushed inside the window.
    return area.constrainedWithin (inside);
}

void ContentBrowsers::open (Kind kind, int slot, juce::Component& button, Look look)
{
    // Only clicks have one reference per slot. Curves share one reference, and their slot only
    // picks the current file.
    auto* ref = reference (kind, kind == Kind::clicks ? slot : 0);
    if (ref == nullptr)
        return;

    auto& presetManager = processor.getPresetManager();
    ThudPresetsBrowserContentsLists* lists = nullptr;
    juce::File root, current;
    juce::String name;

    switch (kind)
    {
        case Kind::presets:
            lists = &processor.getPresetsContentsLists();
            root = presetManager.getPresetsFolder();
            current = presetManager.getCurrentPresetFile();
            name = "presetsBrowser";
            break;
        case Kind::subs:
            lists = &processor.getSubsContentsLists();
            root = processor.getSubsFolder();
            current = processor.getSubFilePath();
            name = "subsBrowser";
            break;
        case Kind::curves:
            lists = &processor.getCurvesContentsLists();
            root = processor.getCurvesFolder();
            current = processor.getCurveFilePath (slot);
            name = "curvesBrowser";
            break;
        case Kind::eqs:
            lists = &processor.getEqsContentsLists();
            root = processor.getEqsFolder();
            current = processor.getEqFilePath();
            name = "eqsBrowser";
            break;
        case Kind::clicks:
        {
            lists = &processor.getClicksContentsLists (slot);
            root = processor.getClicksFolder();
            const auto path = processor.getClickFile (slot);
            // A relative click path gives no current file.
            current = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
            name = "clicksBrowser";
            break;
        }
    }

    // A browser of this kind still open (opened without its button) goes first.
    close (*ref);

    auto browser = std::make_unique<ThudPresetBrowserComponent> (lists, root, name);
    *ref = browser.get();

    // The click browser takes double images only on a hi-DPI display, the others also above scale 1.
    const auto layoutFile = layout.getLayoutFile (layout.getSkinName(), look.doubleImages);
    // The layout file follows the double-images choice, while the images follow hi-DPI for clicks.
    applySkinLayout (*browser, layoutFile, kind == Kind::clicks ? look.hiDpi : look.doubleImages, look.scale, false);

    browser->setCurrentFile (current);
    browser->addListener (this);
    // The presets browser takes no keyboard focus.
    if (kind == Kind::presets)
        browser->setWantsKeyboardFocus (false);

    browser->setVisible (true);   // takes the size of its background
    const auto b = button.getBounds();
    // The click browser's box points 3 pixels above its button.
    const auto pointAt = kind == Kind::clicks ? b.translated (0, -3) : b;
    const auto fit = browserFitArea (kind, b, browser->getWidth(), browser->getHeight());

    auto& box = juce::CallOutBox::launchAsynchronously (std::move (browser), pointAt, &window);
    box.setArrowSize (0.0f);
    box.setLookAndFeel (&boxLookAndFeel);
    // The box sits at the corner of an area smaller than itself, and draws the browser its
    // border's width inside that corner: the browser lands on the area, kept inside the window.
    const auto border = box.getBorderSize();
    // Moved back by the box's border, so the browser itself, not the box, lands on the placed
    // area.
    box.updatePosition (pointAt, placeBrowser (fit, b, window.getLocalBounds()).translated (-border, -border));
}

void ContentBrowsers::close (juce::Component::SafePointer<juce::Component>& ref)
{
    // Does nothing but clear the reference when the browser is already gone.
    if (auto* browser = getOpenBrowser (ref))
    {
        browser->removeListener (this);

        // The box belongs to JUCE's modal manager, which deletes it with the browser later:
        // nothing in it may call back into the editor or use its look-and-feels meanwhile.
        if (auto* box = browser->findParentComponentOfClass<juce::CallOutBox>())
        {
            box->exitModalState (0);
            box->setVisible (false);
            // Taken out of the window, so nothing in the window reaches the box any more.
            window.removeChildComponent (box);
            box->setLookAndFeel (nullptr);
        }

        // The browser's four lists drop their look-and-feels too, since they die later along with
        // the box.
        for (juce::Component* list : { static_cast<juce::Component*> (&browser->getBanksList()),
                                       static_cast<juce::Component*> (&browser->getCategoriesList()),
                                       static_cast<juce::Component*> (&browser->getItemsList()),
                                       static_cast<juce::Component*> (&browser->getRecentList()) })
            list->setLookAndFeel (nullptr);
    }

    // Cleared in every case, so get() returns null.
    ref = nullptr;
}

void ContentBrowsers::closeAll()
{
    // Closes every reference, including every click slot.
    for (auto* ref : { &presetsBrowser, &subsBrowser, &curvesBrowser, &eqsBrowser })
        close (*ref);
    for (auto& ref : clicksBrowsers)
        close (ref);

    // boxes already closing by themselves still point at the editor's look-and-feel
    for (auto* child : window.getChildren())
        if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
            box->setLookAndFeel (nullptr);
}

void ContentBrowsers::presetFileChosen (ThudPresetBrowserComponent* browser, const juce::File& file)
{
    // Without a listener, a chosen file is dropped.
    if (browser == nullptr || fileChosen == nullptr)
        return;

    // Matches the browser against each open reference; a browser that matches none reports
    // nothing.
    if (browser == getOpenBrowser (presetsBrowser))
        fileChosen (Kind::presets, 0, file);
    else if (browser == getOpenBrowser (subsBrowser))
        fileChosen (Kind::subs, 0, file);
    else if (browser == getOpenBrowser (curvesBrowser))
        fileChosen (Kind::curves, 0, file);
    else if (browser == getOpenBrowser (eqsBrowser))
        fileChosen (Kind::eqs, 0, file);
    else
        for (int i = 0; i < numClickSlots; ++i)
            if (browser == getOpenBrowser (clicksBrowsers[i]))
                fileChosen (Kind::clicks, i, file);
}
