/*
 * Tests drive EnvelopeComponent and PitchEnvelopeComponent with made-up mouse events on the
 * message thread and check the envelope's nodes and curves, undo steps and the begin/end gestures
 * on each node's parameters. The fixture takes the processor's sub amplitude envelope and resets
 * it to three nodes before each test; in the 220 x 120 editor from withEditor they sit at (10,
 * 90), (110, 60) and (210, 70). The pitch tests check note labels and semitone snapping. The label
 * tests place labels for hand-made layouts and every factory preset and check them against the
 * bounds, each other, the node rings and the curve.
 */
#include <gtest/gtest.h>

#include "GUI/editor/displays/PitchEnvelopeComponent.h"
#include "GUI/kit/KitTestSupport.h"
#include "GUI/kit/ThudLookAndFeel.h"
#include "FactoryPresetTable.h"
#include "processor/Thud2AudioProcessor.h"

using namespace thud::test;

namespace
{
using Mods = juce::ModifierKeys;
// left is a plain left press; alt adds Alt to it, used for the straightening click.
const Mods left (Mods::leftButtonModifier), alt (Mods::leftButtonModifier | Mods::altModifier);

/** A 220 x 120 editor: node (x, y) sits at (200 x + 10, 100 (1 - y) + 10). */
struct EnvelopeEditorTest : public ::testing::Test
{
    Thud2AudioProcessor processor;
    // Both references are bound from processor, so they must stay declared after it.
    ThudEnvelope& envelope = processor.getSubAmpEnvelope();
    juce::UndoManager& undo = processor.getUndoManager();

    // The parameters bound to the tested envelope; GestureCounter attaches to their per-node x and
    // y parameters.
    EnvelopeParameters& parameters() { return *processor.getEnvelopeParameters (envelope); }

    void SetUp() override
    {
        // Three nodes: (0, 0.2) -> (10, 90), (0.5, 0.5) -> (110, 60), (1, 0.4) -> (210, 70) in
        // pixels, by the mapping in the struct's comment.
        envelope.resetNodes (0.2f, 0.4f);
        envelope.addNode (0.5f, 0.5f, 0.0f);
        // Cleared so each test's undo checks count only its own steps.
        undo.clearUndoHistory();
    }

    // A move with no buttons, so hover state is set before a press, as with a real mouse.
    static void move (EnvelopeComponent& c, juce::Point<float> p) { c.mouseMove (mouseEvent (c, p, {})); }

    // Moves to from, presses, sends one drag per point with from as the press position, then
    // releases at the last point; an empty list makes a plain click.
    static void drag (EnvelopeComponent& c, juce::Point<float> from, std::initializer_list<juce::Point<float>> through, Mods mods = left)
    {
        move (c, from);
        c.mouseDown (mouseEvent (c, from, mods, from));
        auto last = from;
        for (auto p : through)
        {
            c.mouseDrag (mouseEvent (c, p, mods, from, 1, true));
            last = p;
        }
        c.mouseUp (mouseEvent (c, last, {}, from, 1, true));
    }

    // A single click, then a second press with click count 2, the double-click call and the
    // release, in the order a real double click arrives.
    static void doubleClick (EnvelopeComponent& c, juce::Point<float> p)
    {
        move (c, p);
        c.mouseDown (mouseEvent (c, p, left, p));
        c.mouseUp (mouseEvent (c, p, {}, p));
        c.mouseDown (mouseEvent (c, p, left, p, 2));
        c.mouseDoubleClick (mouseEvent (c, p, left, p, 2));
        c.mouseUp (mouseEvent (c, p, {}, p, 2));
    }

    void withEditor (std::function<void (EnvelopeComponent&)> fn)
    {
        TestEnvironment::runOnMessageThread ([&] {
            // The editor lives on the message thread's stack only while fn runs.
            EnvelopeComponent editor (envelope, processor.getEnvelopeParameters (envelope), &undo);
            editor.setSize (220, 120);
            editor.setValueRange (0.0f, 1.0f);
            fn (editor);
        });
    }
};
}

