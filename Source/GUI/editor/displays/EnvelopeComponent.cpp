/*
 * Lets the user edit an envelope's breakpoints with the mouse and draws them. A node's x and y in
 * 0..1 become pixels through nodeToPixels, which keeps one ring radius of margin on each side;
 * getSegmentPath turns each pair of nodes into a quadratic curve that painting and label placement
 * both use. The mouse handlers share state. mouseMove sets the hovered node and segment. mouseDown
 * uses them to choose what a drag edits and records dragStart. mouseDrag adds up an offset from
 * that start and writes it through EnvelopeUndo. mouseUp ends the host gestures. envelopeChanged
 * drops indices that no longer exist.
 */
#include "GUI/editor/displays/EnvelopeComponent.h"

#include "GUI/kit/ThudLookAndFeel.h"
#include "engine/CurveControlPoint.h"
#include "processor/EnvelopeUndo.h"

// Maps y in 0..1 onto min..max on a log scale. For example, y = 0.5 with min 20 and max 20000
// gives a ratio of 1000, and 20 x exp (ln 1000 x 0.5) = 20 x 31.62 = 632.5.
float exponentialMap (float y, float min, float max)
{
    // The ratio is taken in double. A min of 0 gives an infinite ratio, and values of opposite
    // sign give a negative one; both return min below.
    const auto ratio = (double) max / (double) min;

    // Without a positive ratio there is no exponential scale: the bottom value stands.
    if (! (ratio > 0.0) || ! std::isfinite (ratio))
        return min;

    const auto value = (float) (min * std::exp (std::log (ratio) * y));
    // The bounds are ordered with jmin and jmax, so a range given from high to low still clamps. A
    // y outside 0..1 ends up on the nearer end of the range.
    return juce::jlimit (juce::jmin (min, max), juce::jmax (min, max), value);
}

//==============================================================================
EnvelopeComponent::EnvelopeComponent (ThudEnvelope& e, EnvelopeParameters* p, juce::UndoManager* u)
    : envelope (e), parameters (p), undoManager (u)
{
    // The listener is paired with removeListener in the destructor, so the envelope never calls
    // back into a destroyed component.
    envelope.addListener (this);
}

EnvelopeComponent::~EnvelopeComponent()
{
    // Host gestures still open from a press are ended before the component goes, so the host is
    // never left inside a gesture.
    endGestures();
    envelope.removeListener (this);
}

void EnvelopeComponent::setHighlightColour (juce::Colour c)
{
    if (c != highlightColour)
    {
        highlightColour = c;
        repaint();
    }
}

// No repaint here: the new texts appear at the next paint.
void EnvelopeComponent::setValueRange (float min, float max)
{
    rangeMin = min;
    rangeMax = max;
}

void EnvelopeComponent::setShowNodeLabels (bool show)
{
    if (show != showNodeLabels)
    {
        showNodeLabels = show;
        repaint();
    }
}

juce::String EnvelopeComponent::getValueText (float y) const
{
    // Linear between the two range ends, with two decimals. For example, a range of 0..2 and y =
    // 0.25 gives "0.50".
    return juce::String (rangeMin + (rangeMax - rangeMin) * y, 2);
}

juce::String EnvelopeComponent::getNodeLabelText (float y) const
{
    return getValueText (y);
}

//==============================================================================
float EnvelopeComponent::getNodeMargin() const
{
    // A ring's radius on every side, so that no node is drawn partly outside;
    // never more than a small component can give.
    return juce::jmax (0.0f, juce::jmin (getNodeRadius(), (float) getWidth() * 0.5f, (float) getHeight() * 0.5f));
}

// y is flipped so that 1 is at the top. For example, width 200 and margin 10 put x = 0.5 at 10 +
// 180 x 0.5 = 100 px, and y = 1 at the margin line.
juce::Point<float> EnvelopeComponent::nodeToPixels (float x, float y) const
{
    const auto m = getNodeMargin();
    return { m + ((float) getWidth() - 2.0f * m) * x, m + ((float) getHeight() - 2.0f * m) * (1.0f - y) };
}

