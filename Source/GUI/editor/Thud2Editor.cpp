#include "GUI/editor/Thud2Editor.h"

#include "GUI/editor/EditorKnobFactory.h"
#include "GUI/editor/ExportFileName.h"
#include "GUI/editor/OpenBrowser.h"
#include "GUI/editor/PanningSlider.h"
#include "GUI/editor/PitchParamsKnob.h"
#include "GUI/editor/SkinLayout.h"
#include "GUI/editor/StripImageButtonNoRightClick.h"
#include "online/WebService.h"
#include "files/BoundedXmlReader.h"
#include "files/DataFolders.h"
#include "files/FileCopy.h"
#include "files/FileSafety.h"
#include "processor/GlobalSettings.h"
#include "processor/ProcessorStateXml.h"
#include "files/SafeFileWriter.h"
#include "BuiltInPictures.h"

namespace
{
    /** True on the message thread or on a thread holding the message-manager lock. */
    bool mayTouchComponents()
    {
        auto* manager = juce::MessageManager::getInstanceWithoutCreating();
        return manager != nullptr && manager->currentThreadHasLockedMessageManager();
    }

    PluginParameter& parameterWithId (Thud2AudioProcessor& processor, const juce::String& id)
    {
        for (auto* parameter : processor.getPluginParameters())
            if (parameter->getParameterID() == id)
                return *parameter;

        jassertfalse;   // every identifier of the control map exists
        return *processor.getPluginParameters().getFirst();
    }

    juce::String fileStem (const juce::String& path)
    {
        return path.isEmpty() ? juce::String() : juce::File (path).getFileNameWithoutExtension();
    }

    /** A click slot button's text: the file name, or "-- No Click --" for an empty slot. */
    juce::String clickLabel (const juce::String& path)
    {
        const auto stem = fileStem (path);
        return stem.isEmpty() ? juce::String ("-- No Click --") : stem;
    }

    juce::String withMarker (const juce::String& text, bool modified)
    {
        return modified && text.isNotEmpty() ? text + "*" : text;
    }
}