TEST_F (EnvelopeEditorTest, HitTestingOfNodesAndSegments)
{
    withEditor ([this] (EnvelopeComponent& editor) {
        EXPECT_EQ (editor.getHoveredNode(), -1) << "no node under a mouse that has not come yet";

        // Nodes are hit within 9 px on both axes and missed at 10; a segment is hit anywhere
        // between the x of its two nodes, at any height, but not at a node's exact x or beyond the
        // last node.
        const struct
        {
            float x, y;
            int node, segment;
        } cases[] = {
            { 110, 60, 1, -1 },    // on the node
            { 119, 69, 1, -1 },    // 9 px off in both directions
            { 120, 60, -1, 1 },    // 10 px: missed, and between nodes 1 and 2
            { 110, 70, -1, -1 },   // right above the node's x: neither segment holds it
            { 60, 115, -1, 0 },    // any height counts for a segment
            { 10, 90, 0, -1 },     // first node
            { 215, 5, -1, -1 },    // right of the last node
        };

        for (auto c : cases)
        {
            EXPECT_EQ (editor.getNodeIndexAt (c.x, c.y), c.node) << c.x << "," << c.y;
            EXPECT_EQ (editor.getSegmentIndexAt (c.x, c.y), c.segment) << c.x << "," << c.y;
        }

        // x 0.52 puts the new node at pixel 114, so (113, 60) is inside both node 1's square and
        // its; the lower index is returned.
        envelope.addNode (0.52f, 0.5f, 0.0f);
        EXPECT_EQ (editor.getNodeIndexAt (113, 60), 1) << "where squares overlap the first node wins";
    });
}

TEST_F (EnvelopeEditorTest, NodeDragsMoveEndsVerticallyStopAtNeighboursAndAreOneUndoStepEach)
{
    withEditor ([this] (EnvelopeComponent& editor) {
        // Counts begin and end gesture calls on node 0's x and y parameters.
        GestureCounter x0 (*parameters().getXParameter (0)), y0 (*parameters().getYParameter (0));

        // A 30 px rise raises y by 30 / 120 = 0.25, from 0.2 to 0.45, while the 50 px move right
        // leaves x at 0.
        drag (editor, { 10, 90 }, { { 30, 80 }, { 60, 60 } });
        EXPECT_EQ (envelope.getNodeX (0), 0.0f) << "the first node moves in y only";
        EXPECT_NEAR (envelope.getNodeY (0), 0.2f + 30.0f / 120.0f, 1e-5f);
        EXPECT_EQ (y0.begins, 1);
        EXPECT_EQ (y0.ends, 1);
        // x still gets one begin and one end, though its value never changes.
        EXPECT_EQ (x0.begins, 1);
        EXPECT_EQ (x0.ends, 1);
        EXPECT_EQ (editor.getSelectedNode(), 0) << "the last pressed node stays selected";

        // Undo returns y to 0.2 and leaves no further step, so the two drag moves were merged.
        undo.undo();
        EXPECT_FLOAT_EQ (envelope.getNodeY (0), 0.2f) << "one undo step per drag";
        EXPECT_FALSE (undo.canUndo());

        // Dragged 150 px right, x would pass the last node's x of 1 and is held there.
        drag (editor, { 110, 60 }, { { 160, 60 }, { 260, 60 } });
        EXPECT_EQ (envelope.getNodeX (1), 1.0f) << "stops at its neighbour";
        // Node 1 now sits at (210, 60); (210, 70), node 2, is 10 px off in y, so this press takes
        // node 1 and drags it left past 0, where it stops at node 0's x.
        drag (editor, { 210, 60 }, { { -290, 60 } });
        EXPECT_EQ (envelope.getNodeX (1), 0.0f);

        // Node 2, the last, keeps x 1 when dragged 20 px left.
        drag (editor, { 210, 70 }, { { 190, 70 } });
        EXPECT_EQ (envelope.getNodeX (2), 1.0f) << "the last node moves in y only";
        // Drags never add or remove a node.
        EXPECT_EQ (envelope.getNumNodes(), 3);
    });
}