// When the margin takes the whole size, the span is 0 and the result is 0 instead of a division by
// zero. Points in the margin give values outside 0..1, left unclamped for the caller.
juce::Point<float> EnvelopeComponent::pixelsToNode (juce::Point<float> position) const
{
    const auto m = getNodeMargin();
    const auto spanX = (float) getWidth() - 2.0f * m, spanY = (float) getHeight() - 2.0f * m;
    return { spanX > 0.0f ? (position.x - m) / spanX : 0.0f,
             spanY > 0.0f ? 1.0f - (position.y - m) / spanY : 0.0f };
}

// The control point is computed in unit space with y pointing down (1 - y) and flipped back for
// nodeToPixels. The bend of segment i is read from its end node, i + 1. i + 1 must be a valid
// index.
juce::Path EnvelopeComponent::getSegmentPath (const std::vector<EnvelopeNode>& nodes, int i) const
{
    const auto& a = nodes[(size_t) i];
    const auto& b = nodes[(size_t) i + 1];
    const auto control = computeCurveControlPoint ({ a.x, 1.0f - a.y }, { b.x, 1.0f - b.y }, b.curve, ThudEnvelope::newCurveScale);

    juce::Path segment;
    segment.startNewSubPath (nodeToPixels (a.x, a.y));
    segment.quadraticTo (nodeToPixels (control.x, 1.0f - control.y), nodeToPixels (b.x, b.y));
    return segment;
}

