// The whole window against the skin that draws it: every control the Default skin's
// layout places on the window is there, where the layout puts it, shown, reached by a
// click at its middle, and drawn as the skin's own composition of its pictures draws it
// in the states the parameters and the view give (a switch left out fails the same
// comparison, and so does every knob, fader and switch drawn at another value than its
// parameter's); and a click on every switch edits its parameter.

#include "GUI/editor/EditorTestSupport.h"
#include "GUI/editor/ExpectedEditorWindow.h"
#include "GUI/kit/KitTestSupport.h"
#include "GUI/kit/ParamButton.h"
#include "GUI/kit/ParamSlider.h"
#include "GUI/kit/ParamsMultiSlider.h"
#include "presets/PluginPresetManager.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <typeinfo>

using namespace thud::test;

namespace
{
using View = ExpectedEditorWindow::View;

struct WindowView
{
    const char* name;
    View view;
    int comparedByPixels;   // the controls whose pixels are compared with the skin's picture
};

const WindowView views[] { { "as it opens", View::asItOpens, 103 }, { "equaliser and render", View::equaliserAndRender, 100 } };

/** The switch the comparison is shown to miss: a layer's key-track switch, whose off state
    is a dim letter on the panel. Shown in both views. */
const juce::String hiddenSwitch = "keytrackButton0";

struct EditorWindowTest : public ::testing::Test
{
    void SetUp() override { processor = makeProcessorWithDefaultSkin(); }

    void TearDown() override
    {
        onMessageThread ([this] {
            editor.reset();
            settings().removeValue ("defaultUIscaleOption");
        });
        TestEnvironment::flushMessageThread();
        processor.reset();
    }

    juce::PropertiesFile& settings() { return processor->getGlobalProperties(); }

    /** The window at an interface scale option, its timer run once as the first tick runs it. */
    void openAt (int option)
    {
        onMessageThread ([&] {
            editor.reset();
            settings().setValue ("defaultUIscaleOption", option);
        });
        openEditor (editor, *processor);
        onMessageThread ([&] {
            editor->timerCallback();
            showAsOnScreen();
        });
    }

    /** What the window does when it comes on screen, without a screen: it is visible, and
        every control takes its parameter's value as it does when it starts being shown. */
    void showAsOnScreen()
    {
        editor->setVisible (true);
        std::function<void (juce::Component&)> sync = [&] (juce::Component& c) {
            if (auto* slider = dynamic_cast<ParamSlider*> (&c))
                slider->syncFromParameter();
            else if (auto* button = dynamic_cast<ParamButton*> (&c))
                button->syncFromParameter();
            else if (auto* bars = dynamic_cast<ParamsMultiSlider*> (&c))
                bars->syncFromParameters();
            for (auto* child : c.getChildren())
                sync (*child);
        };
        sync (*editor);
    }

    void showEqualiserAndRender()
    {
        auto* render = dynamic_cast<juce::Button*> (editor->findChild ("showRenderSectionButton"));
        auto* eq = dynamic_cast<juce::Button*> (editor->findChild ("eqEditButton"));
        ASSERT_TRUE (render != nullptr && eq != nullptr);
        render->setToggleState (true, juce::sendNotificationSync);
        editor->buttonClicked (eq);
        editor->timerCallback();
        showAsOnScreen();
    }

    /** The window in a view, and the skin's picture of it as the parameters and the view have it. */
    std::unique_ptr<ExpectedEditorWindow> openIn (int option, View view)
    {
        openAt (option);
        return onMessageThread ([&] {
            if (view == View::equaliserAndRender)
                showEqualiserAndRender();
            return std::make_unique<ExpectedEditorWindow> (*editor, *processor, view, option / 100);
        });
    }

    std::unique_ptr<Thud2AudioProcessor> processor;
    std::unique_ptr<Thud2Editor> editor;
};
}