//==============================================================================
Thud2Editor::Thud2Editor (Thud2AudioProcessor& p, const juce::File& certificateAuthority)
    : juce::AudioProcessorEditor (p),
      editorLayout (*this, p.getCompanyName(), p.getName()),
      settings (p.getGlobalProperties()),
      processor (p),
      presetManager (p.getPresetManager()),
      synth (p.getSynth()),
      subDisplay (p),
      newsReadState (settings),
      updateOffer (settings),
      undoManager (p.getUndoManager())
{
    setName ("Thud2Editor");
    setOpaque (true);

    const juce::Colour layerColours[4] { findColour (ThudLookAndFeel::yellowColourId),
                                         findColour (ThudLookAndFeel::greenColourId),
                                         findColour (ThudLookAndFeel::redColourId),
                                         findColour (ThudLookAndFeel::blueColourId) };
    const auto blue = layerColours[3];

    pendingSaveTarget = presetManager.getCurrentPresetFile();

    addChildComponent (aboutBox);
    aboutBox.addMouseListener (this, false);
    aboutBox.setVersionText (processor.getVersionString() + "  (" + juce::String (__DATE__) + ")");

    auto* undo = &undoManager;
    auto param = [this] (const juce::String& id) -> PluginParameter& { return parameterWithId (processor, id); };

    auto addStripButton = [this] (const juce::String& name, bool overFrames, bool listens)
    {
        auto button = std::make_unique<StripImageButton> (name, juce::Image(), overFrames);
        addAndMakeVisible (*button);
        if (listens)
            button->addListener (this);
        return button;
    };
    auto addToggle = [this] (const juce::String& name, int radioGroup)
    {
        auto toggle = std::make_unique<StripImageToggle> (name);
        toggle->setRadioGroupId (radioGroup);
        addAndMakeVisible (*toggle);
        toggle->addListener (this);
        return toggle;
    };
    auto addParamButton = [this, undo] (const juce::String& name, PluginParameter& parameter, bool listens, bool inverted)
    {
        auto button = std::make_unique<ParamButton> (name, new StripImageToggle (name), parameter, undo, inverted);
        addAndMakeVisible (*button);
        if (listens)
            button->getButton().addListener (this);
        return button;
    };
    auto addFader = [this, undo] (const juce::String& name, PluginParameter& parameter, double step,
                                  juce::Slider::SliderStyle style)
    {
        auto fader = std::make_unique<ParamSlider> (parameter, style, juce::Slider::NoTextBox, undo);
        fader->setName (name);
        fader->setInterval (step);
        addAndMakeVisible (*fader);
        return fader;
    };
    auto addKnob = [this, undo] (const juce::String& name, PluginParameter& parameter, double step)
    {
        auto knob = EditorKnobFactory::make (*this, parameter, name, undo);
        if (step > 0.0)
            knob->setInterval (step);
        return knob;
    };

    // the equaliser panel is made first of all controls
    eqComponent = std::make_unique<EqComponent> (processor.getEq(), undo);
    eqComponent->setName ("eqComponent");

    undoButton = addStripButton ("undoButton", true, true);
    redoButton = addStripButton ("redoButton", true, true);
    gateButton = addParamButton ("gateButton", param ("gate"), false, false);

    for (int k = 0; k < 4; ++k)
        keytrackButtons[k] = addParamButton ("keytrackButton" + juce::String (k),
                                             param (k < 3 ? "click" + juce::String (k) + "Keytrack" : juce::String ("subKeytrack")),
                                             false, false);

    limiterButton = addParamButton ("limiterButton", param ("limiterActive"), true, false);
    limiterThresholdFader = addFader ("limiterThresholdFader", param ("threshold"), 0.01, juce::Slider::LinearVertical);
    limiterThresholdFader->setLookAndFeel (&limiterThresholdLookAndFeel);
    limiterThresholdFader->setEnabled (false);
    gainFader = addFader ("gainFader", param ("outGain"), 0.01, juce::Slider::LinearVertical);

    velocityFader = addFader ("velocityFader", param ("velocitySensitivity"), 1.0, juce::Slider::RotaryHorizontalVerticalDrag);
    velocityFader->setColour (juce::Slider::thumbColourId, juce::Colour (0xff355570));
    velocityFader->setPopupMenuEnabled (false);
    velocityFader->setPopupDisplayEnabled (false, false, nullptr, 2000);

    for (int n = 0; n < numSources; ++n)
        sourceButtons[n] = addToggle ("sourceButton" + juce::String (n), sourceRadioGroup);

    for (int k = 0; k < 4; ++k)
    {
        const auto index = juce::String (k);
        muteButtons[k] = addParamButton ("muteButton" + index, param (k < 3 ? "muteClick" + index : juce::String ("muteSub")), true, false);
        soloButtons[k] = addParamButton ("soloButton" + index, param (k < 3 ? "soloClick" + index : juce::String ("soloSub")), true, false);
        phaseButtons[k] = addParamButton ("phaseButton" + index, param (k < 3 ? "phaseClick" + index : juce::String ("invertPhaseSub")), true, false);
    }

    for (int i = 0; i < numClicks; ++i)
    {
        const auto index = juce::String (i);
        clickPitchKnobs[i] = EditorKnobFactory::make<PitchParamsKnob> (*this, param ("pitchClick" + index), "clickPitchKnob" + index, undo);
        clickLengthKnobs[i] = addKnob ("clickLengthKnob" + index, param ("lengthClick" + index), 0.0);
        clickStartKnobs[i] = addKnob ("clickStartKnob" + index, param ("startClick" + index), 0.0);
        clickToneKnobs[i] = addKnob ("clickToneKnob" + index, param ("toneClick" + index), 0.001);
        clickPanKnobs[i] = EditorKnobFactory::make<PanningSlider> (*this, param ("panClick" + index), "clickPanKnob" + index, undo);
        clickPanKnobs[i]->setInterval (0.001);
        clickGainFaders[i] = addFader ("clickGainFader" + index, param ("gainClick" + index), 0.01, juce::Slider::LinearVertical);
    }

    subPanKnob = EditorKnobFactory::make<PanningSlider> (*this, param ("subPan"), "subPanKnob", undo);
    subPanKnob->setInterval (0.001);
    subGainFader = addFader ("subGainFader", param ("subGain"), 0.01, juce::Slider::LinearVertical);

    clickPaths = processor.getClickFiles();
    while (clickPaths.size() < numClicks)
        clickPaths.add ({});

    for (int i = 0; i < numClicks; ++i)
    {
        clickSlotButtons[i] = std::make_unique<BrowseClickButton> (*this);
        clickSlotButtons[i]->setName ("clickComboBox" + juce::String (i));
        clickSlotButtons[i]->setButtonText (clickLabel (clickPaths[i]));
        addAndMakeVisible (*clickSlotButtons[i]);
    }

    // each click slot's load, previous and next buttons
    for (int i = 0; i < numClicks; ++i)
    {
        loadClickButtons[i] = addStripButton ("loadClickButton" + juce::String (i), false, true);
        previousClickButtons[i] = addStripButton ("previousClickButton" + juce::String (i), false, true);
        nextClickButtons[i] = addStripButton ("nextClickButton" + juce::String (i), false, true);
    }

    subPitchKnob = EditorKnobFactory::make<PitchParamsKnob> (*this, param ("subPitch"), "subPitchKnob", undo);
    subHarmonicsKnob = addKnob ("subHarmonicsKnob", param ("subHarmoMaster"), 0.01);

    {
        juce::Array<PluginParameter*> harmonics;
        for (int k = 0; k < 8; ++k)
            harmonics.add (&param ("subHarmo" + juce::String (k)));

        subHarmonicsMultiSlider = std::make_unique<ParamsMultiSlider> (harmonics, undo);
        subHarmonicsMultiSlider->setName ("subHarmonicsMultiSlider");
        subHarmonicsMultiSlider->setColour (juce::Slider::thumbColourId,
                                            defaultLookAndFeel->findColour (ThudLookAndFeel::barColourId));
        addAndMakeVisible (*subHarmonicsMultiSlider);
    }

    subComboBox = std::make_unique<juce::TextButton> ("subComboBox");
    addAndMakeVisible (*subComboBox);
    subComboBox->addListener (this);
    if (processor.getSubFilePath().getFileName().isNotEmpty())
        subName = processor.getSubFilePath().getFileNameWithoutExtension();
    subComboBox->setButtonText (withMarker (subName, processor.isSubModified()));

    previousSubButton = addStripButton ("previousSubButton", false, true);
    nextSubButton = addStripButton ("nextSubButton", false, true);
    subHarmonicsLockButton = addParamButton ("subHarmonicsLockButton", param ("subHarmoLock"), true, false);

    subDisplay.setName ("subDisplay");
    addAndMakeVisible (subDisplay);

    // the pages behind the envelope frames: the sub waveform and the click thumbnails
    subWaveDisplay = new ThudSubWaveDisplay (processor);
    subWaveDisplay->setColour (blue.darker (0.3f));
    waveformPages.addComponent (subWaveDisplay);

    for (int i = 0; i < numClicks; ++i)
    {
        clickThumbnails[i] = new ClickThumbnail (thumbnailCache, *processor.getClick (i),
                                                               *processor.getClickAmpEnvelope (i));
        clickThumbnails[i]->setColour (layerColours[i].withAlpha (0.6f));
        waveformPages.addComponent (clickThumbnails[i]);
    }

    pitchEnvelopeEditor = std::make_unique<PitchEnvelopeComponent> (processor.getSubPitchEnvelope(), undo);
    pitchEnvelopeEditor->setHighlightColour (blue);
    pitchFrame = std::make_unique<ThudDisplayEnvComp> (*pitchEnvelopeEditor, &waveformPages);
    pitchFrame->setName ("thudDisplayPitchEnvComp");
    pitchFrame->setValueRange (20.0f, 20000.0f);
    pitchFrame->setEnvelopeHighlightColour (blue);
    addChildComponent (*pitchFrame);

    const juce::Colour ampHighlights[4] { blue, layerColours[0], layerColours[1], layerColours[2] };

    for (int k = 0; k < 4; ++k)
    {
        auto& envelope = k == 0 ? processor.getSubAmpEnvelope() : *processor.getClickAmpEnvelope (k - 1);
        ampEnvelopeEditors[k] = std::make_unique<EnvelopeComponent> (envelope, undo);
        ampFrames[k] = std::make_unique<ThudDisplayEnvComp> (*ampEnvelopeEditors[k], &waveformPages);
        ampFrames[k]->setName ("thudDisplayAmpEnvComps" + juce::String (k));
        ampFrames[k]->setEnvelopeHighlightColour (ampHighlights[k]);
        addChildComponent (*ampFrames[k]);
    }

    processor.getSubPitchEnvelope().addListener (this);
    processor.getSubAmpEnvelope().addListener (this);
    for (int i = 0; i < numClicks; ++i)
        processor.getClickAmpEnvelope (i)->addListener (this);

    {
        const auto mask = processor.getSubWaveformsViewState();
        for (int k = 0; k < 4; ++k)
            waveformMask[k] = ((mask >> k) & 1) != 0;
    }

    for (int k = 0; k < 4; ++k)
        waveformButtons[k] = addToggle ("waveformButton" + juce::String (k), 0);

    eqOnOffButton = addParamButton ("eqOnOffButton", param ("eqOnOff"), true, false);
    addChildComponent (*eqComponent);

    {
        const char* names[4] { "lowEqKnob", "lowMidEqKnob", "highMidEqKnob", "highEqKnob" };
        const int creationOrder[4] { 3, 2, 1, 0 };     // high, high-mid, low-mid, low

        for (auto band : creationOrder)
            eqKnobs[band] = addKnob (names[band], *processor.getEq().getGainParameter (band), 0.1);
    }

    eqEditButton = addStripButton ("eqEditButton", true, true);

    maxPitchSlider = addFader ("maxPitchSlider", param ("maxEnvPitch"), 1.0, juce::Slider::LinearVertical);
    maxTimeSlider = addFader ("maxTimeSlider", param ("maxEnvTime"), 1.0, juce::Slider::LinearHorizontal);
    for (auto* slider : { maxPitchSlider.get(), maxTimeSlider.get() })
    {
        slider->setSliderSnapsToMousePosition (false);
        slider->setPopupDisplayEnabled (false, false, nullptr);
    }

    distoOnOffButton = addParamButton ("distoOnOffButton", param ("distoOnOff"), true, false);
    distDistKnob = addKnob ("distDistKnob", param ("dist"), 0.01);
    distToneKnob = addKnob ("distToneKnob", param ("distTone"), 0.01);
    distMixKnob = addKnob ("distMixKnob", param ("distMix"), 0.01);
    distoTypeComboBox = std::make_unique<ParamComboBox> ("distoTypeComboBox", param ("distAlgo"), undo);
    addAndMakeVisible (*distoTypeComboBox);
    distSubButton = addParamButton ("distSubButton", param ("subDistoBypass"), true, true);
    distClicksButton = addParamButton ("distClicksButton", param ("clickDistoBypass"), true, true);
    driveAmountKnob = addKnob ("driveAmountKnob", param ("driveAmount"), 0.01);

    showCompressorSectionButton = addToggle ("showCompressorSectionButton", sectionRadioGroup);
    showRenderSectionButton = addToggle ("showRenderSectionButton", sectionRadioGroup);

    renderMarker = std::make_unique<juce::Label> (juce::String(), "*");
    renderMarker->setJustificationType (juce::Justification::centredLeft);
    renderMarker->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*renderMarker);

    compressorOnOffButton = addParamButton ("compressorOnOffButton", param ("compressorOnOff"), true, false);
    compressorBackground = std::make_unique<juce::ImageComponent> ("compressorBackground");
    compressorBackground->setImagePlacement (juce::RectanglePlacement::centred);
    addAndMakeVisible (*compressorBackground);
    compressorThresholdFader = addFader ("compressorThresholdFader", param ("compThreshold"), 0.01, juce::Slider::LinearVertical);
    compressorThresholdFader->setLookAndFeel (&compressorThresholdLookAndFeel);

    {
        const char* names[4] { "compressorRatioKnob", "compressorAttackKnob", "compressorMakeUpKnob", "compressorReleaseKnob" };
        const char* ids[4] { "compRatio", "compAttack", "compMakeup", "compRelease" };
        for (int n = 0; n < 4; ++n)
            compressorKnobs[n] = addKnob (names[n], param (ids[n]), 0.01);
    }

    addAndMakeVisible (renderBackground);

    for (auto* slider : { &rendererKeySlider, &rendererVelocitySlider })
    {
        const bool isKey = slider == &rendererKeySlider;
        *slider = std::make_unique<ParamSlider> (param (isKey ? "rendererKey" : "rendererVelocity"),
                                                 juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxLeft, undo);
        auto& s = **slider;
        s.setName (isKey ? "rendererKeySlider" : "rendererVelocitySlider");
        s.setLookAndFeel (&numberSliderLookAndFeel);
        s.setPopupDisplayEnabled (false, false, nullptr);
        s.setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (0xffd3d3d3));
        s.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffd3d3d3));
        s.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::black);
        addAndMakeVisible (s);
    }

    renderGenerateButton = addStripButton ("renderGenerateButton", true, true);
    renderExportButton = addStripButton ("renderExportButton", true, true);

    wholeWaveformDisplay = std::make_unique<ThudWholeWaveformDisplay> (*this, thumbnailCache);
    wholeWaveformDisplay->setName ("thudWholeWaveformDisplay");

    auto addMeter = [this] (const juce::String& name, Thud2AudioProcessor::CaptureIndex capture)
    {
        auto meter = std::make_unique<PeakMeterComponent> (&processor.getLevelCapture (capture), -60.0f);
        meter->setName (name);
        addAndMakeVisible (*meter);
        return meter;
    };

    compressorMeters[0] = addMeter ("compressorMeterL", Thud2AudioProcessor::compInputLeft);
    compressorMeters[1] = addMeter ("compressorMeterR", Thud2AudioProcessor::compInputRight);
    masterMeters[0] = addMeter ("masterMeterL", Thud2AudioProcessor::outputLeft);
    masterMeters[1] = addMeter ("masterMeterR", Thud2AudioProcessor::outputRight);
    for (auto& meter : masterMeters)
        meter->setLookAndFeel (&outputMeterLookAndFeel);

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
        layerMeters[k] = std::make_unique<PeakMeterComponent> (&processor.getLevelCapture (layerCaptures[k]), -60.0f);
        layerMeters[k]->setName (k < 3 ? "clickMeter" + juce::String (k) : juce::String ("subMeter"));
        layerMeters[k]->setColour (PeakMeterComponent::meterColourId, k < 3 ? layerColours[k] : blue);
        addChildComponent (*layerMeters[k], 0);
        layerMeters[k]->setVisible (true);
    }

    snapButton = addToggle ("snapButton", 0);
    tagsButton = addToggle ("tagsButton", 0);

    for (auto& opener : aboutOpeners)
    {
        addAndMakeVisible (opener);
        opener.addListener (this);
        opener.setAlpha (0.0f);     // clickable corners over the logo and the product name
    }

    resetEqCurveButton = addStripButton ("resetEqCurveButton", true, true);

    curvePresetTitle = std::make_unique<juce::ImageComponent> ("curvePresetTitle");
    addAndMakeVisible (*curvePresetTitle);
    curvePresetCombobox = std::make_unique<juce::TextButton> ("curvePresetCombobox");
    curvePresetCombobox->setButtonText ({});
    addAndMakeVisible (*curvePresetCombobox);
    curvePresetCombobox->addListener (this);
    saveCurveButton = addStripButton ("saveCurveButton", true, true);

    auto makeSavePanel = [this] (const juce::String& name, const juce::File& userFolder, const juce::String& extension,
                                 const juce::String& title)
    {
        auto panel = std::make_unique<ThudSavePresetComp> (userFolder, extension, title, &editorLayout);
        panel->setName (name);
        panel->setLookAndFeel (&presetsLookAndFeel);
        panel->addListener (this);
        addChildComponent (*panel);
        return panel;
    };

    saveCurvePanel = makeSavePanel ("saveCurveBackground", processor.getCurvesFolder().getChildFile ("User"), "curve", "User Curves");

    eqPresetTitle = std::make_unique<juce::ImageComponent> ("eqPresetTitle");
    addAndMakeVisible (*eqPresetTitle);
    eqPresetCombobox = std::make_unique<juce::TextButton> ("eqPresetCombobox");
    eqPresetCombobox->setButtonText (withMarker (processor.getEqFilePath().getFileNameWithoutExtension(), processor.isEqModified()));
    addAndMakeVisible (*eqPresetCombobox);
    eqPresetCombobox->addListener (this);
    saveEqButton = addStripButton ("saveEqButton", true, true);
    saveEqPanel = makeSavePanel ("saveEqBackground", processor.getEqsFolder().getChildFile ("User"), "eq", "User EQ");

    portaSlideButton = addParamButton ("portaSlideButton", param ("slider"), false, false);
    portaTimeKnob = addKnob ("portaTimeKnob", param ("portaTime"), 0.01);

    presetComboBox = std::make_unique<juce::TextButton> ("presetComboBox2018");
    presetComboBox->setButtonText ({});
    addAndMakeVisible (*presetComboBox);
    presetComboBox->addListener (this);

    resetButton = addStripButton ("resetButton2018", false, true);

    previousPresetButton = std::make_unique<StripImageButtonNoRightClick> ("previousPresetButton2018", *this);
    nextPresetButton = std::make_unique<StripImageButtonNoRightClick> ("nextPresetButton2018", *this);
    addAndMakeVisible (*previousPresetButton);
    addAndMakeVisible (*nextPresetButton);

    savePresetButton = addStripButton ("savePresetButton2018", true, true);

    confirmOverwrite.setName ("saveConfirmOverwriteComponent");
    addChildComponent (confirmOverwrite);
    confirmOverwrite.addChangeListener (this);

    saveAsPresetButton = addStripButton ("saveAsPresetButton2018", true, true);
    settingsButton = addStripButton ("settingsButton2018", true, true);
    helpButton = addStripButton ("helpButton2018", true, true);
    mainMenuButton = addStripButton ("mainMenuButton2018", true, true);

    // the news buttons share one place; the timer shows one of them
    newsFeedButton = addStripButton ("newsFeedButton", false, true);
    newsFeedClearedButton = addStripButton ("newsFeedClearedButton", false, true);
    newsFeedButton->setVisible (false);
    newsFeedClearedButton->setVisible (false);

    savePresetPanel = makeSavePanel ("savePresetBackground", presetManager.getUserFolder(), presetExtension, "User Presets");

    processor.addListener (static_cast<Thud2AudioProcessor::Listener*> (this));
    presetManager.addListener (this);

    addChildComponent (*wholeWaveformDisplay);

    for (auto& overlay : dropOverlays)
        addAndMakeVisible (overlay);

    settingsPanel = std::make_unique<ThudSettingsComponent> (processor);
    settingsPanel->setName ("settingsPanel2018");
    addChildComponent (*settingsPanel);

    addAndMakeVisible (newsPanel);
    newsPanel.addListener (this);
    updateStillAvailableButton = addStripButton ("updateStillAvailableButton", false, true);
    updateStillAvailableButton->setVisible (false);
    updatePopup.setLookAndFeel (&popupLookAndFeel);
    addChildComponent (updatePopup);

    showCompressorSectionButton->setToggleState (true, juce::sendNotificationSync);

    // News: an empty service host gives empty addresses, and then only the cache is read.
    const auto serviceHost = settings.getValue (WebService::serviceHostKey);
    const auto siteHost = settings.getValue (WebService::siteHostKey);

    newsDownloader = std::make_unique<NewsFeedDownloader> (NewsFeedDownloader::getDefaultCacheFile(),
                                                           NewsFeedDownloader::Options { certificateAuthority });
    newsDownloader->setUrl (WebService::getAnnouncementsAddress (serviceHost));
    newsDownloader->addListener (this);
    newsDownloader->startDownload (processor.hasFeedBeenDownloaded());
    newsPanel.setLinkHost (WebService::normaliseHost (siteHost));
    newsPanel.setCloseCallback ([this] { setNewsPanelVisible (false); });

    updateChecker = std::make_unique<UpdateChecker> (UpdateChecker::getDefaultCacheFile(),
                                                     UpdateChecker::Options { certificateAuthority });
    updateChecker->setUrls (WebService::getLatestVersionsAddress (serviceHost), WebService::getChangeLogAddress (serviceHost));
    updateChecker->addListener (this);
    updateChecker->checkForUpdates();
    updatePopup.setUpdateUrl (WebService::getUpdatePageAddress (siteHost, processor.getVersionString()));
    updatePopup.addListener (this);

    infoOverlay.setMessage ("You are running the latest version!");
    addChildComponent (infoOverlay);

    // the popup is skinned from the Default skin now, and again with the editor's skin
    applySkinLayout (updatePopup, editorLayout.getLayoutFile ("Default", usesDoubleImages()), hiDpi, 1.0f, false);

    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->setWantsKeyboardFocus (false);

    startTimer (40);

    sourceButtons[0]->setToggleState (true, juce::sendNotificationSync);

    hiDpi = isOnHiDpiDisplay();

    settings.addChangeListener (this);
    changeListenerCallback (&settings);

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

    for (int k = 0; k < 8; ++k)
    {
        subParameters[k * 2] = &param ("subHarmo" + juce::String (k));
        subParameters[k * 2 + 1] = &param ("subFreqRatio" + juce::String (k));
    }

    for (auto* parameter : processor.getPluginParameters())
        parameter->addListener (this);

    addMouseListener (this, true);

    menus = std::make_unique<EditorMenus> (processor, *this,
                                           EditorMenus::EditorActions { [this] { loadPresetFromFile(); }, [this] { aboutOpeners[0].triggerClick(); } });
    menus->setOnlineActions ({ [this] { checkForUpdates(); }, [this] { checkNotifications(); } });
    EditorMenus::fillMainMenu (mainMenu);

    presetFileChanged (&presetManager, presetManager.getCurrentPresetFile());
    modifiedChanged (&presetManager, presetManager.isModified());
}

