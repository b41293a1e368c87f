/*
 * Builds the picture the editor window should show from the Default skin. It keeps the layout
 * entries placed in the editor with a nonzero size, and draws each control onto the background in
 * the state given by stateOf. stateOf reads the control's bound parameter, the processor's model
 * and the view. The same stateOf feeds both the reference and, per control, a mask of the pixels
 * its other values would draw differently. The constructor sorts each shown, non-exempt control
 * into either compared regions or unpictured names. unlike() then checks a captured window against
 * the reference over the compared regions.
 */
#include "GUI/editor/ExpectedEditorWindow.h"

#include "GUI/kit/ParamButton.h"
#include "GUI/kit/ParamSlider.h"
#include "presets/PluginPresetManager.h"

#include <map>
#include <memory>

// A function-local static, so the list is built once and shared by every lookup in the
// constructor.
const std::vector<ExpectedEditorWindow::Exemption>& ExpectedEditorWindow::exemptions()
{
    // Drawn by code rather than with the skin's pictures (the displays, meters and boxes
    // have galleries and tests of their own): nothing of them is in the skin's picture.
    static const char* const comboBox = "a combo box: its look-and-feel writes the chosen name in the well the background draws";
    static const char* const meter = "a level meter: shows what plays";
    static const std::vector<Exemption> list {
        { "presetComboBox2018", comboBox },
        { "curvePresetCombobox", comboBox },
        { "eqPresetCombobox", comboBox },
        { "clickComboBox0", comboBox },
        { "clickComboBox1", comboBox },
        { "clickComboBox2", comboBox },
        { "subComboBox", comboBox },
        { "distoTypeComboBox", comboBox },
        { "clickMeter0", meter },
        { "clickMeter1", meter },
        { "clickMeter2", meter },
        { "subMeter", meter },
        { "compressorMeterL", meter },
        { "compressorMeterR", meter },
        { "limiterMeter", meter },
        { "masterMeterL", meter },
        { "masterMeterR", meter },
        { "compressorReductionMeter", "the compressor's gain reduction as it plays" },
        { "thudDisplayPitchEnvComp", "the envelope display: the envelope and the waveforms that play" },
        { "thudWholeWaveformDisplay", "the rendered hit's waveform" },
        { "subDisplay", "one period of the sub's waveform" },
        { "subHarmonicsMultiSlider", "bars of the sub's harmonics, drawn in the well the background draws" },
        { "velocityFader", "the velocity sensitivity as a bar its look-and-feel draws in the well the background draws" },
        { "rendererKeySlider", "a number box: the key to render, written by its look-and-feel" },
        { "rendererVelocitySlider", "a number box: the velocity to render, written by its look-and-feel" },
        // Drawn beyond the pictures: compared, they would differ by their text.
        { "maxPitchSlider", "a range readout: writes its name and value on its cap" },
        { "maxTimeSlider", "a range readout: writes its name and value on its cap" },
        { "maxPitchSliderBackground", "the range readout's slot, under the readout's text" },
        { "maxTimeSliderBackground", "the range readout's slot, under the readout's text" },
    };
    return list;
}

const juce::StringArray& ExpectedEditorWindow::hiddenIn (View v)
{
    // These are hidden in both views; `with` adds them to each view's own list.
    static const juce::StringArray shownOnDemand { "thudDisplayAmpEnvComps0", "thudDisplayAmpEnvComps1", "thudDisplayAmpEnvComps2",
                                                   "thudDisplayAmpEnvComps3",        // while their source is chosen
                                                   "newsFeedButton",                 // while news waits
                                                   "updateStillAvailableButton" };   // once an update was put off
    static const auto with = [] (juce::StringArray names) {
        names.addArray (shownOnDemand);
        return names;
    };
    static const juce::StringArray asItOpens = with ({ "renderBackground", "rendererKeySlider", "rendererVelocitySlider",
                                                       "renderGenerateButton", "renderExportButton", "thudWholeWaveformDisplay",
                                                       "eqPresetTitle", "eqPresetCombobox", "saveEqButton" });
    static const juce::StringArray equaliserAndRender = with (
        { "thudDisplayPitchEnvComp", "compressorBackground", "compressorThresholdFader", "compressorRatioKnob", "compressorAttackKnob",
          "compressorReleaseKnob", "compressorMakeUpKnob", "compressorMeterL", "compressorMeterR", "compressorReductionMeter",
          "curvePresetTitle", "curvePresetCombobox", "saveCurveButton", "maxPitchSlider", "maxTimeSlider", "maxPitchSliderBackground",
          "maxTimeSliderBackground" });
    // Any view other than asItOpens gets the equaliser-and-render list.
    return v == View::asItOpens ? asItOpens : equaliserAndRender;
}

