#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A stack of full-size pages of which the owner shows one at a time. The
    switcher owns its pages and keeps each at its own full bounds.

    Threads: message thread only.
*/
class ComponentSwitcher : public juce::Component
{
public:
    ComponentSwitcher() = default;
    ~ComponentSwitcher() override;

    /** Takes ownership; the page is added hidden, at the full bounds. */
    void addComponent (juce::Component* page);

    int getNumPages() const noexcept { return pages.size(); }
    juce::Component* getPage (int index) const { return pages[index]; }

    void resized() override;

private:
    juce::OwnedArray<juce::Component> pages;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentSwitcher)
};