TEST_F (EditorWindowTest, EveryControlOfTheLayoutIsInTheWindowWhereTheSkinPutsItShownReachedAndDrawnWithItsPictures)
{
    for (int option : { 100, 200 })
    {
        SCOPED_TRACE (juce::String (option) + " %");
        const int resolution = option / 100;

        for (const auto& view : views)
        {
            SCOPED_TRACE (view.name);
            const auto expected = openIn (option, view.view);
            onMessageThread ([&] {
                const auto window = editor->getLocalBounds();
                ASSERT_EQ (window, juce::Rectangle<int> (DefaultSkin::editorWidth, DefaultSkin::editorHeight) * resolution);
                ASSERT_EQ (expected->getReference().getBounds(), window);

                for (const auto& e : expected->windowControls())
                {
                    SCOPED_TRACE (e.name);
                    auto* c = editor->findChild (e.name);
                    ASSERT_NE (c, nullptr) << "the window has every control its layout places";

                    if (ExpectedEditorWindow::hiddenIn (view.view).contains (e.name))
                    {
                        EXPECT_FALSE (c->isVisible());
                        continue;
                    }
                    EXPECT_TRUE (c->isVisible());

                    const auto place = ExpectedEditorWindow::scaled (e, resolution);
                    EXPECT_EQ (c->getBounds(), place);
                    EXPECT_TRUE (window.contains (c->getBounds())) << c->getBounds().toString();

                    // Whatever takes clicks takes the one at its middle (a switch: its own button, which
                    // the param button holds); meters and backdrops under the controls they frame take none.
                    bool takesClicks = false, childrenTakeClicks = false;
                    c->getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
                    if (takesClicks && ! e.name.endsWith ("Background"))
                    {
                        auto* paramButton = dynamic_cast<ParamButton*> (c);
                        juce::Component* target = paramButton != nullptr ? &paramButton->getButton() : c;
                        auto* hit = editor->getComponentAt (place.getCentre());
                        EXPECT_TRUE (hit == target || target->isParentOf (hit))
                            << "a click at " << place.getCentre().toString() << " reaches "
                            << (hit != nullptr ? hit->getName() + " (" + typeid (*hit).name() + ")" : juce::String ("nothing"));
                    }
                }

                // What is compared by pixels, and what is not, is known: a control whose picture the
                // composition stops recognising is not quietly left out.
                for (const auto& exemption : ExpectedEditorWindow::exemptions())
                    EXPECT_TRUE (std::any_of (expected->windowControls().begin(), expected->windowControls().end(),
                                              [&] (const auto& e) { return e.name == exemption.name; }))
                        << exemption.name << " is exempt but not in the layout";
                EXPECT_EQ ((int) expected->getCompared().size(), view.comparedByPixels);
                EXPECT_TRUE (expected->getUnpictured().isEmpty())
                    << "shown, not exempt, and drawn with no picture the composition knows: "
                    << expected->getUnpictured().joinIntoString (", ");

                const auto live = editor->createComponentSnapshot (window, true, 1.0f);
                const auto unlike = expected->unlike (live);
                EXPECT_TRUE (unlike.empty()) << WindowComparison::describe (unlike);
                if (! unlike.empty())
                {
                    // Beside the test program's working folder (the build tree), where they outlive the run.
                    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("window-vs-skin");
                    const auto stem = juce::String (option) + (view.view == View::equaliserAndRender ? "-eq-render" : "");
                    EXPECT_TRUE (writePng (live, folder.getChildFile ("window-" + stem + ".png")));
                    EXPECT_TRUE (writePng (expected->getReference(), folder.getChildFile ("skin-" + stem + ".png")));
                    ADD_FAILURE() << "the window and the skin's composition are in " << folder.getFullPathName();
                }

                // The same comparison sees a switch that is not drawn, faint as it is on its panel.
                auto* hidden = editor->findChild (hiddenSwitch);
                ASSERT_NE (hidden, nullptr);
                hidden->setVisible (false);
                const auto missing = expected->unlike (editor->createComponentSnapshot (window, true, 1.0f));
                hidden->setVisible (true);
                ASSERT_EQ (missing.size(), unlike.size() + 1) << WindowComparison::describe (missing);
                const auto found = std::find_if (missing.begin(), missing.end(), [] (const auto& f) { return f.name == hiddenSwitch; });
                ASSERT_NE (found, missing.end()) << WindowComparison::describe (missing);
                EXPECT_GT (found->share(), 0.9f) << found->describe();
                std::cout << "with " << hiddenSwitch << " hidden at " << option << " %, " << view.name << ": " << found->describe()
                          << "\n";
            });
        }
    }
}