TEST_F (EnvelopeEditorTest, SegmentDragsBendTwicePerHeightAndAltClickStraightens)
{
    withEditor ([this] (EnvelopeComponent& editor) {
        // Segment 0's curve is stored on node 1. A 30 px rise bends it by 2 * 30 / 120 = 0.5.
        drag (editor, { 60, 100 }, { { 60, 90 }, { 60, 70 } });
        EXPECT_NEAR (envelope.getNodeCurve (1), 2.0f * 30.0f / 120.0f, 1e-5f) << "up bends one way";
        // A 60 px fall from 0.5 takes away 2 * 60 / 120 = 1, giving -0.5.
        drag (editor, { 60, 10 }, { { 60, 40 }, { 60, 70 } });
        EXPECT_NEAR (envelope.getNodeCurve (1), 0.5f - 2.0f * 60.0f / 120.0f, 1e-5f) << "down the other";
        // A 120 px fall would take 2 away, -2.5 in all, but the envelope clamps the curve at -1.
        drag (editor, { 60, 10 }, { { 60, 130 } });
        EXPECT_EQ (envelope.getNodeCurve (1), -1.0f) << "a full height gives -2, clamped by the envelope";
        // Cleared so the Alt-click below is the only step in the history.
        undo.clearUndoHistory();

        GestureCounter y1 (*parameters().getYParameter (1));
        // An Alt press with no movement on segment 0 straightens it to curve 0.
        drag (editor, { 60, 50 }, {}, alt);
        EXPECT_EQ (envelope.getNodeCurve (1), 0.0f);
        EXPECT_TRUE (undo.canUndo());
        undo.undo();
        EXPECT_EQ (envelope.getNodeCurve (1), -1.0f) << "Alt-click is one undo step";
        EXPECT_FALSE (undo.canUndo());

        // Alt-click on a node after that node was selected: nothing, and no gesture left open.
        drag (editor, { 110, 60 }, {});
        drag (editor, { 110, 60 }, {}, alt);
        EXPECT_EQ (y1.begins, y1.ends);
        EXPECT_EQ (envelope.getNodeCurve (1), -1.0f);
    });
}

TEST_F (EnvelopeEditorTest, DoubleClicksAddAndRemoveNodesWithBalancedGestures)
{
    withEditor ([this] (EnvelopeComponent& editor) {
        GestureCounter y1 (*parameters().getYParameter (1)), y0 (*parameters().getYParameter (0));

        // (110, 60) is node 1, an inner node, so it is removed.
        doubleClick (editor, { 110, 60 });
        EXPECT_EQ (envelope.getNumNodes(), 2) << "an inner node is removed";
        EXPECT_EQ (y1.begins, y1.ends) << "gestures of the removed node's press are closed";

        // (160, 30) maps to x = 150 / 200 = 0.75 and y = 1 - 20 / 100 = 0.8, added straight, with
        // curve 0.
        doubleClick (editor, { 160, 30 });
        ASSERT_EQ (envelope.getNumNodes(), 3) << "empty space adds a node";
        EXPECT_FLOAT_EQ (envelope.getNodeX (1), 0.75f);
        EXPECT_FLOAT_EQ (envelope.getNodeY (1), 0.8f);
        EXPECT_EQ (envelope.getNodeCurve (1), 0.0f);

        // Node 0 is not removed; the double click adds a node instead, as it does on the last node
        // too.
        doubleClick (editor, { 10, 90 });
        EXPECT_EQ (envelope.getNumNodes(), 4) << "the first node is never removed: a node is added";
        doubleClick (editor, { 210, 70 });
        EXPECT_EQ (envelope.getNumNodes(), 5) << "nor the last";
        EXPECT_EQ (y0.begins, y0.ends);

        // One undo takes back only the last added node.
        undo.undo();
        EXPECT_EQ (envelope.getNumNodes(), 4);
    });
}

