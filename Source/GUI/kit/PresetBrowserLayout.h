#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    What a look-and-feel offers to place the children of a content browser.
    The browser's name ("presetsBrowser", "clicksBrowser", "subsBrowser",
    "curvesBrowser", "eqsBrowser") chooses the layout.

    Threads: message thread only.
*/
struct PresetBrowserLayout
{
    virtual ~PresetBrowserLayout() = default;

    /** Sets the bounds of the browser's children. */
    virtual void layoutPresetBrowser (juce::Component& browser,
                                      juce::Button& factoryTab, juce::Button& userTab,
                                      juce::Button& dlcTab, juce::Button& recentTab,
                                      juce::TextEditor& searchBox,
                                      juce::Component& banksList, juce::Component& categoriesList,
                                      juce::Component& itemsList, juce::Component& recentList,
                                      bool backgroundIsDoubleResolution) = 0;
};
