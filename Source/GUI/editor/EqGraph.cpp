/*
 * Draws each band's response and the total response against a logarithmic frequency axis and a
 * linear gain axis, with a draggable handle per band. update caches each band's handle position, Q
 * and bypass state, plus the display rate, from the parameters and repaints only on change. paint
 * reads those caches and asks eq for the response at each pixel column. The mouse picks the band
 * under the pointer on move, opens one undo transaction and that band's gestures on press, writes
 * on drag and closes the gestures on release. openGestures holds the parameters whose gestures are
 * open, so endGestures closes exactly those.
 */
#include "GUI/editor/EqGraph.h"

#include "GUI/kit/ThudLookAndFeel.h"
#include "processor/EqParameters.h"

namespace
{
const float gridFrequencies[] = { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };
const char* const gridLabels[] = { "20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k" };
// Natural log of the 1200:1 span, from 20 Hz to 24 kHz, that the x axis covers.
const float log1200 = std::log (1200.0f);

juce::uint8 alphaOf (float factor) { return (juce::uint8) (factor * 255.996f); }
}

const juce::Colour EqGraph::bandColours[4] = { juce::Colour (0xffff6060), juce::Colour (0xfffeea61),
                                               juce::Colour (0xff96f352), juce::Colour (0xff64caff) };
const juce::Colour EqGraph::darkBandColours[4] = { juce::Colour (0xff651c1d), juce::Colour (0xff807528),
                                                   juce::Colour (0xff3b671c), juce::Colour (0xff214f67) };

EqGraph::EqGraph (EqParameters& e, juce::UndoManager* u) : eq (e), undoManager (u)
{
    startTimer (33);
}

EqGraph::~EqGraph()
{
    endGestures();
}

// Logarithmic: 20 Hz maps to 0, 24 kHz to the full width, and 1 kHz to about 55% of it.
float EqGraph::frequencyToX (float hz) const { return std::log (hz / 20.0f) / log1200 * (float) getWidth(); }
// 21 units per 5 dB with 0 dB at 125 units: +25 dB lands at 20 units and -25 dB at 230, the range
// the gain drag is held to.
float EqGraph::gainToY (float db) const { return (125.0f - db / 5.0f * 21.0f) * scale; }

float EqGraph::xToFrequency (float x) const
{
    // A zero width gives 20 Hz; an x outside the component is clamped to the ends of the axis.
    const auto u = getWidth() > 0 ? juce::jlimit (0.0f, 1.0f, x / (float) getWidth()) : 0.0f;
    return juce::jlimit (20.0f, 24000.0f, 20.0f * std::exp (log1200 * u));
}

float EqGraph::yToGain (float y) const
{
    // Inverse of gainToY, clamped to plus or minus 25 dB.
    return juce::jlimit (-25.0f, 25.0f, (125.0f - y / scale) * 5.0f / 21.0f);
}

void EqGraph::resized()
{
    if (auto* laf = dynamic_cast<ThudLookAndFeel*> (&getLookAndFeel()))
        scale = laf->scale;

    // Grid positions depend on the width, so they are rebuilt here rather than on each paint.
    for (int i = 0; i < 10; ++i)
        gridX[i] = juce::roundToInt (frequencyToX (gridFrequencies[i]));

    update();
}

void EqGraph::update()
{
    // The curve also moves with a band's Q and with the rate the response is computed at
    // (the plug-in's working rate until a host or an audio device gives one).
    const auto rate = eq.getDisplaySampleRate();
    // A new rate alone forces a repaint, because the drawn response depends on it.
    bool changed = rate != displayRate;
    displayRate = rate;

    for (int b = 0; b < EqParameters::numBands; ++b)
    {
        const auto x = frequencyToX (eq.getFreqParameter (b)->getRealValue());
        const auto y = gainToY (eq.getGainParameter (b)->getRealValue());
        const auto q = eq.getQParameter (b)->getRealValue();
        const auto bypassed = eq.getBypassParameter (b)->isOn();
        changed = changed || x != handleX[b] || y != handleY[b] || q != bandQ[b] || bypassed != bandBypassed[b];
        handleX[b] = x;
        handleY[b] = y;
        bandQ[b] = q;
        bandBypassed[b] = bypassed;
    }

    if (changed)
        repaint();
}

