#pragma once

#include "engine/ThudEnvelope.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

class Thud2AudioProcessor;

/**
    The whole sub over its length, rendered here without the audio engine: the
    sub pitch envelope sweeps the frequency of the eight partials and the sub
    amplitude envelope shapes the per-column extremes. Drawn as one outline of
    the part that the surrounding envelope frame shows, behind the envelope
    editors.

    It renders again on an envelope change, a size change or a change of the
    sub's settings (polled every 50 ms); scrolling or zooming the frame only
    rebuilds the outline.

    Threads: message thread only; the sub's settings and the parameters are
    atomics, the envelope tables are read through their readers.
*/
class ThudSubWaveDisplay : public juce::Component,
                           private juce::Timer,
                           private ThudEnvelope::Listener
{
public:
    explicit ThudSubWaveDisplay (Thud2AudioProcessor& processor);
    ~ThudSubWaveDisplay() override;

    void setColour (juce::Colour);

    /** True when a level, ratio, the length, tune, maximum pitch or phase differs
        from the last render (updates the caches of the last four). */
    bool parametersChanged();

    /** Renders the sub into the sample buffer and the per-column extremes. */
    void renderWave();

    /** Builds the outline over the cached visible area. */
    void buildPath();

    /** The timer's step. */
    void update();

    int getNumRenderedSamples() const noexcept { return numSamples; }
    const float* getRenderedSamples() const noexcept { return samples.data(); }
    const std::vector<float>& getMaxima() const noexcept { return maxima; }
    const std::vector<float>& getMinima() const noexcept { return minima; }
    const juce::Path& getOutline() const noexcept { return outline; }

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    void timerCallback() override { update(); }
    void envelopeChanged (ThudEnvelope*) override { dirty = true; }

    /** The part of this display that its frame's viewport shows, and the frame's
        vertical zoom; the whole display and 1 outside a frame. */
    void getFrameView (juce::Rectangle<int>& visibleArea, float& verticalZoom) const;

    Thud2AudioProcessor& processor;
    juce::Colour colour { 0xffff0000 };
    juce::Path outline;
    int columns = 0;
    std::vector<float> samples;
    int numSamples = 0;
    std::vector<float> maxima, minima;
    float samplesPerColumn = 0.0f;
    float cachedLevels[8] {}, cachedRatios[8] {};
    float cachedLength = 0.0f, cachedTune = 0.0f, cachedMaxPitch = 0.0f;
    double cachedRate = 0.0;
    bool cachedPhase = false;
    bool dirty = false;
    float cachedVerticalZoom = 1.0f;
    juce::Rectangle<int> cachedVisibleArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudSubWaveDisplay)
};
