/*
 * Checks the frame that wraps an envelope editor: its zoom and scrolling, the bar and beat grid,
 * the time and value readout, the frequency labels, and the sub-wave overlay it borrows while
 * shown. Each test builds a processor, an EnvelopeComponent over one of its envelopes, and a
 * ThudDisplayEnvComp around that editor. Components are created, used and destroyed inside
 * TestEnvironment::runOnMessageThread. Results are read through the frame's getters, its viewport
 * and scroll bar, or by painting into an image.
 */
#include <gtest/gtest.h>

#include "GUI/editor/displays/PitchEnvelopeComponent.h"
#include "GUI/editor/displays/ThudDisplayEnvComp.h"
#include "GUI/editor/displays/ThudSubWaveDisplay.h"
#include "GUI/kit/KitTestSupport.h"
#include "engine/ThudSub.h"
#include "engine/ThudSynth.h"
#include "processor/Thud2AudioProcessor.h"

using namespace thud::test;

namespace
{
// Frame size used by every test; axis is the width the frame keeps to the left of the editor and
// stripHeight the height it keeps below it, so an unzoomed editor is 745 - 71 = 674 by 364 - 47 =
// 317 pixels.
constexpr int frameWidth = 745, frameHeight = 364, axis = 71, stripHeight = 47;

struct FrameTest : public ::testing::Test
{
    Thud2AudioProcessor processor;
    // Bound to the processor's sub amplitude envelope, so every edit in SetUp and the tests goes
    // to the processor's own envelope.
    ThudEnvelope& envelope = processor.getSubAmpEnvelope();

    void SetUp() override
    {
        envelope.resetNodes (0.2f, 0.4f);
        // Adds the node at (0.5, 0.5) that the zoom test selects by clicking on it.
        envelope.addNode (0.5f, 0.5f, 0.0f);
    }

    /** Runs fn with an amplitude editor in a frame of the editor's size. */
    void withFrame (std::function<void (ThudDisplayEnvComp&, EnvelopeComponent&)> fn)
    {
        // Editor and frame are locals of the message-thread lambda, so fn must not keep references
        // to them after it returns.
        TestEnvironment::runOnMessageThread ([&] {
            EnvelopeComponent editor (envelope, processor.getEnvelopeParameters (envelope), &processor.getUndoManager());
            ThudDisplayEnvComp frame (editor, nullptr);
            frame.setSize (frameWidth, frameHeight);
            fn (frame, editor);
        });
    }

    // Returns at the first pixel with any alpha; an empty area has nothing to visit and gives
    // false.
    static bool anyInk (const juce::Image& image, juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    return true;
        return false;
    }
};
}

TEST_F (FrameTest, StartsUnzoomedAtTheTopLeftAndZoomingCentresTheSelectedNode)
{
    withFrame ([] (ThudDisplayEnvComp& frame, EnvelopeComponent& editor) {
        EXPECT_EQ (frame.getViewport().getViewPosition(), juce::Point<int> (0, 0));
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, frameWidth - axis, frameHeight - stripHeight));
        EXPECT_EQ (frame.getHorizontalScrollBar().getCurrentRange(), frame.getHorizontalScrollBar().getRangeLimit());
        EXPECT_FLOAT_EQ (frame.getVisibleLeft(), 0.0f);
        EXPECT_FLOAT_EQ (frame.getVisibleRight(), 1.0f);
        EXPECT_EQ (editor.getRangeMin(), 0.0f);
        EXPECT_EQ (editor.getRangeMax(), 1.0f);

        // Select the middle node, then zoom in four times in both directions.
        const auto node = editor.nodeToPixels (0.5f, 0.5f);
        // A left press and release on the node selects it, and the zoom that follows centres the
        // view on the selected node.
        editor.mouseDown (mouseEvent (editor, node, juce::ModifierKeys::leftButtonModifier, node));
        editor.mouseUp (mouseEvent (editor, node, {}, node));
        frame.setZoom (4.0f, 4.0f);

        // The editor grows with the zoom factor: 4 × 674 = 2696 pixels wide.
        EXPECT_EQ (editor.getWidth(), 4 * (frameWidth - axis));
        const auto view = frame.getViewport().getViewArea();
        const auto zoomedNode = editor.nodeToPixels (0.5f, 0.5f);
        // The node is found in pixels again after the zoom, because its position changed with the
        // editor's width.
        EXPECT_NEAR ((float) view.getCentreX(), zoomedNode.x, 10.0f);
        EXPECT_TRUE (view.toFloat().contains (zoomedNode));
        // At a zoom of 4 the view spans a quarter of the time axis.
        EXPECT_NEAR (frame.getVisibleRight() - frame.getVisibleLeft(), 0.25f, 0.01f);
        EXPECT_LT (frame.getHorizontalScrollBar().getCurrentRangeSize(), frame.getHorizontalScrollBar().getRangeLimit().getLength());

        // Zooming back to 1 puts the view at the origin again.
        frame.setZoom (1.0f, 1.0f);
        EXPECT_EQ (frame.getViewport().getViewPosition(), juce::Point<int> (0, 0));

        // Scrolling through the frame's own bar moves the view.
        frame.setZoom (2.0f, 1.0f);
        // Synchronous notification, so the viewport has moved by the time the next line reads it.
        frame.getHorizontalScrollBar().setCurrentRangeStart (100.0, juce::sendNotificationSync);
        EXPECT_EQ (frame.getViewport().getViewPosition().x, 100);
    });
}