Thud2Editor::~Thud2Editor()
{
    settings.removeChangeListener (this);

    settings.setValue ("lastLoadedClicksFolders",
                       processor.getClicksContentsLists (0).getRecentFiles().getAllFilenames().joinIntoString ("\n"));
    if (settings.needsToBeSaved())
        settings.saveIfNeeded();

    processor.getSubPitchEnvelope().removeListener (this);
    processor.getSubAmpEnvelope().removeListener (this);
    for (int i = 0; i < numClicks; ++i)
        processor.getClickAmpEnvelope (i)->removeListener (this);

    processor.removeListener (static_cast<Thud2AudioProcessor::Listener*> (this));
    presetManager.removeListener (this);

    for (auto* parameter : processor.getPluginParameters())
        parameter->removeListener (this);

    closeContentBrowsers();
    for (auto* child : getChildren())
        if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
            box->setLookAndFeel (nullptr);

    stopTimer();
    openGLContext.detach();

    // the threads end before anything they report to goes
    newsDownloader.reset();
    updateChecker.reset();
    animator.cancelAllAnimations (false);
    updatePopup.setLookAndFeel (nullptr);

    for (auto* slider : { limiterThresholdFader.get(), compressorThresholdFader.get(),
                          rendererKeySlider.get(), rendererVelocitySlider.get() })
        slider->setLookAndFeel (nullptr);
    for (auto& meter : masterMeters)
        meter->setLookAndFeel (nullptr);
    for (auto* panel : { saveCurvePanel.get(), saveEqPanel.get(), savePresetPanel.get() })
        panel->setLookAndFeel (nullptr);

    // the pages live in whichever frame showed them last: take them out before the frames go
    if (auto* pagesParent = waveformPages.getParentComponent())
        pagesParent->removeChildComponent (&waveformPages);
    menus.reset();
    settingsPanel.reset();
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

    for (int i = 0; i < numClicks; ++i)
    {
        const auto x = (int) std::floor (794.0f * s);
        const auto y = (int) std::floor (92.0f * s) + i * (int) (134.0f * s);
        dropOverlays[i].setBounds (x, y, (int) std::ceil (794.0f * s + 272.0f * s) - x,
                                   (int) std::ceil (92.0f * s + 99.0f * s) - (int) std::floor (92.0f * s));
    }

    place (renderMarker.get(), 739, 470, 20, 20);

    const auto nearest = [] (float v) { return (int) std::nearbyint (v); };
    aboutOpeners[0].setBounds (0, 0, nearest (150.0f * s), nearest (60.0f * s));
    aboutOpeners[1].setBounds (w - nearest (130.0f * s), 0, nearest (130.0f * s), nearest (60.0f * s));

    for (auto* c : std::initializer_list<juce::Component*> { &aboutBox, savePresetPanel.get(), saveCurvePanel.get(),
                                                             saveEqPanel.get(), &confirmOverwrite })
        if (c != nullptr)
            c->setBounds (0, 0, w, h);

    place (resetButton.get(), 449, 9, 38, 28);
    place (presetComboBox.get(), 487, 11, 206, 24);
    place (previousPresetButton.get(), 693, 9, 20, 28);
    place (nextPresetButton.get(), 711, 9, 20, 28);
    place (savePresetButton.get(), 485, 35, 52, 18);
    place (saveAsPresetButton.get(), 535, 35, 70, 18);
    place (settingsButton.get(), 603, 35, 71, 18);
    place (helpButton.get(), 672, 35, 59, 18);
    place (newsFeedButton.get(), 467, 35, 20, 18);
    place (newsFeedClearedButton.get(), 467, 35, 20, 18);
    place (mainMenuButton.get(), 449, 35, 20, 18);
    place (settingsPanel.get(), 29, 73, 744, 376);
    infoOverlay.setBounds (0, 0, w, h);
    updatePopup.setBounds (0, 0, w, h);

    // a resize always closes the news panel
    setNewsPanelVisible (false);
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
    switch (getSelectedSource())
    {
        case 0:  return &processor.getSubPitchEnvelope();
        case 1:  return &processor.getSubAmpEnvelope();
        case 2: case 3: case 4:
            return getSelectedSource() - 2 < numClicks ? processor.getClickAmpEnvelope (getSelectedSource() - 2) : nullptr;
        default: return nullptr;
    }
}

