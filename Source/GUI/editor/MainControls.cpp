/*
 * Builds every control of the main editor view and adds it to the parent editor component, each
 * one named so the skin can place and picture it by name. The constructor calls the create steps
 * in a fixed order, and that order sets the children's z-order: later additions lie above earlier
 * ones. The layer meters are inserted at index 0, behind everything, while overlays, panels and
 * the info box are added last so they cover the rest. Buttons report to the one shared
 * Button::Listener, and parameter controls bind to the processor's parameters through its undo
 * manager. The destructor detaches member look-and-feels and the waveform pages.
 */
#include "GUI/editor/MainControls.h"

#include "GUI/editor/EditorKnobFactory.h"
#include "GUI/editor/PanningSlider.h"
#include "GUI/editor/PitchParamsKnob.h"
#include "GUI/editor/StripImageButtonNoRightClick.h"

namespace
{
// Layers 0 to 2 are the click layers and layer 3 is the sub. Nothing checks the index, so callers
// must pass 0..3.
juce::Colour layerColour (const juce::Component& c, int layer)
{
    const int ids[4] { ThudLookAndFeel::yellowColourId, ThudLookAndFeel::greenColourId,
                       ThudLookAndFeel::redColourId, ThudLookAndFeel::blueColourId };
    return c.findColour (ids[layer]);
}

/** A click path that names no file here. */
bool isMissingClick (const juce::String& path)
{
    // An empty path means no click rather than a missing one. A relative path, or an absolute one
    // naming no existing file, counts as missing: for example, "kick.wav" counts as missing even
    // if such a file sits in the working folder.
    return path.isNotEmpty() && ! (juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile());
}
}

juce::String MainControls::clickLabel (const juce::String& path)
{
    // createFileWithoutCheckingPath still yields a name from relative text. For example,
    // "/clicks/Snap.wav" shows "Snap" if the file exists and "Missing: Snap" if it does not.
    const auto stem = path.isEmpty() ? juce::String() : juce::File::createFileWithoutCheckingPath (path).getFileNameWithoutExtension();

    if (stem.isEmpty())
        return "-- No Click --";

    return isMissingClick (path) ? "Missing: " + stem : stem;
}

void MainControls::showClickFile (juce::Button& slotButton, const juce::String& path)
{
    slotButton.setButtonText (clickLabel (path));
    // The tooltip is cleared when the file is present, so a slot that was missing earlier loses
    // its old "Not found" text.
    slotButton.setTooltip (isMissingClick (path) ? "Not found: " + path : juce::String());
}

juce::String MainControls::withMarker (const juce::String& text, bool modified)
{
    // For example, "Kick" when modified becomes "Kick*". Empty text stays empty, so a lone
    // asterisk never shows.
    return modified && text.isNotEmpty() ? text + "*" : text;
}

MainControls::MainControls (juce::Component& parent, juce::Button::Listener& buttonListener, BrowseClickButton::Owner& owner,
                            Thud2AudioProcessor& p, Rooms r)
    : editor (parent),
      listener (buttonListener),
      slotOwner (owner),
      processor (p),
      params (p.getProductParameters()),
      undoManager (&p.getUndoManager()),
      rooms (r),
      subDisplay (p)
{
    // The about box is added before any control, so every child added afterwards lies above it in
    // z-order.
    editor.addChildComponent (rooms.overlays.getAboutBox());

    // The order of these steps is the stacking order of the controls they add, so moving a step
    // changes what covers what.
    createTopControls();
    createLayerControls();
    createSubControls();
    createEnvelopeFrames();
    createEqAndDistortionControls();
    createCompressorAndRenderControls();
    createMetersAndContentButtons();
    createPresetBar();
    addLastChildren();
}

MainControls::~MainControls()
{
    // These sliders and meters use look-and-feel objects held by this class. Detaching them here
    // means no component still points at one while the members are destroyed.
    for (auto* slider : { limiterThresholdFader.get(), compressorThresholdFader.get(),
                          rendererKeySlider.get(), rendererVelocitySlider.get() })
        slider->setLookAndFeel (nullptr);
    for (auto& meter : masterMeters)
        meter->setLookAndFeel (nullptr);

    // the pages live in whichever frame showed them last: take them out before the frames go
    if (auto* pagesParent = waveformPages.getParentComponent())
        pagesParent->removeChildComponent (&waveformPages);
}

