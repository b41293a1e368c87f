/*
 * Drives the plugin's main editor end to end with the Default skin installed. It covers which
 * named children the editor makes and how they stack, and how its button dispatcher reacts.
 * Further tests cover right-click MIDI-learn targets, undo of resets, fonts and number-box
 * editing, scale and skin handling, and modified markers. The rest cover work across host, audio
 * and message threads and settings written to disk. The fixture clears the layout, size and OpenGL
 * keys before and after each test and opens the editor through openEditor into its own pointer.
 * Checks run inside onMessageThread, and values that other threads change reach the editor only
 * when its timerCallback runs.
 */
#include <gtest/gtest.h>

#include "GUI/editor/BrowseClickButton.h"
#include "GUI/editor/EqNumberBox.h"
#include "GUI/editor/EditorTestSupport.h"
#include "GUI/editor/LayoutsComboBox.h"
#include "GUI/editor/PanningSlider.h"
#include "GUI/editor/PitchParamsKnob.h"
#include "GUI/editor/StripImageButtonNoRightClick.h"
#include "GUI/editor/Thud2Editor.h"
#include "GUI/editor/displays/ThudDisplayEnvComp.h"
#include "GUI/editor/displays/ThudZoomerComponent.h"
#include "GUI/kit/FontSet.h"
#include "GUI/kit/KitTestSupport.h"
#include "GUI/kit/NumberSliderLookAndFeel.h"
#include "GUI/kit/ThudLookAndFeel.h"
#include "online/NewsReadState.h"
#include "presets/PluginPresetManager.h"
#include "processor/EnvelopeUndo.h"
#include "processor/GlobalSettings.h"
#include "processor/Thud2AudioProcessor.h"
#include "support/AudioThreadRules.h"
#include "support/RunningAudio.h"
#include "support/TestEnvironment.h"

#include <map>
#include <set>
#include <thread>

using namespace thud::test;

namespace
{

/** A processor with the Default skin installed where the editor looks for it. */
struct Thud2EditorTest : public ::testing::Test
{
    void SetUp() override
    {
        processor = makeProcessorWithDefaultSkin();
        // With these keys missing the editor opens at its design size, on the Default skin and
        // with the default OpenGL setting.
        onMessageThread ([this] { for (auto key : { "layout", "defaultUIscaleOption", "noopengl" }) settings().removeValue (key); });
    }

    void TearDown() override
    {
        // The editor is destroyed on the message thread before the processor it listens to; the
        // flush then handles anything queued for it.
        onMessageThread ([this] { editor.reset(); for (auto key : { "layout", "defaultUIscaleOption", "noopengl" }) settings().removeValue (key); });
        TestEnvironment::flushMessageThread();
        processor.reset();
    }

    juce::PropertiesFile& settings() { return processor->getGlobalProperties(); }

    Thud2Editor& open()
    {
        return openEditor (editor, *processor);
    }

    template <typename T = juce::Component>
    T* child (const juce::String& name)
    {
        // Null when no child has that name or the one found is not a T.
        return dynamic_cast<T*> (editor->findChild (name));
    }

    juce::Button& button (const juce::String& name)
    {
        if (auto* b = child<juce::Button> (name))
            return *b;
        // A ParamButton is not a juce::Button itself: it holds one, so a name that only matches a
        // ParamButton yields its inner button.
        return child<ParamButton> (name)->getButton();
    }

    std::unique_ptr<Thud2AudioProcessor> processor;
    std::unique_ptr<Thud2Editor> editor;
};

// How the control map checks a row's class: each kind but other names a dynamic_cast to try, and
// fader and knob both check for a ParamSlider.
enum Kind
{
    toggle,
    strip,
    paramButton,
    fader,
    knob,
    pitchKnob,
    panKnob,
    textButton,
    other
};

struct Row
{
    const char* name;
    Kind kind;
    // The ID of the parameter the control is attached to, empty when it has none.
    const char* parameter;
    bool visible;
    // 0 for none; 222 groups the source buttons and 444 the section tabs.
    int radioGroup;
};

// The attached parameter's ID for a ParamSlider or ParamButton, and an empty string for any other
// component.
juce::String parameterOf (juce::Component* c)
{
    if (auto* s = dynamic_cast<ParamSlider*> (c)) return s->getParameter().getParameterID();
    if (auto* b = dynamic_cast<ParamButton*> (c)) return b->getParameter().getParameterID();
    return {};
}
}

TEST_F (Thud2EditorTest, ControlMap)
{
    const Row rows[] {
        { "undoButton", strip, "", true, 0 },
        { "redoButton", strip, "", true, 0 },
        { "gateButton", paramButton, "gate", true, 0 },
        { "keytrackButton0", paramButton, "click0Keytrack", true, 0 },
        { "keytrackButton3", paramButton, "subKeytrack", true, 0 },
        { "limiterButton", paramButton, "limiterActive", true, 0 },
        { "limiterThresholdFader", fader, "threshold", true, 0 },
        { "gainFader", fader, "outGain", true, 0 },
        { "velocityFader", fader, "velocitySensitivity", true, 0 },
        { "sourceButton0", toggle, "", true, 222 },
        { "sourceButton4", toggle, "", true, 222 },
        { "muteButton2", paramButton, "muteClick2", true, 0 },
        { "muteButton3", paramButton, "muteSub", true, 0 },
        { "soloButton3", paramButton, "soloSub", true, 0 },
        { "phaseButton3", paramButton, "invertPhaseSub", true, 0 },
        { "clickPitchKnob1", pitchKnob, "pitchClick1", true, 0 },
        { "clickLengthKnob1", knob, "lengthClick1", true, 0 },
        { "clickStartKnob2", knob, "startClick2", true, 0 },
        { "clickToneKnob0", knob, "toneClick0", true, 0 },
        { "clickPanKnob0", panKnob, "panClick0", true, 0 },
        { "clickGainFader2", fader, "gainClick2", true, 0 },
        { "subPanKnob", panKnob, "subPan", true, 0 },
        { "subGainFader", fader, "subGain", true, 0 },
        { "clickComboBox1", other, "", true, 0 },
        { "loadClickButton2", strip, "", true, 0 },
        { "subPitchKnob", pitchKnob, "subPitch", true, 0 },
        { "subHarmonicsKnob", knob, "subHarmoMaster", true, 0 },
        { "subHarmonicsMultiSlider", other, "", true, 0 },
        { "subComboBox", textButton, "", true, 0 },
        { "subHarmonicsLockButton", paramButton, "subHarmoLock", true, 0 },
        { "subDisplay", other, "", true, 0 },
        { "thudDisplayPitchEnvComp", other, "", true, 0 },
        { "thudDisplayAmpEnvComps2", other, "", false, 0 },
        { "waveformButton3", toggle, "", true, 0 },
        { "eqOnOffButton", paramButton, "eqOnOff", true, 0 },
        { "eqComponent", other, "", false, 0 },
        { "highEqKnob", knob, "filter4Gain", true, 0 },
        { "lowEqKnob", knob, "filter1Gain", true, 0 },
        { "eqEditButton", strip, "", true, 0 },
        { "maxPitchSlider", fader, "maxEnvPitch", true, 0 },
        { "maxTimeSlider", fader, "maxEnvTime", true, 0 },
        { "distoTypeComboBox", other, "", true, 0 },
        { "distSubButton", paramButton, "subDistoBypass", true, 0 },
        { "driveAmountKnob", knob, "driveAmount", true, 0 },
        { "showCompressorSectionButton", toggle, "", true, 444 },
        { "showRenderSectionButton", toggle, "", true, 444 },
        { "compressorThresholdFader", fader, "compThreshold", true, 0 },
        { "compressorMakeUpKnob", knob, "compMakeup", true, 0 },
        { "renderBackground", other, "", false, 0 },
        { "rendererKeySlider", fader, "rendererKey", false, 0 },
        { "renderGenerateButton", strip, "", false, 0 },
        { "masterMeterR", other, "", true, 0 },
        { "subMeter", other, "", true, 0 },
        { "snapButton", toggle, "", true, 0 },
        { "curvePresetCombobox", textButton, "", true, 0 },
        { "saveCurveBackground", other, "", false, 0 },
        { "eqPresetCombobox", textButton, "", false, 0 },
        { "portaSlideButton", paramButton, "slider", true, 0 },
        { "portaTimeKnob", knob, "portaTime", true, 0 },
        { "presetComboBox2018", textButton, "", true, 0 },
        { "previousPresetButton2018", strip, "", true, 0 },
        { "saveConfirmOverwriteComponent", other, "", false, 0 },
        { "mainMenuButton2018", strip, "", true, 0 },
        { "savePresetBackground", other, "", false, 0 },
        { "thudWholeWaveformDisplay", other, "", false, 0 },
        { "settingsPanel2018", other, "", false, 0 },
        { "newsFeedButton", strip, "", false, 0 },
        { "newsFeedClearedButton", strip, "", true, 0 },
        { "updateStillAvailableButton", strip, "", false, 0 },
        { "UpdateComponent", other, "", false, 0 },
    };

    open();
    onMessageThread ([&] {
        editor->timerCallback();   // without news the timer shows the cleared news button

        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.name);
            auto* c = editor->findChild (row.name);
            ASSERT_NE (c, nullptr);
            EXPECT_EQ (c->isVisible(), row.visible);
            // An empty expected ID also proves the control is neither a ParamSlider nor a
            // ParamButton.
            EXPECT_EQ (parameterOf (c), juce::String (row.parameter));

            switch (row.kind)
            {
                case toggle: EXPECT_NE (dynamic_cast<StripImageToggle*> (c), nullptr); break;
                case strip: EXPECT_NE (dynamic_cast<StripImageButton*> (c), nullptr); break;
                case paramButton: EXPECT_NE (dynamic_cast<ParamButton*> (c), nullptr); break;
                case pitchKnob: EXPECT_NE (dynamic_cast<PitchParamsKnob*> (c), nullptr); break;
                case panKnob: EXPECT_NE (dynamic_cast<PanningSlider*> (c), nullptr); break;
                case textButton: EXPECT_NE (dynamic_cast<juce::TextButton*> (c), nullptr); break;
                case fader:
                case knob:
                    EXPECT_NE (dynamic_cast<ParamSlider*> (c), nullptr);
                    break;
                case other: break;
            }

            // Checked for every button, so a 0 in the table asserts that the button belongs to no
            // radio group.
            if (auto* b = dynamic_cast<juce::Button*> (c))
                EXPECT_EQ (b->getRadioGroupId(), row.radioGroup);
        }

        // the layer meters at the back, in click order, then the sub
        const char* meters[] { "clickMeter0", "clickMeter1", "clickMeter2", "subMeter" };
        // clickMeter0 must be child 3, then 2, 1, and subMeter child 0, the backmost.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (editor->getIndexOfChildComponent (editor->findChild (meters[k])), 3 - k);

        // the news buttons between the top bar's buttons and the preset save panel; the news
        // panel, the update button and the update popup after the settings panel, under the info overlay
        auto indexOf = [&] (juce::Component* c) { return editor->getIndexOfChildComponent (c); };
        const juce::Component* order[] { child ("mainMenuButton2018"), child ("newsFeedButton"), child ("newsFeedClearedButton"),
                                         child ("savePresetBackground"), child ("settingsPanel2018"), &editor->getOnline().getNewsPanel(),
                                         child ("updateStillAvailableButton"), &editor->getOnline().getUpdatePopup(), &editor->getOverlays().getInfoBox() };
        for (size_t i = 1; i < std::size (order); ++i)
        {
            const auto before = indexOf (const_cast<juce::Component*> (order[i - 1]));
            const auto at = indexOf (const_cast<juce::Component*> (order[i]));
            // Pair 4 is the preset save panel and the settings panel: other children lie between
            // them, so only their order is checked; every other pair must be adjacent.
            if (i == 4)
                EXPECT_LT (before, at);   // the whole-hit display, the drop overlays lie between
            else
                EXPECT_EQ (before + 1, at) << "child " << i;
        }
        // The info overlay is the topmost child.
        EXPECT_EQ (indexOf (&editor->getOverlays().getInfoBox()), editor->getNumChildComponents() - 1);
        EXPECT_TRUE (editor->getOnline().getNewsPanel().isVisible());
        EXPECT_TRUE (editor->getOnline().getNewsPanel().getName().isEmpty());
        // The update popup is the child the skin knows as UpdateComponent.
        EXPECT_EQ (&editor->getOnline().getUpdatePopup(), child ("UpdateComponent"));
        EXPECT_NE (dynamic_cast<PopupLookAndFeel*> (&editor->getOnline().getUpdatePopup().getLookAndFeel()), nullptr);

        // The limiter's threshold fader starts disabled.
        EXPECT_FALSE (child ("limiterThresholdFader")->isEnabled());
        EXPECT_EQ (editor->getSubName(), "Sine");
        EXPECT_EQ (editor->getSelectedSource(), 0);
        // The first source selected is 0, whose envelope is the sub's pitch envelope.
        EXPECT_EQ (editor->getSelectedEnvelope(), &processor->getSubPitchEnvelope());
        EXPECT_FALSE (editor->isUsingOpenGL());      // "noopengl" missing counts as true
        EXPECT_FALSE (editor->isOnHiDpiDisplay());   // headless: no display under the editor
        EXPECT_EQ (editor->getName(), "Thud2Editor");
        EXPECT_TRUE (editor->isOpaque());
    });
}

