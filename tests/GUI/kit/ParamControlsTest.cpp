/*
 * Tests the controls that bind JUCE widgets to plugin parameters: a slider, tab button groups, a
 * toggle button, a combo box and a multi-bar slider. Each test builds widgets on the ParamControls
 * fixture's parameters. It moves them with synthetic mouse events or widget setters, then checks
 * the parameter value, the gesture begin and end counts from GestureCounter, and the steps in the
 * shared undo manager. In the other direction, the parameter is changed and the widget follows
 * through syncFromParameter or syncFromParameters, or at once when componentVisibilityChanged
 * shows it. The combo box reacts to parameter changes itself and holds back changes made off the
 * message thread until that thread handles them.
 */
#include <gtest/gtest.h>

#include "GUI/kit/ParamButton.h"
#include "GUI/kit/ParamComboBox.h"
#include "GUI/kit/ParamSlider.h"
#include "GUI/kit/ParamTab.h"
#include "GUI/kit/ParamsMultiSlider.h"
#include "GUI/kit/ThudLookAndFeel.h"
#include "GUI/kit/KitTestSupport.h"
#include "parameters/BoolParameter.h"
#include "parameters/FloatParameter.h"
#include "parameters/IntParameter.h"
#include "support/ParameterOwnerProcessor.h"

#include <thread>

using namespace thud::test;

namespace
{
// The parameters are created against processor, which is declared first so it exists when their
// initialisers run. gain spans -60 to 6 dB, mode has integer steps 0 to 4, active is boolean and
// oneToThree steps from 1 to 3. setValue takes normalised values, so for mode 0.25 is step 1 and
// 0.75 is step 3.
struct ParamControls : public ::testing::Test
{
    ParameterOwnerProcessor processor;
    juce::UndoManager undo;
    FloatParameter* gain = PluginParameter::createFor<FloatParameter> (processor, "gain", "Gain", -60.0f, 6.0f, 0.0f, "dB");
    IntParameter* mode = PluginParameter::createFor<IntParameter> (processor, "mode", "Mode", 4, 0);
    BoolParameter* active = PluginParameter::createFor<BoolParameter> (processor, "active", "Active", false);
    SteppedParameter* oneToThree = PluginParameter::createFor<SteppedParameter> (processor, "range", 1, 3);
};

/** Presses at a point, drags through the given points and releases at the last. */
void drag (juce::Component& c, juce::Point<float> from, std::initializer_list<juce::Point<float>> through)
{
    // The press point doubles as the mouse-down position of every later event, so each drag is
    // measured from it.
    c.mouseDown (mouseEvent (c, from, juce::ModifierKeys::leftButtonModifier, from));
    auto last = from;

    for (auto p : through)
    {
        c.mouseDrag (mouseEvent (c, p, juce::ModifierKeys::leftButtonModifier, from, 1, true));
        last = p;
    }

    // Released at the last drag point, or at the press point when through is empty, with no
    // buttons held.
    c.mouseUp (mouseEvent (c, last, juce::ModifierKeys(), from, 1, true));
}
}

TEST_F (ParamControls, SliderDragIsOneUndoStepAndOneGesture)
{
    onMessageThread ([this] {
        GestureCounter gestures (*gain);
        ParamSlider knob (*gain, juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox, &undo);
        // Popup display is off, so the drag opens no value popup.
        knob.setPopupDisplayEnabled (false, false, nullptr);
        knob.setSize (40, 40);
        knob.componentVisibilityChanged();
        const auto before = gain->getValue();

        // An upward drag through several points, ending above the knob, raises the gain.
        drag (knob, { 20, 20 }, { { 20, 10 }, { 22, 0 }, { 30, -20 }, { 30, -40 } });

        EXPECT_GT (gain->getValue(), before);
        EXPECT_EQ (gestures.begins, 1);
        EXPECT_EQ (gestures.ends, 1);
        // One begin and one end with at least two changes: the whole drag is a single gesture
        // carrying several value changes.
        EXPECT_GE (gestures.changes, 2);
        EXPECT_TRUE (undo.canUndo());
        undo.undo();
        EXPECT_FLOAT_EQ (gain->getValue(), before) << "the whole drag is one step";
        EXPECT_FALSE (undo.canUndo());
    });
}

