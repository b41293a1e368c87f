#include "GUI/editor/Thud2Editor.h"

#include "GUI/editor/EditorKnobFactory.h"
#include "GUI/editor/PanningSlider.h"
#include "GUI/editor/PitchParamsKnob.h"
#include "GUI/editor/SkinLayout.h"
#include "GUI/editor/StripImageButtonNoRightClick.h"
#include "BuiltInPictures.h"

namespace
{
    /** True on the message thread or on a thread holding the message-manager lock. */
    bool mayTouchComponents()
    {
        auto* manager = juce::MessageManager::getInstanceWithoutCreating();
        return manager != nullptr && manager->currentThreadHasLockedMessageManager();
    }

    /** A click slot button's text: the file name, or "-- No Click --" for an empty slot. */
    juce::String clickLabel (const juce::String& path)
    {
        const auto stem = path.isEmpty() ? juce::String() : juce::File (path).getFileNameWithoutExtension();
        return stem.isEmpty() ? juce::String ("-- No Click --") : stem;
    }

    juce::String withMarker (const juce::String& text, bool modified)
    {
        return modified && text.isNotEmpty() ? text + "*" : text;
    }

    juce::Colour layerColour (const juce::Component& c, int layer)
    {
        const int ids[4] { ThudLookAndFeel::yellowColourId, ThudLookAndFeel::greenColourId,
                           ThudLookAndFeel::redColourId, ThudLookAndFeel::blueColourId };
        return c.findColour (ids[layer]);
    }
}