TEST_F (Thud2EditorTest, SkinSizesTheEditorAndFixedRectanglesFollowTheScale)
{
    struct Case
    {
        // The size option stored before opening and the interface scale it must give.
        int option;
        float scale;
        juce::Rectangle<int> eq;
        // The y of each of the three SimplePanel children, in child order.
        int overlayY[3];
        juce::Rectangle<int> presetBox;
    };
    const Case cases[] {
        { 100, 1.0f, { 31, 105, 740, 317 }, { 92, 226, 360 }, { 487, 11, 206, 24 } },
        { 125, 1.25f, { 38, 131, 926, 397 }, { 115, 282, 449 }, { 608, 13, 259, 31 } },
    };

    for (const auto& c : cases)
    {
        onMessageThread ([&] { settings().setValue ("defaultUIscaleOption", c.option); });
        open();
        onMessageThread ([&] {
            SCOPED_TRACE (c.option);
            EXPECT_EQ (editor->getInterfaceScale(), c.scale);
            // 1080 x 640 is the design size, so 125 % gives 1350 x 800.
            EXPECT_EQ (editor->getWidth(), juce::roundToInt (1080 * c.scale));
            EXPECT_EQ (editor->getHeight(), juce::roundToInt (640 * c.scale));

            // Called by hand so the children are laid out again for this editor's scale before
            // their rectangles are read.
            editor->resized();
            EXPECT_EQ (child ("eqComponent")->getBounds(), c.eq);
            EXPECT_EQ (child ("presetComboBox2018")->getBounds(), c.presetBox);

            int overlay = 0;
            for (auto* ch : editor->getChildren())
                if (dynamic_cast<SimplePanel*> (ch) != nullptr)
                    EXPECT_EQ (ch->getY(), c.overlayY[overlay++]);
            // Exactly three SimplePanel children, so no expected y is left unchecked or read past
            // the array.
            EXPECT_EQ (overlay, 3);
        });
    }
}

TEST_F (Thud2EditorTest, Dispatcher)
{
    open();
    onMessageThread ([&] {
        auto* panel = &editor->getOverlays().getSettingsPanel();
        // Called directly with the button, as a click would call it.
        editor->buttonClicked (&button ("settingsButton2018"));
        EXPECT_TRUE (panel->isVisible());
        // A click on another control, mute here, closes the settings panel.
        editor->buttonClicked (&button ("muteButton0"));
        EXPECT_FALSE (panel->isVisible());
        editor->buttonClicked (&button ("settingsButton2018"));
        editor->buttonClicked (&button ("settingsButton2018"));
        // Two clicks on the settings button open the panel and close it again.
        EXPECT_FALSE (panel->isVisible());

        // the equaliser panel toggles, the sources keep their states
        editor->buttonClicked (&button ("eqEditButton"));
        EXPECT_TRUE (child ("eqComponent")->isVisible());
        EXPECT_FALSE (child ("thudDisplayPitchEnvComp")->isVisible());
        EXPECT_FALSE (child ("curvePresetCombobox")->isVisible());
        EXPECT_TRUE (child ("eqPresetCombobox")->isVisible());
        EXPECT_TRUE (button ("sourceButton0").getToggleState());
        editor->buttonClicked (&button ("eqEditButton"));
        EXPECT_FALSE (child ("eqComponent")->isVisible());
        EXPECT_TRUE (child ("thudDisplayPitchEnvComp")->isVisible());
        EXPECT_TRUE (child ("curvePresetCombobox")->isVisible());

        // a click source forces its thumbnail, a sub source restores the mask
        button ("waveformButton1").setToggleState (false, juce::sendNotificationSync);
        button ("sourceButton2").setToggleState (true, juce::sendNotificationSync);
        EXPECT_TRUE (button ("waveformButton1").getToggleState());
        EXPECT_TRUE (child ("thudDisplayAmpEnvComps1")->isVisible());
        EXPECT_EQ (editor->getSelectedEnvelope(), processor->getClickAmpEnvelope (0));
        button ("sourceButton1").setToggleState (true, juce::sendNotificationSync);
        // Leaving the click source, each waveform toggle returns to the stored mask's bit.
        EXPECT_EQ (button ("waveformButton1").getToggleState(), editor->getWaveformMask (1));
        EXPECT_EQ (button ("waveformButton0").getToggleState(), editor->getWaveformMask (0));

        // a waveform toggle under a sub source goes into the stored mask
        button ("waveformButton2").setToggleState (true, juce::sendNotificationSync);
        EXPECT_TRUE (editor->getWaveformMask (2));
        // Bit 2, value 4, of the sub's waveform view state is waveformButton2's entry in the mask.
        EXPECT_EQ (processor->getSubWaveformsViewState() & 4, 4);

        // sections
        button ("showRenderSectionButton").setToggleState (true, juce::sendNotificationSync);
        EXPECT_TRUE (child ("renderGenerateButton")->isVisible());
        EXPECT_FALSE (child ("compressorRatioKnob")->isVisible());
        // The compressor's on-off button stays visible in the render section, unlike the
        // compressor ratio knob.
        EXPECT_TRUE (child ("compressorOnOffButton")->isVisible());
        button ("showCompressorSectionButton").setToggleState (true, juce::sendNotificationSync);
        EXPECT_FALSE (child ("renderGenerateButton")->isVisible());
        EXPECT_TRUE (child ("compressorRatioKnob")->isVisible());

        // snap goes to the synthesiser and the settings
        auto& snap = button ("snapButton");
        // The toggle is flipped without a notification, then the editor is told, as a real click
        // does it.
        snap.setToggleState (! processor->getSynth().getSnap(), juce::dontSendNotification);
        editor->buttonClicked (&snap);
        EXPECT_EQ (processor->getSynth().getSnap(), snap.getToggleState());
        EXPECT_EQ (settings().getBoolValue ("snap"), snap.getToggleState());

        // save: no file yet → the save panel; save as → the save panel
        editor->getContentFiles().setPendingSaveTarget ({});
        editor->buttonClicked (&button ("savePresetButton2018"));
        EXPECT_TRUE (child ("savePresetBackground")->isVisible());
        EXPECT_FALSE (editor->getOverlays().getConfirmOverwrite().isVisible());

        // the inner toggle of a param button only closes the settings panel
        const auto sourceBefore = editor->getSelectedSource();
        // Clicking the limiter's inner toggle leaves the selected source as it was.
        editor->buttonClicked (&button ("limiterButton"));
        EXPECT_EQ (editor->getSelectedSource(), sourceBefore);
    });
}