int Thud2Editor::curveSlotForEnvelope (const ThudEnvelope* envelope) const
{
    if (envelope == &processor.getSubPitchEnvelope())  return 0;
    if (envelope == &processor.getSubAmpEnvelope())    return 1;
    for (int i = 0; i < numClicks; ++i)
        if (envelope == processor.getClickAmpEnvelope (i))
            return 2 + i;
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
        for (int i = 0; i < numClicks; ++i)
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
    if (settingsPanel != nullptr)
        settingsPanel->setVisible (button == settingsButton.get() ? ! settingsPanel->isVisible() : false);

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

    if (fileButtonClicked (button)) return;
    auto showPanel = [] (juce::Component& panel) { panel.toFront (true); panel.setVisible (true); };

    if (button == renderGenerateButton.get())
    {
        renderWholeHit();
    }
    else if (button == renderExportButton.get())    exportRenderedHit();
    else if (button == snapButton.get() || button == tagsButton.get())
    {
        const bool on = button->getToggleState();
        const bool isSnap = button == snapButton.get();
        if (isSnap) synth.setSnap (on); else synth.setTags (on);
        settings.setValue (isSnap ? "snap" : "tags", on);
        settings.saveIfNeeded();
    }
    else if (button == previousPresetButton.get())  processor.stepToPreviousPreset();
    else if (button == nextPresetButton.get())      processor.stepToNextPreset();
    else if (button == savePresetButton.get())
    {
        if (pendingSaveTarget.existsAsFile())
            showPanel (confirmOverwrite);
        else
            showPanel (*savePresetPanel);
    }
    else if (button == saveAsPresetButton.get())    showPanel (*savePresetPanel);
    else if (button == helpButton.get())            menus->openSupportSite();
    else if (button == mainMenuButton.get())        menus->showMainMenu (mainMenu, *mainMenuButton);
    else if (button == resetEqCurveButton.get())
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
    else if (button == saveCurveButton.get())       showPanel (*saveCurvePanel);
    else if (button == saveEqButton.get())          showPanel (*saveEqPanel);
    else if (button == undoButton.get())            undoManager.undo();
    else if (button == redoButton.get())            undoManager.redo();
    else if (button == resetButton.get())           presetManager.loadDefaultPreset();
    else if (button == &aboutOpeners[0] || button == &aboutOpeners[1])
        showPanel (aboutBox);
    else if (button == newsFeedButton.get() || button == newsFeedClearedButton.get())
    {
        updatePopup.setVisible (false);
        setNewsPanelVisible (! newsPanelShown);
    }
    else if (button == updateStillAvailableButton.get())
    {
        setNewsPanelVisible (false);
        updatePopup.setVisible (! updatePopup.isVisible());
    }
}

