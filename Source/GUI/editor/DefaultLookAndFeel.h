#pragma once

#include "GUI/kit/ThudLookAndFeel.h"

/**
    The product's look-and-feel for every window of the process that has none
    of its own (popup menus, call-out boxes, file choosers): one instance per
    process, held through juce::SharedResourcePointer<DefaultLookAndFeel>. The
    first handle creates it and makes it the desktop's default; the last handle
    released deletes it after setting the desktop's default back to none. Every
    editor holds one handle for its whole life and releases it last.

    Threads: handles are taken and released on the message thread.
*/
class DefaultLookAndFeel : public ThudLookAndFeel
{
public:
    DefaultLookAndFeel();
    ~DefaultLookAndFeel() override;

    /** The shared instance when one exists and is the desktop's default, else null. */
    static DefaultLookAndFeel* findDesktopDefault();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DefaultLookAndFeel)
};