// Places the labels one at a time in node order. Each later label avoids the boxes already chosen,
// so earlier nodes get the better spots.
juce::Array<juce::Rectangle<float>> EnvelopeComponent::getNodeLabelBoxes() const
{
    const auto nodes = envelope.getNodes();
    const auto font = getNodeLabelFont();
    const auto r = getNodeRadius();
    // The gap and the label height follow the look-and-feel scale, as the font and the ring radius
    // do.
    const auto gap = 5.0f * scale;
    const auto lh = 15.0f * scale;
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto bounds = getLocalBounds().toFloat();

    juce::Array<juce::Rectangle<float>> rings, boxes;
    for (const auto& node : nodes)
    {
        const auto p = nodeToPixels (node.x, node.y);
        rings.add ({ p.x - r, p.y - r, 2.0f * r, 2.0f * r });
    }

    // The curve as short straight pieces, to keep the labels off it.
    juce::Array<juce::Line<float>> curve;
    // Only pairs of neighbouring nodes: fewer than two nodes leave no curve to avoid.
    for (int i = 0; i + 1 < (int) nodes.size(); ++i)
    {
        // The iterator keeps a reference to the path: the path must outlive it.
        const auto segment = getSegmentPath (nodes, i);

        // The tolerance of 0.5 px makes the straight pieces follow the drawn curve closely enough
        // for the intersection tests.
        for (juce::PathFlatteningIterator it (segment, {}, 0.5f); it.next();)
            curve.add ({ it.x1, it.y1, it.x2, it.y2 });
    }

    // Shifts a box back inside the component, with at least 1 px on the left. A box wider or
    // taller than the component is pinned to x = 1 or y = 0.
    auto inside = [&] (juce::Rectangle<float> box) {
        return box.withX (juce::jlimit (1.0f, juce::jmax (1.0f, w - box.getWidth()), box.getX()))
            .withY (juce::jlimit (0.0f, juce::jmax (0.0f, h - box.getHeight()), box.getY()));
    };

    // True when the box touches none of the given rectangles; an empty list always passes.
    auto clearOf = [] (juce::Rectangle<float> box, const juce::Array<juce::Rectangle<float>>& others) {
        return std::none_of (others.begin(), others.end(), [box] (juce::Rectangle<float> o) { return box.intersects (o); });
    };

    // Tests the box against every flattened piece of the curve, so its cost grows with the length
    // of the curve.
    auto offTheCurve = [&curve] (juce::Rectangle<float> box) {
        return std::none_of (curve.begin(), curve.end(), [box] (juce::Line<float> l) { return box.intersects (l); });
    };

    // Every label is tried against the same candidate list, ordered from most to least preferred.
    for (int i = 0; i < (int) nodes.size(); ++i)
    {
        // The text on a plate of its own, a little wider than the text.
        const auto tw = font.getStringWidthFloat (getNodeLabelText (nodes[(size_t) i].y)) + 2.0f * getNodeLabelPadding();
        const auto p = nodeToPixels (nodes[(size_t) i].x, nodes[(size_t) i].y);
        const auto centred = p.x - tw * 0.5f;
        // above is the top of a box that ends gap pixels above the ring, below starts gap pixels
        // under it, and level centres the box on the node.
        const auto above = p.y - r - gap - lh, below = p.y + r + gap, level = p.y - lh * 0.5f;
        const auto rightOf = p.x + r * 0.5f, leftOf = p.x - r * 0.5f - tw;

        // Above the node first, as the display always drew it, then below, beside it,
        // diagonally off it, then further away in steps of a label's height.
        std::vector<juce::Rectangle<float>> candidates {
            { centred, above, tw, lh },
            { centred, below, tw, lh },
            { p.x + r + gap, level, tw, lh },
            { p.x - r - gap - tw, level, tw, lh },
            { rightOf, above, tw, lh },
            { leftOf, above, tw, lh },
            { rightOf, below, tw, lh },
            { leftOf, below, tw, lh },
        };

        // Farther rows are added while they still start within the height. For example, h = 150
        // and lh = 15 give steps 1 to 9, six boxes each, so 54 more candidates.
        for (int step = 1; (float) step * lh < h; ++step)
            for (auto x : { centred, rightOf, leftOf })
            {
                candidates.push_back ({ x, above - (float) step * (lh + gap), tw, lh });
                candidates.push_back ({ x, below + (float) step * (lh + gap), tw, lh });
            }

        // After this clamping a candidate fails bounds.contains only when it is larger than the
        // component.
        for (auto& candidate : candidates)
            candidate = inside (candidate);

        // Where the display is too crowded for all of it, the curve gives way first,
        // then the rings; the labels never cover each other while there is any room.
        const std::function<bool (juce::Rectangle<float>)> wishes[] = {
            [&] (juce::Rectangle<float> c) { return clearOf (c, boxes) && clearOf (c, rings) && offTheCurve (c) && bounds.contains (c); },
            [&] (juce::Rectangle<float> c) { return clearOf (c, boxes) && clearOf (c, rings) && bounds.contains (c); },
            [&] (juce::Rectangle<float> c) { return clearOf (c, boxes); },
        };

        // The first wish that any candidate meets wins, and within it the earliest candidate in
        // preference order.
        auto chosen = candidates.end();
        for (auto& wish : wishes)
            if ((chosen = std::find_if (candidates.begin(), candidates.end(), wish)) != candidates.end())
                break;

        // When even the loosest wish finds no room, the label takes the clamped box centred above
        // its node and may cover another label.
        boxes.add (chosen != candidates.end() ? *chosen : candidates.front());
    }

    return boxes;
}

// The hit square is a fixed 10 px either way and does not follow the look-and-feel scale. Where
// squares overlap, the lower index wins.
int EnvelopeComponent::getNodeIndexAt (float x, float y) const
{
    const auto nodes = envelope.getNodes();

    for (int i = 0; i < (int) nodes.size(); ++i)
    {
        const auto p = nodeToPixels (nodes[(size_t) i].x, nodes[(size_t) i].y);

        if (p.x - 10.0f < x && x < p.x + 10.0f && p.y - 10.0f < y && y < p.y + 10.0f)
            return i;
    }

    return -1;
}

// Only x is tested, between the two nodes' pixel positions with strict bounds, so a point exactly
// level with a node belongs to no segment. A point on a node is always -1, so node hits take
// priority over segment hits.
int EnvelopeComponent::getSegmentIndexAt (float x, float y) const
{
    if (getNodeIndexAt (x, y) >= 0)
        return -1;

    const auto nodes = envelope.getNodes();

    for (int i = 0; i + 1 < (int) nodes.size(); ++i)
        if (nodeToPixels (nodes[(size_t) i].x, 0.0f).x < x && x < nodeToPixels (nodes[(size_t) i + 1].x, 0.0f).x)
            return i;

    return -1;
}

