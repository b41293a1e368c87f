/*
 * Makes itself the desktop's default look-and-feel while it exists, and findDesktopDefault returns
 * it only while it holds that role.
 */
#include "GUI/editor/DefaultLookAndFeel.h"

DefaultLookAndFeel::DefaultLookAndFeel()
{
    juce::Desktop::getInstance().setDefaultLookAndFeel (this);
}

DefaultLookAndFeel::~DefaultLookAndFeel()
{
    juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
}

DefaultLookAndFeel* DefaultLookAndFeel::findDesktopDefault()
{
    return dynamic_cast<DefaultLookAndFeel*> (&juce::Desktop::getInstance().getDefaultLookAndFeel());
}