TEST_F (FrameTest, ZoomerStepsToWholeHundredsWithinLimits)
{
    // Each case is a slider value, the step direction and the value expected; together the cases
    // pin the stepping down to 100 and up to 5000, including what happens at those limits.
    const struct
    {
        double value;
        bool up;
        double result;
    } cases[] = {
        { 150, true, 200 },
        { 150, false, 100 },
        { 100, false, 100 },
        { 5000, true, 5000 },
        { 4950, true, 5000 },
        { 230, false, 100 },
    };
    for (auto c : cases)
        EXPECT_EQ (ThudZoomerComponent::steppedValue (c.value, c.up), c.result) << c.value;

    // Held outside the lambda so the test thread can poll the frame after the clicks, and
    // destroyed later on the message thread.
    std::unique_ptr<EnvelopeComponent> editor;
    std::unique_ptr<ThudDisplayEnvComp> frame;
    TestEnvironment::runOnMessageThread ([&] {
        editor = std::make_unique<EnvelopeComponent> (envelope, nullptr, nullptr);
        frame = std::make_unique<ThudDisplayEnvComp> (*editor, nullptr);
        frame->setSize (frameWidth, frameHeight);
        // The zoomer's slider is in percent, so 150 gives a factor of 1.5.
        frame->getHorizontalZoomer().getSlider().setValue (150.0, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (frame->getHorizontalZoom(), 1.5f) << "100 % is a factor of 1";
        // Plus from 150 should land on 200; minus on the vertical zoomer, which starts at 100,
        // should stay at 100.
        frame->getHorizontalZoomer().getPlusButton().triggerClick();
        frame->getVerticalZoomer().getMinusButton().triggerClick();
    });

    // Polled rather than read at once, so the clicks have time to take effect.
    EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return frame->getHorizontalZoom() == 2.0f; }));
    EXPECT_EQ (frame->getVerticalZoom(), 1.0f);
    EXPECT_EQ (frame->getVerticalZoomer().getSlider().getValue(), 100.0);

    // The frame is reset before the editor because it was built around the editor.
    TestEnvironment::runOnMessageThread ([&] { frame.reset(); editor.reset(); });
}

TEST_F (FrameTest, BarAndBeatGridFromTempoAndSignature)
{
    withFrame ([] (ThudDisplayEnvComp& frame, EnvelopeComponent&) {
        frame.setTimeRange (0.0f, 1.0f);
        // At 120 bpm in 4/4 a beat lasts 0.5 s, and the grid steps through quarters of a beat,
        // 0.125 s each.
        frame.setTempo (48000.0, 120.0, 4, 4);

        const auto& labels = frame.getGridLabels();
        ASSERT_EQ (labels.size(), 9) << "0 to 1 s in steps of 0.125 s, the point at 1 s included";
        // Labels count from 1: 1.2 is the second beat at 0.5 s, and 1.1.2 is the second step
        // inside the first beat.
        EXPECT_EQ (labels.joinIntoString (", "), "1.1, 1.1.2, 1.1.3, 1.1.4, 1.2, 1.2.2, 1.2.3, 1.2.4, 1.3");
        const auto& x = frame.getGridPositions();
        EXPECT_EQ (x[0], axis);
        // A grid point sits at axis plus its share of the editor width: 0.125 × 674 + 71 = 155.25,
        // rounded to 155.
        EXPECT_EQ (x[1], juce::roundToInt (0.125 * (frameWidth - axis) + axis));
        EXPECT_EQ (frame.getBeatPositions().size(), 3);
        // The three beat lines fall on every fourth grid point, so the second one is at 0.5 s, the
        // fifth point.
        EXPECT_EQ (frame.getBeatPositions()[1], x[4]);

        // No transport, or a signature of 0: no grid at all.
        for (auto [tempo, beats, steps] : { std::tuple { 0.0, 4, 4 }, { -5.0, 4, 4 }, { 120.0, 0, 4 }, { 120.0, 4, 0 } })
        {
            // A tempo of zero or below, or a zero in either part of the signature, must clear the
            // grid.
            frame.setTempo (48000.0, tempo, beats, steps);
            EXPECT_TRUE (frame.getGridPositions().isEmpty()) << tempo << " " << beats << "/" << steps;
        }

        frame.setTempo (48000.0, 1.0e9, 4, 1000);
        // A huge tempo with a fine signature would ask for an enormous number of points, and the
        // count is capped at maximumGridPoints.
        EXPECT_LE (frame.getGridPositions().size(), ThudDisplayEnvComp::maximumGridPoints);

        // Without a time range (before a hit length is known) there is nothing to walk.
        frame.setTempo (48000.0, 120.0, 4, 4);
        // An empty time range leaves nothing to walk, even with a valid tempo.
        frame.setTimeRange (0.0f, 0.0f);
        EXPECT_TRUE (frame.getGridPositions().isEmpty());
    });
}