void Thud2Editor::clickSlotButtonClicked (BrowseClickButton& slotButton, bool rightButtonDown)
{
    if (settingsPanel != nullptr)
        settingsPanel->setVisible (false);
    clickSlotActivated (slotButton, rightButtonDown);
}

void Thud2Editor::mouseDown (const juce::MouseEvent& event)
{
    if (aboutBox.isVisible())
    {
        aboutBox.setVisible (false);
        return;
    }

    if (! event.mods.isRightButtonDown())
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

void Thud2Editor::timerCallback()
{
    applyPendingFlags();

    presetComboBox->setButtonText (presetName);
    subComboBox->setButtonText (withMarker (subName, processor.isSubModified()));

    const auto& params = processor.getProductParameters();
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

    limiterThresholdFader->setEnabled (params.limiterActive->getRealValue() > 0.5f);
    subHarmonicsMultiSlider->setEnabled (params.subHarmoLock->getRealValue() < 0.5f);

    const bool eqOn = parameterWithId (processor, "eqOnOff").getRealValue() > 0.5f;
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

    // news waiting: the two news buttons take turns, once a second
    if (unseenNews)
    {
        if (newsBlinkCounter > 0)
            --newsBlinkCounter;

        if (newsBlinkCounter == 0)
        {
            newsBlinkCounter = 25;
            const bool lit = ! newsFeedButton->isVisible();
            newsFeedButton->setVisible (lit);
            newsFeedClearedButton->setVisible (! lit);
        }
    }
    else
    {
        newsFeedButton->setVisible (false);
        newsFeedClearedButton->setVisible (true);
    }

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
    if (source == &confirmOverwrite)
    {
        confirmOverwrite.setVisible (false);

        if (confirmOverwrite.isConfirmed())
        {
            collectUserClicks();

            if (presetManager.savePreset (pendingSaveTarget))
            {
                presetManager.setModified (false);
                modifiedChanged (&presetManager, false);
                processor.updateHostDisplay();
            }
        }
        return;
    }

    if (source == &settings)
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
}

void Thud2Editor::refreshContentNames()
{
    const auto paths = processor.getClickFiles();
    for (int i = 0; i < numClicks; ++i)
    {
        const auto path = paths[i];
        if (path != clickPaths[i])
        {
            clickPaths.set (i, path);
            clickSlotButtons[i]->setButtonText (clickLabel (path));
        }
    }

    const auto subFile = processor.getSubFilePath();
    subName = subFile.getFileName().isEmpty() ? juce::String ("Sine") : subFile.getFileNameWithoutExtension();
    subComboBox->setButtonText (withMarker (subName, processor.isSubModified()));
}

void Thud2Editor::setClickFile (int slot, const juce::String& path)
{
    if (slot >= 0)
    {
        while (clickPaths.size() <= slot)
            clickPaths.add ({});
        clickPaths.set (slot, path);
    }

    synth.setClickFile (slot, path);
    presetManager.setModified (true);
    modifiedChanged (&presetManager, true);

    if (juce::isPositiveAndBelow (slot, numClicks))
        clickSlotButtons[slot]->setButtonText (clickLabel (path));
}

void Thud2Editor::setClickFileIfValid (int slot, const juce::String& path)
{
    if (path.isNotEmpty() && ! juce::File (path).isDirectory())
        setClickFile (slot, path);
}

void Thud2Editor::setSubFile (const juce::String& path)
{
    const juce::File file (path);
    if (path.isNotEmpty() && processor.loadSubsFile (file))
    {
        // Loading sets the sub parameters, whose listener flags the sub modified: it is not.
        processor.setSubModified (false);
        pendingSubModified = false;
        presetManager.setModified (true);
        modifiedChanged (&presetManager, true);
        subName = file.getFileNameWithoutExtension();
    }
    else
    {
        subName = "Sine";
    }
}

//==============================================================================
// File handling

juce::Component::SafePointer<juce::Component>* Thud2Editor::browserReference (ContentKind kind, int slot)
{
    switch (kind)
    {
        case ContentKind::presets:  return &presetsBrowser;
        case ContentKind::subs:     return &subsBrowser;
        case ContentKind::curves:   return &curvesBrowser;
        case ContentKind::eqs:      return &eqsBrowser;
        case ContentKind::clicks:   return juce::isPositiveAndBelow (slot, numClicks) ? &clicksBrowsers[slot] : nullptr;
    }
    return nullptr;
}

ThudPresetBrowserComponent* Thud2Editor::getOpenBrowser (const juce::Component::SafePointer<juce::Component>& reference)
{
    return OpenBrowser::find<ThudPresetBrowserComponent> (reference);
}

ThudPresetBrowserComponent* Thud2Editor::getContentBrowser (ContentKind kind, int slot) const
{
    auto* reference = const_cast<Thud2Editor*> (this)->browserReference (kind, slot);
    return reference != nullptr ? getOpenBrowser (*reference) : nullptr;
}

juce::Rectangle<int> Thud2Editor::browserFitArea (ContentKind kind, juce::Rectangle<int> b, int width, int height)
{
    switch (kind)
    {
        case ContentKind::presets:
            // half the browser's width to the nearest whole number, halves to even
            return { b.getX() + b.getWidth() / 2 - (int) std::nearbyint (width / 2.0), b.getBottom() + 13, width, height };
        case ContentKind::subs:     return { b.getX() - 6, b.getY() - height - 2, width, height };
        case ContentKind::curves:
        case ContentKind::eqs:      return { b.getX() - 6, b.getBottom() - 2, width, height };
        case ContentKind::clicks:   return { b.getX() - 97, b.getBottom() - 3, width, height };
    }
    return {};
}

juce::Rectangle<int> Thud2Editor::placeBrowser (juce::Rectangle<int> area, juce::Rectangle<int> button, juce::Rectangle<int> bounds)
{
    const auto inside = bounds.reduced (5);

    if (area.getBottom() > inside.getBottom() && area.getY() >= button.getCentreY())
    {
        const auto above = area.withY (button.getY() + (button.getBottom() - area.getY()) - area.getHeight());
        if (above.getY() >= inside.getY())
            area = above;
    }
    else if (area.getY() < inside.getY() && area.getBottom() <= button.getCentreY())
    {
        const auto below = area.withY (button.getBottom() + (button.getY() - area.getBottom()));
        if (below.getBottom() <= inside.getBottom())
            area = below;
    }

    return area.constrainedWithin (inside);
}

void Thud2Editor::openContentBrowser (ContentKind kind, int slot)
{
    auto* reference = browserReference (kind, slot);
    if (reference == nullptr)
        return;

    ThudPresetsBrowserContentsLists* lists = nullptr;
    juce::File root, current;
    juce::String name;
    juce::Component* button = nullptr;

    switch (kind)
    {
        case ContentKind::presets:
            lists = &processor.getPresetsContentsLists();
            root = presetManager.getPresetsFolder();
            current = presetManager.getCurrentPresetFile();
            name = "presetsBrowser";
            button = presetComboBox.get();
            break;
        case ContentKind::subs:
            lists = &processor.getSubsContentsLists();
            root = processor.getSubsFolder();
            current = processor.getSubFilePath();
            name = "subsBrowser";
            button = subComboBox.get();
            break;
        case ContentKind::curves:
            lists = &processor.getCurvesContentsLists();
            root = processor.getCurvesFolder();
            current = processor.getCurveFilePath (getSelectedSource());
            name = "curvesBrowser";
            button = curvePresetCombobox.get();
            break;
        case ContentKind::eqs:
            lists = &processor.getEqsContentsLists();
            root = processor.getEqsFolder();
            current = processor.getEqFilePath();
            name = "eqsBrowser";
            button = eqPresetCombobox.get();
            break;
        case ContentKind::clicks:
        {
            lists = &processor.getClicksContentsLists (slot);
            root = processor.getClicksFolder();
            const auto path = processor.getClickFiles()[slot];
            current = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
            name = "clicksBrowser";
            button = clickSlotButtons[slot].get();
            break;
        }
    }

    // A browser of this kind still open (opened without its button) goes first.
    closeContentBrowser (*reference);

    auto browser = std::make_unique<ThudPresetBrowserComponent> (lists, root, name);
    *reference = browser.get();

    // The click browser takes double images only on a hi-DPI display, the others also above scale 1.
    const auto layoutFile = editorLayout.getLayoutFile (editorLayout.getSkinName(), usesDoubleImages());
    applySkinLayout (*browser, layoutFile, kind == ContentKind::clicks ? hiDpi : usesDoubleImages(), interfaceScale, false);

    browser->setCurrentFile (current);
    browser->addListener (this);
    if (kind == ContentKind::presets)
        browser->setWantsKeyboardFocus (false);

    browser->setVisible (true);     // takes the size of its background
    const auto b = button->getBounds();
    const auto pointAt = kind == ContentKind::clicks ? b.translated (0, -3) : b;
    const auto fit = browserFitArea (kind, b, browser->getWidth(), browser->getHeight());

    auto& box = juce::CallOutBox::launchAsynchronously (std::move (browser), pointAt, this);
    box.setArrowSize (0.0f);
    box.setLookAndFeel (&presetsLookAndFeel);
    // The box sits at the corner of an area smaller than itself, and draws the browser its
    // border's width inside that corner: the browser lands on the area, kept inside the window.
    const auto border = box.getBorderSize();
    box.updatePosition (pointAt, placeBrowser (fit, b, getLocalBounds()).translated (-border, -border));
}

void Thud2Editor::closeContentBrowser (juce::Component::SafePointer<juce::Component>& reference)
{
    if (auto* browser = getOpenBrowser (reference))
    {
        browser->removeListener (this);

        // The box belongs to JUCE's modal manager, which deletes it with the browser later:
        // nothing in it may call back into this editor or use its look-and-feels meanwhile.
        if (auto* box = browser->findParentComponentOfClass<juce::CallOutBox>())
        {
            box->exitModalState (0);
            box->setVisible (false);
            removeChildComponent (box);
            box->setLookAndFeel (nullptr);
        }

        for (juce::Component* list : { static_cast<juce::Component*> (&browser->getBanksList()),
                                       static_cast<juce::Component*> (&browser->getCategoriesList()),
                                       static_cast<juce::Component*> (&browser->getItemsList()),
                                       static_cast<juce::Component*> (&browser->getRecentList()) })
            list->setLookAndFeel (nullptr);
    }

    reference = nullptr;
}

void Thud2Editor::closeContentBrowsers()
{
    for (auto* reference : { &presetsBrowser, &subsBrowser, &curvesBrowser, &eqsBrowser })
        closeContentBrowser (*reference);
    for (auto& reference : clicksBrowsers)
        closeContentBrowser (reference);
}

void Thud2Editor::presetFileChosen (ThudPresetBrowserComponent* browser, const juce::File& file)
{
    if (browser == nullptr)
        return;

    if (browser == getOpenBrowser (presetsBrowser))     presetManager.loadPreset (file);
    else if (browser == getOpenBrowser (subsBrowser))   setSubFile (file.getFullPathName());
    else if (browser == getOpenBrowser (curvesBrowser)) loadCurvePreset (file);
    else if (browser == getOpenBrowser (eqsBrowser))    loadEqPreset (file);
    else
        for (int i = 0; i < numClicks; ++i)
            if (browser == getOpenBrowser (clicksBrowsers[i]))
                setClickFile (i, file.getFullPathName());
}

bool Thud2Editor::fileButtonClicked (juce::Button* button)
{
    if (button == presetComboBox.get())             openContentBrowser (ContentKind::presets);
    else if (button == subComboBox.get())           openContentBrowser (ContentKind::subs);
    else if (button == curvePresetCombobox.get())   openContentBrowser (ContentKind::curves);
    else if (button == eqPresetCombobox.get())      openContentBrowser (ContentKind::eqs);
    else if (button == previousSubButton.get())     stepSubFile (-1);
    else if (button == nextSubButton.get())         stepSubFile (1);
    else
    {
        for (int i = 0; i < numClicks; ++i)
        {
            if (button == loadClickButtons[i].get())        { chooseClickFile (i); return true; }
            if (button == previousClickButtons[i].get())    { stepClickFile (i, -1); return true; }
            if (button == nextClickButtons[i].get())        { stepClickFile (i, 1); return true; }
        }
        return false;
    }
    return true;
}

void Thud2Editor::clickSlotActivated (BrowseClickButton& button, bool rightButtonDown)
{
    int slot = -1;
    for (int i = 0; i < numClicks; ++i)
        if (clickSlotButtons[i].get() == &button)
            slot = i;

    if (slot < 0)
        return;

    if (! rightButtonDown)
    {
        openContentBrowser (ContentKind::clicks, slot);
        return;
    }

    auto menu = makeClickSlotMenu();
    menu.setLookAndFeel (&getLookAndFeel());
    juce::Component::SafePointer<Thud2Editor> editor (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button),
                        [editor, slot] (int result)
                        {
                            if (editor != nullptr)
                                editor->clickSlotMenuItemChosen (slot, result);
                        });
}

