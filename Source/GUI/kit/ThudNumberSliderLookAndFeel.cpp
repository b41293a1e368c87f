/*
 * Supplies this slider's number font, the embedded BitDust Two face from the owned FontSet, at 8
 * px times the owner-set scale, also used for labels.
 */
#include "GUI/kit/ThudNumberSliderLookAndFeel.h"

ThudNumberSliderLookAndFeel::ThudNumberSliderLookAndFeel()
    : bitDustFont (fontSet.getFont (EmbeddedTypefaces::bitDustTwo))
{
}

ThudNumberSliderLookAndFeel::~ThudNumberSliderLookAndFeel()
{
    bitDustFont = juce::Font();
}

juce::Font ThudNumberSliderLookAndFeel::getNumberFont (juce::Component&)
{
    return bitDustFont.withHeight (8.0f * scale);
}

juce::Font ThudNumberSliderLookAndFeel::getLabelFont (juce::Label& label)
{
    return getNumberFont (label);
}