//==============================================================================
Thud2Editor::Thud2Editor (Thud2AudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      editorLayout (*this, p.getCompanyName(), p.getName()),
      settings (p.getGlobalProperties()),
      processor (p),
      params (p.getProductParameters()),
      presetManager (p.getPresetManager()),
      synth (p.getSynth()),
      undoManager (p.getUndoManager()),
      overlays (p, editorLayout, presetsLookAndFeel),
      online (p, *this, overlays, popupLookAndFeel),
      files (p, *this, *this, overlays),
      browsers (p, *this, editorLayout, presetsLookAndFeel),
      subDisplay (p)
{
    setName ("Thud2Editor");
    setOpaque (true);

    addChildComponent (overlays.getAboutBox());
    overlays.getAboutBox().addMouseListener (this, false);

    createTopControls();
    createLayerControls();
    createSubControls();
    createEnvelopeFrames();
    createEqAndDistortionControls();
    createCompressorAndRenderControls();
    createMetersAndContentButtons();
    createPresetBar();
    finishConstruction();
}

Thud2Editor::~Thud2Editor()
{
    settings.removeChangeListener (this);

    settings.setValue ("lastLoadedClicksFolders",
                       processor.getClicksContentsLists (0).getRecentFiles().getAllFilenames().joinIntoString ("\n"));
    if (settings.needsToBeSaved())
        settings.saveIfNeeded();

    for (int slot = 0; slot < numSources; ++slot)
        processor.getCurveEnvelope (slot)->removeListener (this);

    processor.removeListener (static_cast<Thud2AudioProcessor::Listener*> (this));
    presetManager.removeListener (this);

    for (auto* parameter : processor.getPluginParameters())
        parameter->removeListener (this);

    browsers.closeAll();
    stopTimer();
    openGLContext.detach();

    for (auto* slider : { limiterThresholdFader.get(), compressorThresholdFader.get(),
                          rendererKeySlider.get(), rendererVelocitySlider.get() })
        slider->setLookAndFeel (nullptr);
    for (auto& meter : masterMeters)
        meter->setLookAndFeel (nullptr);

    // the pages live in whichever frame showed them last: take them out before the frames go
    if (auto* pagesParent = waveformPages.getParentComponent())
        pagesParent->removeChildComponent (&waveformPages);
    menus.reset();
}

//==============================================================================
// Construction

StripImageButton* Thud2Editor::addStripButton (std::unique_ptr<StripImageButton>& button, const juce::String& name,
                                               bool overFrames)
{
    button = std::make_unique<StripImageButton> (name, juce::Image(), overFrames);
    addAndMakeVisible (*button);
    button->addListener (this);
    return button.get();
}

void Thud2Editor::addToggle (std::unique_ptr<StripImageToggle>& toggle, const juce::String& name, int radioGroup)
{
    toggle = std::make_unique<StripImageToggle> (name);
    toggle->setRadioGroupId (radioGroup);
    addAndMakeVisible (*toggle);
    toggle->addListener (this);
}

void Thud2Editor::addParamButton (std::unique_ptr<ParamButton>& button, const juce::String& name, PluginParameter& parameter,
                                  bool listens, bool inverted)
{
    button = std::make_unique<ParamButton> (name, new StripImageToggle (name), parameter, &undoManager, inverted);
    addAndMakeVisible (*button);
    if (listens)
        button->getButton().addListener (this);
}

void Thud2Editor::addFader (std::unique_ptr<ParamSlider>& fader, const juce::String& name, PluginParameter& parameter,
                            double step, juce::Slider::SliderStyle style)
{
    fader = std::make_unique<ParamSlider> (parameter, style, juce::Slider::NoTextBox, &undoManager);
    fader->setName (name);
    fader->setInterval (step);
    addAndMakeVisible (*fader);
}

void Thud2Editor::addKnob (std::unique_ptr<ParamSlider>& knob, const juce::String& name, PluginParameter& parameter, double step)
{
    knob = EditorKnobFactory::make (*this, parameter, name, &undoManager);
    if (step > 0.0)
        knob->setInterval (step);
}

PeakMeterComponent* Thud2Editor::addMeter (std::unique_ptr<PeakMeterComponent>& meter, const juce::String& name,
                                           Thud2AudioProcessor::CaptureIndex capture, bool visible)
{
    meter = std::make_unique<PeakMeterComponent> (&processor.getLevelCapture (capture), -60.0f);
    meter->setName (name);
    if (visible)
        addAndMakeVisible (*meter);
    return meter.get();
}

juce::TextButton& Thud2Editor::addContentButton (std::unique_ptr<juce::TextButton>& button, const juce::String& name)
{
    button = std::make_unique<juce::TextButton> (name);
    addAndMakeVisible (*button);
    button->addListener (this);
    return *button;
}

void Thud2Editor::createTopControls()
{
    // the equaliser panel is made first of all controls
    eqComponent = std::make_unique<EqComponent> (processor.getEq(), &undoManager);
    eqComponent->setName ("eqComponent");

    addStripButton (undoButton, "undoButton", true);
    addStripButton (redoButton, "redoButton", true);
    addParamButton (gateButton, "gateButton", *params.gate, false);

    for (int k = 0; k < 4; ++k)
        addParamButton (keytrackButtons[k], "keytrackButton" + juce::String (k),
                        k < 3 ? *params.clickKeytrack[k] : *params.subKeytrack, false);

    addParamButton (limiterButton, "limiterButton", *params.limiterActive, true);
    addFader (limiterThresholdFader, "limiterThresholdFader", *params.threshold, 0.01, juce::Slider::LinearVertical);
    limiterThresholdFader->setLookAndFeel (&limiterThresholdLookAndFeel);
    limiterThresholdFader->setEnabled (false);
    addFader (gainFader, "gainFader", *params.outGain, 0.01, juce::Slider::LinearVertical);

    addFader (velocityFader, "velocityFader", *params.velocitySensitivity, 1.0, juce::Slider::RotaryHorizontalVerticalDrag);
    velocityFader->setColour (juce::Slider::thumbColourId, juce::Colour (0xff355570));
    velocityFader->setPopupMenuEnabled (false);
    velocityFader->setPopupDisplayEnabled (false, false, nullptr, 2000);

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

void Thud2Editor::createLayerControls()
{
    auto* undo = &undoManager;

    for (int i = 0; i < numClickLayers; ++i)
    {
        const auto index = juce::String (i);
        clickPitchKnobs[i] = EditorKnobFactory::make<PitchParamsKnob> (*this, *params.pitchClick[i], "clickPitchKnob" + index, undo);
        addKnob (clickLengthKnobs[i], "clickLengthKnob" + index, *params.lengthClick[i], 0.0);
        addKnob (clickStartKnobs[i], "clickStartKnob" + index, *params.startClick[i], 0.0);
        addKnob (clickToneKnobs[i], "clickToneKnob" + index, *params.toneClick[i], 0.001);
        clickPanKnobs[i] = EditorKnobFactory::make<PanningSlider> (*this, *params.panClick[i], "clickPanKnob" + index, undo);
        clickPanKnobs[i]->setInterval (0.001);
        addFader (clickGainFaders[i], "clickGainFader" + index, *params.gainClick[i], 0.01, juce::Slider::LinearVertical);
    }

    subPanKnob = EditorKnobFactory::make<PanningSlider> (*this, *params.subPan, "subPanKnob", undo);
    subPanKnob->setInterval (0.001);
    addFader (subGainFader, "subGainFader", *params.subGain, 0.01, juce::Slider::LinearVertical);

    for (int i = 0; i < numClickLayers; ++i)
    {
        clickSlotButtons[i] = std::make_unique<BrowseClickButton> (*this);
        clickSlotButtons[i]->setName ("clickComboBox" + juce::String (i));
        clickSlotButtons[i]->setButtonText (clickLabel (processor.getClickFile (i)));
        addAndMakeVisible (*clickSlotButtons[i]);
    }

    // each click slot's load, previous and next buttons
    for (int i = 0; i < numClickLayers; ++i)
    {
        addStripButton (loadClickButtons[i], "loadClickButton" + juce::String (i), false);
        addStripButton (previousClickButtons[i], "previousClickButton" + juce::String (i), false);
        addStripButton (nextClickButtons[i], "nextClickButton" + juce::String (i), false);
    }
}

void Thud2Editor::createSubControls()
{
    subPitchKnob = EditorKnobFactory::make<PitchParamsKnob> (*this, *params.subPitch, "subPitchKnob", &undoManager);
    addKnob (subHarmonicsKnob, "subHarmonicsKnob", *params.subHarmoMaster, 0.01);

    juce::Array<PluginParameter*> harmonics;
    for (auto* harmonic : params.subHarmo)
        harmonics.add (harmonic);

    subHarmonicsMultiSlider = std::make_unique<ParamsMultiSlider> (harmonics, &undoManager);
    subHarmonicsMultiSlider->setName ("subHarmonicsMultiSlider");
    subHarmonicsMultiSlider->setColour (juce::Slider::thumbColourId,
                                        defaultLookAndFeel->findColour (ThudLookAndFeel::barColourId));
    addAndMakeVisible (*subHarmonicsMultiSlider);

    addContentButton (subComboBox, "subComboBox").setButtonText (withMarker (files.getSubName(), processor.isSubModified()));

    addStripButton (previousSubButton, "previousSubButton", false);
    addStripButton (nextSubButton, "nextSubButton", false);
    addParamButton (subHarmonicsLockButton, "subHarmonicsLockButton", *params.subHarmoLock, true);

    subDisplay.setName ("subDisplay");
    addAndMakeVisible (subDisplay);
}

void Thud2Editor::createEnvelopeFrames()
{
    const auto blue = layerColour (*this, 3);

    // the pages behind the envelope frames: the sub waveform and the click thumbnails
    subWaveDisplay = new ThudSubWaveDisplay (processor);
    subWaveDisplay->setColour (blue.darker (0.3f));
    waveformPages.addComponent (subWaveDisplay);

    for (int i = 0; i < numClickLayers; ++i)
    {
        clickThumbnails[i] = new ClickThumbnail (thumbnailCache, *processor.getClick (i), *processor.getClickAmpEnvelope (i));
        clickThumbnails[i]->setColour (layerColour (*this, i).withAlpha (0.6f));
        waveformPages.addComponent (clickThumbnails[i]);
    }

    pitchEnvelopeEditor = std::make_unique<PitchEnvelopeComponent> (processor.getSubPitchEnvelope(), &undoManager);
    pitchEnvelopeEditor->setHighlightColour (blue);
    pitchFrame = std::make_unique<ThudDisplayEnvComp> (*pitchEnvelopeEditor, &waveformPages);
    pitchFrame->setName ("thudDisplayPitchEnvComp");
    pitchFrame->setValueRange (20.0f, 20000.0f);
    pitchFrame->setEnvelopeHighlightColour (blue);
    addChildComponent (*pitchFrame);

    for (int k = 0; k < 4; ++k)
    {
        ampEnvelopeEditors[k] = std::make_unique<EnvelopeComponent> (*processor.getCurveEnvelope (k + 1), &undoManager);
        ampFrames[k] = std::make_unique<ThudDisplayEnvComp> (*ampEnvelopeEditors[k], &waveformPages);
        ampFrames[k]->setName ("thudDisplayAmpEnvComps" + juce::String (k));
        ampFrames[k]->setEnvelopeHighlightColour (k == 0 ? blue : layerColour (*this, k - 1));
        addChildComponent (*ampFrames[k]);
    }

    for (int slot = 0; slot < numSources; ++slot)
        processor.getCurveEnvelope (slot)->addListener (this);

    const auto mask = processor.getSubWaveformsViewState();
    for (int k = 0; k < 4; ++k)
        waveformMask[k] = ((mask >> k) & 1) != 0;

    for (int k = 0; k < 4; ++k)
        addToggle (waveformButtons[k], "waveformButton" + juce::String (k), 0);
}

void Thud2Editor::createEqAndDistortionControls()
{
    addParamButton (eqOnOffButton, "eqOnOffButton", *params.eqOnOff, true);
    addChildComponent (*eqComponent);

    const char* names[4] { "lowEqKnob", "lowMidEqKnob", "highMidEqKnob", "highEqKnob" };
    for (int band = 3; band >= 0; --band)   // high, high-mid, low-mid, low
        addKnob (eqKnobs[band], names[band], *processor.getEq().getGainParameter (band), 0.1);

    addStripButton (eqEditButton, "eqEditButton", true);

    addFader (maxPitchSlider, "maxPitchSlider", *params.maxEnvPitch, 1.0, juce::Slider::LinearVertical);
    addFader (maxTimeSlider, "maxTimeSlider", *params.maxEnvTime, 1.0, juce::Slider::LinearHorizontal);
    for (auto* slider : { maxPitchSlider.get(), maxTimeSlider.get() })
    {
        slider->setSliderSnapsToMousePosition (false);
        slider->setPopupDisplayEnabled (false, false, nullptr);
    }

    addParamButton (distoOnOffButton, "distoOnOffButton", *params.distoOnOff, true);
    addKnob (distDistKnob, "distDistKnob", *params.dist, 0.01);
    addKnob (distToneKnob, "distToneKnob", *params.distTone, 0.01);
    addKnob (distMixKnob, "distMixKnob", *params.distMix, 0.01);
    distoTypeComboBox = std::make_unique<ParamComboBox> ("distoTypeComboBox", *params.distAlgo, &undoManager);
    addAndMakeVisible (*distoTypeComboBox);
    addParamButton (distSubButton, "distSubButton", *params.subDistoBypass, true, true);
    addParamButton (distClicksButton, "distClicksButton", *params.clickDistoBypass, true, true);
    addKnob (driveAmountKnob, "driveAmountKnob", *params.driveAmount, 0.01);

    addToggle (showCompressorSectionButton, "showCompressorSectionButton", sectionRadioGroup);
    addToggle (showRenderSectionButton, "showRenderSectionButton", sectionRadioGroup);

    renderMarker = std::make_unique<juce::Label> (juce::String(), "*");
    renderMarker->setJustificationType (juce::Justification::centredLeft);
    renderMarker->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*renderMarker);
}

void Thud2Editor::createCompressorAndRenderControls()
{
    addParamButton (compressorOnOffButton, "compressorOnOffButton", *params.compressorOnOff, true);
    compressorBackground = std::make_unique<juce::ImageComponent> ("compressorBackground");
    compressorBackground->setImagePlacement (juce::RectanglePlacement::centred);
    addAndMakeVisible (*compressorBackground);
    addFader (compressorThresholdFader, "compressorThresholdFader", *params.compThreshold, 0.01, juce::Slider::LinearVertical);
    compressorThresholdFader->setLookAndFeel (&compressorThresholdLookAndFeel);

    const char* names[4] { "compressorRatioKnob", "compressorAttackKnob", "compressorMakeUpKnob", "compressorReleaseKnob" };
    FloatParameter* knobParameters[4] { params.compRatio, params.compAttack, params.compMakeup, params.compRelease };
    for (int n = 0; n < 4; ++n)
        addKnob (compressorKnobs[n], names[n], *knobParameters[n], 0.01);

    addAndMakeVisible (renderBackground);

    for (auto* slider : { &rendererKeySlider, &rendererVelocitySlider })
    {
        const bool isKey = slider == &rendererKeySlider;
        *slider = std::make_unique<ParamSlider> (isKey ? *params.rendererKey : *params.rendererVelocity,
                                                 juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxLeft, &undoManager);
        auto& s = **slider;
        s.setName (isKey ? "rendererKeySlider" : "rendererVelocitySlider");
        s.setLookAndFeel (&numberSliderLookAndFeel);
        s.setPopupDisplayEnabled (false, false, nullptr);
        s.setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (0xffd3d3d3));
        s.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffd3d3d3));
        s.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::black);
        addAndMakeVisible (s);
    }

    addStripButton (renderGenerateButton, "renderGenerateButton", true);
    addStripButton (renderExportButton, "renderExportButton", true);

    wholeWaveformDisplay = std::make_unique<ThudWholeWaveformDisplay> (files, thumbnailCache);
    wholeWaveformDisplay->setName ("thudWholeWaveformDisplay");
}