//==============================================================================
void EnvelopeComponent::paint (juce::Graphics& g)
{
    // The background subclasses draw comes first, so the curve and the nodes lie over it.
    paintBackground (g, getLocalBounds());

    g.setFont (getNodeLabelFont());
    const auto nodes = envelope.getNodes();
    const auto count = (int) nodes.size();
    const auto r = getNodeRadius();
    // Label boxes are computed only while labels are shown, because the placement search is
    // costly.
    const auto labelBoxes = showNodeLabels ? getNodeLabelBoxes() : juce::Array<juce::Rectangle<float>>();

    // A filled dot of one third of the radius inside a ring that runs from 0.75 to the full
    // radius.
    auto drawNode = [&] (int i) {
        const auto p = nodeToPixels (nodes[(size_t) i].x, nodes[(size_t) i].y);
        g.setColour (isNodeHighlighted (i) ? highlightColour : normalColour);
        g.fillEllipse (p.x - r / 3.0f, p.y - r / 3.0f, 2.0f * r / 3.0f, 2.0f * r / 3.0f);

        juce::Path ring;
        ring.addPieSegment (p.x - r, p.y - r, 2.0f * r, 2.0f * r, 0.0f, juce::MathConstants<float>::twoPi, 0.75f);
        g.fillPath (ring);
    };

    // Each segment is stroked before its start node, so every node covers the ends of the curves
    // that meet it. The last node has no segment of its own and is drawn after the loop.
    for (int i = 0; i + 1 < count; ++i)
    {
        g.setColour (i == hoveredSegment ? highlightColour : normalColour);
        g.strokePath (getSegmentPath (nodes, i), juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

        drawNode (i);
    }

    if (count > 0)
        drawNode (count - 1);

    // The labels last, each on a dark plate: readable over the curve and over the
    // waveform drawn behind the editor, whose blue is the highlight's.
    for (int i = 0; i < juce::jmin (count, labelBoxes.size()); ++i)
        paintNodeLabel (g, getNodeLabelText (nodes[(size_t) i].y), labelBoxes.getReference (i), isNodeHighlighted (i));
}

// A dark rounded plate, a border that is brighter when highlighted, then the text inside the side
// padding. Text too long for the box is shortened with an ellipsis.
void EnvelopeComponent::paintNodeLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, bool highlighted) const
{
    const auto colour = highlighted ? highlightColour : normalColour;
    const auto corner = 3.0f * scale;

    g.setColour (juce::Colour (labelPlateArgb));
    g.fillRoundedRectangle (box, corner);
    g.setColour (colour.withAlpha (highlighted ? 0.9f : 0.35f));
    g.drawRoundedRectangle (box.reduced (0.5f), corner, 1.0f);

    g.setColour (highlighted ? colour.brighter (0.6f) : colour);
    g.drawText (text, box.reduced (getNodeLabelPadding(), 0.0f), juce::Justification::centred, true);
}

// A selected node counts as highlighted only while the button is held (pressed); hovering alone
// highlights any node.
bool EnvelopeComponent::isNodeHighlighted (int i) const
{
    return i == hoveredNode || (pressed && i == selectedNode);
}

// The scale is picked up only on resize, and only from the plugin's own look-and-feel. Otherwise
// the previous scale stays.
void EnvelopeComponent::resized()
{
    if (auto* laf = dynamic_cast<ThudLookAndFeel*> (&getLookAndFeel()))
        scale = laf->scale;
}

//==============================================================================
void EnvelopeComponent::mouseMove (const juce::MouseEvent& e)
{
    // The segment test repeats the node test and returns -1 on a node, so the hovered node and the
    // hovered segment are never both set.
    const auto node = getNodeIndexAt (e.position.x, e.position.y);
    const auto segment = getSegmentIndexAt (e.position.x, e.position.y);
    const auto changed = node != hoveredNode || segment != hoveredSegment;
    hoveredNode = node;
    hoveredSegment = segment;
    repaintIfChanged (changed);
}

// Both hover indices are cleared, so nothing stays highlighted and the next press starts no
// segment drag.
void EnvelopeComponent::mouseExit (const juce::MouseEvent&)
{
    hoveredSegment = -1;
    hoveredNode = -1;
    repaint();
}

