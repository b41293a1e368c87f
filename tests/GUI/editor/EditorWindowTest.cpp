// The whole window against the skin that draws it: every control the Default skin's
// layout places on the window is there, where the layout puts it, shown, reached by a
// click at its middle, and drawn as the skin's own composition of its pictures draws it;
// and a click on every switch edits its parameter.

#include "DefaultSkin.h"
#include "SkinComposite.h"

#include "GUI/editor/EditorTestSupport.h"
#include "GUI/kit/KitTestSupport.h"
#include "GUI/kit/ParamButton.h"
#include "GUI/kit/ParamSlider.h"
#include "GUI/kit/ParamsMultiSlider.h"
#include "GUI/kit/StripImageButton.h"
#include "presets/PluginPresetManager.h"

#include <gtest/gtest.h>
#include <map>
#include <typeinfo>

using namespace thud::test;

namespace
{
/** The generator's description of the Default skin: the table its layout file is written from. */
struct SkinDescription
{
    SkinPainter painter { juce::File (THUD_DEJAVU_DIR).getChildFile ("DejaVuSansCondensed.ttf"),
                          juce::File (THUD_DEJAVU_DIR).getChildFile ("DejaVuSansCondensed-Bold.ttf"),
                          juce::File (THUD_TEXGYRE_DIR).getChildFile ("texgyreadventor-regular.otf"),
                          juce::File (THUD_TEXGYRE_DIR).getChildFile ("texgyreadventor-bold.otf") };
    DefaultSkin skin { painter };

    /** The entries placed on the window itself. */
    std::vector<DefaultSkin::Entry> windowControls() const
    {
        std::vector<DefaultSkin::Entry> controls;
        for (auto& e : skin.getEntries())
            if (e.inEditor && e.w > 0 && e.h > 0)
                controls.push_back (e);
        return controls;
    }
};

/** The two faces of the window: as it opens (the envelope and the compressor), and with
    the equaliser panel and the render section shown instead. What each hides by design. */
struct View
{
    const char* name;
    bool equaliserAndRender;
    juce::StringArray hidden;
};

const juce::StringArray shownOnDemand { "thudDisplayAmpEnvComps0", "thudDisplayAmpEnvComps1", "thudDisplayAmpEnvComps2",
                                        "thudDisplayAmpEnvComps3",        // while their source is chosen
                                        "newsFeedButton",                 // while news waits
                                        "updateStillAvailableButton" };   // once an update was put off

juce::StringArray with (juce::StringArray names)
{
    names.addArray (shownOnDemand);
    return names;
}

const View views[] {
    { "as it opens", false,
      with ({ "renderBackground", "rendererKeySlider", "rendererVelocitySlider", "renderGenerateButton", "renderExportButton",
              "thudWholeWaveformDisplay", "eqPresetTitle", "eqPresetCombobox", "saveEqButton" }) },
    { "equaliser and render", true,
      with ({ "thudDisplayPitchEnvComp", "compressorBackground", "compressorThresholdFader", "compressorRatioKnob",
              "compressorAttackKnob", "compressorReleaseKnob", "compressorMakeUpKnob", "compressorMeterL", "compressorMeterR",
              "compressorReductionMeter", "curvePresetTitle", "curvePresetCombobox", "saveCurveButton", "maxPitchSlider",
              "maxTimeSlider", "maxPitchSliderBackground", "maxTimeSliderBackground" }) },
};

// Controls whose drawing goes beyond the skin's pictures: the range readouts write their
// name and value on their caps, over the slots they lie in.
const juce::StringArray drawnBeyondThePictures { "maxPitchSlider", "maxTimeSlider", "maxPitchSliderBackground",
                                                 "maxTimeSliderBackground" };

/** The state a control of the window shows, as the composite takes it: a switch's from its
    parameter, a knob's or fader's from its place (which follows its parameter to the step
    it snaps to), any other button's from its own state. */
SkinComposite::State stateOf (juce::Component& c)
{
    SkinComposite::State state;
    state.disabled = ! c.isEnabled() || (bool) c.getProperties().getWithDefault ("drawAsDisabled", false);
    if (auto* slider = dynamic_cast<ParamSlider*> (&c))
    {
        state.value = (float) slider->valueToProportionOfLength (slider->getValue());
        EXPECT_NEAR (state.value, slider->getParameter().getValue(), 0.01f) << c.getName() << " follows its parameter";
    }
    else if (auto* button = dynamic_cast<ParamButton*> (&c))
        state.on = (button->getParameter().getValue() > 0.5f) != button->isInverted();
    else if (auto* plain = dynamic_cast<juce::Button*> (&c))
        state.on = plain->getToggleState();
    return state;
}

/** The share of the pixels of an area whose colour differs by more than anti-aliasing does. */
float differingShare (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    int differing = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto ca = pa.getPixelColour (x, y), cb = pb.getPixelColour (x, y);
            const auto d = juce::jmax (std::abs (ca.getRed() - cb.getRed()), std::abs (ca.getGreen() - cb.getGreen()),
                                       std::abs (ca.getBlue() - cb.getBlue()));
            differing += d > 24 ? 1 : 0;
        }
    return (float) differing / (float) juce::jmax (1, area.getWidth() * area.getHeight());
}

void writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