juce::PopupMenu Thud2Editor::makeClickSlotMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, "Remove click");
    return menu;
}

void Thud2Editor::clickSlotMenuItemChosen (int slot, int result)
{
    if (result == 1 && juce::isPositiveAndBelow (slot, numClicks))
        setClickFile (slot, {});
}

void Thud2Editor::stepClickFile (int slot, int step)
{
    const auto path = processor.getClickFiles()[slot];
    const auto current = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    const auto next = processor.getClicksContentsLists (slot).getAdjacentFile (current, step);

    // No neighbour at all (an empty library) keeps the click instead of emptying the slot.
    setClickFileIfValid (slot, next.getFullPathName());
}

void Thud2Editor::stepSubFile (int step)
{
    const auto next = processor.getSubsContentsLists().getAdjacentFile (processor.getSubFilePath(), step);

    if (next.existsAsFile())
        setSubFile (next.getFullPathName());
}

void Thud2Editor::chooseClickFile (int slot)
{
    auto& recent = processor.getClicksContentsLists (0).getRecentFiles();

    AsyncFileChooser::Request request;
    request.title = "Loading a click file";
    request.initialFileOrDirectory = recent.getNumFiles() > 0 ? recent.getFile (0) : juce::File();
    request.patterns = "*.wav;*.aif;*.wave;*.aiff";
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    fileChooser.launch (request, [this, slot] (const juce::File& file) { clickFileChosen (slot, file); });
}

