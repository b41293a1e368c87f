/*
 * Drives an eight-bar MultiSliderComponent with synthetic mouse events and checks, through a
 * recording listener, which bar each press or drag edits, the order of the start, value and end
 * calls, and where the bars are laid out. The tests assume a 160 by 100 component, so each bar is
 * 20 pixels wide, y 0 gives 1.0 and y 100 gives 0.0. For example, a press at x 45, y 50 lands on
 * bar 2 with value 0.5. Every test body runs on the message thread.
 */
#include <gtest/gtest.h>

#include "GUI/kit/KitTestSupport.h"
#include "GUI/kit/TavorLookAndFeel.h"

using namespace thud::test;

namespace
{
/** Records every listener call as text, e.g. "start 2", "value 2 0.8", "end 2". */
struct SliderRecorder : public MultiSliderComponent::Listener
{
    void multiSliderValueChanged (MultiSliderComponent*, juce::Slider* s, int i) override
    {
        // Values are formatted with two decimals, so expected strings such as "value 3 0.60"
        // compare exactly.
        log.add ("value " + juce::String (i) + " " + juce::String (s->getValue(), 2));
    }
    void multiSliderDragStarted (MultiSliderComponent*, juce::Slider*, int i) override { log.add ("start " + juce::String (i)); }
    void multiSliderDragEnded (MultiSliderComponent*, juce::Slider*, int i) override { log.add ("end " + juce::String (i)); }

    juce::StringArray log;
};

const auto leftButton = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

void press (MultiSliderComponent& c, juce::Point<float> p) { c.mouseDown (mouseEvent (c, p, leftButton, p)); }
void move (MultiSliderComponent& c, juce::Point<float> p) { c.mouseDrag (mouseEvent (c, p, leftButton, {}, 1, true)); }
// The release carries no modifier keys, so its event reports no button held.
void release (MultiSliderComponent& c, juce::Point<float> p) { c.mouseUp (mouseEvent (c, p, juce::ModifierKeys(), {}, 1, true)); }

struct Fixture
{
    Fixture()
    {
        // The destructor clears this look and feel before any member is destroyed, so the bars
        // never hold a pointer to a dead lf.
        bars.setLookAndFeel (&lf);
        bars.setSize (160, 100);
        bars.addListener (&recorder);
    }
    ~Fixture() { bars.setLookAndFeel (nullptr); }

    SliderRecorder recorder;   // outlives the bars, which end a pending edit when deleted
    TavorLookAndFeel lf;
    MultiSliderComponent bars;
};
}

TEST (MultiSliderComponent, APressSetsTheBarAtTheMouseHeight)
{
    TestEnvironment::runOnMessageThread ([] {
        Fixture f;
        press (f.bars, { 45, 0 });
        release (f.bars, { 45, 0 });
        // y 100 is the bottom edge, which gives 0.0.
        press (f.bars, { 65, 100 });
        release (f.bars, { 65, 100 });

        EXPECT_EQ (f.recorder.log.joinIntoString (", "), "start 2, value 2 1.00, end 2, start 3, value 3 0.00, end 3");
    });
}

TEST (MultiSliderComponent, AFastDragFillsInTheSkippedBarsEachInItsOwnEdit)
{
    TestEnvironment::runOnMessageThread ([] {
        Fixture f;
        press (f.bars, { 25, 10 });
        // Clears the press's own start and value calls so only the drag's output is compared.
        f.recorder.log.clear();
        // Bar 1 holds 0.9 from the press and bar 5 gets 0.5. The skipped bars 2 to 4 take values
        // stepped evenly by bar index (0.8, 0.7 and 0.6), each opened and closed in its own edit
        // while bar 5 stays open.
        move (f.bars, { 105, 50 });

        EXPECT_EQ (f.recorder.log.joinIntoString (", "),
                   "start 5, end 1, "
                   "start 2, value 2 0.80, end 2, start 3, value 3 0.70, end 3, start 4, value 4 0.60, end 4, "
                   "value 5 0.50");

        f.recorder.log.clear();
        move (f.bars, { 5, 90 });   // back to bar 0: bars 4 down to 1 filled in
        EXPECT_EQ (f.recorder.log[0], "start 0");
        EXPECT_EQ (f.recorder.log[1], "end 5");
        // From bar 5 at 0.5 to bar 0 at 0.1 the value falls 0.08 per bar, so bar 1, four bars
        // along, gets 0.18.
        EXPECT_TRUE (f.recorder.log.contains ("value 1 0.18"));
        EXPECT_EQ (f.recorder.log[f.recorder.log.size() - 1], "value 0 0.10");
    });
}