void Thud2Editor::createMetersAndContentButtons()
{
    addMeter (compressorMeters[0], "compressorMeterL", Thud2AudioProcessor::compInputLeft, true);
    addMeter (compressorMeters[1], "compressorMeterR", Thud2AudioProcessor::compInputRight, true);
    addMeter (masterMeters[0], "masterMeterL", Thud2AudioProcessor::outputLeft, true)->setLookAndFeel (&outputMeterLookAndFeel);
    addMeter (masterMeters[1], "masterMeterR", Thud2AudioProcessor::outputRight, true)->setLookAndFeel (&outputMeterLookAndFeel);

    limiterMeter = std::make_unique<ThudLimiterMeterComponent> (processor.getLimiter());
    limiterMeter->setName ("limiterMeter");
    addAndMakeVisible (*limiterMeter);
    compressorReductionMeter = std::make_unique<ThudCompressorMeterComponent> (processor.getCompressor());
    compressorReductionMeter->setName ("compressorReductionMeter");
    addAndMakeVisible (*compressorReductionMeter);

    // the layer meters lie behind everything else
    const Thud2AudioProcessor::CaptureIndex layerCaptures[4] { Thud2AudioProcessor::click1Capture, Thud2AudioProcessor::click2Capture,
                                                               Thud2AudioProcessor::click3Capture, Thud2AudioProcessor::subCapture };
    for (int k = 0; k < 4; ++k)
    {
        auto* meter = addMeter (layerMeters[k], k < 3 ? "clickMeter" + juce::String (k) : juce::String ("subMeter"),
                                layerCaptures[k], false);
        meter->setColour (PeakMeterComponent::meterColourId, layerColour (*this, k < 3 ? k : 3));
        addChildComponent (*meter, 0);
        meter->setVisible (true);
    }

    addToggle (snapButton, "snapButton", 0);
    addToggle (tagsButton, "tagsButton", 0);

    for (auto& opener : aboutOpeners)
    {
        addAndMakeVisible (opener);
        opener.addListener (this);
        opener.setAlpha (0.0f);     // clickable corners over the logo and the product name
    }

    addStripButton (resetEqCurveButton, "resetEqCurveButton", true);

    curvePresetTitle = std::make_unique<juce::ImageComponent> ("curvePresetTitle");
    addAndMakeVisible (*curvePresetTitle);
    addContentButton (curvePresetCombobox, "curvePresetCombobox").setButtonText ({});
    addStripButton (saveCurveButton, "saveCurveButton", true);
    addChildComponent (overlays.getSaveCurvePanel());

    eqPresetTitle = std::make_unique<juce::ImageComponent> ("eqPresetTitle");
    addAndMakeVisible (*eqPresetTitle);
    addContentButton (eqPresetCombobox, "eqPresetCombobox")
        .setButtonText (withMarker (processor.getEqFilePath().getFileNameWithoutExtension(), processor.isEqModified()));
    addStripButton (saveEqButton, "saveEqButton", true);
    addChildComponent (overlays.getSaveEqPanel());

    addParamButton (portaSlideButton, "portaSlideButton", *params.slider, false);
    addKnob (portaTimeKnob, "portaTimeKnob", *params.portaTime, 0.01);
}

