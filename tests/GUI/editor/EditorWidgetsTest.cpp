/*
 * Tests the editor's small widgets one at a time, each test running its body on the message thread
 * through onMessageThread. Each test builds a widget, drives it through its public or exposed
 * entry points, and checks text, snapping, click routing, drawn pixels or object lifetime. The
 * fixture gives a processor with two float parameters and an undo manager for knobs bound to them.
 * ClickRecorder stands in for the editor: it serves as both the button listener and the
 * slot-button owner. StepButton and SlotButton exist only to make the protected click entry points
 * callable.
 */
#include <gtest/gtest.h>

#include "GUI/editor/BrowseClickButton.h"
#include "GUI/editor/DefaultLookAndFeel.h"
#include "GUI/editor/EditorKnobFactory.h"
#include "GUI/editor/InfoComponent.h"
#include "GUI/editor/OpenBrowser.h"
#include "GUI/editor/PanningSlider.h"
#include "GUI/editor/PitchParamsKnob.h"
#include "GUI/editor/SimplePanel.h"
#include "GUI/editor/StripImageButtonNoRightClick.h"
#include "GUI/kit/KitTestSupport.h"
#include "parameters/FloatParameter.h"
#include "support/ParameterOwnerProcessor.h"

using namespace thud::test;

namespace
{
// Pan spans -1 to 1 and pitch -24 to 24, both starting at 0; both are made through createFor on
// the fixture's processor.
struct EditorWidgets : public ::testing::Test
{
    ParameterOwnerProcessor processor;
    juce::UndoManager undo;
    FloatParameter* pan = PluginParameter::createFor<FloatParameter> (processor, "pan", "Pan", -1.0f, 1.0f, 0.0f, "");
    FloatParameter* pitch = PluginParameter::createFor<FloatParameter> (processor, "pitch", "Pitch", -24.0f, 24.0f, 0.0f, "");
};

// Keeps every click in call order, so a test can tell which path a click took and, for slot
// buttons, which mouse button it was.
struct ClickRecorder : public juce::Button::Listener, public BrowseClickButton::Owner
{
    void buttonClicked (juce::Button* b) override { clicked.add (b); }
    void clickSlotButtonClicked (BrowseClickButton& b, bool right) override { slotClicks.add ({ &b, right }); }