struct EditorWindowTest : public ::testing::Test
{
    void SetUp() override { processor = makeProcessorWithDefaultSkin(); }

    void TearDown() override
    {
        onMessageThread ([this] {
            editor.reset();
            description.reset();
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
            if (description == nullptr)
                description = std::make_unique<SkinDescription>();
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

    /** Where a layout rectangle lands at a scale, rounded as the skin's layout rounds it. */
    static juce::Rectangle<int> scaled (const DefaultSkin::Entry& e, float s)
    {
        return { juce::roundToInt ((float) e.x * s), juce::roundToInt ((float) e.y * s), juce::roundToInt ((float) e.w * s),
                 juce::roundToInt ((float) e.h * s) };
    }

    std::unique_ptr<Thud2AudioProcessor> processor;
    std::unique_ptr<Thud2Editor> editor;
    std::unique_ptr<SkinDescription> description;
};
}

TEST_F (EditorWindowTest, EveryControlOfTheLayoutIsInTheWindowWhereTheSkinPutsItShownReachedAndDrawnWithItsPictures)
{
    for (int option : { 100, 200 })
    {
        SCOPED_TRACE (juce::String (option) + " %");
        const int resolution = option / 100;
        const auto s = (float) resolution;

        for (const auto& view : views)
        {
            SCOPED_TRACE (view.name);
            openAt (option);
            onMessageThread ([&] {
                if (view.equaliserAndRender)
                    showEqualiserAndRender();

                const auto window = editor->getLocalBounds();
                ASSERT_EQ (window, juce::Rectangle<int> (DefaultSkin::editorWidth, DefaultSkin::editorHeight) * resolution);

                // The skin's composition of the window in the states its controls are in.
                auto reference = SkinComposite::fromFolder (juce::File (THUD_DEFAULT_SKIN_DIR)) ("background.png", resolution);
                ASSERT_EQ (reference.getBounds(), window);
                reference = reference.convertedToFormat (juce::Image::ARGB);
                {
                    juce::Graphics g (reference);
                    SkinComposite::drawControls (g, description->skin, SkinComposite::fromFolder (juce::File (THUD_DEFAULT_SKIN_DIR)),
                                                 resolution, [&] (const DefaultSkin::Entry& e) -> std::optional<SkinComposite::State> {
                                                     auto* c = editor->findChild (e.name);
                                                     if (c == nullptr || ! c->isVisible())
                                                         return std::nullopt;
                                                     return stateOf (*c);
                                                 });
                }
                const auto live = editor->createComponentSnapshot (window, true, 1.0f).convertedToFormat (juce::Image::ARGB);

                bool drawnAsComposed = true;
                for (const auto& e : description->windowControls())
                {
                    SCOPED_TRACE (e.name);
                    auto* c = editor->findChild (e.name);
                    ASSERT_NE (c, nullptr) << "the window has every control its layout places";

                    if (view.hidden.contains (e.name))
                    {
                        EXPECT_FALSE (c->isVisible());
                        continue;
                    }
                    EXPECT_TRUE (c->isVisible());

                    const auto expected = scaled (e, s);
                    EXPECT_EQ (c->getBounds(), expected);
                    EXPECT_TRUE (window.contains (c->getBounds())) << c->getBounds().toString();

                    // Whatever takes clicks takes the one at its middle (a switch: its own button, which
                    // the param button holds); meters and backdrops under the controls they frame take none.
                    bool takesClicks = false, childrenTakeClicks = false;
                    c->getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
                    if (takesClicks && ! e.name.endsWith ("Background"))
                    {
                        auto* paramButton = dynamic_cast<ParamButton*> (c);
                        juce::Component* target = paramButton != nullptr ? &paramButton->getButton() : c;
                        auto* hit = editor->getComponentAt (expected.getCentre());
                        EXPECT_TRUE (hit == target || target->isParentOf (hit))
                            << "a click at " << expected.getCentre().toString() << " reaches "
                            << (hit != nullptr ? hit->getName() + " (" + typeid (*hit).name() + ")" : juce::String ("nothing"));
                    }

                    const auto shape = SkinComposite::shapeOf (e, description->skin.findPicture (e.source));
                    if (shape != SkinComposite::Shape::none && ! drawnBeyondThePictures.contains (e.name))
                    {
                        const auto share = differingShare (live, reference, expected);
                        EXPECT_LE (share, 0.02f) << "pixels unlike the skin's composition";
                        drawnAsComposed = drawnAsComposed && share <= 0.02f;
                    }
                }

                if (! drawnAsComposed)
                {
                    // Beside the test program's working folder (the build tree), where they outlive the run.
                    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("window-vs-skin");
                    folder.createDirectory();
                    const auto stem = juce::String (option) + (view.equaliserAndRender ? "-eq-render" : "");
                    writePng (live, folder.getChildFile ("window-" + stem + ".png"));
                    writePng (reference, folder.getChildFile ("skin-" + stem + ".png"));
                    ADD_FAILURE() << "the window and the skin's composition are in " << folder.getFullPathName();
                }
            });
        }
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
        openAt (option);
        onMessageThread ([&] {
            std::map<juce::String, DefaultSkin::Entry> places;
            for (const auto& e : description->windowControls())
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
                const auto centre = scaled (places[name], (float) (option / 100)).getCentre();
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