ExpectedEditorWindow::ExpectedEditorWindow (const Thud2Editor& e, Thud2AudioProcessor& p, View v, int resolution)
    : editor (e),
      processor (p),
      view (v),
      painter (juce::File (THUD_DEJAVU_DIR).getChildFile ("DejaVuSansCondensed.ttf"),
               juce::File (THUD_DEJAVU_DIR).getChildFile ("DejaVuSansCondensed-Bold.ttf"),
               juce::File (THUD_TEXGYRE_DIR).getChildFile ("texgyreadventor-regular.otf"),
               juce::File (THUD_TEXGYRE_DIR).getChildFile ("texgyreadventor-bold.otf")),
      skin (painter)
{
    for (const auto& entry : skin.getEntries())
        if (entry.inEditor && entry.w > 0 && entry.h > 0)
            controls.push_back (entry);

    // Each picture read once: the controls that follow a value are composed again in each of their looks.
    const auto pictures = [files = SkinComposite::fromFolder (juce::File (THUD_DEFAULT_SKIN_DIR)),
                           read = std::make_shared<std::map<std::pair<juce::String, int>, juce::Image>>()] (const juce::String& file,
                                                                                                            int r) {
        auto found = read->find ({ file, r });
        if (found == read->end())
            found = read->emplace (std::make_pair (file, r), files (file, r)).first;
        return found->second;
    };
    background = pictures ("background.png", resolution).convertedToFormat (juce::Image::ARGB);
    // A juce::Image copy would share pixels with the background, so a deep copy keeps the
    // background bare while the controls are drawn onto the reference.
    reference = background.createCopy();
    {
        juce::Graphics g (reference);
        SkinComposite::drawControls (g, skin, pictures, resolution, [this] (const DefaultSkin::Entry& entry) { return stateOf (entry); });
    }

    const auto exempt = [] (const juce::String& name) {
        return std::any_of (exemptions().begin(), exemptions().end(), [&] (const Exemption& x) { return name == x.name; });
    };
    for (const auto& entry : controls)
    {
        // Hidden and exempt controls land in neither list.
        if (hiddenIn (view).contains (entry.name) || exempt (entry.name))
            continue;
        // A control whose picture has no shape the composition knows cannot be compared by pixels,
        // so it is reported as unpictured instead.
        if (SkinComposite::shapeOf (entry, skin.findPicture (entry.source)) == SkinComposite::Shape::none)
            unpictured.add (entry.name);
        else
            compared.push_back ({ entry.name, scaled (entry, resolution), changingPixels (entry, resolution, pictures) });
    }
}