TEST_F (Thud2EditorTest, RightClickMenusOfTheControls)
{
    // The MIDI-learn target a right click opens a menu for; "" for no menu.
    const struct
    {
        // The control's name as the skin gives it.
        const char* name;
        // The parameter or action ID a right click would learn, or empty for a control that offers
        // no menu.
        const char* target;
    } rows[] = {
        { "rendererKeySlider", "rendererKey" },
        { "rendererVelocitySlider", "rendererVelocity" },
        { "velocityFader", "velocitySensitivity" },
        { "gainFader", "outGain" },
        { "limiterThresholdFader", "threshold" },
        { "clickPitchKnob0", "pitchClick0" },
        { "clickLengthKnob1", "lengthClick1" },
        { "clickPanKnob2", "panClick2" },
        { "clickGainFader1", "gainClick1" },
        { "subPitchKnob", "subPitch" },
        { "subPanKnob", "subPan" },
        { "highEqKnob", "filter4Gain" },
        { "maxPitchSlider", "maxEnvPitch" },
        { "maxTimeSlider", "maxEnvTime" },
        { "compressorThresholdFader", "compThreshold" },
        { "compressorReleaseKnob", "compRelease" },
        { "portaTimeKnob", "portaTime" },
        { "driveAmountKnob", "driveAmount" },
        { "previousPresetButton2018", "previousPreset" },
        { "nextPresetButton2018", "nextPreset" },
        { "muteButton0", "" },
        { "soloButton3", "" },
        { "eqOnOffButton", "" },
        { "sourceButton1", "" },
        { "waveformButton2", "" },
        { "distoTypeComboBox", "" },
        { "subHarmonicsMultiSlider", "" },
        { "presetComboBox2018", "" },
        { "clickComboBox0", "" },
        { "undoButton", "" },
    };

    open();
    onMessageThread ([&] {
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.name);
            auto* control = editor->findChild (row.name);
            ASSERT_NE (control, nullptr);

            // The control and whatever lies on it inside (a number box's text covers its slider).
            juce::Array<juce::Component*> pressed { control };
            // pressed grows while it is walked, so the loop reaches children of children:
            // everything inside the control, level by level.
            for (int i = 0; i < pressed.size(); ++i)
                for (auto* c : pressed[i]->getChildren())
                    pressed.add (c);

            for (auto* c : pressed)
            {
                const auto target = editor->getMidiLearnTarget (c);
                EXPECT_EQ (target.targetId, juce::String (row.target)) << c->getName();
                // The target names the control itself, even when the press lands on something
                // inside it; with no menu it names no control.
                EXPECT_EQ (target.control, juce::String (row.target).isEmpty() ? nullptr : control);
            }
        }

        // rendererKeySlider has a child, so the loop above checked a press on a number box's text
        // as well.
        EXPECT_GT (child<ParamSlider> ("rendererKeySlider")->getNumChildComponents(), 0) << "the number box's text";

        // Every knob, fader and slider anywhere in the window offers it.
        int sliders = 0;
        // Walks every component under the editor, counting ParamSliders and checking each one and
        // what lies inside it.
        std::function<void (juce::Component&)> visit = [&] (juce::Component& c) {
            if (auto* slider = dynamic_cast<ParamSlider*> (&c))
            {
                ++sliders;
                EXPECT_EQ (editor->getMidiLearnTarget (slider).targetId, slider->getParameter().getParameterID()) << slider->getName();
                for (auto* inside : slider->getChildren())
                    EXPECT_EQ (editor->getMidiLearnTarget (inside).control, slider) << slider->getName();
            }
            for (auto* inside : c.getChildren())
                visit (*inside);
        };
        visit (*editor);
        // At least 40 sliders were reached, so the walk did not stop short at some container.
        EXPECT_GE (sliders, 40);
    });
}

// After "Set Midi Learn" the window marks the armed control until a controller is learned
// or learning is cancelled; at every scale the ring lies around the control, the tag beside it.
TEST_F (Thud2EditorTest, TheArmedControlIsMarkedUntilLearnedOrCancelled)
{
    // A fader, a slider of the render section and a preset button.
    const char* targets[] = { "outGain", "rendererKey", "nextPreset" };

    for (auto scale : { "1", "2" })
    {
        onMessageThread ([&] { settings().setValue ("defaultUIscaleOption", scale); });
        open();
        auto& learn = processor->getMidiLearn();
        // The render section is shown so the rendererKey slider is visible and can be marked.
        onMessageThread ([&] { button ("showRenderSectionButton").setToggleState (true, juce::sendNotificationSync); });

        for (auto* target : targets)
        {
            SCOPED_TRACE (juce::String (target) + " at scale " + scale);
            // Each target is armed twice: once ending in a learned controller, once in a cancel.
            for (const bool learned : { true, false })
            {
                onMessageThread ([&] {
                    auto& marker = editor->getMidiLearnMarker();
                    editor->timerCallback();
                    EXPECT_FALSE (marker.isVisible()) << "nothing armed";

                    auto* control = editor->findMidiLearnControl (target);
                    ASSERT_NE (control, nullptr);
                    ASSERT_TRUE (learn.startLearning (target));
                    // The marker follows the learn state only when the timer runs, so the timer is
                    // called after arming.
                    editor->timerCallback();
                    ASSERT_TRUE (marker.isVisible());
                    EXPECT_EQ (marker.getMarkedControl(), control);

                    const auto controlArea = editor->getLocalArea (control, control->getLocalBounds()).toFloat();
                    // The ring and tag areas are in the marker's coordinates; adding its position
                    // puts them in the editor's, like controlArea.
                    const auto ring = marker.getRingArea() + marker.getPosition().toFloat();
                    const auto tag = marker.getTagArea() + marker.getPosition().toFloat();
                    EXPECT_TRUE (ring.contains (controlArea)) << ring.toString() << " around " << controlArea.toString();
                    EXPECT_FALSE (tag.intersects (controlArea)) << "the tag leaves the control readable";
                    EXPECT_TRUE (editor->getLocalBounds().toFloat().contains (tag));
                    bool clicks = true, childClicks = true;
                    marker.getInterceptsMouseClicks (clicks, childClicks);
                    // The marker takes no mouse clicks, for itself or its children.
                    EXPECT_FALSE (clicks || childClicks) << "a click reaches the control";
                });

                if (learned)
                {
                    juce::MidiBuffer midi;
                    // Controller 20 with value 64 on channel 1, handed to processMidi from the
                    // test thread rather than the message thread.
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 64), 0);
                    learn.processMidi (midi);
                }
                else
                {
                    onMessageThread ([&] { learn.cancelLearning(); });
                }

                onMessageThread ([&] {
                    editor->timerCallback();
                    EXPECT_FALSE (editor->getMidiLearnMarker().isVisible()) << (learned ? "learned" : "cancelled");
                    // The learned target keeps controller 20; a cancelled one has none, read as
                    // -1.
                    EXPECT_EQ (learn.getControllerForTarget (target), learned ? 20 : -1);
                    // Removed so the next round finds the target unlearned.
                    learn.removeTarget (target);
                });
            }
        }
    }
}