// The new transaction makes every edit made during this press undo as one step.
void EnvelopeComponent::mouseDown (const juce::MouseEvent& e)
{
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    // A press that missed its release (a gesture left open) is closed first.
    endGestures();

    dragOffset = {};
    mouseDownPoint = { (int) e.position.x, (int) e.position.y };
    lastMousePosition = e.position;

    // Alt-click sets the bend of the hovered segment, stored on its end node, to 0 (a straight
    // line) and starts no drag.
    if (e.mods.isAltDown())
    {
        if (hoveredSegment >= 0)
            EnvelopeUndo::setNodeCurve (envelope, hoveredSegment + 1, 0.0f, undoManager);

        repaint();
        return;
    }

    // A press that hits no node keeps the previous selectedNode. The branch below then uses that
    // node when no segment is hovered.
    const auto node = getNodeIndexAt (e.position.x, e.position.y);
    if (node >= 0)
        selectedNode = node;

    pressed = true;

    // mouseDown relies on mouseMove having set hoveredSegment. A node drag opens the node's host
    // gestures; a segment drag records its end node, whose curve it bends, and opens no gestures.
    if (hoveredSegment < 0 && selectedNode >= 0)
    {
        beginGestures (selectedNode);
        takeDragStart (selectedNode);
    }
    else if (hoveredSegment >= 0)
    {
        takeDragStart (hoveredSegment + 1);
    }

    repaint();
}

// Works on the change since the last event, in component sizes. For example, 20 px across a width
// of 200 gives dx = 0.1, or 0.01 with Ctrl held.
void EnvelopeComponent::mouseDrag (const juce::MouseEvent& e)
{
    const auto delta = e.position - lastMousePosition;

    if (delta.isOrigin())
        return;

    auto dx = delta.x / (float) getWidth(), dy = delta.y / (float) getHeight();

    if (e.mods.isCtrlDown())
    {
        // Unbounded movement hides the pointer and lets the drag go on past the screen edge.
        // restoreMousePosition puts the pointer back when Ctrl is released.
        e.source.enableUnboundedMouseMovement (true);
        dx *= 0.1f;
        dy *= 0.1f;
    }

    // The offset adds up from the press, and each edit is dragStart plus offset. Clamping or
    // snapping in one event therefore never builds up over later events.
    dragOffset += { dx, dy };
    const auto count = envelope.getNumNodes();

    if (dragStart.has_value())
    {
        if (hoveredSegment >= 0 && hoveredSegment + 1 < count)
        {
            // Dragging up bends the segment up: 50 px up in a height of 100 makes the offset -0.5,
            // which raises the curve by 1.0.
            EnvelopeUndo::setNodeCurve (envelope, hoveredSegment + 1, dragStart->curve - 2.0f * dragOffset.y, undoManager);
        }
        else if (hoveredSegment < 0 && juce::isPositiveAndBelow (selectedNode, count))
        {
            // The offset is subtracted because pixel y grows downward and node y grows upward.
            // snapValue lets subclasses round the value.
            EnvelopeUndo::setNodeY (envelope, selectedNode, snapValue (dragStart->y - dragOffset.y), undoManager);

            // The first and the last node keep their x. An inner node's x is held between its
            // neighbours, so the nodes stay in order.
            if (selectedNode > 0 && selectedNode < count - 1)
            {
                const auto x = juce::jlimit (envelope.getNodeX (selectedNode - 1), envelope.getNodeX (selectedNode + 1),
                                             dragStart->x + dragOffset.x);
                EnvelopeUndo::setNodeX (envelope, selectedNode, x, undoManager);
            }
        }
    }

    lastMousePosition = e.position;
    repaint();
}

// dragStart is cleared, so a later drag with no new press changes nothing.
void EnvelopeComponent::mouseUp (const juce::MouseEvent&)
{
    // Exactly the gestures this press began, whatever happened to the nodes since.
    endGestures();
    dragStart.reset();
    pressed = false;
    repaint();
}

