/*
 * Draws a vertical peak meter. levelToY maps dB linearly onto rows, with 0 dB at y 6 and the
 * minimum at the bottom. drawPeakMeter lights each colour zone only from the level's row downward,
 * and adds a clip strip at the top when the level is 0 dB or more.
 */
#include "GUI/kit/ThudOutputMeterLookAndFeel.h"

int ThudOutputMeterLookAndFeel::levelToY (float dB, int height, float minimumDb)
{
    const auto range = -minimumDb;

    // When there is no positive range (a minimum at or above 0 dB, or NaN), every level goes on
    // the 0 dB row.
    if (! (range > 0.0f))
        return 6;

    // Example: height 106 and minimum -60 put -30 dB at 30 / 60 * 100 = 50, plus 6, which is 56.
    return juce::roundToInt (-dB / range * (float) (height - 6)) + 6;
}

void ThudOutputMeterLookAndFeel::drawPeakMeter (juce::Graphics& g, PeakMeterComponent& meter, float, float dBLevel)
{
    const auto H = meter.getHeight();
    const auto W = meter.getWidth();
    const auto F = meter.getMinimumDb();

    g.setColour (meter.findColour (PeakMeterComponent::backgroundColourId));
    g.fillRect (0, 0, W, H);

    const auto y0 = levelToY (0.0f, H, F);
    const auto y3 = levelToY (-3.0f, H, F);
    const auto y6 = levelToY (-6.0f, H, F);
    const auto y12 = levelToY (-12.0f, H, F);
    const auto t = levelToY (juce::jlimit (F, 0.0f, dBLevel), H, F);

    if (dBLevel >= 0.0f)
    {
        g.setColour (meter.findColour (PeakMeterComponent::clipColourId));
        g.fillRect (0, 0, W, 4);
    }

    // Below the minimum nothing is lit.
    if (dBLevel < F)
        return;

    // Fills from whichever of t and the zone's top lies lower, down to the zone's bottom; nothing
    // is drawn when t is at or below that bottom.
    auto zone = [&] (int colourId, int top, int bottom) {
        const auto from = juce::jmax (t, top);

        if (from < bottom)
        {
            g.setColour (meter.findColour (colourId));
            g.fillRect (0, from, W, bottom - from);
        }
    };

    zone (PeakMeterComponent::highZoneColourId, y0, y3);
    zone (PeakMeterComponent::midZoneColourId, y3, y6);
    zone (PeakMeterComponent::lowZoneColourId, y6, y12);
    zone (PeakMeterComponent::meterColourId, y12, H);
}