TEST_F (FrameTest, ReadoutWarpsTimeLogarithmically)
{
    withFrame ([] (ThudDisplayEnvComp& frame, EnvelopeComponent& editor) {
        frame.setTimeRange (0.0f, 2.0f);
        const auto we = (float) editor.getWidth(), he = (float) editor.getHeight();

        EXPECT_EQ (frame.getReadoutText ({ 0.0f, 10.0f }), "0.000s / 1.00");
        // Half the width gives 0.229 s, 11.4 % of the 2 s range rather than half of it, so the
        // time axis is logarithmic; the value at half the height is linear, 0.50.
        EXPECT_EQ (frame.getReadoutText ({ we / 2.0f, he / 2.0f }), "0.229s / 0.50") << "11.4 % of the range: the middle node position";
        EXPECT_EQ (frame.getReadoutText ({ we, he }), "2.000s / 0.00");

        editor.mouseMove (mouseEvent (editor, { 0.0f, 10.0f }, {}));
        // The frame's readout follows a move over the editor, and mouseExit clears it.
        frame.mouseMove (mouseEvent (editor, { 0.0f, 10.0f }, {}));
        EXPECT_EQ (frame.getReadout(), "0.000s / 1.00");
        frame.mouseExit (mouseEvent (editor, { 0.0f, 10.0f }, {}));
        EXPECT_TRUE (frame.getReadout().isEmpty());
    });
}

TEST_F (FrameTest, FrequencyLabelsOnlyForTheVisiblePitchRange)
{
    withFrame ([this] (ThudDisplayEnvComp& amp, EnvelopeComponent&) {
        // An area inside the left axis strip that stays clear of the frame's bottom 90 pixels.
        const juce::Rectangle<int> axisLabels (15, 0, axis - 20, frameHeight - 90);
        // Calls paint only on the component itself, not on its children, so the image holds the
        // frame's own drawing without the editor.
        auto snapshot = [] (juce::Component& c) {
            juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
            juce::Graphics g (image);
            c.paint (g);
            return image;
        };

        EXPECT_FALSE (anyInk (snapshot (amp), axisLabels)) << "an amplitude frame labels no frequencies";

        PitchEnvelopeComponent pitchEditor (processor.getSubPitchEnvelope(), nullptr, nullptr);
        ThudDisplayEnvComp pitch (pitchEditor, nullptr);
        pitch.setSize (frameWidth, frameHeight);
        // The frame hands the new range on to its editor, as the next check shows.
        pitch.setValueRange (20.0f, 20000.0f);
        EXPECT_EQ (pitchEditor.getRangeMax(), 20000.0f);
        EXPECT_TRUE (anyInk (snapshot (pitch), axisLabels));
    });
}