TEST_F (EnvelopeEditorTest, ANodeListChangeMidDragEndsOnlyTheGesturesThatBegan)
{
    withEditor ([this] (EnvelopeComponent& editor) {
        GestureCounter x1 (*parameters().getXParameter (1)), x2 (*parameters().getXParameter (2));

        // Node 1 is pressed; then it is removed from under the editor and the editor is told. The
        // drag and release must not begin gestures on node 2's parameters, and the gestures begun
        // for node 1 must still be ended.
        move (editor, { 110, 60 });
        editor.mouseDown (mouseEvent (editor, { 110, 60 }, left, { 110, 60 }));
        envelope.removeNode (1);
        editor.envelopeChanged (&envelope);
        editor.mouseDrag (mouseEvent (editor, { 130, 50 }, left, { 110, 60 }, 1, true));
        editor.mouseUp (mouseEvent (editor, { 130, 50 }, {}, { 110, 60 }, 1, true));

        EXPECT_EQ (x1.begins, 1);
        EXPECT_EQ (x1.ends, 1);
        EXPECT_EQ (x2.begins + x2.ends, 0);
    });
}

TEST_F (EnvelopeEditorTest, PitchTextsLabelsAndSemitoneSnapping)
{
    auto& pitch = processor.getSubPitchEnvelope();
    // The pitch envelope runs from y 0 to 1.
    pitch.resetNodes (0.0f, 1.0f);

    TestEnvironment::runOnMessageThread ([&] {
        PitchEnvelopeComponent editor (pitch, processor.getEnvelopeParameters (pitch), &undo);
        editor.setSize (220, 120);
        editor.setValueRange (20.0f, 20000.0f);
        // The inverse of the 20 Hz to 20 kHz exponential map: 20 Hz gives 0, 20 kHz gives 1 and
        // 440 Hz gives log 22 / log 1000, about 0.447.
        const auto yFor = [] (double hz) { return (float) (std::log (hz / 20.0) / std::log (1000.0)); };

        const struct
        {
            double hz;
            const char* label;
        } labels[] = {
            { 440.0, "A4 / 440Hz" },
            { 20.0, "D#0 / 20Hz" },
            { 1500.0, "F#6 / 1.500kHz" },
            { 20000.0, "D#10 / 20.000kHz" },
        };
        for (auto c : labels)
            EXPECT_EQ (editor.getNodeLabelText (yFor (c.hz)), c.label);

        editor.setSnapToSemitones (true);
        // Each target becomes a drag end 0.6 px per unit above y 110, e.g. 130 -> 110 - 78 = 32
        // px.
        for (int target : { 130, 171, 200, 250 })
        {
            drag (editor, { 10, 110 }, { { 20, 110.0f - (float) target * 0.6f } });
            const auto f = exponentialMap (pitch.getNodeY (0), 20.0f, 20000.0f);
            const auto semitones = 12.0 * std::log (f / 440.0) / std::log (2.0);
            // With snapping on, the frequency is within 0.01 of a whole number of semitones from
            // 440 Hz.
            EXPECT_NEAR (semitones, std::round (semitones), 0.01) << f;
        }

        editor.setSnapToSemitones (false);
        // With snapping off, a drag to y 50 is expected to stop between semitones.
        drag (editor, { 10, 110 }, { { 10, 50 } });
        const auto f = exponentialMap (pitch.getNodeY (0), 20.0f, 20000.0f);
        const auto semitones = 12.0 * std::log (f / 440.0) / std::log (2.0);
        EXPECT_GT (std::abs (semitones - std::round (semitones)), 0.01) << "lands anywhere";

        // Without a positive range there is nothing to snap to, and no NaN is stored.
        editor.setSnapToSemitones (true);
        editor.setValueRange (0.0f, 1.0f);
        // With a lower bound of 0, snapValue gives back 0.3 unchanged.
        EXPECT_EQ (editor.snapValue (0.3f), 0.3f);
        drag (editor, { 10, 50 }, { { 10, 40 } });
        // The drag stores a finite y even with snapping on over this range.
        EXPECT_TRUE (std::isfinite (pitch.getNodeY (0)));
    });
}