void Thud2Editor::clickFileChosen (int slot, const juce::File& file)
{
    if (file == juce::File())
        return;

    setClickFileIfValid (slot, file.getFullPathName());

    for (int i = 0; i < numClicks; ++i)
        processor.getClicksContentsLists (i).addRecentFile (file.getParentDirectory());
}

void Thud2Editor::loadPresetFromFile()
{
    AsyncFileChooser::Request request;
    request.initialFileOrDirectory = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    request.patterns = "*" + presetManager.getFileExtension();
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    fileChooser.launch (request, [this] (const juce::File& file) { importPresetFile (file); });
}

void Thud2Editor::importPresetFile (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    const auto factoryFolder = presetManager.getFactoryFolder();

    if (chosen.isAChildOf (factoryFolder))
    {
        presetManager.loadPreset (chosen);
        return;
    }

    const auto importFolder = factoryFolder.getChildFile ("User");

    if (importFolder.getChildFile (chosen.getFileName()).getFullPathName().equalsIgnoreCase (chosen.getFullPathName())
         || ! chosen.exists())
    {
        presetManager.loadPreset (chosen);
        return;
    }

    // Never over an earlier import (perhaps saved over since): the same bytes are used again,
    // other bytes get a fresh name. Without the import folder the file loads where it is.
    const auto copy = importFolder.isDirectory()
                        ? FileCopy::copyWithoutReplacing (chosen, importFolder.getChildFile (chosen.getFileName()),
                                                          BoundedXmlReader::maxDocumentBytes)
                        : juce::File();
    presetManager.loadPreset (copy != juce::File() ? copy : chosen);
}

void Thud2Editor::loadCurvePreset (const juce::File& file)
{
    auto* envelope = getSelectedEnvelope();
    if (envelope == nullptr)
        return;

    const auto slot = getSelectedSource();
    envelope->readNodesFromXml (ProcessorStateXml::parseDocumentFile (file).get());
    curvePresetCombobox->setButtonText (file.getFileNameWithoutExtension());
    processor.setCurveFilePath (slot, file);
    processor.setCurveModified (slot, false);
}

void Thud2Editor::loadEqPreset (const juce::File& file)
{
    processor.getEq().loadFromXml (ProcessorStateXml::parseDocumentFile (file).get());
    eqPresetCombobox->setButtonText (file.getFileNameWithoutExtension());
    processor.setEqFilePath (file);
    processor.setEqModified (false);
    pendingEqModified = false;
}

void Thud2Editor::saveContentFile (ThudSavePresetComp& panel, const juce::File& file)
{
    std::unique_ptr<juce::XmlElement> document;
    ThudPresetsBrowserContentsLists* lists = nullptr;

    if (&panel == saveCurvePanel.get())
    {
        if (auto* envelope = getSelectedEnvelope())
            document = envelope->writeNodesToXml ("env");
        lists = &processor.getCurvesContentsLists();
    }
    else if (&panel == saveEqPanel.get())
    {
        document = processor.getEq().writeToXml ("eq");
        lists = &processor.getEqsContentsLists();
    }

    // A failed write loads nothing: labels and paths stay as they were.
    if (document == nullptr || ! SafeFileWriter::writeXml (file, *document, SafeFileWriter::Mode::replace))
        return;

    lists->refreshAll();

    if (&panel == saveCurvePanel.get())
        loadCurvePreset (file);
    else
        loadEqPreset (file);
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
        pendingSaveTarget = file;
        refreshCurveButton();
        eqPresetCombobox->setButtonText (withMarker (processor.getEqFilePath().getFileNameWithoutExtension(), processor.isEqModified()));
        savePresetButton->setEnabled (true);
        presetName = file.getFileNameWithoutExtension();
    }

    if (processor.getSubFilePath().getFileName().isEmpty())
        subName = "Sine";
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

void Thud2Editor::markParameterEdit (PluginParameter* parameter)
{
    // The preset's own modified flag is the processor's to set (the window may be closed).
    renderMarker->setVisible (true);

    if (std::find (std::begin (eqParameters), std::end (eqParameters), parameter) != std::end (eqParameters))
    {
        processor.setEqModified (true);
        appendModifiedMarker (*eqPresetCombobox);
    }
    else if (std::find (std::begin (subParameters), std::end (subParameters), parameter) != std::end (subParameters))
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

    if (std::find (std::begin (eqParameters), std::end (eqParameters), parameter) != std::end (eqParameters))
        pendingEqModified = true;
    else if (std::find (std::begin (subParameters), std::end (subParameters), parameter) != std::end (subParameters))
        pendingSubModified = true;
}

