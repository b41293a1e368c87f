#pragma once

#include "GUI/editor/EqNumberBox.h"
#include "GUI/kit/StripImageToggle.h"

#include <functional>

/**
    The control strip of one equaliser band: its picture, an on/off switch and
    the Q, frequency and gain fields. Any change sends a change message; the
    panel writes the band's parameters from it. A press on a field (a drag or a
    typed value) is reported as an edit that starts and ends, so that the panel
    can frame it as one undo step with host gestures.

    Threads: message thread only.
*/
class OneFilterControlComp : public juce::Component,
                             private juce::Slider::Listener,
                             private juce::Button::Listener,
                             public juce::ChangeBroadcaster
{
public:
    OneFilterControlComp();
    ~OneFilterControlComp() override;

    float getQ() const { return (float) qBox.getSlider().getValue(); }
    float getFrequency() const { return (float) frequencyBox.getSlider().getValue(); }
    float getGainDb() const { return (float) gainBox.getSlider().getValue(); }

    /** Set the field without notification. */
    void setQ (float);
    void setFrequency (float);
    void setGainDb (float);

    /** True while the band's switch is off. */
    bool isBandBypassed() const { return ! textToggle.getToggleState(); }
    /** Both switches to the opposite of the flag (no notification); the fields are enabled exactly when not bypassed. */
    void setBandBypassed (bool);

    void setBandImage (const juce::Image&, bool doubleResolution);
    void setTextImage (const juce::Image&, bool doubleResolution);

    /** Every field gets the colour with red, green and blue times 5/7. */
    void setColour (juce::Colour);
    using juce::Component::setColour;

    EqNumberBox& getQBox() noexcept { return qBox; }
    EqNumberBox& getFrequencyBox() noexcept { return frequencyBox; }
    EqNumberBox& getGainBox() noexcept { return gainBox; }
    StripImageToggle& getBandToggle() noexcept { return bandToggle; }
    StripImageToggle& getTextToggle() noexcept { return textToggle; }

    /** Called when a field's drag or typed entry starts and when it ends. */
    std::function<void()> onEditStarted, onEditEnded;

    void resized() override;

private:
    void sliderValueChanged (juce::Slider*) override { sendChangeMessage(); }
    void sliderDragStarted (juce::Slider*) override
    {
        if (onEditStarted) onEditStarted();
    }
    void sliderDragEnded (juce::Slider*) override
    {
        if (onEditEnded) onEditEnded();
    }
    void buttonClicked (juce::Button*) override;

    StripImageToggle bandToggle { "activeFilter" };
    EqNumberBox qBox, frequencyBox, gainBox;
    StripImageToggle textToggle { "activeFilter" };
    juce::Image textImage, bandImage;
    bool textImageDouble = false, bandImageDouble = false;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OneFilterControlComp)
};