TEST_F (EnvelopeEditorTest, NodesAndLabelsStayInsideAndApart)
{
    // Nodes crowded at the top left, as a fast pitch drop draws them, and nodes on every corner.
    const std::vector<std::pair<float, float>> layouts[] = {
        { { 0.0f, 1.0f }, { 0.01f, 0.95f }, { 0.03f, 0.6f }, { 0.06f, 0.55f }, { 0.08f, 0.5f }, { 0.5f, 0.1f }, { 1.0f, 0.0f } },
        { { 0.0f, 0.0f }, { 0.02f, 1.0f }, { 0.98f, 1.0f }, { 1.0f, 0.0f } },
        { { 0.0f, 0.5f }, { 0.3f, 0.52f }, { 0.31f, 0.5f }, { 0.32f, 0.48f }, { 1.0f, 0.5f } },
    };
    // The display size at 100 % and 200 %, and the fixture's small 220 x 120 editor.
    const struct
    {
        int w, h;
        float scale;
    } sizes[] = { { 745, 364, 1.0f }, { 1490, 728, 2.0f }, { 220, 120, 1.0f } };

    TestEnvironment::runOnMessageThread ([&] {
        ThudLookAndFeel lf;

        for (auto size : sizes)
        {
            for (const auto& layout : layouts)
            {
                // resetNodes takes the end nodes' y; only the inner nodes are added with their x.
                envelope.resetNodes (layout.front().second, layout.back().second);
                for (size_t i = 1; i + 1 < layout.size(); ++i)
                    envelope.addNode (layout[i].first, layout[i].second, 0.0f);

                // A new editor for every layout and size; scale is set on lf before it is
                // attached.
                EnvelopeComponent editor (envelope, processor.getEnvelopeParameters (envelope), &undo);
                lf.scale = size.scale;
                editor.setLookAndFeel (&lf);
                editor.setSize (size.w, size.h);
                editor.setValueRange (0.0f, 1.0f);
                editor.setShowNodeLabels (true);

                SCOPED_TRACE (juce::String (size.w) + " wide, " + juce::String (layout.size()) + " nodes");
                const auto area = editor.getLocalBounds().toFloat();
                const auto r = editor.getNodeRadius();
                // The ring radius is 10 px times the look-and-feel scale.
                EXPECT_FLOAT_EQ (r, 10.0f * size.scale);

                juce::Array<juce::Rectangle<float>> rings;
                for (int i = 0; i < envelope.getNumNodes(); ++i)
                {
                    const auto p = editor.nodeToPixels (envelope.getNodeX (i), envelope.getNodeY (i));
                    rings.add ({ p.x - r, p.y - r, 2.0f * r, 2.0f * r });
                    // Every ring lies whole inside the bounds, even for nodes on the corners.
                    EXPECT_TRUE (area.contains (rings.getLast())) << "ring " << i;
                    // pixelsToNode undoes nodeToPixels to within 1e-5.
                    EXPECT_LT (editor.pixelsToNode (p).getDistanceFrom ({ envelope.getNodeX (i), envelope.getNodeY (i) }), 1e-5f);
                }

                const auto boxes = editor.getNodeLabelBoxes();
                ASSERT_EQ (boxes.size(), envelope.getNumNodes());
                for (int i = 0; i < boxes.size(); ++i)
                {
                    EXPECT_TRUE (area.contains (boxes[i])) << "label " << i;
                    // Each box is at least as wide as its text in the label font, less 0.01 for
                    // rounding.
                    EXPECT_GE (boxes[i].getWidth(), editor.getNodeLabelFont().getStringWidthFloat (editor.getNodeLabelText (envelope.getNodeY (i))) - 0.01f);
                    for (int j = 0; j < boxes.size(); ++j)
                    {
                        if (j == i)
                            continue;
                        // Only other nodes' rings are checked here; the j == i skip also leaves
                        // out a label's own ring.
                        EXPECT_FALSE (boxes[i].intersects (boxes[j])) << "labels " << i << " and " << j;
                        EXPECT_FALSE (boxes[i].intersects (rings[j])) << "label " << i << " on node " << j;
                    }
                }

                // Detached before the editor goes out of scope at the end of this iteration.
                editor.setLookAndFeel (nullptr);
            }
        }
    });
}