void Thud2Editor::createPresetBar()
{
    addContentButton (presetComboBox, "presetComboBox2018").setButtonText ({});
    addStripButton (resetButton, "resetButton2018", false);

    previousPresetButton = std::make_unique<StripImageButtonNoRightClick> ("previousPresetButton2018", *this);
    nextPresetButton = std::make_unique<StripImageButtonNoRightClick> ("nextPresetButton2018", *this);
    addAndMakeVisible (*previousPresetButton);
    addAndMakeVisible (*nextPresetButton);

    addStripButton (savePresetButton, "savePresetButton2018", true);
    addChildComponent (overlays.getConfirmOverwrite());

    addStripButton (saveAsPresetButton, "saveAsPresetButton2018", true);
    addStripButton (settingsButton, "settingsButton2018", true);
    addStripButton (helpButton, "helpButton2018", true);
    addStripButton (mainMenuButton, "mainMenuButton2018", true);

    // the news buttons share one place; the timer shows one of them
    for (auto* button : { &online.getNewsButton(), &online.getNewsClearedButton() })
    {
        addChildComponent (*button);
        button->addListener (this);
    }

    addChildComponent (overlays.getSavePresetPanel());
}

void Thud2Editor::finishConstruction()
{
    processor.addListener (static_cast<Thud2AudioProcessor::Listener*> (this));
    presetManager.addListener (this);

    addChildComponent (*wholeWaveformDisplay);

    for (int i = 0; i < numClickLayers; ++i)
        addAndMakeVisible (files.getDropOverlay (i));

    addChildComponent (overlays.getSettingsPanel());
    addAndMakeVisible (online.getNewsPanel());
    addChildComponent (online.getUpdateStillAvailableButton());
    online.getUpdateStillAvailableButton().addListener (this);
    addChildComponent (online.getUpdatePopup());

    showCompressorSectionButton->setToggleState (true, juce::sendNotificationSync);

    online.start();
    addChildComponent (overlays.getInfoBox());

    // the popup is skinned from the Default skin now, and again with the editor's skin
    applySkinLayout (online.getUpdatePopup(), editorLayout.getLayoutFile ("Default", usesDoubleImages()), hiDpi, 1.0f, false);

    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->setWantsKeyboardFocus (false);

    startTimer (40);

    sourceButtons[0]->setToggleState (true, juce::sendNotificationSync);

    hiDpi = isOnHiDpiDisplay();

    settings.addChangeListener (this);
    applySettings();

    if (! settings.getBoolValue ("noopengl", true))
        if (auto* top = getTopLevelComponent())
            openGLContext.attachTo (*top);

    for (int band = 0; band < 4; ++band)
    {
        auto& eq = processor.getEq();
        eqParameters[band * 4 + 0] = eq.getQParameter (band);
        eqParameters[band * 4 + 1] = eq.getBypassParameter (band);
        eqParameters[band * 4 + 2] = eq.getFreqParameter (band);
        eqParameters[band * 4 + 3] = eq.getGainParameter (band);
    }

    for (int k = 0; k < ProductParameters::numPartials; ++k)
    {
        subParameters[k * 2] = params.subHarmo[k];
        subParameters[k * 2 + 1] = params.subFreqRatio[k];
    }

    for (auto* parameter : processor.getPluginParameters())
        parameter->addListener (this);

    addMouseListener (this, true);

    menus = std::make_unique<EditorMenus> (processor, *this,
                                           EditorMenus::EditorActions { [this] { files.loadPresetFromFile(); },
                                                                        [this] { aboutOpeners[0].triggerClick(); } });
    menus->setOnlineActions ({ [this] { online.checkForUpdates(); }, [this] { online.checkNotifications(); } });
    EditorMenus::fillMainMenu (mainMenu);

    browsers.fileChosen = [this] (ContentKind kind, int slot, const juce::File& file) { files.contentFileChosen (kind, slot, file); };

    presetFileChanged (&presetManager, presetManager.getCurrentPresetFile());
    modifiedChanged (&presetManager, presetManager.isModified());
}

//==============================================================================
juce::Rectangle<int> Thud2Editor::scaledRect (float x, float y, float w, float h, float s)
{
    const auto left = (int) std::floor (x * s), top = (int) std::floor (y * s);
    const auto right = (int) std::ceil (x * s + w * s), bottom = (int) std::ceil (y * s + h * s);
    return { left, top, right - left, bottom - top };
}

