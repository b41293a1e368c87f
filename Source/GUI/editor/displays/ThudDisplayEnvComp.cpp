/*
 * Wraps an envelope editor in a zoomable, scrollable frame and draws its surroundings: frequency
 * labels on the left, a bar.beat.step grid with labels along the bottom, and a time/value readout
 * under the mouse. The editor sits in a magnifier inside a viewport whose own scroll bars are
 * hidden. The frame's visible bars and zoomers drive the viewport. Every viewport move comes back
 * through updateVisibleRange(), which turns the view area into 0..1 fractions, rebuilds the grid
 * and copies the viewport's bar ranges onto the visible bars. The editor and the overlay are
 * references that outlive the frame.
 */
#include "GUI/editor/displays/ThudDisplayEnvComp.h"

#include "GUI/kit/ThudLookAndFeel.h"

namespace
{
// Parallel to axisLabels. Both hold ten entries, which paint() walks by index.
const int axisFrequencies[] = { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };
const char* const axisLabels[] = { "20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k" };
}

//==============================================================================
ThudDisplayEnvComp::ZoomingViewport::ZoomingViewport (ThudDisplayEnvComp& f) : frame (f) {}

// Any scroll or resize of the viewport, including one made by the frame's own bars, lands here.
void ThudDisplayEnvComp::ZoomingViewport::visibleAreaChanged (const juce::Rectangle<int>&)
{
    frame.updateVisibleRange();
}

ThudDisplayEnvComp::MagnifierComponent::MagnifierComponent (EnvelopeComponent& e) : editor (&e)
{
    addAndMakeVisible (e);
    // The viewport scrolls over the magnifier, so the magnifier must match the editor's size.
    setSize (e.getWidth(), e.getHeight());
}

void ThudDisplayEnvComp::MagnifierComponent::childBoundsChanged (juce::Component* child)
{
    // Zooming resizes the editor. Only the editor's size is followed, not the overlay's.
    if (child != nullptr && child == editor.getComponent())
        setSize (child->getWidth(), child->getHeight());
}

//==============================================================================
ThudDisplayEnvComp::ThudDisplayEnvComp (EnvelopeComponent& e, juce::Component* o)
    : viewportOwner (std::make_unique<ZoomingViewport> (*this)), viewport (*viewportOwner),
      editor (&e), overlay (o)
{
    // Raw pointer: the viewport takes ownership through the true flag below.
    magnifier = new MagnifierComponent (e);
    viewport.setViewedComponent (magnifier, true);
    // Hides both viewport bars but still allows scrolling in both directions. The hidden bars keep
    // their ranges, which mirror() reads.
    viewport.setScrollBarsShown (false, false, true, true);
    // setViewedComponent above can already call updateVisibleRange() before these pointers exist.
    // The constructed flag keeps that call from using them.
    viewportVerticalBar = &viewport.getVerticalScrollBar();
    viewportHorizontalBar = &viewport.getHorizontalScrollBar();

    verticalBar.setAutoHide (false);
    horizontalBar.setAutoHide (false);
    readout.setJustificationType (juce::Justification::centredRight);
    readout.setColour (juce::Label::textColourId, juce::Colour (0xff808080));
    // Keeps the readout from taking mouse events that belong to the editor underneath.
    readout.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (readout);
    addAndMakeVisible (viewport);
    addAndMakeVisible (verticalBar);
    addAndMakeVisible (horizontalBar);
    addAndMakeVisible (verticalZoomer);
    addAndMakeVisible (horizontalZoomer);

    verticalBar.addListener (this);
    horizontalBar.addListener (this);
    verticalZoomer.addListener (this);
    horizontalZoomer.addListener (this);

    constructed = true;
    // With rangeMin at -1, setValueRange() cannot return early, so the editor receives the range.
    rangeMin = -1.0f;   // so that the next call stores and forwards (0, 1)
    setValueRange (0.0f, 1.0f);
    // With nested events on, the frame also hears moves over the editor's children. The mouse
    // handlers keep only events whose component is the editor itself.
    e.addMouseListener (this, true);
}