TEST_F (EnvelopeEditorTest, ANodeIsHighlightedOnlyWhileHoveredOrDragged)
{
    withEditor ([this] (EnvelopeComponent& editor) {
        editor.setShowNodeLabels (true);
        // The indices of every node the editor reports as highlighted.
        auto highlighted = [&] {
            juce::Array<int> nodes;
            for (int i = 0; i < envelope.getNumNodes(); ++i)
                if (editor.isNodeHighlighted (i))
                    nodes.add (i);
            return nodes;
        };
        // True when a near-opaque pixel (alpha above 200) is within 24, summed over red, green and
        // blue, of the highlight colour.
        auto highlightPainted = [&] {
            const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
            const auto colour = editor.getHighlightColour();
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (const auto c = image.getPixelAt (x, y);
                        c.getAlpha() > 200 && std::abs (c.getRed() - colour.getRed()) + std::abs (c.getGreen() - colour.getGreen()) + std::abs (c.getBlue() - colour.getBlue()) < 24)
                        return true;
            return false;
        };
        // first holds node 1 and last node 2, the two nodes hovered or dragged below.
        const juce::Array<int> none, first { 1 }, last { 2 };

        EXPECT_EQ (highlighted(), none) << "freshly built";
        EXPECT_FALSE (highlightPainted()) << "no ring and no label in the highlight colour";

        move (editor, { 110, 60 });
        EXPECT_EQ (highlighted(), first);
        EXPECT_TRUE (highlightPainted());
        // The exit point, x 300, is outside the 220 px editor.
        editor.mouseExit (mouseEvent (editor, { 300, 60 }, {}));
        EXPECT_EQ (highlighted(), none) << "the mouse left";

        // A press on the last node, dragged away from it: highlighted until released.
        editor.mouseDown (mouseEvent (editor, { 210, 70 }, left, { 210, 70 }));
        editor.mouseDrag (mouseEvent (editor, { 210, 100 }, left, { 210, 70 }, 1, true));
        editor.mouseDrag (mouseEvent (editor, { 210, 40 }, left, { 210, 70 }, 1, true));
        EXPECT_EQ (highlighted(), last) << "while dragged";
        editor.mouseUp (mouseEvent (editor, { 210, 40 }, {}, { 210, 70 }, 1, true));
        EXPECT_EQ (highlighted(), none) << "released away from it";
        // Release ends the highlight but node 2 stays selected.
        EXPECT_EQ (editor.getSelectedNode(), 2) << "still the node a zoom centres on";

        // A preset load while the mouse is elsewhere (headless, the mouse is over nothing).
        move (editor, { 110, 60 });
        envelope.resetNodes (0.9f, 0.1f);
        envelope.addNode (0.4f, 0.6f, 0.3f);
        editor.envelopeChanged (&envelope);
        EXPECT_EQ (highlighted(), none) << "after a load";
        EXPECT_FALSE (highlightPainted());
    });
}