StripImageButton* MainControls::addStripButton (std::unique_ptr<StripImageButton>& button, const juce::String& name,
                                                bool overFrames)
{
    // The image starts empty, so the button has no picture until one is set on it.
    button = std::make_unique<StripImageButton> (name, juce::Image(), overFrames);
    editor.addAndMakeVisible (*button);
    // Every strip button reports to the same listener, which has to tell them apart by object.
    button->addListener (&listener);
    return button.get();
}

void MainControls::addToggle (std::unique_ptr<StripImageToggle>& toggle, const juce::String& name, int radioGroup)
{
    toggle = std::make_unique<StripImageToggle> (name);
    // Group 0 puts the toggle in no radio group. Toggles sharing a non-zero group switch each
    // other off.
    toggle->setRadioGroupId (radioGroup);
    editor.addAndMakeVisible (*toggle);
    toggle->addListener (&listener);
}

void MainControls::addParamButton (std::unique_ptr<ParamButton>& button, const juce::String& name, PluginParameter& parameter,
                                   bool listens, bool inverted)
{
    // The inner toggle has no name: the skin places and pictures the param button by its name,
    // and a named inner toggle would take the button's window rectangle inside the button.
    button = std::make_unique<ParamButton> (name, new StripImageToggle ({}), parameter, undoManager, inverted);
    editor.addAndMakeVisible (*button);
    // With listens false the button still drives its parameter, but the editor's listener hears
    // nothing of its clicks. Gate, keytrack and porta-slide are built this way.
    if (listens)
        button->getButton().addListener (&listener);
}

void MainControls::addFader (std::unique_ptr<ParamSlider>& fader, const juce::String& name, PluginParameter& parameter,
                             double step, juce::Slider::SliderStyle style)
{
    // The fader has no text box, and its value shows in a bubble kept inside the editor's bounds.
    fader = std::make_unique<ParamSlider> (parameter, style, juce::Slider::NoTextBox, undoManager);
    fader->setName (name);
    fader->setInterval (step);
    EditorKnobFactory::showValueBubbleInside (*fader, editor);
    editor.addAndMakeVisible (*fader);
}

void MainControls::addKnob (std::unique_ptr<ParamSlider>& knob, const juce::String& name, PluginParameter& parameter, double step)
{
    knob = EditorKnobFactory::make (editor, parameter, name, undoManager);
    // A step of 0 leaves whatever interval the factory set.
    if (step > 0.0)
        knob->setInterval (step);
}

PeakMeterComponent* MainControls::addMeter (std::unique_ptr<PeakMeterComponent>& meter, const juce::String& name,
                                            Thud2AudioProcessor::CaptureIndex capture, bool visible)
{
    meter = std::make_unique<PeakMeterComponent> (&processor.getLevelCapture (capture), -60.0f);
    meter->setName (name);
    // Meters built invisible are left for the caller to add, so it can choose their z-position.
    if (visible)
        editor.addAndMakeVisible (*meter);
    return meter.get();
}

juce::TextButton& MainControls::addContentButton (std::unique_ptr<juce::TextButton>& button, const juce::String& name)
{
    button = std::make_unique<juce::TextButton> (name);
    editor.addAndMakeVisible (*button);
    button->addListener (&listener);
    return *button;
}

