/*
 * Number boxes use the numberFont face at 10.5 px times scale, so scale 2 gives 21 px.
 */
#include "GUI/kit/EQNumberSliderLookAndFeel.h"

juce::Font EQNumberSliderLookAndFeel::getNumberFont (juce::Component&)
{
    return fontSet.getFont (EmbeddedTypefaces::numberFont, 10.5f * scale);
}