// A label stays readable where the waveform behind the editor has the highlight's blue:
// hovered or at rest, its text stands out from a plate that stands out from the waveform.
TEST_F (EnvelopeEditorTest, LabelsReadOverAWaveformOfTheHighlightsColour)
{
    withEditor ([this] (EnvelopeComponent& editor) {
        // An opaque parent holding a child filled with the highlight colour, with the editor on
        // top, so a snapshot shows labels over that fill.
        juce::Component display;
        display.setSize (editor.getWidth(), editor.getHeight());
        display.setOpaque (true);
        struct Waveform : public juce::Component
        {
            void paint (juce::Graphics& g) override { g.fillAll (colour); }
            juce::Colour colour;
        } waveform;
        waveform.colour = editor.getHighlightColour();
        waveform.setBounds (display.getLocalBounds());
        display.addAndMakeVisible (waveform);
        display.addAndMakeVisible (editor);
        editor.setShowNodeLabels (true);

        for (const bool hovered : { false, true })
        {
            SCOPED_TRACE (hovered ? "hovered" : "at rest");
            // The hovered round is over node 1; the rest round is at (60, 115) on segment 0, over
            // no node.
            move (editor, hovered ? juce::Point<float> (110, 60) : juce::Point<float> (60, 115));
            ASSERT_EQ (editor.isNodeHighlighted (1), hovered);

            // Node 1's label box, rounded out to whole pixels for the snapshot.
            const auto box = editor.getNodeLabelBoxes()[1].getSmallestIntegerContainer();
            const auto image = display.createComponentSnapshot (box, true, 1.0f);
            // The commonest colour is taken as the plate; the text colour is the pixel with the
            // most contrast against it.
            const auto plate = commonestColour (image);
            auto text = plate;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (const auto c = image.getPixelAt (x, y); contrast (c, plate) > contrast (text, plate))
                        text = c;

            EXPECT_GE (contrast (text, plate), 4.5) << "text " << text.toString() << " on " << plate.toString();
            EXPECT_GE (contrast (plate, waveform.colour), 3.0) << "plate " << plate.toString();
        }
        // Taken out of display, which is destroyed first when this lambda returns, while the
        // editor outlives it.
        display.removeChildComponent (&editor);
    });
}

// The sub's curves of every factory preset, at the display's size at 100 % and 200 %:
// the labels keep off each other, off the rings and off the curve.
TEST_F (EnvelopeEditorTest, FactoryCurvesGetLabelsClearOfEachOtherAndOfTheCurve)
{
    // The display size at 100 % and at 200 %.
    const struct
    {
        int w, h;
        float scale;
    } sizes[] = { { 674, 317, 1.0f }, { 1348, 634, 2.0f } };

    auto& pitchEnvelope = processor.getSubPitchEnvelope();

    TestEnvironment::runOnMessageThread ([&] {
        ThudLookAndFeel lf;

        for (auto preset = FactoryPresetTable::begin(); preset != FactoryPresetTable::end(); ++preset)
        {
            for (const bool isPitch : { true, false })
            {
                auto& target = isPitch ? pitchEnvelope : envelope;
                const auto nodes = isPitch ? preset->shape.pitchNodes() : preset->shape.ampNodes();
                // resetNodes takes only the end values; the inner nodes are added, then every
                // node's curve, the ends included, is set from the preset.
                target.resetNodes (nodes.front().y, nodes.back().y);
                for (size_t i = 1; i + 1 < nodes.size(); ++i)
                    target.addNode (nodes[i].x, nodes[i].y, nodes[i].curve);
                for (int i = 0; i < target.getNumNodes(); ++i)
                    target.setNodeCurve (i, nodes[(size_t) i].curve);

                std::unique_ptr<EnvelopeComponent> editor;
                // No parameters and no undo manager: only the label layout is checked.
                if (isPitch)
                    editor = std::make_unique<PitchEnvelopeComponent> (target, nullptr, nullptr);
                else
                    editor = std::make_unique<EnvelopeComponent> (target, nullptr, nullptr);
                editor->setLookAndFeel (&lf);
                editor->setShowNodeLabels (true);
                // Pitch runs from 20 Hz to the preset's own top; amplitude from 0 to 1.
                editor->setValueRange (isPitch ? 20.0f : 0.0f, isPitch ? preset->shape.maxPitch() : 1.0f);

                for (auto size : sizes)
                {
                    SCOPED_TRACE (juce::String (preset->path) + (isPitch ? ", pitch" : ", amplitude") + " at " + juce::String (size.scale));
                    lf.scale = size.scale;
                    editor->setSize (size.w, size.h);
                    // Called directly so the label layout is computed with the scale just set.
                    editor->resized();

                    const auto all = target.getNodes();
                    const auto r = editor->getNodeRadius();
                    const auto boxes = editor->getNodeLabelBoxes();
                    ASSERT_EQ (boxes.size(), (int) all.size());

                    for (int i = 0; i < boxes.size(); ++i)
                    {
                        EXPECT_TRUE (editor->getLocalBounds().toFloat().contains (boxes[i])) << "label " << i;
                        for (int j = 0; j < boxes.size(); ++j)
                        {
                            const auto p = editor->nodeToPixels (all[(size_t) j].x, all[(size_t) j].y);
                            // Unlike the earlier test, a label must also keep off its own node's
                            // ring.
                            EXPECT_FALSE (boxes[i].intersects (juce::Rectangle<float> (p.x - r, p.y - r, 2.0f * r, 2.0f * r))) << "label " << i << " on node " << j;
                            EXPECT_TRUE (j == i || ! boxes[i].intersects (boxes[j])) << "labels " << i << " and " << j;
                        }
                        for (int s = 0; s + 1 < (int) all.size(); ++s)
                        {
                            // Each segment is flattened into lines within 0.5 px; ASSERT stops at
                            // the first line a label crosses.
                            const auto segment = editor->getSegmentPath (all, s);
                            for (juce::PathFlatteningIterator it (segment, {}, 0.5f); it.next();)
                                ASSERT_FALSE (boxes[i].intersects (juce::Line<float> (it.x1, it.y1, it.x2, it.y2)))
                                    << "label " << i << " on segment " << s;
                        }
                    }
                }

                editor->setLookAndFeel (nullptr);
            }
        }
    });
}