void MainControls::createTopControls()
{
    // the equaliser panel is made first of all controls
    eqComponent = std::make_unique<EqComponent> (processor.getEq(), undoManager);
    eqComponent->setName ("eqComponent");

    addStripButton (undoButton, "undoButton", true);
    addStripButton (redoButton, "redoButton", true);
    // Index k from 0 to 2 picks the matching click layer's parameter and k of 3 the sub's. The
    // same pattern holds for mute, solo and phase below.
    addParamButton (gateButton, "gateButton", *params.gate, false);

    for (int k = 0; k < 4; ++k)
        addParamButton (keytrackButtons[k], "keytrackButton" + juce::String (k),
                        k < 3 ? *params.clickKeytrack[k] : *params.subKeytrack, false);

    addParamButton (limiterButton, "limiterButton", *params.limiterActive, true);
    addFader (limiterThresholdFader, "limiterThresholdFader", *params.threshold, 0.01, juce::Slider::LinearVertical);
    limiterThresholdFader->setLookAndFeel (&limiterThresholdLookAndFeel);
    // Disabled, so the limiter threshold fader shows its value but cannot be dragged.
    limiterThresholdFader->setEnabled (false);
    addFader (gainFader, "gainFader", *params.outGain, 0.01, juce::Slider::LinearVertical);

    addFader (velocityFader, "velocityFader", *params.velocitySensitivity, 1.0, juce::Slider::RotaryHorizontalVerticalDrag);
    velocityFader->setColour (juce::Slider::thumbColourId, juce::Colour (0xff355570));
    velocityFader->setPopupMenuEnabled (false);
    velocityFader->setPopupDisplayEnabled (false, false, nullptr, 2000);

    // All source toggles share one radio group, so turning one on turns off the others.
    for (int n = 0; n < numSources; ++n)
        addToggle (sourceButtons[n], "sourceButton" + juce::String (n), sourceRadioGroup);

    for (int k = 0; k < 4; ++k)
    {
        const auto index = juce::String (k);
        addParamButton (muteButtons[k], "muteButton" + index, k < 3 ? *params.muteClick[k] : *params.muteSub, true);
        addParamButton (soloButtons[k], "soloButton" + index, k < 3 ? *params.soloClick[k] : *params.soloSub, true);
        addParamButton (phaseButtons[k], "phaseButton" + index, k < 3 ? *params.phaseClick[k] : *params.invertPhaseSub, true);
    }
}

void MainControls::createLayerControls()
{
    auto* undo = undoManager;

    for (int i = 0; i < numClickLayers; ++i)
    {
        const auto index = juce::String (i);
        // The pitch and pan knobs come from the factory's typed overload as PitchParamsKnob and
        // PanningSlider, not as plain knobs.
        clickPitchKnobs[i] = EditorKnobFactory::make<PitchParamsKnob> (editor, *params.pitchClick[i], "clickPitchKnob" + index, undo);
        addKnob (clickLengthKnobs[i], "clickLengthKnob" + index, *params.lengthClick[i], 0.0);
        addKnob (clickStartKnobs[i], "clickStartKnob" + index, *params.startClick[i], 0.0);
        addKnob (clickToneKnobs[i], "clickToneKnob" + index, *params.toneClick[i], 0.001);
        clickPanKnobs[i] = EditorKnobFactory::make<PanningSlider> (editor, *params.panClick[i], "clickPanKnob" + index, undo);
        clickPanKnobs[i]->setInterval (0.001);
        addFader (clickGainFaders[i], "clickGainFader" + index, *params.gainClick[i], 0.01, juce::Slider::LinearVertical);
    }

    subPanKnob = EditorKnobFactory::make<PanningSlider> (editor, *params.subPan, "subPanKnob", undo);
    subPanKnob->setInterval (0.001);
    addFader (subGainFader, "subGainFader", *params.subGain, 0.01, juce::Slider::LinearVertical);

    for (int i = 0; i < numClickLayers; ++i)
    {
        clickSlotButtons[i] = std::make_unique<BrowseClickButton> (slotOwner);
        clickSlotButtons[i]->setName ("clickComboBox" + juce::String (i));
        // The slot's text is set from the processor's click path at the moment the editor opens,
        // so a file deleted since then already shows as missing.
        showClickFile (*clickSlotButtons[i], processor.getClickFile (i));
        editor.addAndMakeVisible (*clickSlotButtons[i]);
    }

    // each click slot's load, previous and next buttons
    for (int i = 0; i < numClickLayers; ++i)
    {
        addStripButton (loadClickButtons[i], "loadClickButton" + juce::String (i), false);
        addStripButton (previousClickButtons[i], "previousClickButton" + juce::String (i), false);
        addStripButton (nextClickButtons[i], "nextClickButton" + juce::String (i), false);
    }
}

