#pragma once

#include "GUI/editor/displays/ThudAudioThumbnail.h"
#include "engine/ThudEnvelope.h"

class ThudClick;

/**
    One click layer as it will sound: its sample from the start point, at its
    pitch, shaped by its amplitude envelope's table and with its phase, drawn on
    the envelope frames' time axis with a 20-pixel margin at the top and bottom.
    It rebuilds whenever the click (sample or setting) or the envelope changes.

    Threads: message thread only. The click and the envelope outlive it; it
    stops listening to both when destroyed.
*/
class ClickThumbnail : public juce::Component,
                       private juce::ChangeListener,
                       private ThudEnvelope::Listener
{
public:
    static constexpr int blockSize = 512;

    ClickThumbnail (juce::AudioThumbnailCache& cache, ThudClick& click, ThudEnvelope& envelope);
    ~ClickThumbnail() override;

    void setColour (juce::Colour);

    /** The time drawn across the full width, in seconds. */
    void setTimeSpan (float seconds);
    float getTimeSpan() const noexcept { return timeSpan; }

    /** Feeds the thumbnail with the click as it plays. */
    void rebuild();

    ThudAudioThumbnail& getThumbnail() noexcept { return thumbnail; }

    void paint (juce::Graphics&) override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { rebuild(); }
    void envelopeChanged (ThudEnvelope*) override { rebuild(); }

    juce::AudioFormatManager formatManager;
    ThudAudioThumbnail thumbnail;
    ThudClick& click;
    ThudEnvelope& envelope;
    float timeSpan = 0.0f;
    juce::Colour colour { 0xff008000 };
    juce::AudioBuffer<float> blockBuffer { 1, blockSize };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickThumbnail)
};