TEST_F (EditorWindowTest, EveryControlBoundToAParameterDrawnAtAnotherValueIsSeen)
{
    // Each control drawn away from its parameter's value while the parameter keeps it: a
    // knob or fader at 10 % and at 90 % of its range (where that is more than five of a
    // knob's frames from its value), and six frames off (up, or down from the top); a
    // switch the other way. The comparison reports that control.
    struct Away
    {
        const char* name;
        float proportion;   // of a slider's range; below 0: a switch flipped
        bool fromValue;     // the proportion is an offset from the value
    };
    const Away aways[] { { "at 10 %", 0.1f, false }, { "at 90 %", 0.9f, false }, { "six frames off", 0.06f, true }, { "flipped", -1.0f, false } };
    constexpr float nearerThanFiveFrames = 0.05f;

    for (int option : { 100, 200 })
    {
        SCOPED_TRACE (juce::String (option) + " %");
        juce::StringArray tried;
        for (const auto& view : views)
        {
            SCOPED_TRACE (view.name);
            const auto expected = openIn (option, view.view);
            onMessageThread ([&] {
                const auto window = editor->getLocalBounds();
                const auto live = editor->createComponentSnapshot (window, true, 1.0f);
                ASSERT_TRUE (expected->unlike (live).empty()) << WindowComparison::describe (expected->unlike (live));
                // The window as it is, but for the area of the control drawn away; the others are alike.
                auto shown = live.createCopy();
                const WindowComparison comparison (expected->getReference(), expected->getBackground());

                for (const auto& region : expected->getCompared())
                {
                    auto* control = editor->findChild (region.name);
                    auto* slider = dynamic_cast<ParamSlider*> (control);
                    auto* button = dynamic_cast<ParamButton*> (control);
                    if ((slider == nullptr && button == nullptr) || tried.contains (region.name))
                        continue;
                    tried.add (region.name);
                    SCOPED_TRACE (region.name);
                    ASSERT_TRUE (region.changing.isValid()) << "the comparison knows which of its pixels its value moves";
                    auto& parameter = slider != nullptr ? slider->getParameter() : button->getParameter();
                    const auto value = parameter.getValue();

                    int drawnAway = 0;
                    for (const auto& away : aways)
                    {
                        if ((slider != nullptr) != (away.proportion >= 0.0f))
                            continue;
                        SCOPED_TRACE (away.name);
                        if (slider != nullptr)
                        {
                            // A slider of few steps lands on the step nearest.
                            const auto drawn = ! away.fromValue   ? away.proportion
                                : value + away.proportion <= 1.0f ? value + away.proportion
                                                                  : value - away.proportion;
                            slider->setValue (slider->proportionOfLengthToValue (drawn), juce::dontSendNotification);
                            if (std::abs (slider->valueToProportionOfLength (slider->getValue()) - value) < nearerThanFiveFrames)
                            {
                                slider->syncFromParameter();
                                continue;
                            }
                        }
                        else
                            button->getButton().setToggleState (! button->getButton().getToggleState(), juce::dontSendNotification);

                        shown.clear (region.area);
                        juce::Graphics (shown).drawImageAt (editor->createComponentSnapshot (region.area, true, 1.0f),
                                                            region.area.getX(), region.area.getY());
                        slider != nullptr ? slider->syncFromParameter() : button->syncFromParameter();
                        EXPECT_EQ (parameter.getValue(), value) << "drawn away, the parameter keeps its value";

                        ++drawnAway;
                        const auto measured = comparison.measure (shown, { region }).front();
                        EXPECT_TRUE (measured.isUnlike()) << measured.describe();
                        std::cout << option << " %, value " << juce::String (value, 3) << ", drawn " << away.name << ": "
                                  << measured.describe() << "\n";
                    }
                    EXPECT_GT (drawnAway, 0) << "no value away from " << value;
                    juce::Graphics restore (shown);
                    restore.reduceClipRegion (region.area);
                    restore.drawImageAt (live, 0, 0);
                }
            });
        }
        EXPECT_FALSE (tried.isEmpty());
    }
}

