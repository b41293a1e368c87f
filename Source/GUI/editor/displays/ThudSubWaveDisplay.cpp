/*
 * Renders the whole sub offline and draws the slice of it that its frame shows. A 50 ms timer
 * calls update. update rebuilds only the outline when the frame's visible area or vertical zoom
 * changed. It renders the wave again when an envelope listener has set dirty, or when
 * parametersChanged finds a different partial, length, tune, maximum pitch, phase or sample rate.
 * renderWave sweeps each partial's phase along the pitch envelope, reduces the samples to a
 * minimum and maximum per pixel column, scales those by the amplitude envelope, and ends in
 * buildPath.
 */
#include "GUI/editor/displays/ThudSubWaveDisplay.h"

#include "GUI/editor/displays/ThudDisplayEnvComp.h"
#include "engine/ThudSub.h"
#include "engine/ThudSynth.h"
#include "parameters/ProductParameters.h"
#include "processor/Thud2AudioProcessor.h"

ThudSubWaveDisplay::ThudSubWaveDisplay (Thud2AudioProcessor& p) : processor (p)
{
    // Both envelopes only mark the display dirty; the next timer tick does the render.
    processor.getSubPitchEnvelope().addListener (this);
    processor.getSubAmpEnvelope().addListener (this);
    startTimer (50);
}

ThudSubWaveDisplay::~ThudSubWaveDisplay()
{
    processor.getSubPitchEnvelope().removeListener (this);
    processor.getSubAmpEnvelope().removeListener (this);
}

void ThudSubWaveDisplay::setColour (juce::Colour newColour)
{
    if (newColour != colour)
    {
        colour = newColour;
        repaint();
    }
}

void ThudSubWaveDisplay::resized()
{
    // Buffers are reallocated only when the width changes, and a height change does not set dirty.
    if (getWidth() != columns)
    {
        columns = juce::jmax (0, getWidth());
        maxima.assign ((size_t) columns, 0.0f);
        minima.assign ((size_t) columns, 0.0f);
        dirty = true;
    }
}

void ThudSubWaveDisplay::getFrameView (juce::Rectangle<int>& visibleArea, float& verticalZoom) const
{
    visibleArea = getLocalBounds();
    verticalZoom = 1.0f;

    // Outside a frame the whole display counts as visible; inside one, the viewport's view area is
    // mapped into this component's coordinates and clipped to its bounds.
    if (auto* frame = findParentComponentOfClass<ThudDisplayEnvComp>())
    {
        auto& viewport = frame->getViewport();

        if (auto* viewed = viewport.getViewedComponent())
            visibleArea = getLocalArea (viewed, viewport.getViewArea()).getIntersection (getLocalBounds());

        verticalZoom = frame->getVerticalZoom();
    }
}

void ThudSubWaveDisplay::update()
{
    juce::Rectangle<int> area;
    float zoom = 1.0f;
    getFrameView (area, zoom);

    if (area != cachedVisibleArea || zoom != cachedVerticalZoom)
    {
        cachedVisibleArea = area;
        cachedVerticalZoom = zoom;
        buildPath();
    }

    // Asked every time, so that its caches follow even while a render is due anyway.
    const auto changed = parametersChanged();

    if (dirty || changed)
    {
        dirty = false;
        renderWave();
        repaint();
    }
}

bool ThudSubWaveDisplay::parametersChanged()
{
    const auto& sub = processor.getSynth().getSound().getSub();
    const auto& params = processor.getProductParameters();
    bool changed = false;

    for (int k = 0; k < ThudSub::numPartials; ++k)
        changed = changed || sub.getPartialLevel (k) != cachedLevels[k] || sub.getPartialRatio (k) != cachedRatios[k];

    const auto length = sub.getLengthMs(), tune = sub.getTune();
    const auto maxPitch = params.maxEnvPitch->getRealValue();
    const auto phase = params.invertPhaseSub->isOn();
    const auto rate = processor.getWorkingSampleRate();

    // The rate counts too: the display renders again when a host or an audio device
    // gives the plug-in a rate other than the one it worked at until then.
    changed = changed || length != cachedLength || tune != cachedTune || maxPitch != cachedMaxPitch || phase != cachedPhase
        || rate != cachedRate;
    cachedRate = rate;
    cachedLength = length;
    cachedTune = tune;
    cachedMaxPitch = maxPitch;
    cachedPhase = phase;
    return changed;
}