TEST_F (Thud2EditorTest, ARightClickFlipsNoToggle)
{
    open();
    onMessageThread ([&] {
        const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier), left (juce::ModifierKeys::leftButtonModifier);
        // A mouse down and up at (2, 2) with the given button.
        auto press = [] (juce::Component& c, juce::ModifierKeys button) {
            c.mouseDown (mouseEvent (c, { 2.0f, 2.0f }, button, { 2.0f, 2.0f }));
            c.mouseUp (mouseEvent (c, { 2.0f, 2.0f }, button, { 2.0f, 2.0f }));
        };

        auto& undo = processor->getUndoManager();

        for (auto name : { "muteButton0", "soloButton3", "eqOnOffButton", "distSubButton", "gateButton" })
        {
            SCOPED_TRACE (name);
            auto& toggle = button (name);
            auto& parameter = child<ParamButton> (name)->getParameter();
            const auto value = parameter.getValue();
            const auto state = toggle.getToggleState();
            // Cleared so canUndo reports only what this press did.
            undo.clearUndoHistory();

            press (toggle, right);
            EXPECT_EQ (toggle.getToggleState(), state);
            EXPECT_EQ (parameter.getValue(), value);
            EXPECT_FALSE (undo.canUndo()) << "no edit";

            press (toggle, left);
            // Each left press flips the toggle and makes one undoable edit.
            EXPECT_NE (toggle.getToggleState(), state) << "the left button still clicks it";
            EXPECT_TRUE (undo.canUndo()) << "an edit";
        }

        auto& source = button ("sourceButton3");
        press (source, right);
        EXPECT_FALSE (source.getToggleState());
        // A right click on a source button does not select it: source 0 stays selected.
        EXPECT_EQ (editor->getSelectedSource(), 0);
    });
}

TEST_F (Thud2EditorTest, AResetIsOneUndoStepOfItsOwn)
{
    // Each row: an edit, then the reset button in the named view; one undo takes back the
    // reset only, a second one the edit.
    struct Row
    {
        const char* view;
        // Folds the view's values into one number, so a change to any of them changes it.
        std::function<float()> read;
        // Makes one undoable edit to the view's values through the given undo manager.
        std::function<void (juce::UndoManager&)> edit;
    };

    open();
    auto& eq = processor->getEq();
    // Each band's absolute gain weighted by its band number: gains 3, 4, 5 and 6 give 3 + 8 + 15 +
    // 24 = 50.
    auto gains = [&eq] { float sum = 0.0f; for (int b = 0; b < 4; ++b) sum += std::abs (eq.getGainParameter (b)->getRealValue()) * (float) (b + 1); return sum; };
    // The node count times 100 plus each node's y weighted by its position: nodes at y 0.5 and 0.8
    // give 200 + 0.5 + 1.6 = 202.1.
    auto nodes = [] (ThudEnvelope& e) { return [&e] { float sum = (float) e.getNumNodes() * 100.0f; for (int i = 0; i < e.getNumNodes(); ++i) sum += e.getNodeY (i) * (float) (i + 1); return sum; }; };

    const Row rows[] = {
        { "eqEditButton", gains, [&eq] (juce::UndoManager& undo) {
             for (int b = 0; b < 4; ++b)
                 eq.getGainParameter (b)->setRealValueUndoable (3.0f + (float) b, &undo);
         } },
        { "sourceButton0", nodes (processor->getSubPitchEnvelope()), [this] (juce::UndoManager& undo) {
             EnvelopeUndo::addNode (processor->getSubPitchEnvelope(), 0.4f, 0.8f, 0.0f, &undo);
         } },
        { "sourceButton1", nodes (processor->getSubAmpEnvelope()), [this] (juce::UndoManager& undo) {
             EnvelopeUndo::setNodeY (processor->getSubAmpEnvelope(), 0, 0.9f, &undo);
         } },
        { "sourceButton4", nodes (*processor->getClickAmpEnvelope (2)), [this] (juce::UndoManager& undo) {
             EnvelopeUndo::addNode (*processor->getClickAmpEnvelope (2), 0.3f, 0.2f, 0.0f, &undo);
         } },
    };

    onMessageThread ([&] {
        auto& undo = processor->getUndoManager();

        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.view);
            // The equaliser view is opened by clicking its button; the other views by selecting
            // their source.
            if (juce::String (row.view) == "eqEditButton")
                editor->buttonClicked (&button ("eqEditButton"));
            else
                button (row.view).setToggleState (true, juce::sendNotificationSync);

            // Cleared after the view is opened, so the undo steps below are the edit's and the
            // reset's alone.
            undo.clearUndoHistory();
            const auto before = row.read();
            undo.beginNewTransaction();   // as a knob drag or a press on the envelope begins its edit
            row.edit (undo);
            const auto edited = row.read();
            ASSERT_NE (edited, before);

            // The reset button acts on the view currently shown.
            editor->buttonClicked (&button ("resetEqCurveButton"));
            const auto reset = row.read();
            ASSERT_NE (reset, edited);

            EXPECT_TRUE (undo.undo());
            EXPECT_FLOAT_EQ (row.read(), edited) << "the first undo takes back the reset alone";
            EXPECT_TRUE (undo.undo());
            EXPECT_FLOAT_EQ (row.read(), before) << "the second one the edit";
            EXPECT_TRUE (undo.redo());
            EXPECT_TRUE (undo.redo());
            // Two redos bring back the edit and then the reset.
            EXPECT_FLOAT_EQ (row.read(), reset);

            // The equaliser view is closed again so the next rows select their sources on the
            // envelope displays.
            if (juce::String (row.view) == "eqEditButton")
                editor->buttonClicked (&button ("eqEditButton"));
        }
    });
}

TEST_F (Thud2EditorTest, ThePresetNameUsesTheSkinsMainPresetFontAndTheNumberBoxesALightHighlight)
{
    open();
    onMessageThread ([&] {
        auto& presetButton = *child<juce::TextButton> ("presetComboBox2018");
        auto* lf = dynamic_cast<ThudLookAndFeel*> (&presetButton.getLookAndFeel());
        ASSERT_NE (lf, nullptr);
        const auto font = lf->getTextButtonFont (presetButton, presetButton.getHeight());
        EXPECT_EQ (font.getTypefaceName(), editor->getEditorLayout().getMainPresetFont().getTypefaceName());
        // The sub's combo box gets another face, so the match above is not one every text button
        // would pass.
        EXPECT_NE (font.getTypefaceName(), lf->getTextButtonFont (*child<juce::TextButton> ("subComboBox"), 100).getTypefaceName());

        // The render section's number boxes are drawn in this colour while hovered or dragged.
        for (auto name : { "rendererKeySlider", "rendererVelocitySlider" })
            EXPECT_EQ (child<ParamSlider> (name)->findColour (juce::Slider::textBoxHighlightColourId), juce::Colour (0xffd3d3d3)) << name;
    });
}

namespace
{
/** Visible, and so are its parents below the top one (the editor, on no desktop in these tests). */
bool shown (const juce::Component& c)
{
    // Checks each component from c up to, but not including, the topmost parent.
    for (auto* p = &c; p->getParentComponent() != nullptr; p = p->getParentComponent())
        if (! p->isVisible())
            return false;
    return true;
}

/** The first component of the class below the parent that is shown. */
template <typename T>
T* firstShown (juce::Component& parent)
{
    // Depth first, in child order, so the result is the shown match that comes first in that walk.
    for (auto* c : parent.getChildren())
    {
        if (auto* found = dynamic_cast<T*> (c); found != nullptr && shown (*found))
            return found;
        if (auto* found = firstShown<T> (*c))
            return found;
    }
    return nullptr;
}
}