TEST_F (EditorWindowTest, AClickOnEverySwitchEditsItsParameterAndMarksThePresetModified)
{
    const std::pair<const char*, const char*> switches[] {
        { "gateButton", "gate" },
        { "portaSlideButton", "slider" },
        { "muteButton0", "muteClick0" },
        { "soloButton0", "soloClick0" },
        { "phaseButton0", "phaseClick0" },
        { "keytrackButton0", "click0Keytrack" },
        { "muteButton1", "muteClick1" },
        { "soloButton1", "soloClick1" },
        { "phaseButton1", "phaseClick1" },
        { "keytrackButton1", "click1Keytrack" },
        { "muteButton2", "muteClick2" },
        { "soloButton2", "soloClick2" },
        { "phaseButton2", "phaseClick2" },
        { "keytrackButton2", "click2Keytrack" },
        { "muteButton3", "muteSub" },
        { "soloButton3", "soloSub" },
        { "phaseButton3", "invertPhaseSub" },
        { "keytrackButton3", "subKeytrack" },
        { "subHarmonicsLockButton", "subHarmoLock" },
        { "distoOnOffButton", "distoOnOff" },
        { "distSubButton", "subDistoBypass" },
        { "distClicksButton", "clickDistoBypass" },
        { "eqOnOffButton", "eqOnOff" },
        { "compressorOnOffButton", "compressorOnOff" },
        { "limiterButton", "limiterActive" },
    };

    for (int option : { 100, 200 })
    {
        SCOPED_TRACE (juce::String (option) + " %");
        const auto expected = openIn (option, View::asItOpens);
        onMessageThread ([&] {
            std::map<juce::String, DefaultSkin::Entry> places;
            for (const auto& e : expected->windowControls())
                places[e.name] = e;

            auto& presets = processor->getPresetManager();
            for (auto [name, parameterId] : switches)
            {
                SCOPED_TRACE (name);
                ASSERT_EQ (places.count (name), 1u) << "the layout places the switch";
                auto* control = dynamic_cast<ParamButton*> (editor->findChild (name));
                ASSERT_NE (control, nullptr);
                auto& parameter = control->getParameter();
                EXPECT_EQ (parameter.getParameterID(), juce::String (parameterId));

                // Through the window: whatever a click at the switch's middle lands on gets the press.
                const auto centre = ExpectedEditorWindow::scaled (places[name], option / 100).getCentre();
                auto* hit = editor->getComponentAt (centre);
                ASSERT_TRUE (hit != nullptr && (hit == control || control->isParentOf (hit)));
                const auto at = hit->getLocalPoint (editor.get(), centre).toFloat();

                presets.setModified (false);
                const auto before = parameter.getValue();
                hit->mouseDown (mouseEvent (*hit, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), at));
                hit->mouseUp (mouseEvent (*hit, at, {}, at));

                EXPECT_EQ (parameter.getValue(), before > 0.5f ? 0.0f : 1.0f);
                EXPECT_TRUE (presets.isModified());
                control->syncFromParameter();
                EXPECT_EQ (control->getButton().getToggleState(), (parameter.getValue() > 0.5f) != control->isInverted());
            }
        });
    }
}