void MainControls::createSubControls()
{
    subPitchKnob = EditorKnobFactory::make<PitchParamsKnob> (editor, *params.subPitch, "subPitchKnob", undoManager);
    addKnob (subHarmonicsKnob, "subHarmonicsKnob", *params.subHarmoMaster, 0.01);

    juce::Array<PluginParameter*> harmonics;
    // Copies the sub harmonic parameters into the array type the multi-slider takes.
    for (auto* harmonic : params.subHarmo)
        harmonics.add (harmonic);

    subHarmonicsMultiSlider = std::make_unique<ParamsMultiSlider> (harmonics, undoManager);
    subHarmonicsMultiSlider->setName ("subHarmonicsMultiSlider");
    // The thumb colour is taken from defaultLookAndFeel's bar colour, not from the editor's
    // colours.
    subHarmonicsMultiSlider->setColour (juce::Slider::thumbColourId,
                                        defaultLookAndFeel->findColour (ThudLookAndFeel::barColourId));
    editor.addAndMakeVisible (*subHarmonicsMultiSlider);

    // The sub's name gets an asterisk while the processor reports the sub as modified.
    addContentButton (subComboBox, "subComboBox").setButtonText (withMarker (rooms.files.getSubName(), processor.isSubModified()));

    addStripButton (previousSubButton, "previousSubButton", false);
    addStripButton (nextSubButton, "nextSubButton", false);
    addParamButton (subHarmonicsLockButton, "subHarmonicsLockButton", *params.subHarmoLock, true);

    subDisplay.setName ("subDisplay");
    editor.addAndMakeVisible (subDisplay);
}

void MainControls::createEnvelopeFrames()
{
    // Layer 3's colour serves the sub wave page, the pitch frame and the first amplitude frame.
    const auto blue = layerColour (editor, 3);

    // the pages behind the envelope frames: the sub waveform and the click thumbnails
    subWaveDisplay = new ThudSubWaveDisplay (processor);
    // The sub waveform and the click thumbnails become pages of waveformPages. Each envelope frame
    // below is given a pointer to those pages to show them behind its envelope.
    subWaveDisplay->setColour (blue.darker (0.3f));
    waveformPages.addComponent (subWaveDisplay);

    for (int i = 0; i < numClickLayers; ++i)
    {
        // One thumbnail per click layer, all sharing thumbnailCache, each drawn from that click
        // and its amplitude envelope in the layer colour at 60% alpha.
        clickThumbnails[i] = new ClickThumbnail (thumbnailCache, *processor.getClick (i), *processor.getClickAmpEnvelope (i));
        clickThumbnails[i]->setColour (layerColour (editor, i).withAlpha (0.6f));
        waveformPages.addComponent (clickThumbnails[i]);
    }

    pitchEnvelopeEditor = std::make_unique<PitchEnvelopeComponent> (processor.getSubPitchEnvelope(),
                                                                    processor.getEnvelopeParameters (processor.getSubPitchEnvelope()), undoManager);
    pitchEnvelopeEditor->setHighlightColour (blue);
    pitchFrame = std::make_unique<ThudDisplayEnvComp> (*pitchEnvelopeEditor, &waveformPages);
    pitchFrame->setName ("thudDisplayPitchEnvComp");
    pitchFrame->setValueRange (20.0f, 20000.0f);
    pitchFrame->setEnvelopeHighlightColour (blue);
    // The pitch frame is added hidden, like the amplitude frames, and stays hidden until shown.
    editor.addChildComponent (*pitchFrame);

    for (int k = 0; k < 4; ++k)
    {
        // Curve slots 1 to 4 back amplitude frames 0 to 3.
        auto& envelope = *processor.getCurveSlotEnvelope (k + 1);
        ampEnvelopeEditors[k] = std::make_unique<EnvelopeComponent> (envelope, processor.getEnvelopeParameters (envelope), undoManager);
        ampFrames[k] = std::make_unique<ThudDisplayEnvComp> (*ampEnvelopeEditors[k], &waveformPages);
        ampFrames[k]->setName ("thudDisplayAmpEnvComps" + juce::String (k));
        // Frame 0 takes the sub's blue, and frames 1 to 3 take click layers 0 to 2.
        ampFrames[k]->setEnvelopeHighlightColour (k == 0 ? blue : layerColour (editor, k - 1));
        editor.addChildComponent (*ampFrames[k]);
    }

    for (int k = 0; k < 4; ++k)
        addToggle (waveformButtons[k], "waveformButton" + juce::String (k), 0);
}

