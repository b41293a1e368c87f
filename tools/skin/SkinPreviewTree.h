#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A bare component tree shaped like the editor for a layout file: one child
    per named entry, of the kind the entry's picture suits (a film-strip or
    thumb slider, a strip button, a picture panel, or a plain component), so
    that the skin can be applied and looked at, or timed, without the editor.

    Message thread only.
*/
class SkinPreviewTree : public juce::Component
{
public:
    explicit SkinPreviewTree (const juce::File& layoutFile);
    ~SkinPreviewTree() override;

    /** Switches the toggles and sets the sliders the way the review sheets show them. */
    void setPreviewStates();

    void paint (juce::Graphics&) override;

    juce::Image background;

private:
    juce::OwnedArray<juce::Component> children;
};