ThudDisplayEnvComp::~ThudDisplayEnvComp()
{
    // Viewport callbacks arriving while members are torn down then do nothing.
    constructed = false;

    if (auto* e = editor.getComponent())
    {
        // The editor outlives the frame, so the listener must go.
        e->removeMouseListener (this);

        // The editor and the overlay outlive the frame: take them out of the magnifier first.
        if (e->getParentComponent() == magnifier)
            magnifier->removeChildComponent (e);
    }

    // The overlay is detached only while it is still parented to the magnifier.
    if (ownsOverlay())
        magnifier->removeChildComponent (overlay.getComponent());

    verticalBar.removeListener (this);
    horizontalBar.removeListener (this);
    verticalZoomer.removeListener (this);
    horizontalZoomer.removeListener (this);
}

bool ThudDisplayEnvComp::ownsOverlay() const
{
    // The overlay counts as part of the frame only while the magnifier is its parent. Only then
    // does it receive content bounds.
    return overlay != nullptr && overlay->getParentComponent() == magnifier;
}

//==============================================================================
void ThudDisplayEnvComp::setValueRange (float min, float max)
{
    // Unchanged ranges skip the editor call and the repaint.
    if (min == rangeMin && max == rangeMax)
        return;

    rangeMin = min;
    rangeMax = max;

    // editor is a weak reference and may be null once the editor is gone.
    if (editor != nullptr)
        editor->setValueRange (min, max);

    repaint();
}

void ThudDisplayEnvComp::setTimeRange (float start, float end)
{
    // Same early exit as setValueRange().
    if (start == timeStart && end == timeEnd)
        return;

    timeStart = start;
    timeEnd = end;
    // The grid's times depend on this range, so it is rebuilt.
    updateTimeGrid();
    repaint();
}

void ThudDisplayEnvComp::setTempo (double rate, double bpm, int bar, int steps)
{
    // All four values must match for the early exit.
    if (rate == sampleRate && bpm == tempo && bar == beatsPerBar && steps == stepsPerBeat)
        return;

    sampleRate = rate;
    tempo = bpm;
    beatsPerBar = bar;
    stepsPerBeat = steps;
    updateTimeGrid();
    repaint();
}

void ThudDisplayEnvComp::setEnvelopeHighlightColour (juce::Colour c)
{
    if (editor != nullptr)
        editor->setHighlightColour (c);
}

//==============================================================================
void ThudDisplayEnvComp::setContentBounds (juce::Component& c)
{
    // Scales the unzoomed content area by the zoom factors. For example, 400x200 at zoom 2
    // horizontally and 1 vertically becomes 800x200, which the viewport then scrolls across.
    c.setBounds (contentBounds.getX(), contentBounds.getY(),
                 juce::roundToInt ((float) contentBounds.getWidth() * zoomHorizontal),
                 juce::roundToInt ((float) contentBounds.getHeight() * zoomVertical));
}

void ThudDisplayEnvComp::resized()
{
    // With any other look and feel, the previous scale is kept.
    if (auto* laf = dynamic_cast<ThudLookAndFeel*> (&getLookAndFeel()))
        scale = laf->scale;

    const auto s = scale;
    const auto w = getWidth(), h = getHeight();
    // a is the left strip for frequency labels. b is the bottom strip for grid labels, bars and
    // zoomers, 47 px at scale 1.
    const auto a = axisWidth(), b = juce::roundToInt (47.0f * s);

    viewport.setBounds (a, 0, w - a, h - b);
    // jmax stops a frame smaller than its strips from giving negative sizes.
    contentBounds = { 0, 0, juce::jmax (0, w - a), juce::jmax (0, h - b) };

    if (editor != nullptr)
        setContentBounds (*editor);
    if (ownsOverlay())
        setContentBounds (*overlay);

    updateTimeGrid();

    // At scale 1: a 200x12 readout at the top right at y 6; the vertical bar down the far left;
    // the horizontal bar from x 80 at the bottom; the zoomers in the corner between the two bars.
    const auto readoutHeight = juce::roundToInt (12.0f * s);
    readout.setBounds (w - juce::roundToInt (200.0f * s), readoutHeight / 2, juce::roundToInt (200.0f * s), readoutHeight);
    readout.setFont (juce::Font ((float) juce::roundToInt (10.0f * s)));
    verticalBar.setBounds (0, 0, juce::roundToInt (10.0f * s), h - juce::roundToInt (83.0f * s));
    horizontalBar.setBounds (juce::roundToInt (80.0f * s), h - juce::roundToInt (12.0f * s),
                             w - juce::roundToInt (80.0f * s), juce::roundToInt (10.0f * s));
    verticalZoomer.setBounds ((int) s, h - juce::roundToInt (76.0f * s), juce::roundToInt (11.0f * s), juce::roundToInt (56.0f * s));
    horizontalZoomer.setBounds (juce::roundToInt (16.0f * s), h - (int) std::ceil (13.0f * s),
                                juce::roundToInt (56.0f * s), juce::roundToInt (11.0f * s));
    // The viewport's size changed, so the visible fractions and bars are recalculated.
    updateVisibleRange();
}