TEST_F (FrameTest, ShowingAFrameMovesTheOverlayAndTheSubWaveFollowsTheView)
{
    processor.setRateAndBufferSizeDetails (48000.0, 512);

    TestEnvironment::runOnMessageThread ([this] {
        ThudSubWaveDisplay overlay (processor);
        // Both frames share a single overlay but wrap different editors.
        EnvelopeComponent first (envelope, nullptr, nullptr), second (processor.getSubPitchEnvelope(), nullptr, nullptr);
        {
            // The frames live in an inner scope, so they are destroyed before the overlay and
            // editors declared above them.
            ThudDisplayEnvComp a (first, &overlay), b (second, &overlay);
            a.setSize (frameWidth, frameHeight);
            b.setSize (frameWidth, frameHeight);

            // Showing a frame moves the overlay into that frame's magnifier, behind the editor, at
            // the editor's width of 674 pixels.
            a.setVisible (true);
            EXPECT_EQ (overlay.getParentComponent(), &a.getMagnifier());
            EXPECT_EQ (a.getMagnifier().getIndexOfChildComponent (&overlay), 0) << "behind the envelope editor";
            EXPECT_EQ (overlay.getWidth(), frameWidth - axis);

            // b is zoomed while hidden, so the overlay must pick up b's zoom when it moves over.
            b.setZoom (2.0f, 3.0f);
            a.setVisible (false);
            b.setVisible (true);
            EXPECT_EQ (overlay.getParentComponent(), &b.getMagnifier());
            EXPECT_EQ (overlay.getBounds(), second.getBounds()) << "the overlay takes the shown frame's zoom";

            // The outline is rebuilt for the current view only, so its bounds stay within the view
            // plus one pixel on each side.
            overlay.update();
            const auto view = b.getViewport().getViewArea();
            const auto bounds = overlay.getOutline().getBounds();
            EXPECT_GE (bounds.getX(), (float) view.getX() - 1.0f) << "only the visible part is built";
            EXPECT_LE (bounds.getRight(), (float) view.getRight() + 1.0f);
        }
        // Destroying the frames detaches the overlay and the editor from them.
        EXPECT_EQ (overlay.getParentComponent(), nullptr) << "the frame gives the overlay back";
        EXPECT_EQ (first.getParentComponent(), nullptr);
    });
}

TEST_F (FrameTest, UnchangedSettingsRebuildAndRepaintNothing)
{
    withFrame ([] (ThudDisplayEnvComp& frame, EnvelopeComponent&) {
        frame.setTimeRange (0.0f, 1.0f);
        frame.setTempo (48000.0, 120.0, 4, 4);
        frame.setValueRange (20.0f, 20000.0f);
        // Counting starts only once the first settings are in, so repeating identical settings
        // must give zero repaints.
        auto& repaints = RepaintCounter::attachTo (frame);

        frame.setTimeRange (0.0f, 1.0f);
        frame.setTempo (48000.0, 120.0, 4, 4);
        frame.setValueRange (20.0f, 20000.0f);
        EXPECT_EQ (repaints.count, 0);

        // Changing only the sample rate still counts as a change: one rebuild and one repaint.
        frame.setTempo (44100.0, 120.0, 4, 4);
        EXPECT_EQ (repaints.count, 1) << "a sample-rate change rebuilds the grid";
        frame.setTempo (44100.0, 120.0, 3, 4);
        EXPECT_EQ (repaints.count, 2);
        // In 3/4 at 120 bpm, 1 s is still the third beat of the first bar, so the ninth label
        // stays "1.3".
        EXPECT_EQ (frame.getGridLabels()[8], "1.3");
    });
}

TEST_F (FrameTest, TheSubWaveFollowsTheFramesVerticalZoomAndScrolling)
{
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    // Gives the sub's first partial a level of 1 before the overlay is built.
    processor.getSynth().getSound().getSub().setPartialLevel (0, 1.0f);
    // The wave follows the pitch and amplitude tables, which a new processor renders in the background.
    ASSERT_TRUE (TestEnvironment::waitUntil ([this] { return processor.getSubPitchEnvelope().isIdle()
                                                          && processor.getSubAmpEnvelope().isIdle(); }));

    TestEnvironment::runOnMessageThread ([this] {
        ThudSubWaveDisplay overlay (processor);
        EnvelopeComponent editor (processor.getSubPitchEnvelope(), nullptr, nullptr);
        ThudDisplayEnvComp frame (editor, &overlay);
        frame.setSize (frameWidth, frameHeight);
        frame.setVisible (true);
        overlay.update();
        const auto unzoomed = overlay.getOutline().getBounds();

        frame.setZoom (1.0f, 2.0f);
        // The overlay matches the zoomed editor height: 2 × 317 = 634 pixels.
        EXPECT_EQ (overlay.getHeight(), 2 * (frameHeight - stripHeight)) << "the display grows with the zoom";
        overlay.update();
        EXPECT_GT (overlay.getOutline().getBounds().getHeight(), unzoomed.getHeight() * 1.5f) << "and its outline with it";

        // A horizontal zoom of 3 makes the editor wider than the view, so there is room to scroll.
        frame.setZoom (3.0f, 1.0f);
        overlay.update();
        const auto before = overlay.getOutline().getBounds();
        // A scroll of 400 pixels; the outline rebuilt afterwards must start at the new view
        // position, within one pixel.
        frame.getHorizontalScrollBar().setCurrentRangeStart (400.0, juce::sendNotificationSync);
        overlay.update();
        EXPECT_NEAR (overlay.getOutline().getBounds().getX(), (float) frame.getViewport().getViewPositionX(), 1.0f);
        EXPECT_NE (overlay.getOutline().getBounds().getX(), before.getX()) << "scrolling rebuilds the visible part";
    });
}
