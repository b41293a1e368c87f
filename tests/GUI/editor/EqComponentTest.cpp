/*
 * Checks the equaliser panel and its graph against the processor's equaliser parameters and undo
 * manager. Before each test, the fixture sets all four bands to 0 dB, Q 1 and on, at 100, 500,
 * 3000 and 8000 Hz. It then clears the undo history and builds a 740 by 317 panel on the message
 * thread. The tests feed synthesised mouse events to the graph and strips, then check parameter
 * values, gesture begin and end counts, and that each action leaves exactly one undo step. Changes
 * that travel through queued messages are awaited with waitUntil and flushMessageThread before
 * anything is counted.
 */
#include <gtest/gtest.h>

#include "GUI/editor/EqComponent.h"
#include "GUI/kit/KitTestSupport.h"
#include "processor/EqParameters.h"
#include "processor/Thud2AudioProcessor.h"

using namespace thud::test;

namespace
{
using Mods = juce::ModifierKeys;

struct EqPanelTest : public ::testing::Test
{
    Thud2AudioProcessor processor;
    EqParameters& eq = processor.getEq();
    juce::UndoManager& undo = processor.getUndoManager();
    std::unique_ptr<EqComponent> panel;

    void SetUp() override
    {
        processor.getOutputChain().getEq().prepare (48000.0f);
        for (int b = 0; b < 4; ++b)
        {
            setReal (*eq.getGainParameter (b), 0.0f);
            setReal (*eq.getQParameter (b), 1.0f);
            eq.getBypassParameter (b)->setValueNotifyingHost (0.0f);
        }
        setReal (*eq.getFreqParameter (0), 100.0f);
        setReal (*eq.getFreqParameter (1), 500.0f);
        setReal (*eq.getFreqParameter (2), 3000.0f);
        setReal (*eq.getFreqParameter (3), 8000.0f);
        // The parameter writes above must not count as undo steps, because undoOnceRestores
        // insists that a test's action leaves exactly one.
        undo.clearUndoHistory();

        // The panel is built, sized and updated on the message thread, so that handles and strips
        // already reflect the parameters set above when a test starts.
        TestEnvironment::runOnMessageThread ([this] {
            panel = std::make_unique<EqComponent> (eq, &undo);
            panel->setSize (740, 317);
            panel->update();
            panel->getGraph().update();
        });
    }

    void TearDown() override
    {
        TestEnvironment::runOnMessageThread ([this] { panel.reset(); });
    }

    // Takes a value in the parameter's own units (Hz, dB, Q) and maps it through the parameter's
    // range to the normalised 0 to 1 value the host interface expects.
    static void setReal (PluginParameter& p, float real) { p.setValueNotifyingHost (p.convertTo0to1 (real)); }

    EqGraph& graph() { return panel->getGraph(); }

    /** Presses a band's handle and drags through offsets from it. */
    void dragHandle (int band, std::initializer_list<juce::Point<float>> offsets, Mods mods = Mods (Mods::leftButtonModifier))
    {
        auto& g = graph();
        g.update();
        const auto start = g.getHandle (band);
        // Hovering first is what selects the band. If the handle no longer sits at its computed
        // position, the assertion stops the drag before a press lands on nothing.
        g.mouseMove (mouseEvent (g, start, {}));
        ASSERT_EQ (g.getHoveredBand(), band);
        g.mouseDown (mouseEvent (g, start, mods, start));
        auto last = start;
        for (auto o : offsets)
        {
            // Offsets are from the pressed point, not cumulative, so { 0, -50 }, { 0, -200 } ends
            // 200 pixels above the handle.
            last = start + o;
            g.mouseDrag (mouseEvent (g, last, mods, start, 1, true));
        }
        g.mouseUp (mouseEvent (g, last, {}, start, 1, true));
    }

    /** A click through the button's own mouse handling, at once (triggerClick only posts one). */
    static void clickThroughMouse (juce::Component& button)
    {
        const auto centre = button.getLocalBounds().getCentre().toFloat();
        button.mouseDown (mouseEvent (button, centre, Mods (Mods::leftButtonModifier), centre));
        button.mouseUp (mouseEvent (button, centre, {}, centre, 1, false));
    }

    // Fails when there is nothing to undo, undoes a single step, runs the check, and then fails if
    // another step remains. An action recorded as several steps therefore fails here.
    void undoOnceRestores (std::function<void()> check)
    {
        ASSERT_TRUE (undo.canUndo());
        undo.undo();
        check();
        EXPECT_FALSE (undo.canUndo()) << "one undo step";
    }
};
}