// Typing into a number box: the text stays where the number was drawn, reads on
// what is behind it, and the selection (all of it, as the editor opens) reads too.
TEST_F (Thud2EditorTest, NumberBoxesEditReadablyWhereTheNumberIs)
{
    for (auto scale : { "1", "2" })
    {
        SCOPED_TRACE (juce::String ("scale ") + scale);
        onMessageThread ([&] { settings().setValue ("defaultUIscaleOption", scale); });
        open();
        onMessageThread ([&] {
            button ("showRenderSectionButton").setToggleState (true, juce::sendNotificationSync);

            // The equaliser's box last: its panel replaces the envelope frames and their zoomers.
            const std::pair<const char*, std::function<juce::Slider*()>> boxes[] = {
                { "render note", [&] { return child<juce::Slider> ("rendererKeySlider"); } },
                // The horizontal zoomer: a tall box draws its number turned, which typing cannot follow.
                { "zoom", [&] {
                     auto* frame = firstShown<ThudDisplayEnvComp> (*editor);
                     return frame != nullptr ? &frame->getHorizontalZoomer().getSlider() : nullptr;
                 } },
                { "equaliser", [&] {
                     editor->buttonClicked (&button ("eqEditButton"));
                     auto* box = firstShown<EqNumberBox> (*editor);
                     return box != nullptr ? &box->getSlider() : nullptr;
                 } },
            };

            for (auto& [what, find] : boxes)
            {
                SCOPED_TRACE (what);
                auto* slider = find();
                ASSERT_NE (slider, nullptr);
                ASSERT_TRUE (shown (*slider));

                const auto area = editor->getLocalArea (slider, slider->getLocalBounds());
                // The commonest colour in a snapshot of the box's area is taken as the colour
                // behind the text.
                const auto behind = commonestColour (editor->createComponentSnapshot (area, true, 1.0f));
                auto* label = firstShown<NumberSliderLookAndFeel::SliderLabelComp> (*slider);
                ASSERT_NE (label, nullptr);

                // Opening the label's text editor selects its whole text.
                label->showEditor();
                auto* textEditor = label->getCurrentTextEditor();
                ASSERT_NE (textEditor, nullptr);
                const auto text = textEditor->getText();
                EXPECT_EQ (textEditor->getHighlightedRegion(), juce::Range<int> (0, text.length())) << "all selected";

                // The typed text keeps the label's justification.
                EXPECT_EQ (textEditor->getJustificationType().getFlags(), label->getJustificationType().getFlags());
                const auto shown = textEditor->getTextBounds ({ 0, text.length() }).getBounds();
                EXPECT_NEAR (shown.getCentreX(), slider->getWidth() / 2, 2) << "as centred as the number was drawn";
                // The vertical tolerance is 2 pixels at scale "1" and 4 at scale "2".
                EXPECT_NEAR (shown.getCentreY(), slider->getHeight() / 2, 2 * juce::String (scale).getIntValue());

                auto background = textEditor->findColour (juce::TextEditor::backgroundColourId);
                // The text editor's background is laid over the colour behind, so a translucent
                // background is judged as it is seen.
                background = behind.overlaidWith (background);
                // The text in the number's own colour, on what the number is drawn on.
                EXPECT_GE (contrast (textEditor->findColour (juce::TextEditor::textColourId), background), 3.0);
                EXPECT_GE (contrast (textEditor->findColour (juce::TextEditor::highlightedTextColourId),
                                     background.overlaidWith (textEditor->findColour (juce::TextEditor::highlightColourId))),
                           4.5)
                    << "selected text";
                EXPECT_GE (contrast (textEditor->findColour (juce::CaretComponent::caretColourId), background), 3.0);

                // true discards whatever the text editor holds, so the slider's value is left as
                // it was.
                label->hideEditor (true);
            }
        });
    }
}

namespace
{
/** The separate runs of ink in each pixel row of a character drawn at a font's pixel size. */
std::vector<int> inkRunsPerRow (const juce::Font& font, juce::juce_wchar ch)
{
    // A 24 x 24 transparent image, with the character's baseline at (4, 16).
    juce::Image image (juce::Image::ARGB, 24, 24, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawSingleLineText (juce::String::charToString (ch), 4, 16);
    }

    std::vector<int> runs;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        int count = 0;
        for (int x = 0, inked = 0; x < image.getWidth(); ++x)
        {
            // A pixel counts as ink above half alpha; a run starts wherever ink follows no ink. A
            // row of none, ink, ink, none, ink gives 2.
            const auto now = image.getPixelAt (x, y).getAlpha() > 127 ? 1 : 0;
            count += now > inked ? 1 : 0;
            inked = now;
        }
        runs.push_back (count);
    }
    return runs;
}

juce::String outlineOf (juce::Typeface& typeface, juce::juce_wchar ch)
{
    juce::Path path;
    // The glyph outline as text, so two glyphs compare as strings.
    typeface.getOutlineForGlyph ((int) ch, path);
    // The same string for two characters means they draw the same outline.
    return path.toString();
}
}

// Every character the window's texts draw in a pixel face is a glyph of that face, not its
// missing-glyph box, and the emboldened face keeps each row's strokes apart as its source
// face draws them ("#" once filled up into a block): the number boxes' values over their
// whole ranges, and every printable ASCII character for the names a skin may set them for.
TEST_F (Thud2EditorTest, PixelFacesHoldEveryCharacterTheWindowDrawsInThem)
{
    open();
    onMessageThread ([&] {
        FontSet fonts;
        std::map<juce::String, std::set<juce::juce_wchar>> used;   // face name -> characters drawn in it
        auto use = [&used] (const juce::String& face, const juce::String& text) {
            for (auto ch : text)
                used[face].insert (ch);
        };

        // All printable ASCII characters, 0x21 to 0x7e, are recorded for each of the three faces.
        for (int index : { EmbeddedTypefaces::tavorCurve6, EmbeddedTypefaces::tavorCurveBit7, EmbeddedTypefaces::bitDustTwo })
            for (juce::juce_wchar ch = 0x21; ch < 0x7f; ++ch)
                used[fonts.getFont (index).getTypefaceName()].insert (ch);

        std::function<void (juce::Component&)> collect = [&] (juce::Component& parent) {
            for (auto* c : parent.getChildren())
            {
                if (auto* slider = dynamic_cast<juce::Slider*> (c))
                {
                    // Sliders with another look-and-feel, other than the velocity fader, keep a
                    // default font.
                    juce::Font font;
                    if (auto* numbers = dynamic_cast<NumberSliderLookAndFeel*> (&slider->getLookAndFeel()))
                        font = numbers->getNumberFont (*slider);
                    else if (auto* lf = dynamic_cast<ThudLookAndFeel*> (&slider->getLookAndFeel()); lf != nullptr && slider->getName() == "velocityFader")
                        font = lf->getBitDustFont (8.0f);

                    // Records the text of 1001 evenly spaced positions over each slider's whole
                    // range.
                    for (int step = 0; step <= 1000; ++step)
                        use (font.getTypefaceName(), slider->getTextFromValue (slider->proportionOfLengthToValue (step / 1000.0)).removeCharacters (" "));
                }
                collect (*c);
            }
        };
        collect (*editor);
        const auto bitDust = fonts.getFont (EmbeddedTypefaces::bitDustTwo, 8.0f), source = fonts.getFont (EmbeddedTypefaces::tavorCurve6, 8.0f);
        // Exactly one '#' is recorded for the bit-dust face, so the render note's texts were among
        // those collected.
        EXPECT_EQ (used[bitDust.getTypefaceName()].count ('#'), 1u) << "the render note's names are among the texts";

        for (int index : { EmbeddedTypefaces::tavorCurve6, EmbeddedTypefaces::tavorCurveBit7, EmbeddedTypefaces::bitDustTwo })
        {
            const auto face = fonts.getFont (index).getTypefaceName();
            auto typeface = fonts.getFont (index).getTypefacePtr();
            const auto missing = outlineOf (*typeface, 0xe000);   // a private-use character: no face has it

            for (auto ch : used[face])
            {
                SCOPED_TRACE (face + " '" + juce::String::charToString (ch) + "'");
                EXPECT_NE (outlineOf (*typeface, ch), missing) << "drawn as the missing-glyph box";
                // Only the emboldened bit-dust face is compared run by run with its source face,
                // both at 8 pixels.
                if (index == EmbeddedTypefaces::bitDustTwo)
                    EXPECT_EQ (inkRunsPerRow (bitDust, ch), inkRunsPerRow (source, ch)) << "strokes merged by the emboldening";
            }
        }
    });
}

// The LENGTH and PITCH readouts hide in the equaliser view, and their slots with them:
// where they were, the window shows the skin's bare background.
TEST_F (Thud2EditorTest, TheReadoutsSlotsHideWithThemInTheEqualiserView)
{
    for (auto scale : { "1", "2" })
    {
        SCOPED_TRACE (juce::String ("scale ") + scale);
        onMessageThread ([&] { settings().setValue ("defaultUIscaleOption", scale); });
        open();
        onMessageThread ([&] {
            const auto& background = editor->getEditorLayout().getBackgroundImage();
            // The background picture is exactly the editor's size, so pixels compare one to one.
            ASSERT_EQ (background.getBounds(), editor->getLocalBounds());

            auto differsFromBackground = [&] (juce::Rectangle<int> area) {
                const auto shot = editor->createComponentSnapshot (area, true, 1.0f);
                int differing = 0;
                for (int y = 0; y < area.getHeight(); ++y)
                    for (int x = 0; x < area.getWidth(); ++x)
                    {
                        const auto a = shot.getPixelAt (x, y), b = background.getPixelAt (area.getX() + x, area.getY() + y);
                        // The absolute differences of red, green and blue are summed, and above 6
                        // the pixel differs: (100, 100, 100) against (102, 103, 102) sums to 7.
                        if (std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) > 6)
                            ++differing;
                    }
                return differing;
            };

            for (auto name : { "maxPitchSlider", "maxTimeSlider" })
            {
                SCOPED_TRACE (name);
                auto* readout = child (name);
                auto* slot = child (juce::String (name) + "Background");
                ASSERT_NE (slot, nullptr);
                EXPECT_EQ (slot->getBounds(), readout->getBounds()) << "the skin puts the slot under its readout";
                EXPECT_TRUE (slot->isVisible());
                // More than 40 pixels over the readout differ from the bare background.
                EXPECT_GT (differsFromBackground (readout->getBounds()), 40) << "the slot and the readout are drawn";
            }

            editor->buttonClicked (&button ("eqEditButton"));
            ASSERT_TRUE (child ("eqComponent")->isVisible());

            for (auto name : { "maxPitchSlider", "maxTimeSlider" })
            {
                SCOPED_TRACE (name);
                EXPECT_FALSE (child (name)->isVisible());
                EXPECT_FALSE (child (juce::String (name) + "Background")->isVisible());
                // Hidden with their readouts, the slots leave the background untouched there.
                EXPECT_EQ (differsFromBackground (child (name)->getBounds()), 0) << "nothing drawn over the background";

                // And the background there is the bare panel: no groove in it either.
                const auto shot = editor->createComponentSnapshot (child (name)->getBounds(), true, 1.0f);
                float darkest = 1.0f, brightest = 0.0f;
                for (int y = 0; y < shot.getHeight(); ++y)
                    for (int x = 0; x < shot.getWidth(); ++x)
                    {
                        darkest = juce::jmin (darkest, shot.getPixelAt (x, y).getBrightness());
                        brightest = juce::jmax (brightest, shot.getPixelAt (x, y).getBrightness());
                    }
                // Brightness across the area varies by under 0.03.
                EXPECT_LT (brightest - darkest, 0.03f) << "no empty groove left";
            }
        });
    }
}