void ThudDisplayEnvComp::setZoom (float horizontal, float vertical)
{
    zoomHorizontal = horizontal;
    zoomVertical = vertical;

    if (editor != nullptr)
        setContentBounds (*editor);
    if (ownsOverlay())
        setContentBounds (*overlay);

    // When zoomed, the view is centred on the selected node, or on node 0 if none is selected. For
    // example, with a viewport width of 400, node x 0.75 and zoom 2, the node sits at 600 and the
    // view starts at 400. Node y grows upward, hence 1 - y.
    if ((horizontal != 1.0f || vertical != 1.0f) && editor != nullptr)
    {
        auto node = editor->getSelectedNode();
        if (node < 0)
            node = 0;

        const auto& envelope = editor->getEnvelope();
        const auto x = envelope.getNodeX (node), y = envelope.getNodeY (node);
        const auto a = axisWidth();
        viewport.setViewPosition (juce::roundToInt ((float) (getWidth() - a) * (x * horizontal - 0.5f)),
                                  juce::roundToInt ((float) getHeight() * ((1.0f - y) * vertical - 0.5f)));
    }
    else
    {
        viewport.setViewPosition (0, 0);
    }

    updateVisibleRange();
}

void ThudDisplayEnvComp::zoomChanged (ThudZoomerComponent* zoomer, float factor)
{
    // Any zoomer that is not the vertical one is treated as the horizontal one.
    if (zoomer == &verticalZoomer)
        setZoom (zoomHorizontal, factor);
    else
        setZoom (factor, zoomVertical);
}

// The viewport then reports its new area, and mirror() copies the range back without notification,
// so no loop forms.
void ThudDisplayEnvComp::scrollBarMoved (juce::ScrollBar* bar, double newRangeStart)
{
    const auto position = viewport.getViewPosition();

    if (bar == &horizontalBar)
        viewport.setViewPosition (juce::roundToInt (newRangeStart), position.y);
    else if (bar == &verticalBar)
        viewport.setViewPosition (position.x, juce::roundToInt (newRangeStart));
}

void ThudDisplayEnvComp::mirror (juce::ScrollBar& from, juce::ScrollBar& to, juce::Range<double>& storedLimits)
{
    // Limits are reset only when they change. The stored copy avoids a redundant setRangeLimits.
    if (from.getRangeLimit() != storedLimits)
    {
        storedLimits = from.getRangeLimit();
        to.setRangeLimits (storedLimits, juce::dontSendNotification);
    }

    // dontSendNotification keeps scrollBarMoved() from firing in response.
    to.setCurrentRange (from.getCurrentRange(), juce::dontSendNotification);
}