TEST_F (EnvelopeEditorTest, LabelsPaintAboveTheNodeWhereThereIsRoom)
{
    withEditor ([this] (EnvelopeComponent& editor) {
        editor.setShowNodeLabels (true);
        // Values are shown with two decimals.
        EXPECT_EQ (editor.getValueText (0.5f), "0.50");
        // Node 2 goes to the top right, at (210, 10), where a label has no room above.
        envelope.setNodeY (2, 1.0f);

        const auto boxes = editor.getNodeLabelBoxes();
        // Node 1 is at y 60, so its label bottom is 60 - 10 (ring radius) - 5 = 45.
        EXPECT_FLOAT_EQ (boxes[1].getBottom(), 60.0f - 10.0f - 5.0f) << "the middle node's label sits above it";
        // Node 2's ring reaches down to y 20, so a label below it starts lower than that.
        EXPECT_GT (boxes[2].getY(), 10.0f + 10.0f) << "the top right node's label goes below it";
        EXPECT_FLOAT_EQ (boxes[2].getRight(), 220.0f) << "flush with the right edge";

        // A transparent image, so any alpha above 0 is something the editor painted.
        juce::Image image (juce::Image::ARGB, 220, 120, true);
        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);

        bool labelPainted = false;
        const auto box = boxes[2].toNearestInt();
        for (int x = box.getX(); x < box.getRight(); ++x)
            for (int y = box.getY(); y < box.getBottom(); ++y)
                labelPainted = labelPainted || image.getPixelAt (x, y).getAlpha() > 0;
        EXPECT_TRUE (labelPainted);
        EXPECT_GT (image.getPixelAt (110, 60).getAlpha(), 0) << "the node's dot";
        // Node 0 is at (10, 90) with radius 10, so its ring spans x 0 to 20 and covers pixel (1,
        // 90).
        EXPECT_GT (image.getPixelAt (1, 90).getAlpha(), 0) << "the first node's ring, whole inside the left edge";
    });
}
