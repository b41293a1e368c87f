/*
 * Checks the number-box look and feels for juce::Slider: how the text box is laid out and drawn,
 * that mouse events on its label reach the slider as if sent to the slider itself, the number
 * colour when enabled and disabled, the double-click editor, and font sizes at a given scale.
 * NumberBox builds a 0 to 100 integer slider showing 42 inside a parent, with the text box as
 * large as the slider so the label covers all of it. Tests find that label among the slider's
 * children and drive it with synthetic mouse events, often comparing against a second box whose
 * slider gets the same events directly.
 */
#include <gtest/gtest.h>

#include "GUI/kit/EQNumberSliderLookAndFeel.h"
#include "GUI/kit/KitTestSupport.h"
#include "GUI/kit/ThudNumberSliderLookAndFeel.h"

using namespace thud::test;

namespace
{
struct NumberBox
{
    // The text box is given the whole w by h size and the slider the same bounds, so the label
    // fills the slider.
    explicit NumberBox (juce::LookAndFeel& lf, int w = 60, int h = 20)
    {
        parent.addAndMakeVisible (slider);
        slider.setLookAndFeel (&lf);
        slider.setSliderStyle (juce::Slider::LinearVertical);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, w, h);
        slider.setRange (0.0, 100.0, 1.0);
        slider.setValue (42.0, juce::dontSendNotification);
        slider.setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
        slider.setColour (juce::Slider::textBoxHighlightColourId, juce::Colours::orange);
        slider.setBounds (0, 0, w, h);
    }

    // Each test declares its look and feel before the box, so the box is destroyed first; clearing
    // it here still leaves the slider with no pointer to it.
    ~NumberBox() { slider.setLookAndFeel (nullptr); }

    // Returns the first child of the label type, or null if there is none; every test asserts
    // non-null before using it.
    NumberSliderLookAndFeel::SliderLabelComp* label() const
    {
        for (auto* c : slider.getChildren())
            if (auto* l = dynamic_cast<NumberSliderLookAndFeel::SliderLabelComp*> (c))
                return l;
        return nullptr;
    }

    // Renders the slider with its children and returns the smallest rectangle around every pixel
    // with alpha above 128, or an empty rectangle if there is none. This measures where the number
    // was drawn.
    juce::Rectangle<int> inkedBounds()
    {
        const auto image = slider.createComponentSnapshot (slider.getLocalBounds(), true, 1.0f);
        juce::Rectangle<int> found;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 128)
                    found = found.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : found.getUnion ({ x, y, 1, 1 });

        return found;
    }

    juce::Component parent;
    juce::Slider slider;
};
}

TEST (NumberSliderLookAndFeel, WideBoxCentresItsTextAndATallOneTurnsIt)
{
    TestEnvironment::runOnMessageThread ([] {
        ThudNumberSliderLookAndFeel lf;

        NumberBox wide (lf, 60, 20);
        ASSERT_NE (wide.label(), nullptr);
        EXPECT_EQ (wide.label()->getBounds(), wide.slider.getLocalBounds()) << "the text box covers the slider";
        const auto w = wide.inkedBounds();
        // A 60 by 20 box draws its text wider than tall, centred at half of 60.
        EXPECT_GT (w.getWidth(), w.getHeight());
        EXPECT_NEAR (w.getCentreX(), 30, 1);

        NumberBox tall (lf, 20, 60);
        const auto t = tall.inkedBounds();
        // A 20 by 60 box draws the ink taller than wide, centred at y 30.
        EXPECT_GT (t.getHeight(), t.getWidth()) << "turned to read upwards";
        EXPECT_NEAR (t.getCentreY(), 30, 1);
    });
}

TEST (NumberSliderLookAndFeel, DraggingTheNumberDragsTheSlider)
{
    TestEnvironment::runOnMessageThread ([] {
        ThudNumberSliderLookAndFeel lf;
        NumberBox viaLabel (lf, 60, 100), direct (lf, 60, 100);
        auto* label = viaLabel.label();
        ASSERT_NE (label, nullptr);

        // On a 100-high vertical slider, y 80 to y 30 is an upward drag, so both boxes move away
        // from 42.
        const juce::Point<float> from (30, 80), to (30, 30);

        label->mouseDown (mouseEvent (*label, from, juce::ModifierKeys::leftButtonModifier, from));
        label->mouseDrag (mouseEvent (*label, to, juce::ModifierKeys::leftButtonModifier, from, 1, true));
        label->mouseUp (mouseEvent (*label, to, juce::ModifierKeys(), from, 1, true));

        direct.slider.mouseDown (mouseEvent (direct.slider, from, juce::ModifierKeys::leftButtonModifier, from));
        direct.slider.mouseDrag (mouseEvent (direct.slider, to, juce::ModifierKeys::leftButtonModifier, from, 1, true));
        direct.slider.mouseUp (mouseEvent (direct.slider, to, juce::ModifierKeys(), from, 1, true));

        EXPECT_NE (viaLabel.slider.getValue(), 42.0);
        // Equal values show the label passes the drag on without changing its distance.
        EXPECT_DOUBLE_EQ (viaLabel.slider.getValue(), direct.slider.getValue());
        EXPECT_FALSE (label->isBeingEdited()) << "a drag opens no editor";
    });
}

