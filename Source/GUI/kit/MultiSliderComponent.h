#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

/**
    Several values side by side as vertical bars that the user draws on: a press
    sets the bar under the mouse to the mouse height, a drag sets every bar the
    mouse passes and fills in skipped bars by straight-line interpolation.

    Each bar is an ordinary juce::Slider that ignores the mouse; the component
    handles the mouse and tells its listeners when a bar's edit starts, when a
    bar's value changes and when a bar's edit ends. Every bar whose value the
    mouse sets, filled-in bars included, is framed by a started and an ended call.

    Threads: message thread only.
*/
class MultiSliderComponent : public juce::Component
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x0C109CF0
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void multiSliderValueChanged (MultiSliderComponent*, juce::Slider*, int index) = 0;
        virtual void multiSliderDragStarted (MultiSliderComponent*, juce::Slider*, int /*index*/) {}
        virtual void multiSliderDragEnded (MultiSliderComponent*, juce::Slider*, int /*index*/) {}
    };

    struct TavorLookAndFeelMethods
    {
        virtual ~TavorLookAndFeelMethods() = default;

        virtual void drawMultiSliderBackground (juce::Graphics&, MultiSliderComponent&) = 0;
        virtual float getMultiSliderBarGap (MultiSliderComponent&) = 0;
    };

    MultiSliderComponent();
    ~MultiSliderComponent() override;

    void addListener (Listener*);
    void removeListener (Listener*);

    /** Gives every bar the range; the step is not kept. */
    void setRange (float minimum, float maximum, double step);

    /** Sets a bar (limited to the range) without telling the listeners; an unchanged value does nothing. */
    void setValue (int index, double value);

    int getNumSliders() const noexcept { return count; }
    juce::Slider* getSlider (int index) const { return bars[index]; }

    /** The bar under a horizontal position (clamped to the first and last bar). */
    juce::Slider* getSliderAt (float x) const;
    int getSliderIndexAt (float x) const;

    float getMinimum() const noexcept { return minimum; }
    float getMaximum() const noexcept { return maximum; }

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void colourChanged() override;

private:
    struct PendingDragEnd
    {
        MultiSliderComponent* component;
        juce::Slider* slider;
        int index;
    };

    void setBarFromHeight (int index, float y);
    void sendValueChanged (int index);
    /** Returns false when a listener deleted the component. */
    bool sendDragStarted (int index);
    bool finishPendingDragEnd();

    juce::Array<Listener*> listeners;
    juce::OwnedArray<juce::Slider> bars;
    const int count = 8;
    float minimum = 0.0f, maximum = 1.0f;
    std::unique_ptr<PendingDragEnd> pendingDragEnd;
    int currentBar = -1;
    float lastY = 0.0f;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MultiSliderComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiSliderComponent)
};
