#pragma once

#include "GUI/kit/FontSet.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The about box: a faint light veil over the whole window, the about picture
    in its centre and the version line printed on the picture's right-hand part.
    The box itself takes the clicks (the picture lets them through), so the
    window can hide it on any click.

    Threads: message thread only.
*/
class ThudAboutComp : public juce::Component
{
public:
    ThudAboutComp();
    ~ThudAboutComp() override;

    /** The picture, whether it is the double-resolution one, and the interface scale. */
    void setImage (const juce::Image& picture, bool doubleResolution, float scale);
    void setVersionText (const juce::String& text);

    const juce::ImageComponent& getPicture() const noexcept { return picture; }
    const juce::Label& getVersionLabel() const noexcept { return versionLine; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    // The window's look-and-feel draws labels in the skin's label font; the
    // version line keeps its own font and colour whatever the skin.
    juce::LookAndFeel_V4 labelLook;
    juce::ImageComponent picture;
    juce::Label versionLine;
    FontSet fonts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudAboutComp)
};