TEST (NumberSliderLookAndFeel, ABarSliderGetsEachEventOnce)
{
    TestEnvironment::runOnMessageThread ([] {
        ThudNumberSliderLookAndFeel lf;
        NumberBox viaLabel (lf, 100, 20), direct (lf, 100, 20);

        for (auto* box : { &viaLabel, &direct })
        {
            box->slider.setSliderStyle (juce::Slider::LinearBar);
            box->slider.setBounds (0, 0, 100, 20);
        }

        auto* label = viaLabel.label();
        ASSERT_NE (label, nullptr);
        int started = 0;
        // Counts drag starts, so a press reaching the slider twice would show as 2.
        viaLabel.slider.onDragStart = [&started] { ++started; };

        const juce::Point<float> from (20, 10), to (70, 10);
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

        // juce::Slider listens to a bar's text box itself: deliver as the desktop would,
        // to the label and then to its mouse listeners.
        auto deliver = [&] (auto call, const juce::MouseEvent& e) { call (*label, e); call (viaLabel.slider, e); };
        deliver ([] (juce::Component& c, const juce::MouseEvent& e) { c.mouseDown (e); }, mouseEvent (*label, from, left, from));
        deliver ([] (juce::Component& c, const juce::MouseEvent& e) { c.mouseDrag (e); }, mouseEvent (*label, to, left, from, 1, true));
        deliver ([] (juce::Component& c, const juce::MouseEvent& e) { c.mouseUp (e); }, mouseEvent (*label, to, juce::ModifierKeys(), from, 1, true));

        direct.slider.mouseDown (mouseEvent (direct.slider, from, left, from));
        direct.slider.mouseDrag (mouseEvent (direct.slider, to, left, from, 1, true));
        direct.slider.mouseUp (mouseEvent (direct.slider, to, juce::ModifierKeys(), from, 1, true));

        // One start, even though the slider receives each event both from the label and as its
        // listener, so the two routes do not add up.
        EXPECT_EQ (started, 1);
        EXPECT_DOUBLE_EQ (viaLabel.slider.getValue(), direct.slider.getValue());
    });
}

TEST (NumberSliderLookAndFeel, DisabledNumberIsDarkGreyAndDoesNotMove)
{
    TestEnvironment::runOnMessageThread ([] {
        ThudNumberSliderLookAndFeel lf;
        NumberBox box (lf, 60, 100);
        // Disabling the parent disables the slider too; both the colour check and the ignored drag
        // depend on that.
        box.parent.setEnabled (false);
        auto* label = box.label();
        ASSERT_NE (label, nullptr);

        EXPECT_EQ (NumberSliderLookAndFeel::getNumberColour (box.slider), juce::Colour (0xff3c3c3c));

        const juce::Point<float> from (30, 80), to (30, 10);
        label->mouseDown (mouseEvent (*label, from, juce::ModifierKeys::leftButtonModifier, from));
        label->mouseDrag (mouseEvent (*label, to, juce::ModifierKeys::leftButtonModifier, from, 1, true));
        label->mouseUp (mouseEvent (*label, to, juce::ModifierKeys(), from, 1, true));
        // The drag on a disabled slider leaves the value at 42.
        EXPECT_DOUBLE_EQ (box.slider.getValue(), 42.0);

        box.parent.setEnabled (true);
        // Enabled again, the number takes the text box text colour set in NumberBox.
        EXPECT_EQ (NumberSliderLookAndFeel::getNumberColour (box.slider), juce::Colours::white);
    });
}

// A single click opens the editor through juce::Label::mouseUp, which only accepts a
// point inside a window on the desktop; headless, the double-click path is checked.
TEST (NumberSliderLookAndFeel, ADoubleClickOpensTheEditorUnlessRightButton)
{
    TestEnvironment::runOnMessageThread ([] {
        ThudNumberSliderLookAndFeel lf;
        NumberBox box (lf);
        // A double-click on the slider should set it to 10.
        box.slider.setDoubleClickReturnValue (true, 10.0, juce::ModifierKeys::noModifiers);
        auto* label = box.label();
        ASSERT_NE (label, nullptr);
        // Editable on double-click only, matching the path checked below.
        label->setEditable (false, true);

        const juce::Point<float> at (30, 10);
        // A right-button double-click opens no editor.
        label->mouseDoubleClick (mouseEvent (*label, at, juce::ModifierKeys::rightButtonModifier, at, 2));
        EXPECT_FALSE (label->isBeingEdited());

        label->mouseDoubleClick (mouseEvent (*label, at, juce::ModifierKeys::leftButtonModifier, at, 2));
        EXPECT_TRUE (label->isBeingEdited());
        // The left double-click both opens the editor and applies the slider's double-click return
        // value.
        EXPECT_DOUBLE_EQ (box.slider.getValue(), 10.0) << "the slider's own double-click return";
        // Closes the editor and discards its text before the box is destroyed.
        label->hideEditor (true);
    });
}

TEST (NumberSliderLookAndFeel, FontsFollowTheScale)
{
    TestEnvironment::runOnMessageThread ([] {
        ThudNumberSliderLookAndFeel thud;
        EQNumberSliderLookAndFeel eq;
        thud.scale = 2.0f;
        eq.scale = 2.0f;

        juce::Component any;
        // At scale 2 the thud number and label fonts are 16 high and the eq number font is 21.
        EXPECT_FLOAT_EQ (thud.getNumberFont (any).getHeight(), 16.0f);
        EXPECT_EQ (thud.getNumberFont (any).getTypefaceName(), juce::String ("BitDust Two"));
        EXPECT_FLOAT_EQ (eq.getNumberFont (any).getHeight(), 21.0f);

        juce::Label label;
        EXPECT_FLOAT_EQ (thud.getLabelFont (label).getHeight(), 16.0f);

        NumberSliderLookAndFeel plain;
        // The plain look and feel is checked after sizing the component to 10 by 20, and is
        // expected to give 18.
        any.setSize (10, 20);
        EXPECT_FLOAT_EQ (plain.getNumberFont (any).getHeight(), 18.0f);
    });
}
