#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class EqParameters;

/**
    The equaliser's response graph: each active band's response filled in its
    dark colour, the whole response over them, and a draggable handle per band
    (frequency across, gain up and down, Q with Shift; a double-click resets the
    gain to 0 dB). It follows the parameters every 33 ms. Each press is one undo
    transaction, framed by the host gestures of the pressed band's parameters.

    Threads: message thread only.
*/
class EqGraph : public juce::Component,
                private juce::Timer
{
public:
    EqGraph (EqParameters& eq, juce::UndoManager* undoManager);
    ~EqGraph() override;

    static const juce::Colour bandColours[4], darkBandColours[4];

    float frequencyToX (float hz) const;
    float xToFrequency (float x) const;
    float gainToY (float db) const;
    float yToGain (float y) const;

    int getHoveredBand() const noexcept { return hoveredBand; }
    juce::Point<float> getHandle (int band) const { return { handleX[band], handleY[band] }; }

    /** Reads the parameters and repaints when a handle, a Q, a bypass state or the rate of the
        response changed (the timer's step). */
    void update();

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    void timerCallback() override { update(); }
    void beginGestures (int band);
    void endGestures();

    int gridX[10] {};
    EqParameters& eq;
    juce::UndoManager* undoManager;
    float handleX[4] {}, handleY[4] {}, bandQ[4] {};
    float displayRate = 0.0f;
    bool bandBypassed[4] {};
    int hoveredBand = -1;
    juce::Point<float> lastMousePosition;
    float scale = 1.0f;
    juce::Array<juce::AudioProcessorParameter*> openGestures;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqGraph)
};
