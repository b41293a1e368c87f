#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The pictures the plug-in carries inside itself, drawn at build time by the
    skin generator: the about picture (674 x 228, and 1348 x 456 for double
    resolution), the browser tabs, the save, cancel, plus and zoom buttons, the
    settings toggle and the clear-cache button.

    Message thread only (images come through JUCE's image cache).
*/
struct BuiltInPictures
{
    static juce::Image about (bool doubleResolution);
    static juce::Image browserFactoryTab();
    static juce::Image browserUserTab();
    static juce::Image browserDlcTab();
    static juce::Image browserRecentTab();
    static juce::Image saveButton();
    static juce::Image cancelButton();
    static juce::Image plusButton();
    static juce::Image zoomerMinusButton();
    static juce::Image zoomerPlusButton();
    static juce::Image settingsToggle();
    static juce::Image settingsClearCacheButton();
};