//==============================================================================
void EqGraph::paint (juce::Graphics& g)
{
    const auto s = scale;
    const auto w = getWidth(), h = getHeight();
    const auto y0 = 125.0f * s;
    g.setFont ((float) (10.0 * s));

    g.setColour (juce::Colour (0xff1e1e1e));
    // Grid lines stop 21 units above the bottom, above the labels; i starts at 1 so no line is
    // drawn at the 20 Hz edge.
    const auto gridHeight = h - juce::roundToInt (21.0f * s);
    if (gridHeight > 0)
        for (int i = 1; i < 10; ++i)
            g.fillRect (gridX[i], 0, 1, gridHeight);

    // Columns below 22050 Hz only: above it there is no response to show.
    int columns = 0;
    // xToFrequency rises with x, so counting stops at the first column at or above 22050 Hz, about
    // 98.8% of the width.
    while (columns < w && xToFrequency ((float) columns) < 22050.0f)
        ++columns;

    // Each column gets a 1 px bar from the 0 dB line to the curve, plus a 2 px outline segment
    // from the previous point.
    auto drawResponse = [&] (std::function<float (float)> responseDb, juce::Colour fill, juce::Colour line) {
        juce::RectangleList<float> bars;
        juce::Path outline;
        juce::Point<float> previous;

        for (int x = 0; x < columns; ++x)
        {
            const auto y = gainToY (responseDb (xToFrequency ((float) x)));
            // A non-finite response leaves no bar and no point in that column.
            if (! std::isfinite (y))
                continue;

            bars.addWithoutMerging ({ (float) x, juce::jmin (y, y0), 1.0f, std::abs (y0 - y) });
            const juce::Point<float> point ((float) x, y);
            if (x > 0)
                outline.addLineSegment ({ previous, point }, 2.0f);
            previous = point;
        }

        g.setColour (fill);
        g.fillRectList (bars);
        g.setColour (line);
        g.fillPath (outline);
    };

    // Bypassed bands draw no curve; the hovered band is more opaque, with a fill alpha of 204
    // instead of 166.
    for (int b = 0; b < EqParameters::numBands; ++b)
        if (! bandBypassed[b])
            drawResponse ([this, b] (float hz) { return eq.getBandResponseDb (b, hz); },
                          darkBandColours[b].withAlpha (alphaOf (b == hoveredBand ? 0.8f : 0.65f)),
                          darkBandColours[b].withAlpha (alphaOf (b == hoveredBand ? 1.0f : 0.85f)));

    const juce::Colour grey (0xffd3d3d3);
    // The total response goes over the band curves, filled in faint grey and outlined in the grey
    // at five sevenths of each channel.
    drawResponse ([this] (float hz) { return eq.getResponseDb (hz); },
                  grey.withAlpha ((juce::uint8) 0x4c),
                  juce::Colour ((juce::uint8) (grey.getRed() * 5 / 7), (juce::uint8) (grey.getGreen() * 5 / 7),
                                (juce::uint8) (grey.getBlue() * 5 / 7)));

    for (int b = 0; b < EqParameters::numBands; ++b)
    {
        if (bandBypassed[b])
            continue;

        // Handle: a translucent 20 unit disc, a thin outer ring from a pie segment with inner
        // proportion 0.9, and a 10 unit core.
        const auto big = juce::Rectangle<float> (20.0f * s, 20.0f * s).withCentre ({ handleX[b], handleY[b] });
        g.setColour (bandColours[b].withAlpha ((juce::uint8) 0x99));
        g.fillEllipse (big);

        juce::Path ring;
        ring.addPieSegment (big, 0.0f, juce::MathConstants<float>::twoPi, 0.9f);
        g.setColour (juce::Colour (0xff808080));
        g.fillPath (ring);

        g.setColour (bandColours[b]);
        g.fillEllipse (juce::Rectangle<float> (10.0f * s, 10.0f * s).withCentre ({ handleX[b], handleY[b] }));
    }

    g.setColour (grey);
    for (int i = 0; i < 10; ++i)
    {
        // Labels start 4 px left of their grid line but no nearer than 5 px to the edge, in a band
        // from 132 to 142 units down.
        const auto left = juce::jmax (5, gridX[i] - 4);
        const auto top = juce::roundToInt (132.0f * s);
        g.drawText (gridLabels[i], left, top, juce::roundToInt (100.0f * s), juce::roundToInt (142.0f * s) - top,
                    juce::Justification::centredLeft, true);
    }
}