// A double-click on an inner node removes it. On an end node or on empty space it adds a straight
// node at the point where the press began, truncated to whole pixels.
void EnvelopeComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    selectedNode = getNodeIndexAt (e.position.x, e.position.y);
    const auto count = envelope.getNumNodes();

    if (selectedNode >= 1 && selectedNode <= count - 2)
    {
        EnvelopeUndo::removeNode (envelope, selectedNode, undoManager);
    }
    else
    {
        const auto node = pixelsToNode (mouseDownPoint.toFloat());
        EnvelopeUndo::addNode (envelope, node.x, node.y, 0.0f, undoManager);
    }

    dragStart.reset();
    // The selection is taken again after the edit, so a node just added under the pointer becomes
    // selected and a removed one leaves none.
    selectedNode = getNodeIndexAt (e.position.x, e.position.y);
    repaint();
}

//==============================================================================
void EnvelopeComponent::beginGestures (int node)
{
    // Without parameters no gestures are opened. A node without a parameter yields null and is
    // skipped.
    if (parameters == nullptr)
        return;

    for (auto* parameter : { (juce::AudioProcessorParameter*) parameters->getXParameter (node),
                             (juce::AudioProcessorParameter*) parameters->getYParameter (node) })
    {
        if (parameter != nullptr)
        {
            parameter->beginChangeGesture();
            // Records exactly the gestures opened, so endGestures ends those same ones even if the
            // node count changes.
            openGestures.add (parameter);
        }
    }
}

void EnvelopeComponent::endGestures()
{
    for (auto* parameter : openGestures)
        parameter->endChangeGesture();

    openGestures.clear();
}

// Copies the node as it stands at the press; mouseDrag builds every edit from this copy.
void EnvelopeComponent::takeDragStart (int node)
{
    dragStart = envelope.getNode (node);
}

//==============================================================================
void EnvelopeComponent::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    if (! mods.isCtrlDown())
    {
        restoreMousePosition();
        return;
    }

    mouseDownPoint = getLocalPoint (nullptr, juce::Desktop::getInstance().getMousePosition());

    if (isMouseButtonDown() && isMouseOver (true))
    {
        if (selectedNode >= 0 && selectedNode < envelope.getNumNodes())
        {
            lastMousePosition = { (float) getWidth() * envelope.getNodeX (selectedNode),
                                  (float) getHeight() * (1.0f - envelope.getNodeY (selectedNode)) };
            dragOffset = {};
            takeDragStart (selectedNode);
        }
        else
        {
            lastMousePosition = getMouseXYRelative().toFloat();
        }
    }
}

// Only sources still in unbounded mode are handled. Each is switched back and the pointer is
// placed on the dragged node, or at the press point for a segment drag, instead of wherever the
// hidden pointer travelled.
void EnvelopeComponent::restoreMousePosition()
{
    for (auto source : juce::Desktop::getInstance().getMouseSources())
    {
        if (! source.isUnboundedMouseMovementEnabled())
            continue;

        source.enableUnboundedMouseMovement (false);

        if (hoveredSegment < 0 && juce::isPositiveAndBelow (selectedNode, envelope.getNumNodes()))
        {
            const juce::Point<float> onNode ((float) getWidth() * envelope.getNodeX (selectedNode),
                                             (float) getHeight() * (1.0f - envelope.getNodeY (selectedNode)));
            source.setScreenPosition (localPointToGlobal (onNode));
        }
        else if (hoveredSegment >= 0)
        {
            source.setScreenPosition (localPointToGlobal (mouseDownPoint.toFloat()));
        }
    }
}

//==============================================================================
void EnvelopeComponent::envelopeChanged (ThudEnvelope* changed)
{
    // Changes from any other envelope this component hears are ignored.
    if (changed != &envelope)
        return;

    const auto count = envelope.getNumNodes();

    // A shrunk node list leaves no selection or hover pointing past its end.
    if (selectedNode >= count)
        selectedNode = -1;
    if (hoveredSegment >= count - 1)
        hoveredSegment = -1;

    // A preset or curve loaded while the mouse is elsewhere leaves no node under it.
    if (hoveredNode >= count || ! isMouseOver())
        hoveredNode = -1;

    repaint();
}