TEST_F (Thud2EditorTest, AScaleChangeRepaintsTheWindowAroundTheEditorOnceItHasGrown)
{
    // A window with a title bar that follows the editor's size, as the Standalone app's
    // does. A window repaints itself while it is being resized, before its own area on
    // screen has grown; only a repaint after that covers the new part of its title bar.
    struct Window : public juce::Component, private juce::ComponentListener
    {
        /** Owned by the window, as a cached image is: told of every repaint of it. */
        struct Recorder : public juce::CachedComponentImage
        {
            explicit Recorder (Window& w) : window (w) {}
            void paint (juce::Graphics&) override {}
            // Any full repaint counts as a repaint since the last resize.
            bool invalidateAll() override
            {
                window.repaintedSinceResize = true;
                return true;
            }
            bool invalidate (const juce::Rectangle<int>& area) override
            {
                // A partial repaint counts only when it covers the whole window, title bar
                // included.
                window.repaintedSinceResize = window.repaintedSinceResize || area.contains (window.getLocalBounds());
                return true;
            }
            void releaseResources() override {}
            Window& window;
        };

        // Holds the editor under a 24-pixel title bar and resizes itself whenever the editor does;
        // resized() clears the flag, so the flag is true only when the whole window is repainted
        // after its latest resize.
        explicit Window (juce::Component& e) : editor (e)
        {
            addAndMakeVisible (editor);
            editor.addComponentListener (this);
            // The window takes ownership of the recorder, which deletes it with the window.
            setCachedComponentImage (new Recorder (*this));
            setVisible (true);
            follow();
        }
        ~Window() override
        {
            // Stops listening and detaches the editor, which the fixture owns.
            editor.removeComponentListener (this);
            removeChildComponent (&editor);
        }

        void follow()
        {
            editor.setTopLeftPosition (0, titleBar);
            setSize (editor.getWidth(), editor.getHeight() + titleBar);
        }
        void componentMovedOrResized (juce::Component&, bool, bool resized) override
        {
            // Moves alone are ignored; a resize makes the window follow the editor.
            if (resized) follow();
        }
        void resized() override { repaintedSinceResize = false; }

        enum
        {
            titleBar = 24
        };
        juce::Component& editor;
        bool repaintedSinceResize = false;
    };

    open();
    onMessageThread ([&] {
        Window window (*editor);
        const auto before = window.getWidth();

        settings().setValue ("defaultUIscaleOption", 200);
        // Called directly, as the settings' change message would call it, so the editor rescales
        // at once.
        editor->changeListenerCallback (&settings());
        EXPECT_EQ (window.getWidth(), editor->getWidth());
        EXPECT_GT (window.getWidth(), before);
        EXPECT_TRUE (window.repaintedSinceResize);

        window.repaintedSinceResize = false;
        // The same option again leaves the size unchanged, so nothing is resized and nothing
        // repainted.
        editor->changeListenerCallback (&settings());
        EXPECT_FALSE (window.repaintedSinceResize) << "the same size: nothing to draw again";
    });
}

TEST_F (Thud2EditorTest, TablesOfScaleAndMarker)
{
    // 0, 123 and -5 are no size and give 1.0; the others give their percentage as a factor.
    const std::pair<int, float> scales[] { { 75, 0.75f }, { 100, 1.0f }, { 0, 1.0f }, { 123, 1.0f }, { 125, 1.25f }, { 200, 2.0f }, { 400, 4.0f }, { -5, 1.0f } };
    for (auto [option, scale] : scales)
        EXPECT_EQ (EditorLayout::scaleForOption (option), scale) << option;

    // A text made of asterisks alone becomes empty; otherwise trailing asterisks become exactly
    // one, and an inner one stays: "A*B" gives "A*B*".
    const std::pair<const char*, const char*> markers[] { { "", "" }, { "*", "" }, { "***", "" }, { "Kick", "Kick*" }, { "Kick*", "Kick*" }, { "Kick**", "Kick*" }, { "A*B", "A*B*" } };
    onMessageThread ([&] {
        for (auto [before, after] : markers)
        {
            juce::TextButton b;
            b.setButtonText (before);
            Thud2Editor::appendModifiedMarker (b);
            EXPECT_EQ (b.getButtonText(), juce::String (after)) << before;
        }
    });
}

TEST_F (Thud2EditorTest, RenderMarkerAndEnvelopeSlots)
{
    open();
    onMessageThread ([&] {
        auto& marker = editor->getRenderMarker();
        EXPECT_TRUE (marker.isVisible());
        // beside the RENDER tab it belongs to
        const auto tab = button ("showRenderSectionButton").getBounds();
        EXPECT_GE (marker.getX(), tab.getRight());
        // The marker starts within 4 pixels right of the tab, at the tab's y.
        EXPECT_LE (marker.getX(), tab.getRight() + 4);
        EXPECT_EQ (marker.getY(), tab.getY());
        marker.setVisible (false);
        // Any parameter change, gate here, shows the render marker again.
        editor->parameterValueChanged (processor->getProductParameters().gate, 1.0, 1.0);
        EXPECT_TRUE (marker.isVisible());

        // an edit of the sub amplitude envelope while click 1 is shown marks slot 1 only
        button ("sourceButton2").setToggleState (true, juce::sendNotificationSync);
        // Every slot's mark is cleared first, so only marks set by the next call remain.
        for (int slot = 0; slot < Thud2AudioProcessor::numCurveSlots; ++slot)
            processor->setCurveModified (slot, false);
        editor->envelopeChanged (&processor->getSubAmpEnvelope());
        for (int slot = 0; slot < Thud2AudioProcessor::numCurveSlots; ++slot)
            EXPECT_EQ (processor->isCurveModified (slot), slot == 1) << slot;

        editor->envelopeChanged (processor->getClickAmpEnvelope (0));
        EXPECT_TRUE (processor->isCurveModified (2));
        // Loading an envelope clears only its own slot's mark; slot 1 keeps its mark.
        editor->envelopeLoaded (processor->getClickAmpEnvelope (0));
        EXPECT_FALSE (processor->isCurveModified (2));
        EXPECT_TRUE (processor->isCurveModified (1));

        // an equaliser parameter moved away from its file marks the equaliser, a sub parameter the sub
        for (auto* parameter : { processor->getEq().getGainParameter (0), processor->getProductParameters().subHarmo[2] })
        {
            // Moves to 0.1 or 0.9, whichever lies away from the current value, so the value really
            // changes.
            parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.1f : 0.9f);
            editor->parameterValueChanged (parameter, 1.0, 0.5);
        }
        EXPECT_TRUE (processor->isEqModified());
        EXPECT_TRUE (processor->isSubModified());
    });
}

TEST_F (Thud2EditorTest, ValuesFromAnotherThreadReachTheEditorThroughTheTimer)
{
    open();
    onMessageThread ([&] {
        editor->getRenderMarker().setVisible (false);
        processor->setEqModified (false);
        processor->setSubModified (false);
    });

    std::atomic<bool> done { false };
    // Sets three parameters 200 times from a thread that is not the message thread, as a host or
    // automation might.
    std::thread writer ([&] {
        for (int n = 0; n < 200; ++n)
        {
            processor->getProductParameters().outGain->setValueNotifyingHost ((float) (n % 10) / 10.0f);
            processor->getEq().getQParameter (1)->setValueNotifyingHost ((float) (n % 7) / 7.0f);
            processor->getProductParameters().subFreqRatio[0]->setValueNotifyingHost ((float) (n % 5) / 5.0f);
        }
        done = true;
    });

    // The timer keeps running on the message thread while the writer runs, so reads and writes
    // overlap.
    while (! done)
        onMessageThread ([&] { editor->timerCallback(); });
    writer.join();

    onMessageThread ([&] {
        // One last timer call applies the writer's final values before the checks.
        editor->timerCallback();
        EXPECT_TRUE (editor->getRenderMarker().isVisible());
        EXPECT_TRUE (processor->getPresetManager().isModified());
        EXPECT_TRUE (processor->isEqModified());
        EXPECT_TRUE (processor->isSubModified());
        EXPECT_TRUE (child<juce::TextButton> ("subComboBox")->getButtonText().endsWith ("*"));
    });
}