void Thud2Editor::resized()
{
    const auto s = interfaceScale;
    const auto w = getWidth(), h = getHeight();
    auto place = [s] (juce::Component* c, float x, float y, float width, float height)
    {
        if (c != nullptr)
            c->setBounds (scaledRect (x, y, width, height, s));
    };

    for (auto& frame : ampFrames)
        place (frame.get(), 13, 105, 745, 364);
    place (pitchFrame.get(), 13, 105, 745, 364);
    place (eqComponent.get(), 31, 105, 740, 317);
    place (&subDisplay, 960, 502, 32, 26);
    files.placeDropOverlays (s);
    place (renderMarker.get(), 739, 470, 20, 20);

    const auto nearest = [] (float v) { return (int) std::nearbyint (v); };
    aboutOpeners[0].setBounds (0, 0, nearest (150.0f * s), nearest (60.0f * s));
    aboutOpeners[1].setBounds (w - nearest (130.0f * s), 0, nearest (130.0f * s), nearest (60.0f * s));

    place (resetButton.get(), 449, 9, 38, 28);
    place (presetComboBox.get(), 487, 11, 206, 24);
    place (previousPresetButton.get(), 693, 9, 20, 28);
    place (nextPresetButton.get(), 711, 9, 20, 28);
    place (savePresetButton.get(), 485, 35, 52, 18);
    place (saveAsPresetButton.get(), 535, 35, 70, 18);
    place (settingsButton.get(), 603, 35, 71, 18);
    place (helpButton.get(), 672, 35, 59, 18);
    place (&online.getNewsButton(), 467, 35, 20, 18);
    place (&online.getNewsClearedButton(), 467, 35, 20, 18);
    place (mainMenuButton.get(), 449, 35, 20, 18);
    overlays.layOut (w, h, scaledRect (29, 73, 744, 376, s));
    online.getUpdatePopup().setBounds (0, 0, w, h);

    // a resize always closes the news panel
    online.setNewsPanelVisible (false);
}

void Thud2Editor::paint (juce::Graphics& g)
{
    const auto& background = editorLayout.getBackgroundImage();

    if (background.isValid())
    {
        g.setOpacity (1.0f);
        g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }
    else
    {
        g.fillAll (juce::Colours::black);
    }
}

//==============================================================================
juce::Component* Thud2Editor::findChild (const juce::String& name) const
{
    for (auto* child : getChildren())
        if (child->getName() == name)
            return child;
    return nullptr;
}

int Thud2Editor::getSelectedSource() const
{
    for (int n = 0; n < numSources; ++n)
        if (sourceButtons[n] != nullptr && sourceButtons[n]->getToggleState())
            return n;
    return -1;
}

ThudEnvelope* Thud2Editor::getSelectedEnvelope() const
{
    return processor.getCurveEnvelope (getSelectedSource());
}

int Thud2Editor::curveSlotForEnvelope (const ThudEnvelope* envelope) const
{
    for (int slot = 0; slot < numSources; ++slot)
        if (envelope == processor.getCurveEnvelope (slot))
            return slot;
    return -1;
}

void Thud2Editor::appendModifiedMarker (juce::TextButton& button)
{
    const auto rest = button.getButtonText().trimCharactersAtEnd ("*");
    button.setButtonText (rest.isEmpty() ? rest : rest + "*");
}

float Thud2Editor::scaleForOption (int option)
{
    switch (option)
    {
        case 75:  return 0.75f;
        case 125: return 1.25f;
        case 150: return 1.5f;
        case 200: return 2.0f;
        case 250: return 2.5f;
        case 300: return 3.0f;
        case 350: return 3.5f;
        case 400: return 4.0f;
        default:  return 1.0f;
    }
}

void Thud2Editor::refreshCurveButton()
{
    const auto slot = getSelectedSource();
    curvePresetCombobox->setButtonText (processor.getCurveFilePath (slot).getFileNameWithoutExtension());
    if (processor.isCurveModified (slot))
        appendModifiedMarker (*curvePresetCombobox);
}

void Thud2Editor::sourceChanged (juce::Button* button)
{
    const bool isSource = button->getRadioGroupId() == sourceRadioGroup;
    bool curveControlsShown = true;

    if (isSource || eqComponent->isVisible())
    {
        eqComponent->setVisible (false);
        pitchFrame->setVisible (sourceButtons[0]->getToggleState());
        for (int k = 0; k < 4; ++k)
            ampFrames[k]->setVisible (sourceButtons[k + 1]->getToggleState());

        const auto source = getSelectedSource();
        const bool subSource = source == 0 || source == 1;

        waveformButtons[0]->setToggleState (subSource && waveformMask[0], juce::sendNotificationSync);
        for (int i = 0; i < numClickLayers; ++i)
            waveformButtons[i + 1]->setToggleState (source == i + 2 || (subSource && waveformMask[i + 1]),
                                                    juce::sendNotificationSync);
        refreshCurveButton();
    }
    else
    {
        eqComponent->setVisible (true);
        eqComponent->toFront (false);
        pitchFrame->setVisible (false);
        for (auto& frame : ampFrames)
            frame->setVisible (false);
        curveControlsShown = false;
    }

    const bool eqShown = eqComponent->isVisible();
    for (auto* c : std::initializer_list<juce::Component*> { eqPresetTitle.get(), eqPresetCombobox.get(), saveEqButton.get() })
        c->setVisible (eqShown);
    for (auto* c : std::initializer_list<juce::Component*> { curvePresetTitle.get(), curvePresetCombobox.get(), saveCurveButton.get(),
                                                             maxPitchSlider.get(), maxTimeSlider.get() })
        c->setVisible (curveControlsShown);
    resetEqCurveButton->setEnabled (eqShown || curveControlsShown);
}

void Thud2Editor::updateWaveformMask()
{
    int state = 0;
    for (int k = 0; k < 4; ++k)
        if (waveformMask[k])
            state |= 1 << k;
    processor.setSubWaveformsViewState (state);
}

void Thud2Editor::showSection (bool render)
{
    for (auto* c : std::initializer_list<juce::Component*> { &renderBackground, rendererKeySlider.get(), rendererVelocitySlider.get(),
                                                             renderExportButton.get(), renderGenerateButton.get(), wholeWaveformDisplay.get() })
        c->setVisible (render);
    for (auto* c : std::initializer_list<juce::Component*> { compressorBackground.get(), compressorKnobs[0].get(), compressorKnobs[1].get(),
                                                             compressorKnobs[2].get(), compressorKnobs[3].get(), compressorThresholdFader.get(),
                                                             compressorReductionMeter.get(), compressorMeters[0].get(), compressorMeters[1].get() })
        c->setVisible (! render);
}