void MainControls::createEqAndDistortionControls()
{
    addParamButton (eqOnOffButton, "eqOnOffButton", *params.eqOnOff, true);
    // The equaliser panel is made in createTopControls but added here, hidden, so it lies above
    // the controls added before this point.
    editor.addChildComponent (*eqComponent);

    const char* names[4] { "lowEqKnob", "lowMidEqKnob", "highMidEqKnob", "highEqKnob" };
    for (int band = 3; band >= 0; --band)   // high, high-mid, low-mid, low
        addKnob (eqKnobs[band], names[band], *processor.getEq().getGainParameter (band), 0.1);

    addStripButton (eqEditButton, "eqEditButton", true);

    for (auto [slot, name] : { std::pair { &maxPitchSliderBackground, "maxPitchSliderBackground" }, { &maxTimeSliderBackground, "maxTimeSliderBackground" } })
    {
        *slot = std::make_unique<juce::ImageComponent> (name);
        (*slot)->setImagePlacement (juce::RectanglePlacement::stretchToFit);
        (*slot)->setInterceptsMouseClicks (false, false);
        editor.addAndMakeVisible (**slot);
    }

    addFader (maxPitchSlider, "maxPitchSlider", *params.maxEnvPitch, 1.0, juce::Slider::LinearVertical);
    addFader (maxTimeSlider, "maxTimeSlider", *params.maxEnvTime, 1.0, juce::Slider::LinearHorizontal);
    for (auto* slider : { maxPitchSlider.get(), maxTimeSlider.get() })
    {
        // A click does not jump the value to the mouse position; only dragging changes it.
        slider->setSliderSnapsToMousePosition (false);
        slider->setPopupDisplayEnabled (false, false, nullptr);
    }

    addParamButton (distoOnOffButton, "distoOnOffButton", *params.distoOnOff, true);
    addKnob (distDistKnob, "distDistKnob", *params.dist, 0.01);
    addKnob (distToneKnob, "distToneKnob", *params.distTone, 0.01);
    addKnob (distMixKnob, "distMixKnob", *params.distMix, 0.01);
    distoTypeComboBox = std::make_unique<ParamComboBox> ("distoTypeComboBox", *params.distAlgo, undoManager);
    editor.addAndMakeVisible (*distoTypeComboBox);
    // These two bind bypass parameters, and they are the only param buttons here built with
    // inverted set to true.
    addParamButton (distSubButton, "distSubButton", *params.subDistoBypass, true, true);
    addParamButton (distClicksButton, "distClicksButton", *params.clickDistoBypass, true, true);
    addKnob (driveAmountKnob, "driveAmountKnob", *params.driveAmount, 0.01);

    // The compressor and render section toggles share one radio group, so only one section is
    // selected at a time.
    addToggle (showCompressorSectionButton, "showCompressorSectionButton", sectionRadioGroup);
    addToggle (showRenderSectionButton, "showRenderSectionButton", sectionRadioGroup);

    // The render marker is an unnamed "*" label that lets clicks through.
    renderMarker = std::make_unique<juce::Label> (juce::String(), "*");
    renderMarker->setJustificationType (juce::Justification::centredLeft);
    renderMarker->setColour (juce::Label::textColourId, juce::Colour (0xff5fa3b6));   // the skin's lit accent
    renderMarker->setInterceptsMouseClicks (false, false);
    editor.addAndMakeVisible (*renderMarker);
}

