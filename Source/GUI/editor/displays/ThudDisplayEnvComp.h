#pragma once

#include "GUI/editor/displays/EnvelopeComponent.h"
#include "GUI/editor/displays/ThudZoomerComponent.h"

/**
    The frame around one envelope editor: a zoomable, scrollable view of the
    editor with the shared waveform overlay behind it, a frequency axis at the
    left, a bar and beat grid from the host's tempo and time signature, a time
    and value readout of the mouse, its own scroll bars and two zoom controls.

    The editor and the overlay belong to the editor window and outlive the
    frame; the overlay lives in whichever frame was shown last.

    Threads: message thread only.
*/
class ThudDisplayEnvComp : public juce::Component,
                           private juce::ScrollBar::Listener,
                           private ThudZoomerComponent::Listener
{
public:
    /** A viewport that tells its frame whenever its visible area changes. */
    class ZoomingViewport : public juce::Viewport
    {
    public:
        explicit ZoomingViewport (ThudDisplayEnvComp& frame);
        void visibleAreaChanged (const juce::Rectangle<int>&) override;

    private:
        ThudDisplayEnvComp& frame;
    };

    /** Holds the envelope editor (and the overlay) and follows the editor's size. */
    class MagnifierComponent : public juce::Component
    {
    public:
        explicit MagnifierComponent (EnvelopeComponent& editor);
        void childBoundsChanged (juce::Component* child) override;

    private:
        juce::Component::SafePointer<EnvelopeComponent> editor;
    };

    ThudDisplayEnvComp (EnvelopeComponent& editor, juce::Component* overlay);
    ~ThudDisplayEnvComp() override;

    void setValueRange (float min, float max);
    void setTimeRange (float startSeconds, float endSeconds);
    void setTempo (double sampleRate, double bpm, int beatsPerBar, int stepsPerBeat);
    void setEnvelopeHighlightColour (juce::Colour);
    void setZoom (float horizontal, float vertical);

    float getHorizontalZoom() const noexcept { return zoomHorizontal; }
    float getVerticalZoom() const noexcept { return zoomVertical; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    MagnifierComponent& getMagnifier() noexcept { return *magnifier; }
    ThudZoomerComponent& getVerticalZoomer() noexcept { return verticalZoomer; }
    ThudZoomerComponent& getHorizontalZoomer() noexcept { return horizontalZoomer; }
    juce::ScrollBar& getVerticalScrollBar() noexcept { return verticalBar; }
    juce::ScrollBar& getHorizontalScrollBar() noexcept { return horizontalBar; }

    /** Visible fractions of the value axis (top, bottom) and the time axis (left, right). */
    float getVisibleTop() const noexcept { return visibleTop; }
    float getVisibleBottom() const noexcept { return visibleBottom; }
    float getVisibleLeft() const noexcept { return visibleLeft; }
    float getVisibleRight() const noexcept { return visibleRight; }

    const juce::Array<int>& getGridPositions() const noexcept { return gridPositions; }
    const juce::Array<int>& getBeatPositions() const noexcept { return beatPositions; }
    const juce::StringArray& getGridLabels() const noexcept { return gridLabels; }

    /** The readout of a point of the envelope editor: "seconds s / value". */
    juce::String getReadoutText (juce::Point<float> positionInEditor) const;
    juce::String getReadout() const { return readout.getText(); }

    void updateVisibleRange();
    void updateTimeGrid();

    /** The most points a grid may have. */
    static constexpr int maximumGridPoints = 4096;

    void resized() override;
    void paint (juce::Graphics&) override;
    void visibilityChanged() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;
    void zoomChanged (ThudZoomerComponent*, float factor) override;
    int axisWidth() const noexcept { return juce::roundToInt (71.0f * scale); }
    void setContentBounds (juce::Component&);
    bool ownsOverlay() const;
    static void mirror (juce::ScrollBar& from, juce::ScrollBar& to, juce::Range<double>& storedLimits);

    std::unique_ptr<ZoomingViewport> viewportOwner;
    ZoomingViewport& viewport;
    juce::ScrollBar verticalBar { true }, horizontalBar { false };
    juce::ScrollBar* viewportVerticalBar = nullptr;
    juce::ScrollBar* viewportHorizontalBar = nullptr;
    juce::Range<double> verticalLimits, horizontalLimits;
    MagnifierComponent* magnifier = nullptr;
    juce::Component::SafePointer<EnvelopeComponent> editor;
    juce::Component::SafePointer<juce::Component> overlay;
    ThudZoomerComponent verticalZoomer { "verticalZoomer" }, horizontalZoomer { "horizontalZoomer" };
    float rangeMin = 0.0f, rangeMax = 1.0f;
    float timeStart = 0.0f, timeEnd = 0.0f;
    juce::Array<int> beatPositions, gridPositions;
    juce::StringArray gridLabels;
    float visibleTop = 1.0f, visibleBottom = 0.0f, visibleRight = 1.0f, visibleLeft = 0.0f;
    double sampleRate = 0.0, tempo = 60.0;
    int beatsPerBar = 4, stepsPerBeat = 4;
    juce::Label readout;
    juce::Rectangle<int> contentBounds;
    float zoomHorizontal = 1.0f, zoomVertical = 1.0f;
    float scale = 1.0f;
    bool constructed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudDisplayEnvComp)
};