TEST_F (Thud2EditorTest, RestoreRefreshesNamesWithoutMarkingAnything)
{
    open();
    onMessageThread ([&] {
        processor->setSubModified (false);
        processor->getPresetManager().setModified (false);
    });

    std::thread host ([&] { editor->stateRestored(); });   // a host thread: only a flag
    host.join();

    onMessageThread ([&] {
        // The timer applies what the restore left behind, refreshing the names.
        editor->timerCallback();
        EXPECT_FALSE (processor->isSubModified());
        EXPECT_FALSE (processor->getPresetManager().isModified());
        EXPECT_EQ (editor->getSubName(), "Sine");
        EXPECT_FALSE (child<juce::TextButton> ("subComboBox")->getButtonText().endsWith ("*"));
    });
}

// A host may restore its session on a thread of its own while the window opens and closes:
// the restore tells the processor's listeners while editors add and remove themselves
// (ThreadSanitizer sees a race there; AddressSanitizer a call into a closed window).
TEST_F (Thud2EditorTest, ARestoreOnAHostThreadWhileWindowsOpenAndClose)
{
    juce::MemoryBlock session;
    // The state is captured once and restored over and over by the host thread below.
    processor->getStateInformation (session);

    std::atomic<bool> done { false };
    std::atomic<int> restores { 0 };
    std::thread host ([&] {
        while (! done)
        {
            processor->setStateInformation (session.getData(), (int) session.getSize());
            ++restores;
        }
    });

    // Windows are opened only once restores are already under way.
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return restores > 0; }));

    for (int i = 0; i < 8; ++i)
    {
        const auto before = restores.load();
        open();
        // Each window lives through restores of its own before it closes.
        EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return restores > before + 1; }));
        onMessageThread ([&] { editor.reset(); });
    }

    done = true;
    host.join();

    // After the restores stop, a new window still reads the sub's name.
    open();
    onMessageThread ([&] {
        editor->timerCallback();
        EXPECT_EQ (editor->getSubName(), "Sine");
    });
}

// The preset's modified mark belongs to a preset file: the sound is no longer what that
// file holds. With no preset file loaded (no factory library: the default preset's path
// names nothing) there is nothing to differ from, and neither the state a host saves nor
// the window marks anything. Edits a host makes with no window open show once it opens,
// and a fresh instance given the saved state shows the same.
TEST_F (Thud2EditorTest, ThePresetMarkFollowsEditsOfALoadedPresetFileOnly)
{
    // The loaded preset is written from the processor's state; the factory path is never written,
    // so it names no file.
    const auto loaded = processor->getPresetManager().getUserFolder().getChildFile ("Marks/Loaded.preset");
    const auto missing = processor->getPresetManager().getFactoryFolder().getChildFile ("Marks/Not There.preset");
    ASSERT_TRUE (loaded.getParentDirectory().createDirectory());
    juce::XmlElement document (processor->getStateTagName());
    onMessageThread ([&] { processor->writeStateToXml (document); });
    ASSERT_TRUE (document.writeTo (loaded));

    const struct
    {
        bool presetLoaded, edited;
        const char* shown;   // the name in the preset bar with its mark
        const char* saved;
    } cases[] = {
        { true, false, "Loaded", "0" },
        { true, true, "Loaded*", "1" },
        { false, false, "Not There", "0" },
        { false, true, "Not There", "0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.presetLoaded ? "preset loaded" : "none loaded") + (c.edited ? ", edited" : ", not edited"));
        auto instance = makeProcessorWithDefaultSkin();
        auto& manager = instance->getPresetManager();
        // Loading a path with no file behind it leaves a name to show but no preset file to differ
        // from.
        onMessageThread ([&] { manager.loadPreset (c.presetLoaded ? loaded : missing); });

        if (c.edited)
        {
            std::thread host ([&] {
                auto& gain = *instance->getProductParameters().subGain;
                // Moved to 0.8 or 0.2, whichever lies away from the current value, from a thread
                // that is not the message thread.
                gain.setValueNotifyingHost (gain.getValue() < 0.5f ? 0.8f : 0.2f);
            });
            host.join();
        }

        juce::MemoryBlock chunk;
        instance->getStateInformation (chunk);
        const auto state = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
        ASSERT_NE (state, nullptr);
        // The saved state marks "1" only when a preset file was loaded and then edited.
        EXPECT_EQ (state->getStringAttribute ("HasBeenModified"), c.saved);

        // The windows' names are read where the windows live: on the message thread.
        std::unique_ptr<Thud2Editor> window;
        // onMessageThread returns the lambda's value, so the name read there comes back to the
        // test thread.
        const auto shownName = onMessageThread ([&] { return openEditor (window, *instance).getPresetName(); });
        EXPECT_EQ (shownName, c.shown) << "the window opened after the edit";

        auto restored = makeProcessorWithDefaultSkin();
        restored->setStateInformation (chunk.getData(), (int) chunk.getSize());
        std::unique_ptr<Thud2Editor> restoredWindow;
        const auto restoredName = onMessageThread ([&] { return openEditor (restoredWindow, *restored).getPresetName(); });
        // A fresh instance given the saved state shows the star exactly when "1" was saved.
        EXPECT_EQ (restoredName.endsWithChar ('*'), juce::String (c.saved) == "1") << restoredName;

        onMessageThread ([&] { window.reset(); restoredWindow.reset(); });
        TestEnvironment::flushMessageThread();
    }
}

TEST_F (Thud2EditorTest, FailedConfirmedOverwriteKeepsTheMarker)
{
    open();
    onMessageThread ([&] {
        // a preset file of the user's, current and edited
        const auto mine = processor->getPresetManager().getUserFolder().getChildFile ("Mine.preset");
        ASSERT_TRUE (mine.getParentDirectory().createDirectory());
        ASSERT_TRUE (processor->getPresetManager().savePreset (mine));
        processor->getPresetManager().setModified (true);
        EXPECT_EQ (editor->getPresetName(), "Mine*");

        // a target inside a file cannot be written
        const auto blocker = TestEnvironment::getHome().getChildFile ("not-a-folder");
        // A plain file where a folder would be, so a path inside it cannot be written.
        blocker.replaceWithText ("x");
        editor->getContentFiles().setPendingSaveTarget (blocker.getChildFile ("Mine.preset"));

        auto& box = editor->getOverlays().getConfirmOverwrite();
        box.setVisible (true);
        box.buttonClicked (&box.getConfirmButton());
        // The change message is delivered synchronously, so the editor handles the failed save
        // before the checks.
        box.sendSynchronousChangeMessage();
        EXPECT_FALSE (box.isVisible());
        EXPECT_EQ (editor->getPresetName(), "Mine*");
        EXPECT_TRUE (processor->getPresetManager().isModified());
    });
}

TEST_F (Thud2EditorTest, ClosingWritesTheClickFoldersEveryTime)
{
    for (int round = 0; round < 2; ++round)
    {
        // The key is removed each round, so finding the folder after closing shows the close wrote
        // it that round.
        onMessageThread ([&] { settings().removeValue ("lastLoadedClicksFolders"); });
        const auto folder = TestEnvironment::getHome().getChildFile ("clicks" + juce::String (round));
        folder.createDirectory();
        processor->getClicksContentsLists (0).addRecentFile (folder);
        open();
        onMessageThread ([&] { editor.reset(); });
        onMessageThread ([&] { EXPECT_TRUE (settings().getValue ("lastLoadedClicksFolders").contains (folder.getFullPathName())); });
    }
}

TEST_F (Thud2EditorTest, WithoutAnInstalledSkinTheWindowKeepsItsDesignSizeOnBlack)
{
    // With the Default skin removed, no installed skin is left to load.
    processor->getGuiFolder().getChildFile ("Default").deleteRecursively();
    onMessageThread ([&] { settings().setValue ("defaultUIscaleOption", 150); });
    open();
    onMessageThread ([&] {
        // The design size at 150 %: 1080 x 1.5 = 1620 and 640 x 1.5 = 960.
        EXPECT_EQ (editor->getWidth(), 1620);
        EXPECT_EQ (editor->getHeight(), 960);

        juce::Image image (juce::Image::ARGB, 20, 20, true);
        juce::Graphics g (image);
        // Painted into a 20 x 20 image; its centre pixel comes out black.
        editor->paint (g);
        EXPECT_EQ (image.getPixelAt (10, 10), juce::Colours::black);
    });
}

TEST_F (Thud2EditorTest, TheProcessorOpensThisEditorAndTwoShareTheDefaultLookAndFeel)
{
    onMessageThread ([&] {
        std::unique_ptr<juce::AudioProcessorEditor> first (processor->createEditor());
        ASSERT_NE (dynamic_cast<Thud2Editor*> (first.get()), nullptr);
        std::unique_ptr<juce::AudioProcessorEditor> second (processor->createEditor());
        // A default look-and-feel exists while either editor is open and is gone once the last one
        // closes.
        EXPECT_NE (DefaultLookAndFeel::findDesktopDefault(), nullptr);
        EXPECT_EQ (first->getWidth(), 1080);
        first.reset();
        EXPECT_NE (DefaultLookAndFeel::findDesktopDefault(), nullptr);
        second.reset();
        EXPECT_EQ (DefaultLookAndFeel::findDesktopDefault(), nullptr);
    });
}

namespace
{
/** Removes a skin folder a test wrote next to the installed ones, also when the test fails. */
struct ScopedFolder
{
    juce::File folder;
    // Deletes the folder when the holder goes, also after a failed assert.
    ~ScopedFolder() { folder.deleteRecursively(); }
};

void writeLayout (const juce::File& skinFolder, const juce::String& entries)
{
    skinFolder.createDirectory();
    // Writes a layout document with the version and the given entries into the skin folder.
    skinFolder.getChildFile ("layout.xml").replaceWithText ("<thudlayout version=\"1.0.0\">" + entries + "</thudlayout>");
}
}

TEST_F (Thud2EditorTest, SkinWithoutTheFixedPicturesShowsDefaultsOnesAtEveryScale)
{
    // A skin with a layout and none of the pictures the editor loads by file name.
    const ScopedFolder skin { processor->getGuiFolder().getChildFile ("NoFixedPictures") };
    writeLayout (skin.folder, "<comp name=\"x\"/>");

    // The settings panel is sized by its picture; the save panels and equaliser bands draw theirs.
    auto look = [this] {
        // The settings panel's size, then each save panel's background picture, then two pictures
        // per equaliser band.
        juce::Array<juce::Rectangle<int>> seen { editor->getOverlays().getSettingsPanel().getLocalBounds() };
        for (auto name : { "saveCurveBackground", "saveEqBackground", "savePresetBackground" })
            seen.add (dynamic_cast<ThudSavePresetComp&> (*child (name)).getBackground().getImage().getBounds());
        auto& eq = dynamic_cast<EqComponent&> (*child ("eqComponent"));
        for (int band = 0; band < 4; ++band)
        {
            seen.add (eq.getStrip (band).getBandToggle().getImage().getBounds());
            seen.add (eq.getStrip (band).getTextToggle().getImage().getBounds());
        }
        return seen;
    };

    for (int option : { 100, 200 })
    {
        SCOPED_TRACE (option);
        juce::Array<juce::Rectangle<int>> withDefault, withSkin;
        onMessageThread ([&] { settings().setValue ("defaultUIscaleOption", option); settings().removeValue ("layout"); });
        open();
        onMessageThread ([&] { withDefault = look(); settings().setValue ("layout", "NoFixedPictures"); });
        open();
        onMessageThread ([&] {
            EXPECT_EQ (editor->getEditorLayout().getSkinName(), "NoFixedPictures");
            withSkin = look();
        });

        // 1 settings panel, 3 save panels and 2 pictures for each of 4 bands make 12.
        ASSERT_EQ (withSkin.size(), 12);
        for (int i = 0; i < withSkin.size(); ++i)
        {
            EXPECT_FALSE (withSkin[i].isEmpty()) << i;
            // Each picture the skin lacks has the size it has under the Default skin.
            EXPECT_EQ (withSkin[i], withDefault[i]) << i;
        }
    }
}

TEST_F (Thud2EditorTest, ChosenSkinStaysInsideTheSkinsFolderAndItsRectanglesInsideTheWindow)
{
    const auto gui = processor->getGuiFolder();
    const ScopedFolder outside { gui.getParentDirectory().getChildFile ("OutsideSkin") };
    // A skin beside the skins folder, not inside it, with a 500 x 300 background.
    writeLayout (outside.folder, "<comp name=\"background\" source=\"bg.png\"/>");
    {
        juce::Image picture (juce::Image::ARGB, 500, 300, true);
        juce::FileOutputStream out (outside.folder.getChildFile ("bg.png"));
        juce::PNGImageFormat().writeImageToStream (picture, out);
    }
    const ScopedFolder huge { gui.getChildFile ("HugeRectangles") };
    // A rectangle 2,000,000,000 pixels wide.
    writeLayout (huge.folder, "<comp name=\"subDisplay\" x=\"0\" y=\"0\" w=\"2000000000\" h=\"100\"/>");

    // Names that would reach a skin outside the skins folder: Default is shown instead.
    for (const auto& name : { juce::String ("../OutsideSkin"), outside.folder.getFullPathName(), juce::String ("HugeRectangles/../../OutsideSkin") })
    {
        onMessageThread ([&] { settings().setValue ("layout", name); });
        open();
        onMessageThread ([&] {
            EXPECT_EQ (editor->getEditorLayout().getSkinName(), "Default") << name;
            // A rectangle given only a width and height sits at 0, 0: the editor keeps its design
            // size.
            EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (1080, 640)) << name;
        });
    }

    // A rectangle of two billion pixels is cut to the window (the display sizes a buffer by it).
    onMessageThread ([&] { settings().setValue ("layout", "HugeRectangles"); });
    open();
    onMessageThread ([&] {
        EXPECT_EQ (editor->getEditorLayout().getSkinName(), "HugeRectangles");
        // The display's width is cut to the window's 1080.
        EXPECT_EQ (child ("subDisplay")->getBounds(), juce::Rectangle<int> (0, 0, 1080, 100));
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (1080, 640));
    });
}

