#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Shows which control MIDI learn is waiting for: a ring in the skin's accent
    around the control and a small "MIDI LEARN" tag above it (below it at the
    window's top), until a controller is learned or learning is cancelled.
    The editor tells it each timer tick which control that is, if any.

    It lies over the control in the editor and takes no mouse clicks.

    Threads: message thread only.
*/
class MidiLearnMarker : public juce::Component
{
public:
    static constexpr const char* tagText = "MIDI LEARN";
    static constexpr juce::uint32 accentArgb = 0xff5fa3b6;

    MidiLearnMarker();

    /** Marks the control (a child, at any depth, of this marker's parent), or hides the
        marker for null; follows the control's place and the interface scale. */
    void follow (juce::Component* control, float scale);

    juce::Component* getMarkedControl() const noexcept { return marked.getComponent(); }
    /** The ring's area and the tag's, in this marker's coordinates. */
    juce::Rectangle<float> getRingArea() const noexcept { return ring; }
    juce::Rectangle<float> getTagArea() const noexcept { return tag; }

    void paint (juce::Graphics&) override;

private:
    juce::Font getTagFont (float scale);

    juce::Component::SafePointer<juce::Component> marked;
    juce::Rectangle<float> ring, tag;
    float scale = 1.0f;
};
