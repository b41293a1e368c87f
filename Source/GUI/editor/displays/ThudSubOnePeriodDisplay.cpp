/*
 * Draws one period of the sub's summed partials as a polyline. A 40 ms timer calls update, which
 * compares the sub's partial levels and ratios with the copies that renderPeriod cached last time.
 * It renders only when one of them differs, or after resized has marked the display dirty.
 * renderPeriod sums sine-table lookups into one point per pixel column, scales the sum by its
 * peak, and maps it to y around the vertical middle; paint then joins neighbouring points.
 */
#include "GUI/editor/displays/ThudSubOnePeriodDisplay.h"

#include "engine/ThudSub.h"
#include "engine/ThudSynth.h"
#include "processor/Thud2AudioProcessor.h"

ThudSubOnePeriodDisplay::ThudSubOnePeriodDisplay (Thud2AudioProcessor& p) : processor (p)
{
    setName ("subDisplay");
    startTimer (40);
}

void ThudSubOnePeriodDisplay::resized()
{
    middle = getHeight() / 2;
    // One point per pixel column, with a negative width clamped to none; dirty forces a render on
    // the next tick even when no partial has changed.
    points.assign ((size_t) juce::jmax (0, getWidth()), 0.0f);
    dirty = true;
}

void ThudSubOnePeriodDisplay::update()
{
    if (! dirty)
    {
        const auto& sub = processor.getSynth().getSound().getSub();
        bool same = true;

        for (int k = 0; k < ThudSub::numPartials && same; ++k)
            same = sub.getPartialLevel (k) == cachedLevels[k] && sub.getPartialRatio (k) == cachedRatios[k];

        if (same)
            return;
    }

    dirty = false;
    renderPeriod();
    repaint();
}

void ThudSubOnePeriodDisplay::renderPeriod()
{
    const auto& sub = processor.getSynth().getSound().getSub();
    const auto* sine = sub.getSineTable();
    constexpr auto tableSize = (float) ThudSub::sineTableSize;
    const auto width = (int) points.size();

    for (int k = 0; k < ThudSub::numPartials; ++k)
    {
        cachedLevels[k] = sub.getPartialLevel (k);
        cachedRatios[k] = sub.getPartialRatio (k);
    }

    std::fill (points.begin(), points.end(), 0.0f);

    if (width == 0)
        return;

    for (int k = 0; k < ThudSub::numPartials; ++k)
    {
        const auto level = cachedLevels[k];
        // A partial with ratio r advances r × tableSize / width entries per column, so it
        // completes r cycles across the display; with a 2048-entry table, 512 columns and ratio 2,
        // that is 8 entries per column.
        const auto step = cachedRatios[k] * tableSize / (float) width;
        auto p = 0.0f;

        if (level == 0.0f || ! std::isfinite (step))
            continue;

        for (int i = 0; i < width; ++i)
        {
            points[(size_t) i] += sine[juce::jlimit (0, ThudSub::sineTableSize - 1, (int) p)] * level;
            p += step;

            // A loop rather than one subtraction, so that a step longer than the table still wraps
            // into range.
            while (p >= tableSize)
                p -= tableSize;
        }
    }

    // Scaling by the larger absolute extreme with 1.1 headroom keeps the wave inside the height:
    // at height 100, middle is 50 and the peak lands at y ≈ 4.5.
    const auto [lo, hi] = std::minmax_element (points.begin(), points.end());
    auto peak = juce::jmax (std::abs (*lo), std::abs (*hi));
    // An all-zero sum would divide by zero; with 1 it draws a flat line at the middle.
    if (peak == 0.0f)
        peak = 1.0f;

    for (auto& y : points)
        y = (float) middle - (float) middle * y / (peak * 1.1f);
}

void ThudSubOnePeriodDisplay::paint (juce::Graphics& g)
{
    g.setColour (colour);

    for (size_t i = 1; i < points.size(); ++i)
        g.drawLine ((float) i - 1.0f, points[i - 1], (float) i, points[i], 1.0f);
}