juce::Image ExpectedEditorWindow::changingPixels (const DefaultSkin::Entry& e, int resolution, const SkinComposite::Pictures& pictures) const
{
    // A control follows a value when a parameter or the view sets it: a knob, a fader, a
    // switch. A button that is only pressed shows its up row in every state.
    auto* control = editor.findChild (e.name);
    auto* button = dynamic_cast<juce::Button*> (control);
    const auto state = stateOf (e);
    const auto* picture = skin.findPicture (e.source);
    // A switch is either a parameter button or a button that toggles itself. Only these make a
    // two-row picture show a row that depends on state.
    const bool switched = dynamic_cast<ParamButton*> (control) != nullptr || (button != nullptr && button->getClickingTogglesState());
    // Returns an empty mask for a hidden control, one without a picture, or a pressed-only two-row
    // button, since none of these shows another value.
    if (! state.has_value() || picture == nullptr
        || (SkinComposite::shapeOf (e, picture) == SkinComposite::Shape::twoRows && ! switched))
        return {};

    // The control's area composed as the reference is, with the control in each of its looks.
    const auto area = scaled (e, resolution);
    const thud::test::WindowComparison comparison (reference, background);
    juce::Image changing;
    // Each look recomposes just this control's area, with the control in that look and every other
    // control as in the reference. Pixels that differ from the reference are added to the mask.
    for (const auto& look : SkinComposite::valuesOf (e, *picture, *state, resolution))
    {
        juce::Image other (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        {
            juce::Graphics g (other);
            // Shifting the origin by the area's position lets drawing in window coordinates land
            // in the area-sized image.
            g.setOrigin (-area.getPosition());
            g.drawImageAt (background, 0, 0);
            SkinComposite::drawControls (
                g, skin, pictures, resolution,
                [&] (const DefaultSkin::Entry& x) { return x.name == e.name ? std::optional<SkinComposite::State> (look) : stateOf (x); },
                area);
        }
        comparison.addChangingPixels (changing, area, other);
    }
    return changing;
}

std::optional<SkinComposite::State> ExpectedEditorWindow::stateOf (const DefaultSkin::Entry& e) const
{
    // Hidden controls get no state, so they are neither drawn nor masked.
    if (hiddenIn (view).contains (e.name))
        return std::nullopt;

    SkinComposite::State state;
    state.disabled = disabledByModel (e.name);
    auto* control = editor.findChild (e.name);
    if (auto* slider = dynamic_cast<ParamSlider*> (control))
        state.value = slider->getParameter().getValue();
    else if (auto* button = dynamic_cast<ParamButton*> (control))
        state.on = (button->getParameter().getValue() > 0.5f) != button->isInverted();
    else
        state.on = onByModel (e.name);
    return state;
}

bool ExpectedEditorWindow::disabledByModel (const juce::String& name) const
{
    auto& params = processor.getProductParameters();
    if (name == "limiterThresholdFader")
        return params.limiterActive->getRealValue() < 0.5f;

    // An equaliser band's gain while the equaliser or the band is off.
    const juce::StringArray eqKnobs { "lowEqKnob", "lowMidEqKnob", "highMidEqKnob", "highEqKnob" };
    if (const auto band = eqKnobs.indexOf (name); band >= 0)
        return params.eqOnOff->getRealValue() < 0.5f || processor.getEq().getBypassParameter (band)->getRealValue() > 0.5f;

    // Saving in place needs a preset file to save to.
    if (name == "savePresetButton2018")
        return ! processor.getPresetManager().getCurrentPresetFile().existsAsFile();

    // Everything else is enabled; the reset of the curve or equaliser is too, as both
    // views show one of them.
    return false;
}

bool ExpectedEditorWindow::onByModel (const juce::String& name) const
{
    const bool equaliserShown = view == View::equaliserAndRender;
    if (name == "showRenderSectionButton")
        return equaliserShown;
    if (name == "showCompressorSectionButton")
        return ! equaliserShown;
    if (name == "snapButton")
        return processor.getSynth().getSnap();
    if (name == "tagsButton")
        return processor.getSynth().getTags();

    // The window opens on the first source, the pitch envelope, whose waveform buttons
    // show the sub's waveforms the processor keeps in view.
    if (name.startsWith ("sourceButton"))
        return name == "sourceButton0";
    if (name.startsWith ("waveformButton"))
        return ((processor.getSubWaveformsViewState() >> name.getTrailingIntValue()) & 1) != 0;

    // The rest are pressed, not switched.
    return false;
}

std::vector<thud::test::WindowComparison::Finding> ExpectedEditorWindow::unlike (const juce::Image& window) const
{
    return thud::test::WindowComparison (reference, background).unlike (window, compared);
}

juce::Rectangle<int> ExpectedEditorWindow::scaled (const DefaultSkin::Entry& e, int resolution)
{
    // Scales position and size together. For example, at resolution 2 the rectangle (10, 20, 30,
    // 40) becomes (20, 40, 60, 80).
    return juce::Rectangle<int> (e.x, e.y, e.w, e.h) * resolution;
}