void Thud2Editor::saveFileChosen (ThudSavePresetComp* panel, const juce::File& file)
{
    if (panel == nullptr)
        return;

    panel->setVisible (false);

    if (panel != savePresetPanel.get())
    {
        saveContentFile (*panel, file);
        return;
    }

    collectUserClicks();

    if (presetManager.savePreset (file))
    {
        presetManager.setModified (false);
        presetManager.setCurrentPresetFile (file);
        presetFileChanged (&presetManager, file);
        modifiedChanged (&presetManager, false);
        processor.updateHostDisplay();
    }

    processor.getPresetsContentsLists().refreshAll();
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
    aboutBox.setImage (BuiltInPictures::about (useDouble), useDouble, scale);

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
    saveCurvePanel->setBackgroundImage (image, isDouble);
    image = load ("saveEQPresetBG.png");
    saveEqPanel->setBackgroundImage (image, isDouble);
    image = load ("saveAsBg.png");
    savePresetPanel->setBackgroundImage (image, isDouble);
    image = load ("settingsWindow.png");
    settingsPanel->setImage (image, isDouble, interfaceScale);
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

//==============================================================================
void Thud2Editor::newsFeedDownloaded (NewsFeedDownloader& downloader)
{
    unseenNews = newsPanel.showAnnouncements (downloader.getAnnouncements(), newsReadState);
    processor.setFeedDownloaded (true);
}

void Thud2Editor::announcementMarkedAsRead (NewsFeedComponent&, int announcementId)
{
    newsReadState.markRead (announcementId);
}

void Thud2Editor::setNewsPanelVisible (bool show)
{
    const bool wasShown = newsPanelShown;
    newsPanelShown = show;

    const auto w = getWidth(), h = getHeight();
    const auto d = juce::jmin (w, (int) (0.35 * w));
    const auto e = juce::jmin (h, (int) (0.1 * h));
    const juce::Rectangle<int> target (show ? w - d : w, e, d, h - e);

    if (show || wasShown)
    {
        animator.animateComponent (&newsPanel, target, 1.0f, 80, false, 1.0, 1.0);
    }
    else
    {
        // Already out: placed at once, so that it never glides across a window that grew.
        animator.cancelAnimation (&newsPanel, false);
        newsPanel.setBounds (target);
    }

    if (show)
    {
        if (newsDownloader != nullptr)
            newsReadState.markShown (newsDownloader->getAnnouncements());
        unseenNews = false;
    }
}

void Thud2Editor::latestVersionsReceived (UpdateChecker& checker, const juce::String&, juce::Time,
                                          const juce::String& windowsVersion, juce::Time,
                                          const juce::String&, juce::Time,
                                          const juce::String& windowsBetaVersion, juce::Time)
{
    const auto decision = updateOffer.latestVersionsReceived (processor.getVersionString(), processor.isBetaVersion(),
                                                              windowsVersion, windowsBetaVersion);

    switch (decision.action)
    {
        case UpdateOffer::Action::offer:
            if (decision.wantsBetaChangeLog)
                checker.fetchBetaChangeLog();
            else
                checker.fetchChangeLog (false);
            break;

        case UpdateOffer::Action::stillAvailable:
            if (decision.wantsBetaChangeLog)
                checker.fetchBetaChangeLog();
            else
                checker.fetchChangeLog (true);
            updateStillAvailableButton->setVisible (true);
            break;

        case UpdateOffer::Action::runningLatest:
            infoOverlay.toFront (false);
            infoOverlay.setVisible (true);
            break;

        case UpdateOffer::Action::nothing:
            break;
    }
}

void Thud2Editor::changeLogReceived (UpdateChecker&, const juce::String& changeLog)
{
    updatePopup.setChangeLogText (changeLog);
    updatePopup.setVisible (updateOffer.isOfferPending());
}

void Thud2Editor::updatePopupClosed (UpdateComponent&, bool updateNow, bool remindLater, bool skip)
{
    updateStillAvailableButton->setVisible (updateOffer.popupClosed (updateNow, remindLater, skip));
    settings.saveIfNeeded();
}

void Thud2Editor::checkForUpdates()
{
    updateOffer.startManualCheck();
    updateChecker->checkForUpdates();
}

void Thud2Editor::checkNotifications()
{
    newsDownloader->startDownload (false);
}

//==============================================================================
// Drops, export and user clicks

namespace
{
    /** The drop overlays' colours, slot by slot. */
    const juce::Colour dropOverlayColours[Thud2Editor::numClickLayers] { juce::Colour (0xffffff00), juce::Colour (0xff008000),
                                                                          juce::Colour (0xffff0000) };

    /** Exported hits are a few seconds long: anything far larger is not one. */
    constexpr size_t maxExportBytes = 64 * 1024 * 1024;

    bool isSampleFile (const juce::File& file)
    {
        return file.hasFileExtension (".wav;.aif;.wave;.aiff");
    }
}

void Thud2Editor::collectUserClicks()
{
    const auto clicksFolder = processor.getClicksFolder();
    const auto targetFolder = clicksFolder.getChildFile ("User/User Clicks");
    bool copied = false;

    for (int i = 0; i < numClicks; ++i)
    {
        const auto path = clickPaths[i];

        if (path.isEmpty() || ! FileSafety::isUsablePathText (path))
            continue;

        const juce::File file (path);

        if (FileSafety::isInside (file, clicksFolder) || ! FileSafety::isRegularFile (file))
            continue;

        const auto target = targetFolder.getChildFile (file.getFileName());

        // A folder that cannot be made, or one that a link leads out of the library, keeps the slot as it is.
        if (! targetFolder.createDirectory() || ! FileSafety::isInside (target, clicksFolder))
            continue;

        const auto copy = FileCopy::copyWithoutReplacing (file, target, ThudClick::maximumFileBytes);

        if (copy == juce::File())
            continue;

        copied = true;
        setClickFile (i, copy.getFullPathName());
    }

    if (copied)
        for (int i = 0; i < numClicks; ++i)
            processor.getClicksContentsLists (i).refreshAll();
}

bool Thud2Editor::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (files.isEmpty() || ! FileSafety::isUsablePathText (files[0]) || ! juce::File::isAbsolutePath (files[0]))
        return false;

    const juce::File file (files[0]);

    if (file.isAChildOf (DataFolders::getTemporaryFolder())
         || FileSafety::isInside (file, DataFolders::getTemporaryFolder()))
        return false;

    return isSampleFile (file) || file.hasFileExtension (presetExtension);
}

void Thud2Editor::fileDragMove (const juce::StringArray& files, int x, int y)
{
    if (files.isEmpty() || juce::File (files[0]).hasFileExtension (presetExtension))
        return;

    highlightedDropOverlay = -1;

    for (int i = 0; i < numClicks; ++i)
        if (dropOverlays[i].getBounds().contains (x, y))
            highlightedDropOverlay = i;

    for (int i = 0; i < numClicks; ++i)
    {
        const auto fill = dropOverlayColours[i].withAlpha (i == highlightedDropOverlay ? 0.5f : 0.25f);

        if (dropOverlays[i].getFillColour() != fill || dropOverlays[i].getTextColour() != juce::Colours::white)
            dropOverlays[i].setColours (fill, juce::Colours::white);
    }
}

void Thud2Editor::fileDragExit (const juce::StringArray& files)
{
    if (! files.isEmpty() && juce::File (files[0]).hasFileExtension (presetExtension))
        return;

    highlightedDropOverlay = -1;

    for (auto& overlay : dropOverlays)
        if (! overlay.getFillColour().isTransparent() || ! overlay.getTextColour().isTransparent())
            overlay.setColours (juce::Colours::transparentBlack, juce::Colours::transparentBlack);
}

void Thud2Editor::filesDropped (const juce::StringArray& files, int, int)
{
    if (! isInterestedInFileDrag (files))
        return;

    const juce::File file (files[0]);

    if (file.hasFileExtension (presetExtension))
    {
        presetManager.loadPreset (file);
        return;
    }

    const auto slot = highlightedDropOverlay;
    fileDragExit (files);

    if (slot >= 0)
        setClickFileIfValid (slot, files[0]);
}

void Thud2Editor::renderWholeHit()
{
    const auto path = processor.getRenderer().renderToFile();

    // No file: the last hit stays shown and exportable, and the marker still says it is old.
    if (path.isEmpty())
        return;

    lastExportedHit = path;
    renderMarker->setVisible (false);
    wholeWaveformDisplay->setFile (juce::File (lastExportedHit));
}

void Thud2Editor::exportRenderedHit()
{
    const juce::File hit (lastExportedHit);

    if (lastExportedHit.isEmpty() || ! hit.existsAsFile())
        return;

    const auto proposed = exportFolder.getChildFile (ExportFileName::initialName (hit.getFileName()));

    AsyncFileChooser::Request request;
    request.title = "THUD Export.wav";
    request.initialFileOrDirectory = proposed;
    request.patterns = "*.wav";
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                      | juce::FileBrowserComponent::warnAboutOverwriting;

    // The answer may come after a newer render: it exports the hit that was asked for.
    fileChooser.launch (request, [this, hit] (const juce::File& chosen)
    {
        // Only a complete WAV ever replaces the user's file: one cut short since (a temporary
        // folder cleaned, a full disk) leaves the chosen file as it was.
        juce::MemoryBlock wav;

        if (chosen != juce::File()
             && FileSafety::readRegularFile (hit, wav, maxExportBytes)
             && ThudWholeSoundRenderer::getWavDataBytes (wav) >= 0
             && (chosen == hit || SafeFileWriter::write (chosen, wav, SafeFileWriter::Mode::replace)))
            exportFolder = chosen.getParentDirectory();
    });
}
