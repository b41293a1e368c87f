#pragma once

#include "parameters/PluginParameter.h"
#include "support/TestEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <map>

namespace thud::test
{
/** The contrast of two colours after the web's accessibility rules: 1 for equal, 21 for black on white. */
inline double contrast (juce::Colour a, juce::Colour b)
{
    auto luminance = [] (juce::Colour c) {
        auto channel = [] (juce::uint8 v) {
            const auto x = v / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
    };
    const auto la = luminance (a), lb = luminance (b);
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

/** The colour most of an image's pixels have. */
inline juce::Colour commonestColour (const juce::Image& image)
{
    std::map<juce::uint32, int> counts;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ++counts[image.getPixelAt (x, y).getARGB()];
    return juce::Colour (std::max_element (counts.begin(), counts.end(), [] (auto& a, auto& b) { return a.second < b.second; })->first);
}

/** A synthetic mouse event on a component, in its own coordinates. */
inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> position,
                                    juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                    juce::Point<float> downPosition = {}, int clicks = 1, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, downPosition, now, clicks, dragged);
}

/** Counts the repaints a component asks for (a cached image is told of every one). */
struct RepaintCounter : public juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++count;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++count;
        return true;
    }
    void releaseResources() override {}
    int count = 0;

    /** Installs a counter on a visible component and returns it (the component owns it). */
    static RepaintCounter& attachTo (juce::Component& c)
    {
        auto* counter = new RepaintCounter();
        c.setVisible (true);
        c.setCachedComponentImage (counter);
        counter->count = 0;
        return *counter;
    }
};

/** Counts the host gestures and value notifications of a parameter. */
struct GestureCounter : public juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCounter() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override
    {
        ++(starting ? begins : ends);
        open += starting ? 1 : -1;
        maxOpen = juce::jmax (maxOpen.load(), open.load());
    }

    juce::AudioProcessorParameter& parameter;
    std::atomic<int> begins { 0 }, ends { 0 }, changes { 0 }, open { 0 }, maxOpen { 0 };
};

/** A stepped parameter over any whole-number range (minimum not 0). */
class SteppedParameter : public PluginParameter
{
public:
    SteppedParameter (const juce::String& id, int minimumValue, int maximumValue)
        : PluginParameter (id, id, (float) minimumValue, (float) maximumValue, {}) { clearDecimals(); }

    float getValue() const override { return value.load(); }
    int getNumSteps() const override { return juce::roundToInt (maximum - minimum) + 1; }
    float getValueForText (const juce::String& t) const override { return convertTo0to1 ((float) t.getIntValue()); }
    bool setNormalisedValue (float v) override
    {
        v = juce::jlimit (0.0f, 1.0f, v);
        if (v == value.load()) return false;
        value = v;
        return true;
    }
    float convertFrom0to1 (float x) const override { return (float) roundHalfEven (minimum + (maximum - minimum) * x); }

private:
    std::atomic<float> value { 0.0f };
};
}