//==============================================================================
void Thud2Editor::buttonClicked (juce::Button* button)
{
    if (button != settingsButton.get())
        overlays.hideSettings();

    if (button->getRadioGroupId() == sourceRadioGroup || button == eqEditButton.get())
    {
        sourceChanged (button);
        return;
    }

    if (button->getRadioGroupId() == sectionRadioGroup)
    {
        showSection (showRenderSectionButton->getToggleState());
        return;
    }

    for (int k = 0; k < 4; ++k)
    {
        if (button == waveformButtons[k].get())
        {
            if (auto* page = waveformPages.getPage (k))
                page->setVisible (button->getToggleState());

            if (sourceButtons[0]->getToggleState() || sourceButtons[1]->getToggleState())
            {
                waveformMask[k] = button->getToggleState();
                updateWaveformMask();
            }
            return;
        }
    }

    if (fileButtonClicked (button) || overlayButtonClicked (button) || online.buttonClicked (button))
        return;

    if (button == snapButton.get() || button == tagsButton.get())
    {
        const bool on = button->getToggleState();
        const bool isSnap = button == snapButton.get();
        if (isSnap) synth.setSnap (on); else synth.setTags (on);
        settings.setValue (isSnap ? "snap" : "tags", on);
        settings.saveIfNeeded();
    }
    else if (button == previousPresetButton.get())  processor.stepToPreviousPreset();
    else if (button == nextPresetButton.get())      processor.stepToNextPreset();
    else if (button == helpButton.get())            menus->openSupportSite();
    else if (button == mainMenuButton.get())        menus->showMainMenu (mainMenu, *mainMenuButton);
    else if (button == resetEqCurveButton.get())    resetEqOrCurve();
    else if (button == undoButton.get())            undoManager.undo();
    else if (button == redoButton.get())            undoManager.redo();
    else if (button == resetButton.get())           presetManager.loadDefaultPreset();
}

bool Thud2Editor::overlayButtonClicked (juce::Button* button)
{
    if (button == settingsButton.get())                                 overlays.toggleSettings();
    else if (button == savePresetButton.get())                          files.savePreset();
    else if (button == saveAsPresetButton.get())                        overlays.show (overlays.getSavePresetPanel());
    else if (button == saveCurveButton.get())                           overlays.show (overlays.getSaveCurvePanel());
    else if (button == saveEqButton.get())                              overlays.show (overlays.getSaveEqPanel());
    else if (button == &aboutOpeners[0] || button == &aboutOpeners[1])  overlays.show (overlays.getAboutBox());
    else return false;

    return true;
}

void Thud2Editor::resetEqOrCurve()
{
    // A reset is one undo step of its own: it must not join the edit before it.
    if (eqComponent->isVisible())
    {
        undoManager.beginNewTransaction();
        for (int band = 0; band < 4; ++band)
            eqParameters[band * 4 + 3]->setRealValueUndoable (0.0f, &undoManager);
    }
    else if (auto* envelope = getSelectedEnvelope())
    {
        undoManager.beginNewTransaction();
        envelope->resetNodes (0.5f, 0.0f, &undoManager);
    }
}

bool Thud2Editor::fileButtonClicked (juce::Button* button)
{
    if (button == presetComboBox.get())             openContentBrowser (ContentKind::presets);
    else if (button == subComboBox.get())           openContentBrowser (ContentKind::subs);
    else if (button == curvePresetCombobox.get())   openContentBrowser (ContentKind::curves);
    else if (button == eqPresetCombobox.get())      openContentBrowser (ContentKind::eqs);
    else if (button == previousSubButton.get())     files.stepSubFile (-1);
    else if (button == nextSubButton.get())         files.stepSubFile (1);
    else if (button == renderGenerateButton.get())  files.renderWholeHit();
    else if (button == renderExportButton.get())    files.exportRenderedHit();
    else
    {
        for (int i = 0; i < numClickLayers; ++i)
        {
            if (button == loadClickButtons[i].get())        { files.chooseClickFile (i); return true; }
            if (button == previousClickButtons[i].get())    { files.stepClickFile (i, -1); return true; }
            if (button == nextClickButtons[i].get())        { files.stepClickFile (i, 1); return true; }
        }
        return false;
    }
    return true;
}

void Thud2Editor::openContentBrowser (ContentKind kind, int slot)
{
    juce::Component* button = nullptr;

    switch (kind)
    {
        case ContentKind::presets:  button = presetComboBox.get(); break;
        case ContentKind::subs:     button = subComboBox.get(); break;
        case ContentKind::curves:   button = curvePresetCombobox.get(); slot = getSelectedSource(); break;
        case ContentKind::eqs:      button = eqPresetCombobox.get(); break;
        case ContentKind::clicks:   button = juce::isPositiveAndBelow (slot, numClickLayers) ? clickSlotButtons[slot].get() : nullptr; break;
    }

    if (button != nullptr)
        browsers.open (kind, slot, *button, { usesDoubleImages(), hiDpi, interfaceScale });
}

void Thud2Editor::clickSlotButtonClicked (BrowseClickButton& slotButton, bool rightButtonDown)
{
    overlays.hideSettings();

    for (int slot = 0; slot < numClickLayers; ++slot)
    {
        if (clickSlotButtons[slot].get() != &slotButton)
            continue;

        // the left button opens the slot's browser, the right one its menu
        if (rightButtonDown)
            files.showClickSlotMenu (slot, slotButton);
        else
            openContentBrowser (ContentKind::clicks, slot);
    }
}

void Thud2Editor::mouseDown (const juce::MouseEvent& event)
{
    if (overlays.hideAboutBox() || ! event.mods.isRightButtonDown())
        return;

    auto* under = event.originalComponent;

    if (const auto target = getMidiLearnTarget (under); target.control != nullptr)
    {
        menus->showMidiLearnMenu (*target.control, target.targetId);
        return;
    }

    if ((under == this || (under != nullptr && under->getParentComponent() == this))
        && event.mods.isCtrlDown() && event.mods.isShiftDown())
        menus->showScaleMenu();
}

Thud2Editor::MidiLearnTarget Thud2Editor::getMidiLearnTarget (juce::Component* clicked) const
{
    if (clicked == nullptr)
        return {};

    if (clicked == previousPresetButton.get() || clicked == nextPresetButton.get())
        return { clicked, clicked == previousPresetButton.get() ? "previousPreset" : "nextPreset" };

    // A number box's text lies over its whole slider and takes the press.
    auto* slider = dynamic_cast<ParamSlider*> (clicked);
    if (slider == nullptr)
        slider = clicked->findParentComponentOfClass<ParamSlider>();

    if (slider == nullptr)
        return {};

    return { slider, slider->getParameter().getParameterID() };
}