TEST_F (Thud2EditorTest, ChoicesMadeInTheWindowReachTheDiskWhileItIsOpen)
{
    // A second skin to choose, listed when the window opens.
    const auto night = processor->getGuiFolder().getChildFile ("Night");
    // Copied before the editor opens so the chooser lists Night.
    ASSERT_TRUE (processor->getGuiFolder().getChildFile ("Default").copyDirectoryTo (night));
    open();

    // Reads the settings file on disk, not the properties in memory, from each element's name and
    // val attributes; empty when the key is not there.
    const auto onDisk = [] (const juce::String& key) {
        juce::String value;
        if (const auto xml = juce::parseXML (PluginProcessor::GlobalSettings::getSettingsFile()))
            for (auto* e : xml->getChildIterator())
                if (e->getStringAttribute ("name") == key)
                    value = e->getStringAttribute ("val");
        return value;
    };

    struct Case
    {
        const char* name;
        std::function<void()> choose;
        const char* key;
        juce::String expected;
    };
    const Case cases[] = {
        { "size", [&] { editor->getOverlays().getSettingsPanel().getSizeBox().setSelectedItemIndex (2, juce::sendNotificationSync); },
          "defaultUIscaleOption", "125" },
        { "skin", [&] { editor->getOverlays().getSettingsPanel().getSkinChooser().setSelectedLayout ("Night"); }, "layout", "Night" },
        { "snap", [&] {
             // As a click does: the toggle flips, then the editor hears of it.
             auto& snap = button ("snapButton");
             snap.setToggleState (! processor->getSynth().getSnap(), juce::dontSendNotification);
             editor->buttonClicked (&snap);
         },
          "snap", processor->getSynth().getSnap() ? "0" : "1" },
        { "read mark", [&] { NewsReadState (settings()).markRead (1234); }, NewsReadState::seenKey, "1234;" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        onMessageThread (c.choose);
        // Polls until the file on disk holds the value, since it may be written some time after
        // the choice.
        EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return onDisk (c.key) == c.expected; })) << onDisk (c.key);
    }

    // Removes the keys this test wrote so later tests start without them.
    onMessageThread ([&] { editor.reset(); settings().removeValue (NewsReadState::seenKey); settings().removeValue ("snap"); });
    night.deleteRecursively();
}

// The editor opens, draws its displays and closes while the audio thread plays notes: the
// audio thread allocates, frees, waits for and posts nothing for it.
TEST_F (Thud2EditorTest, TheAudioThreadKeepsItsRulesWhileTheEditorOpensAndCloses)
{
    processor->prepareToPlay (48000.0, RunningAudio::blockSize);
    RunningAudio audio (*processor);
    ASSERT_TRUE (audio.waitForBlocks (8));
    // Counting starts only after 8 blocks have played, so only blocks during the editor's
    // lifetimes are counted.
    AudioThreadRules::reset();

    for (int round = 0; round < 2; ++round)
    {
        open();
        // A snapshot of the top-level component makes the editor and its displays paint.
        onMessageThread ([this] { editor->getTopLevelComponent()->createComponentSnapshot (editor->getLocalBounds()); });
        // 64 blocks play while the window is open.
        ASSERT_TRUE (audio.waitForBlocks (64));
        TestEnvironment::flushMessageThread();
        onMessageThread ([this] { editor.reset(); });
    }

    // More blocks play after the last window closes before the counts are read.
    ASSERT_TRUE (audio.waitForBlocks (16));
    const auto counts = AudioThreadRules::counts();
    EXPECT_TRUE (counts.isClean()) << counts.describe();
}