TEST (MultiSliderComponent, MovingToTheNextBarStartsItBeforeEndingThePrevious)
{
    TestEnvironment::runOnMessageThread ([] {
        Fixture f;
        press (f.bars, { 45, 50 });
        move (f.bars, { 65, 40 });
        release (f.bars, { 65, 40 });

        EXPECT_EQ (f.recorder.log.joinIntoString (", "), "start 2, value 2 0.50, start 3, end 2, value 3 0.60, end 3");
    });
}

TEST (MultiSliderComponent, PressesOutsideEditTheEdgeBarsAndLayoutHasTheGap)
{
    TestEnvironment::runOnMessageThread ([] {
        Fixture f;
        // x -30 goes to bar 0 and x 500 to bar 7; log[3] follows the start, value and end entries
        // of the first press.
        press (f.bars, { -30, 50 });
        release (f.bars, { -30, 50 });
        press (f.bars, { 500, 50 });
        release (f.bars, { 500, 50 });
        EXPECT_EQ (f.recorder.log[0], "start 0");
        EXPECT_EQ (f.recorder.log[3], "start 7");

        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (f.bars.getSlider (i)->getBounds(), juce::Rectangle<int> (20 * i, 0, 18, 100)) << i;
    });
}

TEST (MultiSliderComponent, DeletionDuringAnEditEndsItFirst)
{
    TestEnvironment::runOnMessageThread ([] {
        SliderRecorder recorder;
        // No look and feel is set, so the bars can be deleted without clearing one first.
        auto bars = std::make_unique<MultiSliderComponent>();
        bars->setSize (160, 100);
        bars->addListener (&recorder);
        press (*bars, { 45, 50 });
        // Deleting the bars while bar 2 is pressed must send its end call to the listener, which
        // is still alive.
        bars.reset();

        EXPECT_EQ (recorder.log.joinIntoString (", "), "start 2, value 2 0.50, end 2");
    });
}

TEST (MultiSliderComponent, DisabledOrZeroSizedIsHarmless)
{
    TestEnvironment::runOnMessageThread ([] {
        Fixture f;
        f.bars.setEnabled (false);
        press (f.bars, { 45, 50 });
        move (f.bars, { 65, 50 });
        release (f.bars, { 65, 50 });
        EXPECT_TRUE (f.recorder.log.isEmpty());

        f.bars.setEnabled (true);
        f.bars.setSize (0, 0);
        // With zero width, a positive x maps to the last bar and 0 maps to the first.
        EXPECT_EQ (f.bars.getSliderAt (10.0f), f.bars.getSlider (7));
        EXPECT_EQ (f.bars.getSliderAt (0.0f), f.bars.getSlider (0));
        press (f.bars, { 10, 10 });
        move (f.bars, { -10, 10 });
        release (f.bars, { -10, 10 });

        // A zero height must not make the mouse-to-value mapping produce NaN or infinity.
        for (int i = 0; i < 8; ++i)
            EXPECT_TRUE (std::isfinite (f.bars.getSlider (i)->getValue()));

        f.bars.setValue (3, 5.0);
        EXPECT_DOUBLE_EQ (f.bars.getSlider (3)->getValue(), 1.0) << "limited to the range";
    });
}