void ThudDisplayEnvComp::updateVisibleRange()
{
    if (! constructed)
        return;

    const auto area = viewport.getViewArea().toFloat();
    // Dividing by zoom gives unzoomed pixels, and dividing by the viewport size gives fractions.
    // For example, width 400, zoom 2, view x 400 and view width 400 give left 0.5 and right 1.0.
    const auto x = area.getX() / zoomHorizontal, width = area.getWidth() / zoomHorizontal;
    const auto y = area.getY() / zoomVertical, height = area.getHeight() / zoomVertical;
    const auto W = (float) viewport.getWidth(), H = (float) viewport.getHeight();

    // An unsized viewport keeps the previous fractions instead of dividing by zero.
    if (W > 0.0f && H > 0.0f)
    {
        visibleLeft = x / W;
        visibleRight = visibleLeft + width / W;
        // Flipped so that top is 1 and bottom is 0, matching node y.
        visibleTop = 1.0f - y / H;
        visibleBottom = 1.0f - (y + height) / H;
    }

    updateTimeGrid();
    mirror (*viewportVerticalBar, verticalBar, verticalLimits);
    mirror (*viewportHorizontalBar, horizontalBar, horizontalLimits);
    repaint();
}

//==============================================================================
void ThudDisplayEnvComp::updateTimeGrid()
{
    beatPositions.clearQuick();
    gridPositions.clearQuick();
    gridLabels.clearQuick();

    // The visible times: the fractions of the time range.
    const auto t0 = (double) timeStart + (double) (timeEnd - timeStart) * visibleLeft;
    const auto t1 = (double) timeStart + (double) (timeEnd - timeStart) * visibleRight;

    // Without a running transport (tempo 0) or with a signature of 0 there is no grid.
    if (! (tempo > 0.0) || beatsPerBar < 1 || stepsPerBeat < 1 || ! (timeStart < t1) || ! (t1 > t0))
        return;

    // Points are walked from time 0, not from t0. Points before t0 map left of the axis, and
    // paint() skips their labels.
    const auto a = axisWidth();
    const auto span = (double) (getWidth() - a);
    const auto secondsPerBeat = 60.0 / tempo;
    int bar = 1, beat = 0, step = 0;

    while (gridPositions.size() < maximumGridPoints)
    {
        // For example, tempo 120, 4 beats per bar and 2 steps per beat: bar 2, beat 1, step 1
        // gives (4 + 1 + 0.5) × 0.5 = 2.75 s, labelled 2.2.2.
        const auto t = ((double) ((bar - 1) * beatsPerBar + beat) + (double) step / stepsPerBeat) * secondsPerBeat;
        // Linear map of [t0, t1] onto [a, width].
        const auto x = juce::roundToInt ((t - t0) * span / (t1 - t0) + a);

        gridPositions.add (x);
        auto label = juce::String (bar) + "." + juce::String (beat + 1);
        if (step > 0)
            label << "." << (step + 1);
        gridLabels.add (label);
        if (step == 0)
            beatPositions.add (x);

        // The first point at or past t1 is kept, then the walk ends. maximumGridPoints caps very
        // dense grids.
        if (t >= t1)
            break;

        if (++step == stepsPerBeat)
        {
            step = 0;
            if (++beat == beatsPerBar)
            {
                beat = 0;
                ++bar;
            }
        }
    }
}

