/*
 * Polls a gain through readGain every 33 ms, turns it into a bar fraction and repaints only when
 * that fraction changes. paint draws the fraction as a bar hanging from the top edge.
 */
#include "GUI/editor/displays/GainReductionMeter.h"

GainReductionMeter::GainReductionMeter (float range) : rangeDb (range)
{
    setInterceptsMouseClicks (false, false);
    startTimer (33);
}

float GainReductionMeter::fractionForGain (float gain, float range) noexcept
{
    if (! std::isfinite (gain))
        gain = 1.0f;

    // For example, a gain of 0.5 is -6.02 dB, which over a 12 dB range gives 0.502. A gain of 2 is
    // +6.02 dB and gives a negative fraction, an empty bar.
    const auto db = gain > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (gain)) : -100.0f;
    return -db / range;
}

void GainReductionMeter::update()
{
    const auto newFraction = fractionForGain (readGain(), rangeDb);

    // The exact comparison means a steady gain causes no repaints at all.
    if (newFraction != fraction)
    {
        fraction = newFraction;
        repaint();
    }
}

void GainReductionMeter::paint (juce::Graphics& g)
{
    // A negative fraction gives a negative height: nothing is drawn; a fraction
    // above 1 is clipped to the component.
    const auto barHeight = juce::roundToInt ((float) getHeight() * fraction);

    if (barHeight > 0)
    {
        g.setColour (juce::Colour (0xff417787));
        g.fillRect (0, 0, getWidth(), barHeight);
    }
}