//==============================================================================
void Thud2Editor::applyPendingFlags()
{
    if (pendingRestore.exchange (false))
        refreshContentNames();

    if (pendingRenderMarker.exchange (false))
        renderMarker->setVisible (true);

    if (pendingPresetModified.exchange (false))
        modifiedChanged (&presetManager, presetManager.isModified());

    if (pendingEqModified.exchange (false))
    {
        processor.setEqModified (true);
        appendModifiedMarker (*eqPresetCombobox);
    }

    if (pendingSubModified.exchange (false))
    {
        processor.setSubModified (true);
        appendModifiedMarker (*subComboBox);
    }
}

void Thud2Editor::updateFrames()
{
    const auto r = std::pow (2.0f, params.subPitch->getRealValue() / 12.0f);
    pitchFrame->setValueRange (20.0f * r, juce::jmax (20.0f * r, params.maxEnvPitch->getRealValue() * r));

    const auto t = params.maxEnvTime->getRealValue() / 1000.0f;
    for (auto& thumbnail : clickThumbnails)
        thumbnail->setTimeSpan (t);
    pitchFrame->setTimeRange (0.0f, juce::jmax (t, 0.0f));
    for (auto& frame : ampFrames)
        frame->setTimeRange (0.0f, juce::jmax (t, 0.0f));

    const auto sampleRate = processor.getSampleRate();
    const auto bpm = processor.getHostBpm();
    pitchFrame->setTempo (sampleRate, bpm, processor.getHostTimeSigNumerator(), processor.getHostTimeSigDenominator());
    for (auto& frame : ampFrames)
        frame->setTempo (sampleRate, bpm, processor.getHostTimeSigNumerator(), processor.getHostTimeSigDenominator());

    snapButton->setToggleState (synth.getSnap(), juce::dontSendNotification);
    tagsButton->setToggleState (synth.getTags(), juce::dontSendNotification);
    pitchEnvelopeEditor->setSnapToSemitones (synth.getSnap());
    pitchEnvelopeEditor->setShowNodeLabels (synth.getTags());
    for (auto& editor : ampEnvelopeEditors)
        editor->setShowNodeLabels (synth.getTags());
}

void Thud2Editor::updateEqKnobs()
{
    const bool eqOn = params.eqOnOff->getRealValue() > 0.5f;
    for (int band = 0; band < 4; ++band)
    {
        const bool disabled = ! eqOn || eqParameters[band * 4 + 1]->getRealValue() > 0.5f;
        auto& properties = eqKnobs[band]->getProperties();
        if (! properties.contains ("drawAsDisabled") || (bool) properties["drawAsDisabled"] != disabled)
        {
            properties.set ("drawAsDisabled", disabled);
            eqKnobs[band]->repaint();
        }
    }
}

void Thud2Editor::timerCallback()
{
    applyPendingFlags();

    presetComboBox->setButtonText (presetName);
    subComboBox->setButtonText (withMarker (files.getSubName(), processor.isSubModified()));

    updateFrames();
    limiterThresholdFader->setEnabled (params.limiterActive->getRealValue() > 0.5f);
    subHarmonicsMultiSlider->setEnabled (params.subHarmoLock->getRealValue() < 0.5f);
    updateEqKnobs();
    online.timerTick();

    const auto onHiDpi = isOnHiDpiDisplay();
    if (onHiDpi != hiDpi)
    {
        hiDpi = onHiDpi;
        applyLayout (editorLayout.getSkinName(), hiDpi, interfaceScale);
    }
}

//==============================================================================
void Thud2Editor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &settings)
        applySettings();
}

void Thud2Editor::applySettings()
{
    const auto skinName = settings.getValue ("layout", "Default");
    interfaceScale = scaleForOption (settings.getIntValue ("defaultUIscaleOption", 100));

    for (auto* lookAndFeel : std::initializer_list<ThudLookAndFeel*> { &defaultLookAndFeel.get(), &compressorThresholdLookAndFeel,
                                                                       &limiterThresholdLookAndFeel, &outputMeterLookAndFeel,
                                                                       &presetsLookAndFeel, &popupLookAndFeel })
        lookAndFeel->scale = interfaceScale;
    numberSliderLookAndFeel.scale = interfaceScale;

    applyLayout (skinName, hiDpi, interfaceScale);

    // no skin could be read (not installed): keep a window the host can show
    if (getWidth() <= 0 || getHeight() <= 0)
    {
        setSize (juce::roundToInt (designWidth * interfaceScale), juce::roundToInt (designHeight * interfaceScale));
        repaintWindow();
    }
}

void Thud2Editor::refreshContentNames()
{
    for (int i = 0; i < numClickLayers; ++i)
        clickSlotButtons[i]->setButtonText (clickLabel (processor.getClickFile (i)));

    files.readSubName();
    subComboBox->setButtonText (withMarker (files.getSubName(), processor.isSubModified()));
}

void Thud2Editor::contentFilesChanged (ContentKind kind)
{
    switch (kind)
    {
        case ContentKind::clicks:
            for (int i = 0; i < numClickLayers; ++i)
                clickSlotButtons[i]->setButtonText (clickLabel (processor.getClickFile (i)));
            break;

        case ContentKind::subs:
            pendingSubModified = false;
            subComboBox->setButtonText (withMarker (files.getSubName(), processor.isSubModified()));
            break;

        case ContentKind::curves:
            refreshCurveButton();
            break;

        case ContentKind::eqs:
            pendingEqModified = false;
            eqPresetCombobox->setButtonText (withMarker (processor.getEqFilePath().getFileNameWithoutExtension(),
                                                         processor.isEqModified()));
            break;

        case ContentKind::presets:
            break;
    }
}

void Thud2Editor::hitRendered (const juce::File& hit)
{
    renderMarker->setVisible (false);
    wholeWaveformDisplay->setFile (hit);
}

void Thud2Editor::stateRestored()
{
    if (mayTouchComponents())
        refreshContentNames();
    else
        pendingRestore = true;
}

void Thud2Editor::envelopeChanged (ThudEnvelope* envelope)
{
    renderMarker->setVisible (true);
    const auto slot = curveSlotForEnvelope (envelope);
    processor.setCurveModified (slot, true);
    if (slot == getSelectedSource())
        appendModifiedMarker (*curvePresetCombobox);
}

void Thud2Editor::envelopeLoaded (ThudEnvelope* envelope)
{
    const auto slot = curveSlotForEnvelope (envelope);
    processor.setCurveModified (slot, false);
    if (slot == getSelectedSource())
        curvePresetCombobox->setButtonText (curvePresetCombobox->getButtonText().removeCharacters ("*"));
}

