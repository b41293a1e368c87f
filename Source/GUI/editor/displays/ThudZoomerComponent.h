#pragma once

#include "GUI/kit/StripImageButton.h"
#include "GUI/kit/ThudNumberSliderLookAndFeel.h"

/**
    A zoom control: a drag-to-edit percentage (100 to 5000 %) between a minus
    and a plus button that step to the next whole hundred. Laid out across when
    wider than high, else upright with the buttons turned a quarter turn.
    Listeners hear the factor (percentage / 100) on every change.

    Threads: message thread only.
*/
class ThudZoomerComponent : public juce::Component,
                            private juce::Slider::Listener,
                            private juce::Button::Listener,
                            public juce::ChangeBroadcaster
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void zoomChanged (ThudZoomerComponent* zoomer, float factor) = 0;
    };

    static constexpr int minimumPercent = 100, maximumPercent = 5000, buttonStep = 100;

    explicit ThudZoomerComponent (const juce::String& name);
    ~ThudZoomerComponent() override;

    void addListener (Listener*);
    void removeListener (Listener*);

    juce::Slider& getSlider() noexcept { return slider; }
    StripImageButton& getMinusButton() noexcept { return minusButton; }
    StripImageButton& getPlusButton() noexcept { return plusButton; }

    /** The slider value a button click leads to. */
    static double steppedValue (double value, bool up);

    void resized() override;

private:
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

    ThudNumberSliderLookAndFeel numberLookAndFeel;
    juce::Slider slider;
    StripImageButton minusButton, plusButton;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudZoomerComponent)
};