void MainControls::createCompressorAndRenderControls()
{
    addParamButton (compressorOnOffButton, "compressorOnOffButton", *params.compressorOnOff, true);
    compressorBackground = std::make_unique<juce::ImageComponent> ("compressorBackground");
    compressorBackground->setImagePlacement (juce::RectanglePlacement::centred);
    editor.addAndMakeVisible (*compressorBackground);
    addFader (compressorThresholdFader, "compressorThresholdFader", *params.compThreshold, 0.01, juce::Slider::LinearVertical);
    compressorThresholdFader->setLookAndFeel (&compressorThresholdLookAndFeel);

    const char* names[4] { "compressorRatioKnob", "compressorAttackKnob", "compressorMakeUpKnob", "compressorReleaseKnob" };
    FloatParameter* knobParameters[4] { params.compRatio, params.compAttack, params.compMakeup, params.compRelease };
    // The names and parameters arrays are parallel: entry n of one belongs with entry n of the
    // other.
    for (int n = 0; n < 4; ++n)
        addKnob (compressorKnobs[n], names[n], *knobParameters[n], 0.01);

    // The render background goes in before the render sliders, so it lies beneath them.
    editor.addAndMakeVisible (renderBackground);

    for (auto* slider : { &rendererKeySlider, &rendererVelocitySlider })
    {
        // One pass builds each render slider; isKey picks its parameter and its name.
        const bool isKey = slider == &rendererKeySlider;
        *slider = std::make_unique<ParamSlider> (isKey ? *params.rendererKey : *params.rendererVelocity,
                                                 juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxLeft, undoManager);
        auto& s = **slider;
        s.setName (isKey ? "rendererKeySlider" : "rendererVelocitySlider");
        // This look-and-feel is a member, and the destructor detaches it again.
        s.setLookAndFeel (&numberSliderLookAndFeel);
        s.setPopupDisplayEnabled (false, false, nullptr);
        s.setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (0xffd3d3d3));
        s.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffd3d3d3));
        s.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::black);
        editor.addAndMakeVisible (s);
    }

    addStripButton (renderGenerateButton, "renderGenerateButton", true);
    addStripButton (renderExportButton, "renderExportButton", true);

    // The whole waveform display is made here but added only in addLastChildren, so it lies above
    // nearly every control.
    wholeWaveformDisplay = std::make_unique<ThudWholeWaveformDisplay> (rooms.files, thumbnailCache);
    wholeWaveformDisplay->setName ("thudWholeWaveformDisplay");
}

void MainControls::createMetersAndContentButtons()
{
    addMeter (compressorMeters[0], "compressorMeterL", Thud2AudioProcessor::compInputLeft, true);
    addMeter (compressorMeters[1], "compressorMeterR", Thud2AudioProcessor::compInputRight, true);
    // The master meters take the output meter look-and-feel, which the destructor detaches.
    addMeter (masterMeters[0], "masterMeterL", Thud2AudioProcessor::outputLeft, true)->setLookAndFeel (&outputMeterLookAndFeel);
    addMeter (masterMeters[1], "masterMeterR", Thud2AudioProcessor::outputRight, true)->setLookAndFeel (&outputMeterLookAndFeel);

    limiterMeter = std::make_unique<ThudLimiterMeterComponent> (processor.getLimiter());
    limiterMeter->setName ("limiterMeter");
    editor.addAndMakeVisible (*limiterMeter);
    compressorReductionMeter = std::make_unique<ThudCompressorMeterComponent> (processor.getCompressor());
    compressorReductionMeter->setName ("compressorReductionMeter");
    editor.addAndMakeVisible (*compressorReductionMeter);

    // the layer meters lie behind everything else
    const Thud2AudioProcessor::CaptureIndex layerCaptures[4] { Thud2AudioProcessor::click1Capture, Thud2AudioProcessor::click2Capture,
                                                               Thud2AudioProcessor::click3Capture, Thud2AudioProcessor::subCapture };
    for (int k = 0; k < 4; ++k)
    {
        // The layer meters are named clickMeter0 to clickMeter2 and subMeter.
        auto* meter = addMeter (layerMeters[k], k < 3 ? "clickMeter" + juce::String (k) : juce::String ("subMeter"),
                                layerCaptures[k], false);
        meter->setColour (PeakMeterComponent::meterColourId, layerColour (editor, k < 3 ? k : 3));
        // Each layer meter is inserted at index 0, pushing the earlier ones up. After the loop the
        // order from the bottom is subMeter, clickMeter2, clickMeter1, clickMeter0, then the rest.
        editor.addChildComponent (*meter, 0);
        // addChildComponent leaves the meter hidden, so it is shown explicitly.
        meter->setVisible (true);
    }

    addToggle (snapButton, "snapButton", 0);
    addToggle (tagsButton, "tagsButton", 0);

    for (auto& opener : aboutOpeners)
    {
        editor.addAndMakeVisible (opener);
        opener.addListener (&listener);
        // At alpha 0 the opener is unseen but still takes clicks.
        opener.setAlpha (0.0f);   // clickable corners over the logo and the product name
    }

    addStripButton (resetEqCurveButton, "resetEqCurveButton", true);

    curvePresetTitle = std::make_unique<juce::ImageComponent> ("curvePresetTitle");
    editor.addAndMakeVisible (*curvePresetTitle);
    // The curve preset button starts with no text.
    addContentButton (curvePresetCombobox, "curvePresetCombobox").setButtonText ({});
    addStripButton (saveCurveButton, "saveCurveButton", true);
    // Each save panel goes in hidden, right after its save button, so it lies above that button.
    editor.addChildComponent (rooms.overlays.getSaveCurvePanel());

    eqPresetTitle = std::make_unique<juce::ImageComponent> ("eqPresetTitle");
    editor.addAndMakeVisible (*eqPresetTitle);
    // The button shows the EQ file's name, with an asterisk while the processor reports the EQ as
    // modified.
    addContentButton (eqPresetCombobox, "eqPresetCombobox")
        .setButtonText (withMarker (processor.getEqFilePath().getFileNameWithoutExtension(), processor.isEqModified()));
    addStripButton (saveEqButton, "saveEqButton", true);
    editor.addChildComponent (rooms.overlays.getSaveEqPanel());

    addParamButton (portaSlideButton, "portaSlideButton", *params.slider, false);
    addKnob (portaTimeKnob, "portaTimeKnob", *params.portaTime, 0.01);
}