TEST_F (EqPanelTest, GraphDragsStopAtTheLimitsAndAreOneStepWithOneGesturePair)
{
    TestEnvironment::runOnMessageThread ([this] {
        GestureCounter gain (*eq.getGainParameter (1)), freq (*eq.getFreqParameter (1));
        const auto w = (float) graph().getWidth();

        // Dragging 500 pixels up clamps the gain at 25 dB. With the 0 dB line at y 125, the handle
        // stops at y 20, which is 105 pixels for 25 dB (4.2 pixels per dB). The drag down stops
        // symmetrically at y 230.
        dragHandle (1, { { 0, -50 }, { 0, -200 }, { 0, -500 } });
        EXPECT_FLOAT_EQ (eq.getGainParameter (1)->getRealValue(), 25.0f);
        graph().update();
        EXPECT_FLOAT_EQ (graph().getHandle (1).y, 20.0f);
        EXPECT_EQ (gain.begins, 1);
        EXPECT_EQ (gain.ends, 1);
        undoOnceRestores ([this] { EXPECT_NEAR (eq.getGainParameter (1)->getRealValue(), 0.0f, 1e-4f); });

        dragHandle (1, { { 0, 300 }, { 0, 1000 } });
        EXPECT_FLOAT_EQ (eq.getGainParameter (1)->getRealValue(), -25.0f);
        graph().update();
        EXPECT_FLOAT_EQ (graph().getHandle (1).y, 230.0f);

        dragHandle (1, { { 2000, 0 } });
        // A drag of 2000 pixels right clamps the frequency at 20 kHz. The expected x puts it at
        // log(1000)/log(1200) of the width on the graph's logarithmic axis.
        EXPECT_NEAR (eq.getFreqParameter (1)->getRealValue(), 20000.0f, 1.0f);
        graph().update();
        EXPECT_NEAR (graph().getHandle (1).x, std::log (1000.0f) / std::log (1200.0f) * w, 0.5f);
        // Three drags give three gesture pairs on the frequency, even though the first two only
        // move vertically.
        EXPECT_EQ (freq.begins, 3);
        EXPECT_EQ (freq.ends, 3);
    });
}

TEST_F (EqPanelTest, DoubleClickResetsTheGainAndShiftDragsScaleQ)
{
    setReal (*eq.getGainParameter (2), 10.0f);

    TestEnvironment::runOnMessageThread ([this] {
        auto& g = graph();
        g.update();
        const auto handle = g.getHandle (2);
        const Mods left (Mods::leftButtonModifier);
        g.mouseMove (mouseEvent (g, handle, {}));
        g.mouseDown (mouseEvent (g, handle, left, handle));
        g.mouseUp (mouseEvent (g, handle, {}, handle));
        // The second press carries a click count of 2 and is followed by mouseDoubleClick,
        // matching the order JUCE delivers a double-click in.
        g.mouseDown (mouseEvent (g, handle, left, handle, 2));
        g.mouseDoubleClick (mouseEvent (g, handle, left, handle, 2));
        g.mouseUp (mouseEvent (g, handle, {}, handle, 2));
        EXPECT_EQ (eq.getGainParameter (2)->getRealValue(), 0.0f);
        g.update();
        EXPECT_FLOAT_EQ (g.getHandle (2).y, 125.0f) << "on the 0 dB line";

        const Mods shift (Mods::leftButtonModifier | Mods::shiftModifier);
        const struct
        {
            float from;
            float dy;
            float to;
        } cases[] = {
            { 1.0f, -1.0f, 1.5f },
            { 1.0f, -300.0f, 1.5f },
            { 1.0f, 4.0f, 0.75f },
            { 20.0f, -1.0f, 25.0f },
            { 0.12f, 1.0f, 0.1f },
        };
        for (auto c : cases)
        {
            setReal (*eq.getQParameter (2), c.from);
            dragHandle (2, { { 0, c.dy } }, shift);
            EXPECT_NEAR (eq.getQParameter (2)->getRealValue(), c.to, 1e-3f) << c.from << " " << c.dy;
        }

        // The loop leaves Q at 0.1, below what the strip displays.
        panel->update();
        EXPECT_EQ (panel->getStrip (2).getQ(), 0.5f) << "a Q below 0.5 shows as 0.5";
    });
}