//==============================================================================
void EqGraph::mouseMove (const juce::MouseEvent& e)
{
    hoveredBand = -1;

    // The first band whose handle lies within 10 px on both axes wins, so on overlap the lower
    // index is chosen.
    for (int b = 0; b < EqParameters::numBands && hoveredBand < 0; ++b)
        if (std::abs (handleX[b] - e.position.x) < 10.0f && std::abs (handleY[b] - e.position.y) < 10.0f)
            hoveredBand = b;

    repaint();
}

void EqGraph::mouseDown (const juce::MouseEvent& e)
{
    // Closes gestures still open from an earlier press before a new transaction starts; a press
    // away from every handle opens none.
    endGestures();

    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    if (hoveredBand >= 0)
        beginGestures (hoveredBand);

    lastMousePosition = e.position;
}

void EqGraph::mouseDrag (const juce::MouseEvent& e)
{
    // hoveredBand changes only in mouseMove, which does not run while a button is held, so the
    // drag keeps the band chosen at the press.
    const auto b = hoveredBand;

    if (b >= 0)
    {
        const auto delta = e.position - lastMousePosition;
        const auto w = (float) getWidth(), h = (float) getHeight();

        if (e.mods.isShiftDown())
        {
            if (delta.y != 0.0f)
            {
                // Each drag event with vertical motion scales Q by 0.75 going down or 1.5 going
                // up, however far the mouse moved: three downward events take 1 to about 0.42. Q
                // is held to 0.1..25.
                const auto q = juce::jlimit (0.1f, 25.0f, eq.getBandQ (b) * (delta.y > 0.0f ? 0.75f : 1.5f));
                eq.getQParameter (b)->setRealValueUndoable (q, undoManager);
            }
        }
        else
        {
            // Horizontal motion applies while the pointer is left of the right edge or while the
            // handle is still strictly inside.
            if (e.position.x < w || (handleX[b] > 0.0f && handleX[b] < w))
            {
                // The handle moves by the mouse delta and is held between 0 and the x of 1 kHz; it
                // is stored at once, so the next event adds to it.
                handleX[b] = juce::jlimit (0.0f, std::log (1000.0f) / log1200 * w, handleX[b] + delta.x);
                eq.getFreqParameter (b)->setRealValueUndoable (xToFrequency (handleX[b]), undoManager);
            }

            if (e.position.y < h || (handleY[b] > 0.0f && handleY[b] < h))
            {
                // Held between 20 and 230 units, that is +25 to -25 dB.
                handleY[b] = juce::jlimit (20.0f * scale, 230.0f * scale, handleY[b] + delta.y);
                // setBandGain takes a linear factor: a handle at 104 units at scale 1 means 5 dB,
                // passed as about 1.78.
                eq.setBandGain (b, std::pow (10.0f, yToGain (handleY[b]) / 20.0f));
            }
        }
    }

    // Updated even with no band, so the next delta starts from here.
    lastMousePosition = e.position;
    repaint();
}

void EqGraph::mouseUp (const juce::MouseEvent&)
{
    endGestures();
}

void EqGraph::mouseDoubleClick (const juce::MouseEvent&)
{
    if (hoveredBand >= 0)
    {
        // Resets the gain to 0 dB through the undo manager.
        eq.getGainParameter (hoveredBand)->setRealValueUndoable (0.0f, undoManager);
        repaint();
    }
}

void EqGraph::beginGestures (int band)
{
    // Only frequency, Q and gain are framed; the graph never writes bypass.
    for (auto* parameter : { (juce::AudioProcessorParameter*) eq.getFreqParameter (band), (juce::AudioProcessorParameter*) eq.getQParameter (band),
                             (juce::AudioProcessorParameter*) eq.getGainParameter (band) })
    {
        parameter->beginChangeGesture();
        openGestures.add (parameter);
    }
}

void EqGraph::endGestures()
{
    for (auto* parameter : openGestures)
        parameter->endChangeGesture();
    // Cleared so a later call, from mouseUp and then the destructor, ends nothing twice.
    openGestures.clear();
}