void Thud2Editor::presetFileChanged (PluginPresetManager*, const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || file.isDirectory())
    {
        savePresetButton->setEnabled (false);
    }
    else
    {
        files.setPendingSaveTarget (file);
        refreshCurveButton();
        eqPresetCombobox->setButtonText (withMarker (processor.getEqFilePath().getFileNameWithoutExtension(), processor.isEqModified()));
        savePresetButton->setEnabled (true);
        presetName = file.getFileNameWithoutExtension();
    }

    if (processor.getSubFilePath().getFileName().isEmpty())
        files.readSubName();
}

void Thud2Editor::modifiedChanged (PluginPresetManager*, bool modified)
{
    if (! mayTouchComponents())
    {
        if (modified)
            pendingPresetModified = true;
        return;
    }

    if (presetName.isEmpty() || presetName.endsWithChar ('*') == modified)
        return;

    presetName = modified ? presetName + "*" : presetName.trimCharactersAtEnd ("*");
}

bool Thud2Editor::isEqParameter (const PluginParameter* parameter) const
{
    return std::find (std::begin (eqParameters), std::end (eqParameters), parameter) != std::end (eqParameters);
}

bool Thud2Editor::isSubParameter (const PluginParameter* parameter) const
{
    return std::find (std::begin (subParameters), std::end (subParameters), parameter) != std::end (subParameters);
}

void Thud2Editor::markParameterEdit (PluginParameter* parameter)
{
    // The preset's own modified flag is the processor's to set (the window may be closed).
    renderMarker->setVisible (true);

    if (isEqParameter (parameter))
    {
        processor.setEqModified (true);
        appendModifiedMarker (*eqPresetCombobox);
    }
    else if (isSubParameter (parameter))
    {
        processor.setSubModified (true);
        appendModifiedMarker (*subComboBox);
    }
}

void Thud2Editor::parameterValueChanged (PluginParameter* parameter, double, double)
{
    if (mayTouchComponents())
    {
        markParameterEdit (parameter);
        return;
    }

    // host or audio thread: only flags, the timer does the rest
    pendingRenderMarker = true;

    if (isEqParameter (parameter))
        pendingEqModified = true;
    else if (isSubParameter (parameter))
        pendingSubModified = true;
}

//==============================================================================
bool Thud2Editor::isInterestedInFileDrag (const juce::StringArray& dragged)
{
    return files.isInterestedInFileDrag (dragged);
}

void Thud2Editor::fileDragMove (const juce::StringArray& dragged, int x, int y)
{
    files.fileDragMove (dragged, x, y);
}

void Thud2Editor::fileDragExit (const juce::StringArray& dragged)
{
    files.fileDragExit (dragged);
}

void Thud2Editor::filesDropped (const juce::StringArray& dropped, int, int)
{
    files.filesDropped (dropped);
}

//==============================================================================
bool Thud2Editor::applyLayout (const juce::String& requestedName, bool hiDpiFlag, float scale)
{
    const auto sizeBefore = getLocalBounds();
    const auto name = EditorLayout::confineSkinName (requestedName);
    const bool useDouble = hiDpiFlag || scale > 1.0f;
    loadSkinImages (name);

    if (name != "Default")
    {
        const auto file = editorLayout.getLayoutFile (name, useDouble);
        const bool force = ! file.getFileName().contains ("@2");
        editorLayout.apply ("Default", hiDpiFlag, scale, force);
    }

    editorLayout.apply (name, useDouble, scale, false);
    applyLayoutFonts();
    overlays.getAboutBox().setImage (BuiltInPictures::about (useDouble), useDouble, scale);

    if (getLocalBounds() != sizeBefore)
        repaintWindow();

    return true;
}

void Thud2Editor::repaintWindow()
{
    // The window around the editor (the Standalone app's, with its title bar) has
    // grown or shrunk with it by now. Drawn again with the editor, its new area does
    // not wait for the window system to ask for it: it showed blank for a frame.
    if (auto* window = getTopLevelComponent(); window != nullptr && window != this)
        window->repaint();
}

void Thud2Editor::loadSkinImages (const juce::String& skinName)
{
    const bool allowDouble = usesDoubleImages();
    bool isDouble = false;

    // A skin need not draw these panels: without its own picture a panel keeps Default's
    // rather than shrinking to nothing (the settings panel is sized by its picture).
    auto load = [&] (const char* fileName)
    {
        return editorLayout.loadFixedSkinImage (skinName, fileName, allowDouble, isDouble);
    };

    juce::Array<juce::Image> buttons { load ("lowShelfButton.png"), load ("lowMidButton.png"),
                                       load ("hiMidButton.png"), load ("hiShelfButton.png") };
    eqComponent->setBandButtonImages (buttons, isDouble);

    juce::Array<juce::Image> texts { load ("lowShelfText.png"), load ("lowMidText.png"),
                                     load ("hiMidText.png"), load ("hiShelfText.png") };
    eqComponent->setBandTextImages (texts, isDouble);

    auto image = load ("saveCurveBG.png");
    overlays.getSaveCurvePanel().setBackgroundImage (image, isDouble);
    image = load ("saveEQPresetBG.png");
    overlays.getSaveEqPanel().setBackgroundImage (image, isDouble);
    image = load ("saveAsBg.png");
    overlays.getSavePresetPanel().setBackgroundImage (image, isDouble);
    image = load ("settingsWindow.png");
    overlays.getSettingsPanel().setImage (image, isDouble, interfaceScale);
}

void Thud2Editor::applyLayoutFonts()
{
    for (auto* lookAndFeel : std::initializer_list<ThudLookAndFeel*> { &defaultLookAndFeel.get(), &presetsLookAndFeel, &popupLookAndFeel })
    {
        lookAndFeel->setComboBoxFont (editorLayout.getComboBoxFont());
        lookAndFeel->setPopupMenuFont (editorLayout.getPopupMenuFont());
        lookAndFeel->setLabelFont (editorLayout.getLabelFont());
        lookAndFeel->setMainPresetFont (editorLayout.getMainPresetFont());
    }
}

bool Thud2Editor::isOnHiDpiDisplay() const
{
    if (auto* displays = &juce::Desktop::getInstance().getDisplays())
        if (auto* display = displays->getDisplayForRect (getScreenBounds()))
            return display->scale > 1.0;
    return false;
}