TEST_F (EqPanelTest, ArrowsStepEachFieldAsOneUndoStepWithOneGesturePair)
{
    struct Case
    {
        int box;
        float before, after;
        PluginParameter* parameter;
    };
    const Case cases[] = {
        { 0, 1.0f, 1.001f, eq.getQParameter (1) },
        { 1, 500.0f, 501.0f, eq.getFreqParameter (1) },
        { 2, 0.0f, 0.1f, eq.getGainParameter (1) },
    };

    for (auto c : cases)
    {
        GestureCounter gestures (*c.parameter);
        TestEnvironment::runOnMessageThread ([&] {
            auto& strip = panel->getStrip (1);
            EqNumberBox* boxes[] = { &strip.getQBox(), &strip.getFrequencyBox(), &strip.getGainBox() };
            // triggerClick only posts the click, so the value is awaited below, and the queue is
            // flushed so the gesture's end is counted.
            boxes[c.box]->getRightArrow().triggerClick();
        });

        ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return std::abs (c.parameter->getRealValue() - c.after) < 1e-4f; }));
        TestEnvironment::flushMessageThread();
        EXPECT_EQ (gestures.begins, 1);
        EXPECT_EQ (gestures.ends, 1);
        undoOnceRestores ([&] { EXPECT_NEAR (c.parameter->getRealValue(), c.before, 1e-4f); });
    }
}

TEST_F (EqPanelTest, ABoxDragIsOneStepAndRewritesTheWholeBand)
{
    setReal (*eq.getQParameter (0), 0.2f);
    GestureCounter gain (*eq.getGainParameter (0)), q (*eq.getQParameter (0));

    TestEnvironment::runOnMessageThread ([this] {
        panel->update();
        auto& slider = panel->getStrip (0).getGainBox().getSlider();
        // A known size makes (30, 10) the slider's centre. The drag then rises 30 pixels past its
        // top.
        slider.setSize (60, 20);
        const juce::Point<float> from (30, 10);
        slider.mouseDown (mouseEvent (slider, from, Mods (Mods::leftButtonModifier), from));
        for (float y : { 5.0f, 0.0f, -10.0f, -20.0f })
            slider.mouseDrag (mouseEvent (slider, { 30.0f, y }, Mods (Mods::leftButtonModifier), from, 1, true));
        slider.mouseUp (mouseEvent (slider, { 30.0f, -20.0f }, {}, from, 1, true));
    });
    TestEnvironment::flushMessageThread();

    EXPECT_GT (eq.getGainParameter (0)->getRealValue(), 0.0f);
    // Q starts at 0.2, which the strip shows as 0.5. Writing the whole band from the strip
    // therefore moves it to 0.5, and one undo restores both parameters.
    EXPECT_NEAR (eq.getQParameter (0)->getRealValue(), 0.5f, 1e-4f) << "all four parameters are written from the strip";
    EXPECT_EQ (gain.begins, 1);
    EXPECT_EQ (gain.ends, 1);
    EXPECT_EQ (q.begins, 1);
    undoOnceRestores ([this] {
        EXPECT_NEAR (eq.getGainParameter (0)->getRealValue(), 0.0f, 1e-4f);
        EXPECT_NEAR (eq.getQParameter (0)->getRealValue(), 0.2f, 1e-4f);
    });
}