TEST_F (ParamControls, SliderFollowsAutomationWithoutUndoStepsAndIgnoresSubQuarterSteps)
{
    onMessageThread ([this] {
        ParamSlider fader (*gain, juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox, &undo);
        // setVisible followed by a direct componentVisibilityChanged call is what switches the
        // slider to following.
        fader.setVisible (true);
        fader.componentVisibilityChanged();
        EXPECT_TRUE (fader.isFollowing());

        gain->setValue (gain->convertTo0to1 (-12.0f));
        // gain is set to the normalised value for -12 dB; after the sync the slider shows the real
        // value -12.
        fader.syncFromParameter();
        EXPECT_NEAR (fader.getValue(), -12.0, 1.0e-4);

        auto* unit = PluginParameter::createFor<FloatParameter> (processor, "unit", "Unit", 0.0f, 1.0f, 0.5f);
        ParamSlider fine (*unit, juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox, &undo);
        fine.syncFromParameter();
        EXPECT_DOUBLE_EQ (fine.getValue(), 0.5);

        // With no interval, a change of 5e-7 is below the 1e-6 threshold, so the slider keeps 0.5;
        // the 5e-6 change below is above it and is followed.
        unit->setValue (0.5f + 5.0e-7f);
        fine.syncFromParameter();
        EXPECT_DOUBLE_EQ (fine.getValue(), 0.5) << "below 1e-6 a continuous slider stays";

        unit->setValue (0.5f + 5.0e-6f);
        fine.syncFromParameter();
        EXPECT_NEAR (fine.getValue(), 0.500005, 1.0e-7);

        // With a step of 0.1 a quarter step is the tolerance.
        fine.setInterval (0.1);
        fine.setValue (0.5, juce::dontSendNotification);
        // With interval 0.1 the tolerance is 0.025. 0.52 differs from 0.5 by 0.02 and is ignored;
        // 0.7 differs by 0.2 and is shown.
        const std::pair<float, double> cases[] = { { 0.52f, 0.5 }, { 0.7f, 0.7 } };

        for (const auto& [real, shown] : cases)
        {
            unit->setValue (real);
            fine.syncFromParameter();
            EXPECT_NEAR (fine.getValue(), shown, 1.0e-6) << real;
        }

        EXPECT_FALSE (undo.canUndo()) << "following makes no undo steps";
    });
}