//==============================================================================
void ThudDisplayEnvComp::paint (juce::Graphics& g)
{
    const auto s = scale;
    const auto w = getWidth(), h = getHeight();
    const auto a = axisWidth();
    const auto fontHeight = juce::roundToInt (10.0f * s);
    g.setFont (juce::Font ((float) fontHeight));

    // Frequency axis: only for a value range above 0.
    if (rangeMin > 0.0f && rangeMax > rangeMin)
    {
        // exponentialMap turns the visible fractions into the frequencies at the top and bottom
        // edges.
        const auto fTop = exponentialMap (visibleTop, rangeMin, rangeMax);
        const auto fBottom = exponentialMap (visibleBottom, rangeMin, rangeMax);
        // The label area ends one font height above the bottom strip, so the lowest label fits.
        const auto H = (float) (h - juce::roundToInt (47.0f * s) - fontHeight);
        g.setColour (juce::Colour (0xff808080));

        if (fTop > fBottom)
        {
            for (int i = 0; i < 10; ++i)
            {
                const auto f = (float) axisFrequencies[i];
                if (f < fBottom || f > fTop)
                    continue;

                // Log placement: with 20 at the bottom and 20000 at the top, 200 lies a third of
                // the way up, so y = 2H/3. It is then clamped 2 px inside the area.
                auto y = juce::roundToInt (H - H * std::log (f / fBottom) / std::log (fTop / fBottom));
                y = juce::jlimit (2, juce::jmax (2, (int) H - 2), y);
                g.drawText (axisLabels[i], 0, y, a - 5, fontHeight, juce::Justification::centredRight, true);
            }
        }
    }

    const auto count = gridPositions.size();
    // Thins the grid to about every quarter. For example, 10 points give step 2: lines at 2, 4, 6,
    // 8 and labels at 0, 2, 4, 6, 8.
    const auto step = juce::jmax (1, count / 4);
    const auto stripTop = h - juce::roundToInt (47.0f * s);

    for (int i = step; i < count; i += step)
    {
        const auto x = gridPositions[i];
        // the grey 0x55 at a half on beats, at a third elsewhere
        g.setColour (juce::Colour (beatPositions.contains (x) ? 0xff2a2a2a : 0xff1c1c1c));
        if (stripTop > 6)
            g.fillRect (x, 6, 1, stripTop - 6);
    }

    g.setColour (juce::Colour (0xff808080));
    // Labels sit 0.3 of the bottom strip's height above it, about 14 px at scale 1.
    const auto labelTop = stripTop - juce::roundToInt (0.3f * 47.0f * s);

    for (int i = 0; i < count; i += step)
    {
        // The walk ends on the first point past the visible time: its label would
        // sit on the last visible one, naming a time that is not on screen.
        const auto x = gridPositions[i];
        if (x <= a || x >= w)
            continue;

        const auto width = (int) std::ceil (g.getCurrentFont().getStringWidthFloat (gridLabels[i]));
        const auto limit = w - width;

        // A label is centred in a 100 px box on its line. Near the right edge it is left-aligned
        // at w - width, so it ends at the edge.
        if (x < limit)
            g.drawText (gridLabels[i], juce::jmax (0, x - 50), labelTop, 100, fontHeight, juce::Justification::centred, true);
        else
            g.drawText (gridLabels[i], limit, labelTop, 100, fontHeight, juce::Justification::centredLeft, true);
    }
}

//==============================================================================
juce::String ThudDisplayEnvComp::getReadoutText (juce::Point<float> p) const
{
    if (editor == nullptr)
        return {};

    const auto node = editor->pixelsToNode (p);
    const auto u = juce::jlimit (0.0f, 1.0f, node.x);
    const auto v = juce::jlimit (0.0f, 1.0f, node.y);
    // The horizontal position maps exponentially onto 50..3000, then linearly onto time. For
    // example, u 0.5 gives 50·√60 ≈ 387.3, which is 0.114 of the span. u 0 gives timeStart and u 1
    // gives timeEnd.
    const auto m = juce::jlimit (50.0, 3000.0, 50.0 * std::exp (std::log (60.0) * u));
    const auto seconds = timeStart + (timeEnd - timeStart) * (m - 50.0) / 2950.0;
    return juce::String (seconds, 3) + "s / " + editor->getValueText (v);
}

void ThudDisplayEnvComp::mouseMove (const juce::MouseEvent& e)
{
    if (e.eventComponent == editor.getComponent())
        readout.setText (getReadoutText (e.position), juce::dontSendNotification);
}

void ThudDisplayEnvComp::mouseDrag (const juce::MouseEvent& e)
{
    // The readout follows the mouse during drags too.
    mouseMove (e);
}

void ThudDisplayEnvComp::mouseExit (const juce::MouseEvent& e)
{
    // Clears the readout once the mouse leaves the editor.
    if (e.eventComponent == editor.getComponent())
        readout.setText ({}, juce::dontSendNotification);
}

void ThudDisplayEnvComp::visibilityChanged()
{
    if (isVisible() && overlay != nullptr)
    {
        overlay->setVisible (true);
        // Each time the frame is shown, the overlay is placed back in the magnifier, behind the
        // editor at index 0. That makes ownsOverlay() true, so setZoom() sizes it and recentres
        // the view.
        magnifier->addAndMakeVisible (overlay.getComponent(), 0);
        setZoom (zoomHorizontal, zoomVertical);
    }
}