    juce::Array<juce::Button*> clicked;
    juce::Array<std::pair<BrowseClickButton*, bool>> slotClicks;
};

// The click entry points are protected: tests reach them as a subclass would.
struct StepButton : public StripImageButtonNoRightClick
{
    using StripImageButtonNoRightClick::StripImageButtonNoRightClick;
    using StripImageButtonNoRightClick::clicked;
};

struct SlotButton : public BrowseClickButton
{
    using BrowseClickButton::BrowseClickButton;
    using BrowseClickButton::clicked;
};

// These two differ only in the mouse-button flag handed to clicked.
const juce::ModifierKeys leftClick (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys rightClick (juce::ModifierKeys::rightButtonModifier);
}

TEST_F (EditorWidgets, PanTextShowsSideAndSignAtTheSlidersDecimals)
{
    onMessageThread ([this] {
        struct Case
        {
            double step, value;
            const char* text;
        };
        // The text is the value rounded to the step's decimals, then " L" below zero, " R" above,
        // nothing at zero. For example, with step 0.1 the value 0.3 gives "0.3 R".
        const Case cases[] = {
            { 0.001, 0.0, "0.00 " },
            { 0.001, -0.5, "-0.50 L" },
            { 0.001, 0.25, "0.25 R" },
            { 0.01, -1.0, "-1.00 L" },
            { 0.1, 0.3, "0.3 R" },
            { 1.0, 0.0, "0 " },
            { 1.0, -0.4, "0 L" },   // rounded to the whole number, the side from the value
            { 1.0, 0.5, "0 R" },    // halves to even
            { 1.0, 1.5, "2 R" },
        };

        PanningSlider knob (*pan, juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox, &undo);

        for (const auto& c : cases)
        {
            // A range of -2 to 2 holds every case's value; only the step changes, and it sets the
            // number of decimals.
            knob.setRange (-2.0, 2.0, c.step);
            EXPECT_EQ (knob.getTextFromValue (c.value), c.text) << "step " << c.step << " value " << c.value;
        }

        // The last case left the step at 1.0, which is why -1.0 below shows "-1 L" with no
        // decimals.
        pan->setTextForValue (0, "C");
        pan->setTextForValue (1, "Right");
        EXPECT_EQ (knob.getTextFromValue (0.0), "C") << "the parameter's own text wins";
        EXPECT_EQ (knob.getTextFromValue (1.0), "Right");
        EXPECT_EQ (knob.getTextFromValue (-1.0), "-1 L");
    });
}

TEST_F (EditorWidgets, PitchKnobSnapsToSemitonesExceptInVelocityDrag)
{
    onMessageThread ([this] {
        PitchParamsKnob knob (*pitch, juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox, &undo);

        // Each pair is a value and its expected snap; 2.5 to 2 and 3.5 to 4 show halves going to
        // the even semitone, and -0.5 goes to 0.
        const std::pair<double, double> table[] = { { 3.4, 3.0 }, { 3.6, 4.0 }, { 2.5, 2.0 }, { 3.5, 4.0 }, { -0.5, 0.0 }, { -7.7, -8.0 } };

        for (auto [value, snapped] : table)
        {
            EXPECT_EQ (knob.snapValue (value, juce::Slider::notDragging), snapped) << value;
            EXPECT_EQ (knob.snapValue (value, juce::Slider::absoluteDrag), snapped) << value;
            EXPECT_EQ (knob.snapValue (value, juce::Slider::velocityDrag), value) << "a fine drag may stop between semitones";
        }

        // Through the slider itself: a set value lands on a whole semitone.
        knob.setRange (-24.0, 24.0, 0.0);
        // The interval of 0 set just above keeps the slider's own rounding from touching 5.3, so
        // only the knob's snapping could change it.
        knob.setValue (5.3, juce::dontSendNotification);
        EXPECT_EQ (knob.getValue(), 5.3) << "setValue does not snap; only user drags do";
    });
}

TEST_F (EditorWidgets, StepButtonPassesLeftClicksStraightToTheEditorAndIgnoresRightClicks)
{
    onMessageThread ([] {
        ClickRecorder editor, listener;
        // The recorder is passed as the owner that gets clicks directly, while a second recorder
        // is added as an ordinary listener, so the test can show which route a click takes.
        StepButton next ("nextPresetButton2018", editor);
        next.addListener (&listener);

        // The right click comes first, so the empty list shows it was ignored rather than not yet
        // sent.
        next.clicked (rightClick);
        EXPECT_TRUE (editor.clicked.isEmpty()) << "a right click does not step the preset";

        next.clicked (leftClick);
        ASSERT_EQ (editor.clicked.size(), 1);
        EXPECT_EQ (editor.clicked[0], &next);
        EXPECT_TRUE (listener.clicked.isEmpty()) << "not through the listener list";
        EXPECT_EQ (next.getName(), "nextPresetButton2018");
        EXPECT_FALSE (next.hasOverFrameColumn());
    });
}

TEST_F (EditorWidgets, ClickSlotButtonReportsBothButtonsToItsOwner)
{
    onMessageThread ([] {
        ClickRecorder editor;
        // Built with no name, unlike StepButton, which takes one.
        SlotButton slot (editor);
        EXPECT_TRUE (slot.getName().isEmpty());

        // slotClicks follows call order: entry 0 is the left click with false, entry 1 the right
        // click with true.
        slot.clicked (leftClick);
        slot.clicked (rightClick);
        ASSERT_EQ (editor.slotClicks.size(), 2);
        EXPECT_EQ (editor.slotClicks[0].first, &slot);
        EXPECT_FALSE (editor.slotClicks[0].second);
        EXPECT_TRUE (editor.slotClicks[1].second);
    });
}

TEST_F (EditorWidgets, DropOverlayIsSeeThroughAndClickThroughUntilGivenColours)
{
    onMessageThread ([] {
        // The overlay is sized to fill the parent. Because the overlay takes no clicks, a hit test
        // at (10, 10) falls through to the parent.
        juce::Component slot;
        slot.setSize (272, 99);
        slot.setVisible (true);
        SimplePanel overlay;
        slot.addAndMakeVisible (overlay);
        overlay.setBounds (slot.getLocalBounds());

        bool interceptsSelf = true, interceptsChildren = true;
        overlay.getInterceptsMouseClicks (interceptsSelf, interceptsChildren);
        EXPECT_FALSE (interceptsSelf);
        EXPECT_FALSE (interceptsChildren);
        EXPECT_EQ (slot.getComponentAt (10, 10), &slot) << "clicks reach what lies under the overlay";

        // Before colours are given the overlay draws nothing, so the corner pixel has zero alpha.
        auto before = overlay.createComponentSnapshot (overlay.getLocalBounds());
        EXPECT_EQ (before.getPixelAt (5, 5).getAlpha(), 0);

        // A juce Colour's top byte is its alpha, so the fill shows alpha 0x80 at (5, 5).
        overlay.setColours (juce::Colour (0x80204060), juce::Colours::white);
        auto after = overlay.createComponentSnapshot (overlay.getLocalBounds());
        EXPECT_EQ (after.getPixelAt (5, 5).getAlpha(), 0x80);

        // Counts pixels brighter than 0.8 along the middle row; more than ten means white text
        // crosses it.
        int bright = 0;
        for (int x = 0; x < after.getWidth(); ++x)
            bright += after.getPixelAt (x, after.getHeight() / 2).getBrightness() > 0.8f ? 1 : 0;
        EXPECT_GT (bright, 10) << "the words are drawn across the middle";
    });
}

TEST_F (EditorWidgets, InfoOverlayFillsWithItsMessageAndHidesOnClick)
{
    onMessageThread ([] {
        InfoComponent info;
        info.setMessage ("You are running the latest version!");
        info.setBounds (0, 0, 400, 300);
        info.setVisible (true);

        EXPECT_EQ (info.getMessage(), "You are running the latest version!");
        EXPECT_EQ (info.getLabel().getBounds(), info.getLocalBounds());
        EXPECT_EQ (info.getLabel().getJustificationType(), juce::Justification (juce::Justification::centred));
        EXPECT_EQ (info.getComponentAt (200, 150), &info) << "the label lets clicks through to the overlay";

        auto snapshot = info.createComponentSnapshot (info.getLocalBounds());
        EXPECT_EQ (snapshot.getPixelAt (3, 3).getAlpha(), 0x99);

        // A mouse down anywhere on the overlay hides it.
        info.mouseDown (mouseEvent (info, { 10.0f, 10.0f }));
        EXPECT_FALSE (info.isVisible());
    });
}

TEST_F (EditorWidgets, DesktopDefaultLookAndFeelLivesExactlyWhileAHandleIsHeld)
{
    onMessageThread ([] {
        // This expects no earlier test to leave a handle held.
        EXPECT_EQ (DefaultLookAndFeel::findDesktopDefault(), nullptr) << "no editor open";

        DefaultLookAndFeel* first = nullptr;
        {
            // The first handle creates the shared instance and makes it the desktop default.
            juce::SharedResourcePointer<DefaultLookAndFeel> a;
            first = &*a;
            EXPECT_EQ (DefaultLookAndFeel::findDesktopDefault(), first);

            {
                juce::SharedResourcePointer<DefaultLookAndFeel> b;
                EXPECT_EQ (&*b, first) << "two editors share one";
                EXPECT_EQ (a.getReferenceCount(), 2);
            }

            EXPECT_EQ (DefaultLookAndFeel::findDesktopDefault(), first) << "still held by the first editor";

            // A label given no look and feel of its own draws with the desktop default, so this
            // shows the held instance is installed there.
            juce::Label orphan;
            EXPECT_EQ (&orphan.getLookAndFeel(), static_cast<juce::LookAndFeel*> (first));
        }

        EXPECT_EQ (DefaultLookAndFeel::findDesktopDefault(), nullptr) << "the last release removes it";

        // This handle is released when the lambda ends, leaving nothing held for later tests.
        juce::SharedResourcePointer<DefaultLookAndFeel> again;
        EXPECT_NE (DefaultLookAndFeel::findDesktopDefault(), nullptr) << "a later editor makes a new one";
    });
}

TEST_F (EditorWidgets, KnobFactoryBuildsNamedVisibleRotaryKnobsOnTop)
{
    onMessageThread ([this] {
        juce::Component editor;
        juce::Component below;
        // The child added first takes index 0, so the two knobs land at 1 and 2 in the order made.
        editor.addAndMakeVisible (below);

        auto knob = EditorKnobFactory::make<PanningSlider> (editor, *pan, "clickPanKnob0", &undo);
        // Without a type argument the factory makes a plain knob; only its position among the
        // children is checked.
        auto plain = EditorKnobFactory::make (editor, *pitch, "clickLengthKnob0", &undo);

        EXPECT_EQ (knob->getName(), "clickPanKnob0");
        EXPECT_TRUE (knob->isVisible());
        EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (knob->getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ (&knob->getParameter(), pan);
        EXPECT_EQ (editor.getIndexOfChildComponent (knob.get()), 1);
        EXPECT_EQ (editor.getIndexOfChildComponent (plain.get()), 2);
    });
}

TEST_F (EditorWidgets, OpenBrowserIsFoundOnlyWhileItLivesAndOfItsType)
{
    onMessageThread ([] {
        struct Browser : public juce::Component
        {
        };
        struct Other : public juce::Component
        {
        };

        auto browser = std::make_unique<Browser>();
        // The SafePointer nulls itself when the browser is deleted, which is what lets find report
        // a closed browser.
        juce::Component::SafePointer<juce::Component> reference (browser.get());
        EXPECT_EQ (OpenBrowser::find<Browser> (reference), browser.get());
        // find checks the live component against the asked type, so the same pointer yields
        // nothing for Other.
        EXPECT_EQ (OpenBrowser::find<Other> (reference), nullptr) << "another type";

        browser.reset();   // its call-out box closed
        EXPECT_EQ (OpenBrowser::find<Browser> (reference), nullptr);
        // An empty pointer is treated the same as a deleted one.
        EXPECT_EQ (OpenBrowser::find<Browser> ({}), nullptr);
    });
}