void MainControls::createPresetBar()
{
    // The preset button starts with no text.
    addContentButton (presetComboBox, "presetComboBox2018").setButtonText ({});
    addStripButton (resetButton, "resetButton2018", false);

    // These two take the listener through their constructor rather than through addListener.
    previousPresetButton = std::make_unique<StripImageButtonNoRightClick> ("previousPresetButton2018", listener);
    nextPresetButton = std::make_unique<StripImageButtonNoRightClick> ("nextPresetButton2018", listener);
    editor.addAndMakeVisible (*previousPresetButton);
    editor.addAndMakeVisible (*nextPresetButton);

    addStripButton (savePresetButton, "savePresetButton2018", true);
    // The overwrite confirmation is added hidden, above the save button.
    editor.addChildComponent (rooms.overlays.getConfirmOverwrite());

    addStripButton (saveAsPresetButton, "saveAsPresetButton2018", true);
    addStripButton (settingsButton, "settingsButton2018", true);
    addStripButton (helpButton, "helpButton2018", true);
    addStripButton (mainMenuButton, "mainMenuButton2018", true);

    // the news buttons share one place; the timer shows one of them
    for (auto* button : { &rooms.online.getNewsButton(), &rooms.online.getNewsClearedButton() })
    {
        editor.addChildComponent (*button);
        button->addListener (&listener);
    }

    // The save preset panel goes in after the news buttons, so it covers them.
    editor.addChildComponent (rooms.overlays.getSavePresetPanel());
}

void MainControls::addLastChildren()
{
    // Added hidden after every control, so when shown it lies above them.
    editor.addChildComponent (*wholeWaveformDisplay);

    for (int i = 0; i < numClickLayers; ++i)
        editor.addAndMakeVisible (rooms.files.getDropOverlay (i));

    // The panels and popups are added hidden after the drop overlays; the info box comes last and
    // so lies topmost among these children.
    editor.addChildComponent (rooms.overlays.getSettingsPanel());
    editor.addAndMakeVisible (rooms.online.getNewsPanel());
    editor.addChildComponent (rooms.online.getUpdateStillAvailableButton());
    // The update button reports to the same shared listener as the other buttons.
    rooms.online.getUpdateStillAvailableButton().addListener (&listener);
    editor.addChildComponent (rooms.online.getUpdatePopup());
    editor.addChildComponent (rooms.overlays.getInfoBox());
}