TEST_F (ParamControls, SliderRightPressDoesNothingAndDoubleClickResetsAsOneStep)
{
    onMessageThread ([this] {
        GestureCounter gestures (*gain);
        ParamSlider knob (*gain, juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox, &undo);
        knob.setPopupDisplayEnabled (false, false, nullptr);
        knob.setSize (40, 40);

        gain->setValue (gain->convertTo0to1 (-30.0f));
        knob.syncFromParameter();

        const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
        // A right-button press and drag start no gesture and leave the knob at -30.
        knob.mouseDown (mouseEvent (knob, { 20, 20 }, right, { 20, 20 }));
        knob.mouseDrag (mouseEvent (knob, { 20, 0 }, right, { 20, 20 }, 1, true));
        knob.mouseUp (mouseEvent (knob, { 20, 0 }, juce::ModifierKeys(), { 20, 20 }, 1, true));
        EXPECT_EQ (gestures.begins, 0);
        EXPECT_NEAR (knob.getValue(), -30.0, 1.0e-4);

        // Alt+click does not reset.
        const juce::ModifierKeys alt (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
        knob.mouseDown (mouseEvent (knob, { 20, 20 }, alt, { 20, 20 }));
        knob.mouseUp (mouseEvent (knob, { 20, 20 }, juce::ModifierKeys::altModifier, { 20, 20 }));
        // An alt-click changes neither the value nor the undo history.
        EXPECT_NEAR (gain->getRealValue(), -30.0, 1.0e-3);
        EXPECT_FALSE (undo.canUndo());

        // A left double-click sets gain to its default as one undoable step; the undo below
        // returns it to -30.
        knob.mouseDoubleClick (mouseEvent (knob, { 20, 20 }, juce::ModifierKeys::leftButtonModifier, { 20, 20 }, 2));
        EXPECT_FLOAT_EQ (gain->getValue(), gain->getDefaultValue());
        undo.undo();
        EXPECT_NEAR (gain->getRealValue(), -30.0, 1.0e-3);
        EXPECT_FALSE (undo.canUndo()) << "the reset is one step";
    });
}

TEST_F (ParamControls, SliderStepsTextsAndShowing)
{
    onMessageThread ([this] {
        ParamSlider steps (*mode, juce::Slider::LinearBar, juce::Slider::NoTextBox, nullptr);
        // Interval 1 and maximum 4 come from the integer parameter.
        EXPECT_DOUBLE_EQ (steps.getInterval(), 1.0);
        EXPECT_DOUBLE_EQ (steps.getMaximum(), 4.0);

        mode->setTextForValue (2, "Tube");
        EXPECT_EQ (steps.getTextFromValue (2.0), juce::String ("Tube"));
        EXPECT_DOUBLE_EQ (steps.getValueFromText ("Tube"), 2.0);
        // Text lookup is case-sensitive: the unmatched "tube" gives 0, while "3" is read as a
        // number.
        EXPECT_DOUBLE_EQ (steps.getValueFromText ("tube"), 0.0) << "case-sensitive";
        EXPECT_DOUBLE_EQ (steps.getValueFromText ("3"), 3.0);

        ParamSlider onOff (*active, juce::Slider::LinearBar, juce::Slider::NoTextBox, nullptr);
        // The boolean parameter also gets interval 1.
        EXPECT_DOUBLE_EQ (onOff.getInterval(), 1.0);

        // A hidden slider does not follow; shown again it syncs at once.
        ParamSlider hidden (*gain, juce::Slider::LinearBar, juce::Slider::NoTextBox, nullptr);
        hidden.setVisible (false);
        hidden.componentVisibilityChanged();
        EXPECT_FALSE (hidden.isFollowing());
        gain->setValue (gain->convertTo0to1 (-6.0f));
        // While hidden, the parameter change to -6 dB is not shown; componentVisibilityChanged
        // then syncs it without waiting for a tick.
        EXPECT_NE (hidden.getValue(), -6.0);
        hidden.setVisible (true);
        hidden.componentVisibilityChanged();
        EXPECT_NEAR (hidden.getValue(), -6.0, 1.0e-4);
        EXPECT_TRUE (hidden.isFollowing());
    });
}

TEST_F (ParamControls, TabsWriteTheirStepAndFollowTheParameter)
{
    onMessageThread ([this] {
        juce::Component parent;
        juce::OwnedArray<juce::ToggleButton> owned;
        juce::Array<juce::Button*> buttons;

        for (int i = 0; i < 5; ++i)
        {
            buttons.add (owned.add (new juce::ToggleButton()));
            parent.addAndMakeVisible (owned.getLast());
        }

        // Five buttons, one for each step 0 to 4 of mode.
        ParamTab tabs (buttons, *mode, 7, &undo);
        buttons[3]->setToggleState (true, juce::sendNotificationSync);
        // Switching on button 3 writes step 3, normalised 3/4 = 0.75, as an undo step.
        EXPECT_FLOAT_EQ (mode->getValue(), 0.75f);
        EXPECT_TRUE (undo.canUndo());

        mode->setValue (0.25f);
        tabs.syncFromParameter();
        // 0.25 is step 1, so only button 1 is on.
        EXPECT_TRUE (buttons[1]->getToggleState());
        EXPECT_FALSE (buttons[3]->getToggleState());

        // A deleted button is skipped.
        owned.remove (1);
        // buttons still lists the deleted button, and syncing must pass over that entry.
        tabs.syncFromParameter();
        mode->setValue (1.0f);
        tabs.syncFromParameter();
        // Normalised 1.0 is step 4; after the removal, owned[3] is the fifth button, the one for
        // that step.
        EXPECT_TRUE (owned[3]->getToggleState());
    });
}

TEST_F (ParamControls, TabsOverARangeNotStartingAtZeroAndWithFewerButtons)
{
    onMessageThread ([this] {
        juce::Component parent;
        juce::OwnedArray<juce::ToggleButton> owned;
        juce::Array<juce::Button*> buttons;

        for (int i = 0; i < 3; ++i)
        {
            buttons.add (owned.add (new juce::ToggleButton()));
            parent.addAndMakeVisible (owned.getLast());
        }

        ParamTab range (buttons, *oneToThree, 3, nullptr);
        oneToThree->setValue (1.0f);   // real 3: the third button
        range.syncFromParameter();
        EXPECT_TRUE (buttons[2]->getToggleState());

        buttons[0]->setToggleState (true, juce::sendNotificationSync);
        // Button 0 writes the range's first real value, 1, so button indices are offset by the
        // minimum rather than counted from 0.
        EXPECT_FLOAT_EQ (oneToThree->getRealValue(), 1.0f);

        // Five steps, three buttons: a step without a button shows none and reaches nothing.
        ParamTab fewer (buttons, *mode, 4, nullptr);
        // Normalised 1.0 is step 4, which has no button among the three.
        mode->setValue (1.0f);
        fewer.syncFromParameter();
        EXPECT_TRUE (buttons[0]->getToggleState());
    });
}

TEST_F (ParamControls, ButtonWritesOneStepAndInvertedShowsOnAtZero)
{
    onMessageThread ([this] {
        GestureCounter gestures (*active);
        auto* toggle = new juce::ToggleButton();
        ParamButton normal ("activeButton", toggle, *active, &undo, false);
        normal.setVisible (true);
        normal.componentVisibilityChanged();
        EXPECT_TRUE (normal.isFollowing());

        toggle->setToggleState (true, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (active->getValue(), 1.0f);
        // Switching the toggle on writes 1.0 inside exactly one gesture, and undo restores 0.
        EXPECT_EQ (gestures.begins, 1);
        EXPECT_EQ (gestures.ends, 1);
        undo.undo();
        EXPECT_FLOAT_EQ (active->getValue(), 0.0f);

        auto* invertedToggle = new juce::ToggleButton();
        ParamButton inverted ("bypassButton", invertedToggle, *active, nullptr, true);
        inverted.syncFromParameter();
        EXPECT_TRUE (invertedToggle->getToggleState()) << "on while the parameter is 0";

        // The inverted toggle writes the opposite value: off writes 1 and on writes 0.
        invertedToggle->setToggleState (false, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (active->getValue(), 1.0f);
        invertedToggle->setToggleState (true, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (active->getValue(), 0.0f) << "switched on writes 0";
    });
}

TEST_F (ParamControls, ComboListsStepsByIdSoAnEmptyTextShiftsNothing)
{
    onMessageThread ([this] {
        mode->setTextForValue (0, "Soft");
        mode->setTextForValue (2, "Tube");
        mode->setTextForValue (3, "Tape");
        mode->setTextForValue (4, "Hard");   // step 1 has no text

        ParamComboBox combo ("distoTypeComboBox", *mode, &undo);
        auto& box = combo.getComboBox();
        // Item ids are step + 1, so the textless step 1 leaves a gap in the ids rather than
        // shifting them. There are four items with ids 1, 3, 4 and 5, and step 0 selects id 1.
        EXPECT_EQ (box.getNumItems(), 4);
        EXPECT_EQ (box.getItemId (1), 3);
        EXPECT_EQ (box.getSelectedId(), 1);

        GestureCounter gestures (*mode);
        // Id 4 is step 3, written in one gesture as an undo step.
        box.setSelectedId (4, juce::sendNotificationSync);   // "Tape"
        EXPECT_EQ (mode->getIntValue(), 3);
        EXPECT_EQ (gestures.begins, 1);
        EXPECT_TRUE (undo.canUndo());

        mode->setValue (1.0f);
        // On the message thread, a parameter change updates the box with no sync call; 1.0 is step
        // 4, "Hard".
        EXPECT_EQ (box.getText(), juce::String ("Hard"));

        mode->setValue (0.25f);   // step 1: no item
        // Step 1 has no item, so nothing is selected and the id is 0.
        EXPECT_EQ (box.getSelectedId(), 0);
    });
}

TEST_F (ParamControls, ComboTakesChangesFromOtherThreadsOnlyOnTheMessageThread)
{
    std::unique_ptr<ParamComboBox> combo;
    onMessageThread ([&] {
        for (int i = 0; i <= 4; ++i)
            mode->setTextForValue (i, "Item " + juce::String (i));

        combo = std::make_unique<ParamComboBox> ("combo", *mode, nullptr);
    });

    // A change from another thread leaves the box as it was and marks an update pending.
    // Normalised 0.5 is step 2, which later shows as id 3.
    std::thread audio ([this] { mode->setValue (0.5f); });
    audio.join();

    onMessageThread ([&] {
        EXPECT_EQ (combo->getComboBox().getSelectedId(), 1) << "not touched off the message thread";
        EXPECT_TRUE (combo->isUpdatePending());
    });

    // Polls until the message thread has applied the pending change, reading the box on that
    // thread each time.
    EXPECT_TRUE (TestEnvironment::waitUntil ([&] {
        int id = 0;
        TestEnvironment::runOnMessageThread ([&] { id = combo->getComboBox().getSelectedId(); });
        return id == 3;
    }));

    // A box deleted with an update pending leaves nothing behind.
    std::thread again ([this] { mode->setValue (1.0f); });
    again.join();
    // Deleting the box while an update is pending, flushing queued messages, then changing the
    // parameter again must touch no deleted box.
    onMessageThread ([&] { combo.reset(); });
    TestEnvironment::flushMessageThread();
    mode->setValue (0.0f);
}

TEST_F (ParamControls, ComboRefusesAContinuousParameter)
{
    onMessageThread ([this] {
        ParamComboBox combo ("continuous", *gain, nullptr);
        // A continuous parameter gets no items, and changing it afterwards must not fail.
        EXPECT_EQ (combo.getComboBox().getNumItems(), 0);
        gain->setValue (0.3f);
    });
}

TEST_F (ParamControls, MultiSliderEditsPerBarAndPicksUpAtItsFirstTick)
{
    onMessageThread ([this] {
        juce::Array<PluginParameter*> levels;
        juce::OwnedArray<GestureCounter> counters;

        for (int i = 0; i < 8; ++i)
        {
            levels.add (PluginParameter::createFor<FloatParameter> (processor, "level" + juce::String (i), "Level", 0.0f, 1.0f, 0.0f));
            counters.add (new GestureCounter (*levels.getLast()));
        }

        ParamsMultiSlider bars (levels, &undo);
        bars.setSize (160, 100);

        // As in MultiSliderComponent, 160 by 100 gives 20-pixel bars: y 10 at bar 1 is 0.9 and y
        // 50 at bar 5 is 0.5.
        drag (bars.getMultiSlider(), { 30, 10 }, { { 110, 50 } });

        // Bars 2 to 4 are filled in with 0.8, 0.7 and 0.6. The untouched bars 0, 6 and 7 stay at 0
        // with no gesture, and each edited bar gets exactly one begin and end.
        const float expected[] = { 0.0f, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.0f, 0.0f };

        for (int i = 0; i < 8; ++i)
        {
            EXPECT_NEAR (levels[i]->getValue(), expected[i], 1.0e-5) << i;
            EXPECT_EQ (counters[i]->begins.load(), expected[i] > 0.0f ? 1 : 0) << i;
            EXPECT_EQ (counters[i]->ends.load(), counters[i]->begins.load()) << i;
        }

        levels[7]->setValue (0.25f);
        bars.setVisible (true);
        // Unlike ParamSlider, showing the bars starts following without syncing, so bar 7 keeps 0
        // until syncFromParameters runs.
        bars.componentVisibilityChanged();
        EXPECT_TRUE (bars.isFollowing());
        EXPECT_DOUBLE_EQ (bars.getMultiSlider().getSlider (7)->getValue(), 0.0) << "no sync before the first tick";
        bars.syncFromParameters();
        EXPECT_DOUBLE_EQ (bars.getMultiSlider().getSlider (7)->getValue(), 0.25);
    });
}

TEST_F (ParamControls, SteadyParametersRepaintNothing)
{
    onMessageThread ([this] {
        ParamSlider knob (*gain, juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox, nullptr);
        knob.setSize (40, 40);
        knob.syncFromParameter();
        // The counter is attached after the first sync, so only repaints from the ticks are
        // counted.
        auto& knobPaints = RepaintCounter::attachTo (knob);

        juce::Array<PluginParameter*> levels;
        for (int i = 0; i < 8; ++i)
            levels.add (PluginParameter::createFor<FloatParameter> (processor, "bar" + juce::String (i), "Bar", 0.0f, 1.0f, 0.5f));

        ParamsMultiSlider bars (levels, nullptr);
        bars.setSize (160, 60);
        bars.syncFromParameters();
        auto& barPaints = RepaintCounter::attachTo (bars.getMultiSlider());

        for (int tick = 0; tick < 10; ++tick)
        {
            knob.syncFromParameter();
            bars.syncFromParameters();
        }

        // Ten syncs with unchanged parameters must cause no repaint at all.
        EXPECT_EQ (knobPaints.count, 0);
        EXPECT_EQ (barPaints.count, 0);

        // A real change makes the knob repaint on its next sync.
        gain->setValue (0.2f);
        knob.syncFromParameter();
        EXPECT_GT (knobPaints.count, 0);
    });
}

TEST_F (ParamControls, DistortionTypeBoxIsColouredByItsPosition)
{
    onMessageThread ([this] {
        ThudLookAndFeel lf;
        for (int i = 0; i <= 4; ++i)
            mode->setTextForValue (i, "Type " + juce::String (i));

        ParamComboBox combo ("distoTypeComboBox", *mode, nullptr);
        // Expected ARGB colours for positions 0 to 4; positions 0 and 4 expect the same colour.
        const juce::uint32 expected[] = { 0xff58aecc, 0xffb14f55, 0xffccbc57, 0xff7dc450, 0xff58aecc };

        for (int position = 0; position < 5; ++position)
        {
            // position / 4 is the normalised value of steps 0 to 4.
            mode->setValue ((float) position / 4.0f);
            EXPECT_EQ (ThudLookAndFeel::selectedLayerColour (lf, combo.getComboBox()).getARGB(), expected[position]) << position;
        }

        // The look and feel maps the inner ComboBox back to the ParamComboBox that owns it.
        EXPECT_EQ (ThudLookAndFeel::findParamComboBox (&combo.getComboBox()), &combo);
    });
}