TEST_F (EqPanelTest, TheSwitchBypassesAndDisablesAndAutomationFollowsWithoutUndoSteps)
{
    TestEnvironment::runOnMessageThread ([this] { clickThroughMouse (panel->getStrip (3).getTextToggle()); });
    // The click's write reaches the parameter through a queued message, so it is awaited.
    ASSERT_TRUE (TestEnvironment::waitUntil ([this] { return eq.getBypassParameter (3)->isOn(); }));
    TestEnvironment::flushMessageThread();

    TestEnvironment::runOnMessageThread ([this] {
        auto& strip = panel->getStrip (3);
        EXPECT_TRUE (strip.isBandBypassed());
        EXPECT_FALSE (strip.getBandToggle().getToggleState());
        EXPECT_FALSE (strip.getGainBox().isEnabled());
        // Only the bypassed band's fields are disabled; band 2 stays editable.
        EXPECT_TRUE (panel->getStrip (2).getGainBox().isEnabled());
    });
    undoOnceRestores ([this] { EXPECT_FALSE (eq.getBypassParameter (3)->isOn()); });

    // Host automation: handle and field follow, no undo step appears.
    setReal (*eq.getFreqParameter (2), 1234.0f);
    ASSERT_TRUE (TestEnvironment::waitUntil ([this] {
        return std::abs (graph().getHandle (2).x - graph().frequencyToX (1234.0f)) < 0.01f
            && panel->getStrip (2).getFrequency() == 1234.0f;
    }));
    // The undo above emptied the history, so any step here would have come from the automation.
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (EqPanelTest, ARefreshBetweenAClickAndItsChangeMessageKeepsTheClick)
{
    // The panel's timer may fire after a click and before the strip's queued change message.
    TestEnvironment::runOnMessageThread ([this] {
        clickThroughMouse (panel->getStrip (3).getTextToggle());
        clickThroughMouse (panel->getStrip (1).getGainBox().getRightArrow());
        // Runs a refresh while the clicks' change messages are still queued. The strips must keep
        // the clicked state instead of reverting to the parameters, which have not been written
        // yet.
        panel->update();
        EXPECT_TRUE (panel->getStrip (3).isBandBypassed());
        EXPECT_FLOAT_EQ (panel->getStrip (1).getGainDb(), 0.1f);
    });

    ASSERT_TRUE (TestEnvironment::waitUntil ([this] {
        return eq.getBypassParameter (3)->isOn() && std::abs (eq.getGainParameter (1)->getRealValue() - 0.1f) < 1e-4f;
    }));
    TestEnvironment::flushMessageThread();

    // Written, the strips follow the parameters again.
    setReal (*eq.getGainParameter (1), -3.0f);
    eq.getBypassParameter (3)->setValueNotifyingHost (0.0f);
    TestEnvironment::runOnMessageThread ([this] {
        panel->update();
        EXPECT_FALSE (panel->getStrip (3).isBandBypassed());
        EXPECT_FLOAT_EQ (panel->getStrip (1).getGainDb(), -3.0f);
    });
}

TEST_F (EqPanelTest, PaintsABoostedBandAndNothingAbove22050Hz)
{
    setReal (*eq.getGainParameter (1), 12.0f);
    setReal (*eq.getFreqParameter (1), 1000.0f);
    setReal (*eq.getGainParameter (3), 20.0f);
    setReal (*eq.getFreqParameter (3), 5000.0f);

    TestEnvironment::runOnMessageThread ([this] {
        auto& g = graph();
        g.update();
        // The image starts fully transparent, so an alpha of 0 means nothing was drawn there.
        juce::Image image (juce::Image::ARGB, g.getWidth(), g.getHeight(), true);
        {
            juce::Graphics gr (image);
            g.paintEntireComponent (gr, false);
        }

        // The probe sits 15 pixels right of the 1 kHz boost's centre and 3 dB up, inside the
        // filled curve.
        const auto x1k = juce::roundToInt (g.frequencyToX (1000.0f)) + 15;
        const auto probe = image.getPixelAt (x1k, juce::roundToInt (g.gainToY (3.0f)));
        EXPECT_GT (probe.getAlpha(), 0) << "the boost is filled";
        EXPECT_GT (probe.getRed(), probe.getBlue());
        EXPECT_GT (probe.getGreen(), probe.getBlue()) << "in the band's yellow";
        EXPECT_EQ (image.getPixelAt (x1k, juce::roundToInt (g.gainToY (-5.0f))).getAlpha(), 0) << "nothing below the 0 dB line for a boost";

        const auto y = juce::roundToInt (g.gainToY (10.0f));
        EXPECT_GT (image.getPixelAt (juce::roundToInt (g.frequencyToX (15000.0f)), y).getAlpha(), 0);
        // The 10 dB row is drawn at 15 kHz, so the curve reaches there; every pixel past the 22050
        // Hz column on that row must be empty.
        for (int x = juce::roundToInt (g.frequencyToX (22050.0f)) + 1; x < g.getWidth(); ++x)
            EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x;
    });
}

TEST_F (EqPanelTest, SteadyParametersRepaintNothing)
{
    TestEnvironment::runOnMessageThread ([this] {
        // Three rounds of updates with unchanged parameters must repaint neither the graph nor the
        // gain box. One gain change must then repaint the graph exactly once.
        auto& graphRepaints = RepaintCounter::attachTo (graph());
        auto& stripRepaints = RepaintCounter::attachTo (panel->getStrip (1).getGainBox().getSlider());
        for (int i = 0; i < 3; ++i)
        {
            graph().update();
            panel->update();
        }
        EXPECT_EQ (graphRepaints.count, 0);
        EXPECT_EQ (stripRepaints.count, 0);

        setReal (*eq.getGainParameter (1), 3.0f);
        graph().update();
        panel->update();
        EXPECT_EQ (graphRepaints.count, 1);
        EXPECT_GE (stripRepaints.count, 1);
        EXPECT_FLOAT_EQ (panel->getStrip (1).getGainDb(), 3.0f);
    });
}