void ThudSubWaveDisplay::renderWave()
{
    const auto rate = processor.getWorkingSampleRate();
    const auto& sub = processor.getSynth().getSound().getSub();

    // Cached even when nothing can be drawn yet, so that the timer does not take the
    // same levels for a change on every tick and repaint for ever.
    float levelSum = 0.0f;
    for (int k = 0; k < ThudSub::numPartials; ++k)
    {
        cachedLevels[k] = sub.getPartialLevel (k);
        cachedRatios[k] = sub.getPartialRatio (k);
        levelSum += cachedLevels[k];
    }

    // This returns after caching the levels, so an unknown rate or zero width still stops repeated
    // renders; samples and the extremes keep their old contents.
    if (rate <= 0.0 || columns <= 0)
        return;

    const auto& params = processor.getProductParameters();
    const auto* sine = sub.getSineTable();
    constexpr int tableSize = ThudSub::sineTableSize;

    // Substituted so that the amplitude step further down never divides by zero.
    if (levelSum == 0.0f)
        levelSum = 1.0f;

    const auto sign = params.invertPhaseSub->isOn() ? -1.0f : 1.0f;
    // For example, 500 ms at 48000 Hz gives 24000 samples; the clamp caps a huge length times rate
    // at 1e8.
    const auto n = (int) juce::jlimit (0.0, 1.0e8, (double) sub.getLengthMs() * rate * 0.001);

    // The buffer only grows, so numSamples, not the size, marks how many samples are valid.
    if ((int) samples.size() < n)
        samples.resize ((size_t) n);
    numSamples = n;

    const auto tuneFactor = std::pow (2.0f, sub.getTune() / 12.0f);
    // Frequency is 20·exp(b·g)·tuneFactor, so g = 0 gives 20 Hz and g = 1 gives the maximum pitch.
    // With a maximum of 2000, b = ln 100 and g = 0.5 gives 200 Hz; a tune of 12 then doubles it to
    // 400 Hz.
    const auto b = std::log (params.maxEnvPitch->getRealValue() / 20.0f);
    const auto phaseScale = (float) (tableSize / rate);

    {
        const auto pitch = processor.getSubPitchEnvelope().getTable();
        const auto tableLength = (juce::int64) pitch.size();
        float phases[ThudSub::numPartials] {};
        float lastG = std::numeric_limits<float>::quiet_NaN(), frequency = 20.0f;

        for (int i = 0; i < n; ++i)
        {
            // Each sample reads the pitch table at the same fraction of its length; the 64-bit
            // product keeps i × tableLength from overflowing.
            const auto index = (int) ((juce::int64) i * tableLength / n);
            const auto g = pitch[index];

            // exp is recomputed only when the envelope value changes between samples.
            if (g != lastG)
            {
                lastG = g;
                frequency = juce::jlimit (20.0f, 20000.0f, 20.0f * std::exp (b * g) * tuneFactor);
            }

            auto value = 0.0f;
            const auto step = frequency * phaseScale;

            for (int k = 0; k < ThudSub::numPartials; ++k)
            {
                if (cachedLevels[k] == 0.0f)
                    continue;

                value += sine[(int) phases[k]] * cachedLevels[k];
                // The advance is capped at half the table, half a cycle per sample, so a single
                // subtraction is enough to wrap the phase.
                phases[k] += juce::jmin (step * cachedRatios[k], (float) (tableSize / 2));

                if (phases[k] >= (float) tableSize)
                    phases[k] -= (float) tableSize;
            }

            samples[(size_t) i] = sign * value;
        }
    }

    // For example, 24000 samples over 600 columns gives 40 per column, so column 10 spans samples
    // 400 to 439.
    samplesPerColumn = (float) n / (float) columns;
    const auto windowLength = juce::jmax (1, (int) samplesPerColumn);

    for (int j = 0; j < columns; ++j)
    {
        maxima[(size_t) j] = minima[(size_t) j] = 0.0f;

        if (n == 0)
            continue;

        // With more columns than samples a window would start past the end.
        const auto start = juce::jmin (n - 1, juce::roundToInt ((float) j * samplesPerColumn));
        const auto end = juce::jmin (n, start + windowLength);
        const auto [lo, hi] = std::minmax_element (samples.begin() + start, samples.begin() + end);
        minima[(size_t) j] = *lo;
        maxima[(size_t) j] = *hi;
    }

    {
        const auto amp = processor.getSubAmpEnvelope().getTable();
        const auto ampLength = (float) amp.size();

        for (int j = 0; j < columns; ++j)
        {
            // Each column reads the amplitude table at its fraction of the width. Multiplying by
            // the table value over the level sum scales the extremes so that the summed levels
            // count as full amplitude.
            const auto index = (int) ((float) j * (ampLength / (float) columns));

            if (index < amp.size())
            {
                maxima[(size_t) j] *= amp[index] / levelSum;
                minima[(size_t) j] *= amp[index] / levelSum;
            }
        }
    }

    buildPath();
}

void ThudSubWaveDisplay::buildPath()
{
    outline.clear();
    // The visible area is clipped to the rendered columns, so scrolling past them builds a shorter
    // or empty outline.
    const auto x0 = juce::jmax (0, cachedVisibleArea.getX());
    const auto x1 = juce::jmin (columns, cachedVisibleArea.getRight());

    if (x1 - x0 >= 1)
    {
        // Leaves 20 pixels above and below. The outline runs along the maxima from left to right
        // and back along the minima, with ±0.5 offsets, so a silent column still has a one-pixel
        // band.
        const auto middle = (float) juce::roundToInt (getHeight() * 0.5);
        const auto scale = middle - 20.0f;

        outline.startNewSubPath ((float) x0, middle - 0.5f - scale * maxima[(size_t) x0]);
        for (int i = x0 + 1; i < x1; ++i)
            outline.lineTo ((float) i, middle - 0.5f - scale * maxima[(size_t) i]);
        for (int i = x1 - 1; i >= x0; --i)
            outline.lineTo ((float) i, middle + 0.5f - scale * minima[(size_t) i]);
        outline.closeSubPath();
    }

    // Repaints even when the outline is empty, so that an outline scrolled out of view is erased.
    repaint();
}

void ThudSubWaveDisplay::paint (juce::Graphics& g)
{
    g.setColour (colour);
    g.fillPath (outline);
    g.strokePath (outline, juce::PathStrokeType (0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
