/*
 * The plug-in's editor window. It builds its controls through helper objects, places them at
 * design coordinates times the interface scale, routes clicks and right clicks, and keeps preset,
 * curve, equaliser and sub names and their modified marks in step with the processor. Parameter,
 * preset and state callbacks may arrive off the message thread; there they only set atomic flags,
 * which a 40 ms timer applies along with its polling of frames, hi-DPI and the fitting scale.
 * Skins go applySettings, then applyLayout: the skin's images, Default's layout under any other
 * skin, the skin's layout, then its fonts. Equaliser and sub marks come from comparing 16
 * parameter values with a baseline taken when they were loaded.
 */
#include "GUI/editor/Thud2Editor.h"

#include "GUI/editor/InterfaceSizes.h"
#include "GUI/editor/SkinLayout.h"
#include "processor/EnvelopeUndo.h"
#include "processor/GlobalSettings.h"
#include "BuiltInPictures.h"

namespace
{
// Takes one value per slot, reading 0 for a null slot, so the result always has 16 entries and two
// such arrays line up.
std::array<float, 16> valuesOf (PluginParameter* const (&parameters)[16])
{
    std::array<float, 16> values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = parameters[i] != nullptr ? parameters[i]->getValue() : 0.0f;
    return values;
}

// Says whether the parameters left their loaded values. With no baseline the answer is always
// true, so the mark stays on until a new baseline is taken.
bool differsFrom (const std::optional<std::array<float, 16>>& loaded, PluginParameter* const (&parameters)[16])
{
    if (! loaded.has_value())
        return true;

    const auto now = valuesOf (parameters);
    // The tolerance of 1e-6 treats a value edited away and then back as unchanged, which clears
    // the mark again.
    for (size_t i = 0; i < now.size(); ++i)
        if (std::abs (now[i] - (*loaded)[i]) > 1.0e-6f)
            return true;
    return false;
}

/** True on the message thread or on a thread holding the message-manager lock. */
bool mayTouchComponents()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->currentThreadHasLockedMessageManager();
}
}

//==============================================================================
Thud2Editor::Thud2Editor (Thud2AudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      editorLayout (*this, p.getCompanyName(), p.getName()),
      settings (p.getGlobalProperties()),
      thudProcessor (p),
      params (p.getProductParameters()),
      presetManager (p.getPresetManager()),
      synth (p.getSynth()),
      undoManager (p.getUndoManager()),
      overlays (p, editorLayout, presetsLookAndFeel),
      online (p, *this, overlays, popupLookAndFeel),
      files (p, *this, *this, overlays),
      browsers (p, *this, editorLayout, presetsLookAndFeel),
      controls (*this, *this, *this, p, { overlays, online, files })
{
    // Other code can find the editor by this name.
    setName ("Thud2Editor");
    setOpaque (true);
    // The editor also receives the about box's mouse events, so mouseDown can close that box on
    // any click on it.
    overlays.getAboutBox().addMouseListener (this, false);

    // One envelope per source slot; envelopeChanged and envelopeLoaded map each back to its slot
    // through curveSlotForEnvelope.
    for (int slot = 0; slot < numSources; ++slot)
        thudProcessor.getCurveSlotEnvelope (slot)->addListener (this);

    // Bit k of the stored state is waveform page k's visibility; a state of 5 (binary 0101) shows
    // pages 0 and 2.
    const auto mask = thudProcessor.getSubWaveformsViewState();
    for (int k = 0; k < 4; ++k)
        waveformMask[k] = ((mask >> k) & 1) != 0;

    thudProcessor.addListener (static_cast<Thud2AudioProcessor::Listener*> (this));
    presetManager.addListener (this);

    // The synchronous notification makes the click handling run now, so the compressor section is
    // shown before construction goes on.
    controls.showCompressorSectionButton->setToggleState (true, juce::sendNotificationSync);
    online.start();

    // the popup is skinned from the Default skin now, and again with the editor's skin
    applySkinLayout (online.getUpdatePopup(), editorLayout.getLayoutFile ("Default", usesDoubleImages()), hiDpi, 1.0f, false);

    // Only the editor's direct children are changed; buttons nested deeper keep their focus
    // setting.
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->setWantsKeyboardFocus (false);

    // 40 ms is 25 ticks a second; each tick runs timerCallback.
    startTimer (40);

    // Selecting the first source, again with a synchronous notification, sets up the frames,
    // waveform buttons and curve name.
    controls.sourceButtons[0]->setToggleState (true, juce::sendNotificationSync);

    // Must be known before applySettings, which passes it on to applyLayout.
    hiDpi = isOnHiDpiDisplay();

    settings.addChangeListener (this);
    applySettings();

    // OpenGL is attached only when the setting is stored as false; a missing setting keeps it off.
    if (! settings.getBoolValue ("noopengl", true))
        if (auto* top = getTopLevelComponent())
            openGLContext.attachTo (*top);

    // Four entries per band: Q, bypass, frequency, gain. Band 2's gain is index 11; resetEqOrCurve
    // uses the +3 slot and updateEqKnobs the +1 slot.
    for (int band = 0; band < 4; ++band)
    {
        auto& eq = thudProcessor.getEq();
        eqParameters[band * 4 + 0] = eq.getQParameter (band);
        eqParameters[band * 4 + 1] = eq.getBypassParameter (band);
        eqParameters[band * 4 + 2] = eq.getFreqParameter (band);
        eqParameters[band * 4 + 3] = eq.getGainParameter (band);
    }

    // Interleaved per partial: its harmonic at 2k and its frequency ratio at 2k + 1.
    for (int k = 0; k < ProductParameters::numPartials; ++k)
    {
        subParameters[k * 2] = params.subHarmo[k];
        subParameters[k * 2 + 1] = params.subFreqRatio[k];
    }

    for (auto* parameter : thudProcessor.getPluginParameters())
        parameter->addListener (this);

    // With nested events on, mouseDown sees right clicks on every child control, and
    // originalComponent tells which one was pressed.
    addMouseListener (this, true);

    // The actions capture this; menus is reset in the destructor before the members they use are
    // destroyed.
    menus = std::make_unique<EditorMenus> (thudProcessor, *this,
                                           EditorMenus::EditorActions { [this] { files.loadPresetFromFile(); },
                                                                        [this] { controls.aboutOpeners[0].triggerClick(); },
                                                                        [this] { files.loadMidiMapFromFile(); },
                                                                        [this] { files.saveMidiMapToFile(); },
                                                                        [this] (const juce::String& text) { overlays.showMessage (text); } });
    menus->setOnlineActions ({ [this] { online.checkForUpdates(); }, [this] { online.checkNotifications(); } });
    EditorMenus::fillMainMenu (mainMenu);

    browsers.fileChosen = [this] (ContentKind kind, int slot, const juce::File& file) { files.contentFileChosen (kind, slot, file); };

    // Feeds in the current preset state as if it had just changed, so the name, save button and
    // baselines start out right.
    presetFileChanged (&presetManager, presetManager.getCurrentPresetFile());
    modifiedChanged (&presetManager, presetManager.isModified());
    rememberLoadedEqAndSub();

    // Over every control, under the top bar's menu button and everything above it (the
    // panels and messages that cover the controls).
    addChildComponent (midiLearnMarker, getIndexOfChildComponent (controls.mainMenuButton.get()));
}

Thud2Editor::~Thud2Editor()
{
    settings.removeChangeListener (this);

    // Recent click files of slot 0, joined by newlines, are stored so they are there next time.
    settings.setValue ("lastLoadedClicksFolders",
                       thudProcessor.getClicksContentsLists (0).getRecentFiles().getAllFilenames().joinIntoString ("\n"));

    // Every listener added in the constructor is removed before the members go away, so no
    // callback reaches a half-destroyed editor.
    for (int slot = 0; slot < numSources; ++slot)
        thudProcessor.getCurveSlotEnvelope (slot)->removeListener (this);

    thudProcessor.removeListener (static_cast<Thud2AudioProcessor::Listener*> (this));
    presetManager.removeListener (this);

    for (auto* parameter : thudProcessor.getPluginParameters())
        parameter->removeListener (this);

    browsers.closeAll();
    stopTimer();
    // The OpenGL context is detached while the editor and its top-level component still exist.
    openGLContext.detach();
    menus.reset();
}

//==============================================================================
juce::Rectangle<int> Thud2Editor::scaledRect (float x, float y, float w, float h, float s)
{
    // Left and top are rounded down and right and bottom up, so neighbouring rectangles never
    // leave a gap. Example: x 13, width 745, scale 1.25 give left 16 and right ceil(947.5) = 948,
    // width 932.
    const auto left = (int) std::floor (x * s), top = (int) std::floor (y * s);
    const auto right = (int) std::ceil (x * s + w * s), bottom = (int) std::ceil (y * s + h * s);
    return { left, top, right - left, bottom - top };
}

void Thud2Editor::resized()
{
    const auto s = interfaceScale;
    const auto w = getWidth(), h = getHeight();
    // Null controls are skipped, so a missing part does not stop the rest of the layout.
    auto place = [s] (juce::Component* c, float x, float y, float width, float height) {
        if (c != nullptr)
            c->setBounds (scaledRect (x, y, width, height, s));
    };

    for (auto& frame : controls.ampFrames)
        place (frame.get(), 13, 105, 745, 364);
    place (controls.pitchFrame.get(), 13, 105, 745, 364);
    place (controls.eqComponent.get(), 31, 105, 740, 317);
    place (&controls.subDisplay, 960, 502, 32, 26);
    files.placeDropOverlays (s);
    placeRenderMarker();

    const auto nearest = [] (float v) { return (int) std::nearbyint (v); };
    // The two about openers are invisible click areas in the top corners, 150 by 60 on the left
    // and 130 by 60 on the right; at scale 1.5 the right one starts at w - 195.
    controls.aboutOpeners[0].setBounds (0, 0, nearest (150.0f * s), nearest (60.0f * s));
    controls.aboutOpeners[1].setBounds (w - nearest (130.0f * s), 0, nearest (130.0f * s), nearest (60.0f * s));

    place (controls.resetButton.get(), 449, 9, 38, 28);
    place (controls.presetComboBox.get(), 487, 11, 206, 24);
    place (controls.previousPresetButton.get(), 693, 9, 20, 28);
    place (controls.nextPresetButton.get(), 711, 9, 20, 28);
    place (controls.savePresetButton.get(), 485, 35, 52, 18);
    place (controls.saveAsPresetButton.get(), 535, 35, 70, 18);
    place (controls.settingsButton.get(), 603, 35, 71, 18);
    place (controls.helpButton.get(), 672, 35, 59, 18);
    place (&online.getNewsButton(), 467, 35, 20, 18);
    place (&online.getNewsClearedButton(), 467, 35, 20, 18);
    place (controls.mainMenuButton.get(), 449, 35, 20, 18);
    // Panels are laid out over the controls' area at design coordinates (29, 73, 744 by 376).
    overlays.layOut (w, h, scaledRect (29, 73, 744, 376, s));
    // The update popup always covers the whole editor.
    online.getUpdatePopup().setBounds (0, 0, w, h);

    // a resize always closes the news panel
    online.setNewsPanelVisible (false);
}

void Thud2Editor::paint (juce::Graphics& g)
{
    const auto& background = editorLayout.getBackgroundImage();

    // setOpaque promises every pixel is drawn, so with no background image the window is filled
    // black.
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
    // Only direct children are searched, and the first one with the name wins.
    for (auto* child : getChildren())
        if (child->getName() == name)
            return child;
    return nullptr;
}

int Thud2Editor::getSelectedSource() const
{
    // The first toggled source button wins; -1 when none is on.
    for (int n = 0; n < numSources; ++n)
        if (controls.sourceButtons[n] != nullptr && controls.sourceButtons[n]->getToggleState())
            return n;
    return -1;
}

ThudEnvelope* Thud2Editor::getSelectedEnvelope() const
{
    return thudProcessor.getCurveSlotEnvelope (getSelectedSource());
}

int Thud2Editor::curveSlotForEnvelope (const ThudEnvelope* envelope) const
{
    // -1 for an envelope that belongs to no slot.
    for (int slot = 0; slot < numSources; ++slot)
        if (envelope == thudProcessor.getCurveSlotEnvelope (slot))
            return slot;
    return -1;
}

void Thud2Editor::appendModifiedMarker (juce::TextButton& button)
{
    // Any trailing asterisks are stripped before one is added, so "Kick*" becomes "Kick*" again
    // and never "Kick**"; empty text stays empty.
    const auto rest = button.getButtonText().trimCharactersAtEnd ("*");
    button.setButtonText (rest.isEmpty() ? rest : rest + "*");
}

void Thud2Editor::refreshCurveButton()
{
    const auto slot = getSelectedSource();
    controls.curvePresetCombobox->setButtonText (thudProcessor.getCurveFilePath (slot).getFileNameWithoutExtension());
    if (thudProcessor.isCurveModified (slot))
        appendModifiedMarker (*controls.curvePresetCombobox);
}

void Thud2Editor::sourceChanged (juce::Button* button)
{
    // A call not from the source radio group comes from the equaliser edit button.
    const bool isSource = button->getRadioGroupId() == sourceRadioGroup;
    bool curveControlsShown = true;

    // A source button, or the equaliser button while the equaliser is showing, brings back the
    // curve view; the equaliser button while the curves show opens the equaliser, so that button
    // toggles between the two.
    if (isSource || controls.eqComponent->isVisible())
    {
        controls.eqComponent->setVisible (false);
        // Source 0 is drawn in the pitch frame and sources 1 to 4 in amp frames 0 to 3.
        controls.pitchFrame->setVisible (controls.sourceButtons[0]->getToggleState());
        for (int k = 0; k < 4; ++k)
            controls.ampFrames[k]->setVisible (controls.sourceButtons[k + 1]->getToggleState());

        const auto source = getSelectedSource();
        const bool subSource = source == 0 || source == 1;

        // Sub sources 0 and 1 restore the remembered waveform pages. Click source i + 2 forces
        // only layer button i + 1 on; source 3, for example, turns on button 2 and turns all the
        // others off.
        controls.waveformButtons[0]->setToggleState (subSource && waveformMask[0], juce::sendNotificationSync);
        for (int i = 0; i < numClickLayers; ++i)
            controls.waveformButtons[i + 1]->setToggleState (source == i + 2 || (subSource && waveformMask[i + 1]),
                                                             juce::sendNotificationSync);
        // Also runs when the equaliser was closed, since the selected slot may have changed
        // meanwhile.
        refreshCurveButton();
    }
    else
    {
        controls.eqComponent->setVisible (true);
        controls.eqComponent->toFront (false);
        controls.pitchFrame->setVisible (false);
        for (auto& frame : controls.ampFrames)
            frame->setVisible (false);
        curveControlsShown = false;
    }

    const bool eqShown = controls.eqComponent->isVisible();
    for (auto* c : std::initializer_list<juce::Component*> { controls.eqPresetTitle.get(), controls.eqPresetCombobox.get(), controls.saveEqButton.get() })
        c->setVisible (eqShown);
    for (auto* c : std::initializer_list<juce::Component*> { controls.curvePresetTitle.get(), controls.curvePresetCombobox.get(), controls.saveCurveButton.get(),
                                                             controls.maxPitchSlider.get(), controls.maxTimeSlider.get(),
                                                             controls.maxPitchSliderBackground.get(), controls.maxTimeSliderBackground.get() })
        c->setVisible (curveControlsShown);
    // Reset applies to whichever of the two views is shown.
    controls.resetEqCurveButton->setEnabled (eqShown || curveControlsShown);
}

void Thud2Editor::updateWaveformMask()
{
    int state = 0;
    // The inverse of the constructor's decoding: showing pages 0 and 2 stores 5.
    for (int k = 0; k < 4; ++k)
        if (waveformMask[k])
            state |= 1 << k;
    thudProcessor.setSubWaveformsViewState (state);
}

void Thud2Editor::showSection (bool render)
{
    // Render and compressor components share one area; showing one set always hides the other.
    for (auto* c : std::initializer_list<juce::Component*> { &controls.renderBackground, controls.rendererKeySlider.get(), controls.rendererVelocitySlider.get(),
                                                             controls.renderExportButton.get(), controls.renderGenerateButton.get(), controls.wholeWaveformDisplay.get() })
        c->setVisible (render);
    for (auto* c : std::initializer_list<juce::Component*> { controls.compressorBackground.get(), controls.compressorKnobs[0].get(), controls.compressorKnobs[1].get(),
                                                             controls.compressorKnobs[2].get(), controls.compressorKnobs[3].get(), controls.compressorThresholdFader.get(),
                                                             controls.compressorReductionMeter.get(), controls.compressorMeters[0].get(), controls.compressorMeters[1].get() })
        c->setVisible (! render);
}

//==============================================================================
void Thud2Editor::buttonClicked (juce::Button* button)
{
    // Any button but the settings button closes the settings panel; the settings button toggles it
    // further down.
    if (button != controls.settingsButton.get())
        overlays.hideSettings();

    if (button->getRadioGroupId() == sourceRadioGroup || button == controls.eqEditButton.get())
    {
        sourceChanged (button);
        return;
    }

    if (button->getRadioGroupId() == sectionRadioGroup)
    {
        showSection (controls.showRenderSectionButton->getToggleState());
        return;
    }

    // The waveform buttons' states forced by sourceChanged for click sources reach this handler
    // too, but the mask is written only while a sub source is selected, so those states do not
    // overwrite the sub's remembered pages.
    for (int k = 0; k < 4; ++k)
    {
        if (button == controls.waveformButtons[k].get())
        {
            if (auto* page = controls.waveformPages.getPage (k))
                page->setVisible (button->getToggleState());

            if (controls.sourceButtons[0]->getToggleState() || controls.sourceButtons[1]->getToggleState())
            {
                waveformMask[k] = button->getToggleState();
                updateWaveformMask();
            }
            return;
        }
    }

    // The order matters: each handler returns true once it has taken the button, and later
    // handlers never see it.
    if (fileButtonClicked (button) || overlayButtonClicked (button) || online.buttonClicked (button))
        return;

    if (button == controls.snapButton.get() || button == controls.tagsButton.get())
    {
        // Snap and tags go to the synth and to the global settings, so new windows start with the
        // same choice.
        const bool on = button->getToggleState();
        const bool isSnap = button == controls.snapButton.get();
        if (isSnap)
            synth.setSnap (on);
        else
            synth.setTags (on);
        settings.setValue (isSnap ? "snap" : "tags", on);
    }
    else if (button == controls.previousPresetButton.get())
        thudProcessor.stepToPreviousPreset();
    else if (button == controls.nextPresetButton.get())
        thudProcessor.stepToNextPreset();
    else if (button == controls.helpButton.get())
        menus->openSupportSite();
    else if (button == controls.mainMenuButton.get())
        menus->showMainMenu (mainMenu, *controls.mainMenuButton);
    else if (button == controls.resetEqCurveButton.get())
        resetEqOrCurve();
    else if (button == controls.undoButton.get())
        undoManager.undo();
    else if (button == controls.redoButton.get())
        undoManager.redo();
    else if (button == controls.resetButton.get())
        presetManager.loadDefaultPreset();
}

bool Thud2Editor::overlayButtonClicked (juce::Button* button)
{
    if (button == controls.settingsButton.get())
        overlays.toggleSettings();
    else if (button == controls.savePresetButton.get())
        files.savePreset();
    else if (button == controls.saveAsPresetButton.get())
        overlays.show (overlays.getSavePresetPanel());
    else if (button == controls.saveCurveButton.get())
        overlays.show (overlays.getSaveCurvePanel());
    else if (button == controls.saveEqButton.get())
        overlays.show (overlays.getSaveEqPanel());
    else if (button == &controls.aboutOpeners[0] || button == &controls.aboutOpeners[1])
        overlays.show (overlays.getAboutBox());
    else
        return false;

    return true;
}

void Thud2Editor::resetEqOrCurve()
{
    // A reset is one undo step of its own: it must not join the edit before it.
    if (controls.eqComponent->isVisible())
    {
        undoManager.beginNewTransaction();
        for (int band = 0; band < 4; ++band)
            eqParameters[band * 4 + 3]->setRealValueUndoable (0.0f, &undoManager);
    }
    else if (auto* envelope = getSelectedEnvelope())
    {
        undoManager.beginNewTransaction();
        EnvelopeUndo::resetNodes (*envelope, 0.5f, 0.0f, &undoManager);
    }
}

// Returns true when the button was one of the file buttons it handles, so buttonClicked stops
// there.
bool Thud2Editor::fileButtonClicked (juce::Button* button)
{
    if (button == controls.presetComboBox.get())
        openContentBrowser (ContentKind::presets);
    else if (button == controls.subComboBox.get())
        openContentBrowser (ContentKind::subs);
    else if (button == controls.curvePresetCombobox.get())
        openContentBrowser (ContentKind::curves);
    else if (button == controls.eqPresetCombobox.get())
        openContentBrowser (ContentKind::eqs);
    else if (button == controls.previousSubButton.get())
        files.stepSubFile (-1);
    else if (button == controls.nextSubButton.get())
        files.stepSubFile (1);
    else if (button == controls.renderGenerateButton.get())
        files.renderWholeHit();
    else if (button == controls.renderExportButton.get())
        files.exportRenderedHit();
    else
    {
        // The three per-layer buttons are checked for each click layer; a match handles the click
        // and ends the search.
        for (int i = 0; i < numClickLayers; ++i)
        {
            if (button == controls.loadClickButtons[i].get())
            {
                files.chooseClickFile (i);
                return true;
            }
            if (button == controls.previousClickButtons[i].get())
            {
                files.stepClickFile (i, -1);
                return true;
            }
            if (button == controls.nextClickButtons[i].get())
            {
                files.stepClickFile (i, 1);
                return true;
            }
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
        case ContentKind::presets: button = controls.presetComboBox.get(); break;
        case ContentKind::subs: button = controls.subComboBox.get(); break;
        case ContentKind::curves:
            button = controls.curvePresetCombobox.get();
            // Curves always open for the selected source, whatever slot was passed.
            slot = getSelectedSource();
            break;
        case ContentKind::eqs: button = controls.eqPresetCombobox.get(); break;
        // A click slot outside 0 to numClickLayers - 1 gives no anchor button, and no browser
        // opens.
        case ContentKind::clicks: button = juce::isPositiveAndBelow (slot, numClickLayers) ? controls.clickSlotButtons[slot].get() : nullptr; break;
    }

    if (button != nullptr)
        browsers.open (kind, slot, *button, { usesDoubleImages(), hiDpi, interfaceScale });
}

void Thud2Editor::clickSlotButtonClicked (BrowseClickButton& slotButton, bool rightButtonDown)
{
    overlays.hideSettings();

    // A button that is no slot's does nothing; otherwise only its matching slot acts.
    for (int slot = 0; slot < numClickLayers; ++slot)
    {
        if (controls.clickSlotButtons[slot].get() != &slotButton)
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
    // Any click that makes hideAboutBox return true ends there. Otherwise only right clicks go on.
    if (overlays.hideAboutBox() || ! event.mods.isRightButtonDown())
        return;

    auto* under = event.originalComponent;

    if (const auto target = getMidiLearnTarget (under); target.control != nullptr)
    {
        menus->showMidiLearnMenu (*target.control, target.targetId);
        return;
    }

    // With Ctrl and Shift held, a right click on the editor itself or one of its direct children
    // opens the scale menu; a control that is MIDI-learnable gets its learn menu first.
    if ((under == this || (under != nullptr && under->getParentComponent() == this))
        && event.mods.isCtrlDown() && event.mods.isShiftDown())
        menus->showScaleMenu();
}

Thud2Editor::MidiLearnTarget Thud2Editor::getMidiLearnTarget (juce::Component* clicked) const
{
    if (clicked == nullptr)
        return {};

    // The two preset step buttons have no parameter, so they learn under fixed ids.
    if (clicked == controls.previousPresetButton.get() || clicked == controls.nextPresetButton.get())
        return { clicked, clicked == controls.previousPresetButton.get() ? "previousPreset" : "nextPreset" };

    // A number box's text lies over its whole slider and takes the press.
    auto* slider = dynamic_cast<ParamSlider*> (clicked);
    if (slider == nullptr)
        slider = clicked->findParentComponentOfClass<ParamSlider>();

    if (slider == nullptr)
        return {};

    // The parameter's id becomes the learn id, so each slider learns its own parameter.
    return { slider, slider->getParameter().getParameterID() };
}

void Thud2Editor::placeRenderMarker()
{
    // Right after the RENDER tab it belongs to, wherever the skin puts the tab.
    const auto tab = controls.showRenderSectionButton->getBounds();
    // At scale 2 the marker sits 4 pixels after the tab, 20 pixels wide, with a font 0.9 times the
    // tab's height.
    const auto gap = juce::roundToInt (2.0f * interfaceScale);
    controls.renderMarker->setBounds (tab.getRight() + gap, tab.getY(), juce::roundToInt (10.0f * interfaceScale), tab.getHeight());
    controls.renderMarker->setFont (juce::Font ((float) tab.getHeight() * 0.9f, juce::Font::bold));
    controls.renderMarker->setBorderSize ({});
    controls.wholeWaveformDisplay->setTextHeight (12.0f * interfaceScale);
}

juce::Component* Thud2Editor::findMidiLearnControl (const juce::String& targetId) const
{
    if (targetId.isEmpty())
        return nullptr;

    // Depth first over visible components only; hidden ones and everything inside them are
    // skipped. Requiring control == child means only the slider itself matches, not the parts
    // inside it that resolve to it.
    std::function<juce::Component*(const juce::Component&)> search = [&] (const juce::Component& parent) -> juce::Component* {
        for (auto* child : parent.getChildren())
        {
            if (! child->isVisible())
                continue;
            if (const auto target = getMidiLearnTarget (child); target.control == child && target.targetId == targetId)
                return child;
            if (auto* found = search (*child))
                return found;
        }
        return nullptr;
    };
    return search (*this);
}

//==============================================================================
void Thud2Editor::applyPendingFlags()
{
    // Each exchange reads and clears a flag in one step, so a flag set by another thread in
    // between is kept for the next tick.
    if (pendingRestore.exchange (false))
        refreshContentNames();

    if (pendingRenderMarker.exchange (false))
        controls.renderMarker->setVisible (true);

    if (pendingPresetModified.exchange (false))
        modifiedChanged (&presetManager, presetManager.isModified());

    if (pendingEqModified.exchange (false))
        followEqMark();

    if (pendingSubModified.exchange (false))
        followSubMark();

    // Told once in the process, by the first window that looks.
    if (thudProcessor.getGlobalSettings().takeCannotSaveNotice())
        overlays.showMessage ("Settings cannot be saved in \""
                              + PluginProcessor::GlobalSettings::getSettingsFile().getParentDirectory().getFullPathName()
                              + "\" now: changes are kept while the plug-in runs and saved as soon as that works.");
}

void Thud2Editor::updateFrames()
{
    // The sub's pitch in semitones becomes a frequency factor: +12 gives r = 2, so the frame's
    // bottom is 40. The top is kept at or above the bottom so the range never runs backwards.
    const auto r = std::pow (2.0f, params.subPitch->getRealValue() / 12.0f);
    controls.pitchFrame->setValueRange (20.0f * r, juce::jmax (20.0f * r, params.maxEnvPitch->getRealValue() * r));

    // The envelope time is stored in milliseconds; 500 becomes 0.5 seconds, and a negative value
    // gives an empty range.
    const auto t = params.maxEnvTime->getRealValue() / 1000.0f;
    for (auto& thumbnail : controls.clickThumbnails)
        thumbnail->setTimeSpan (t);
    controls.pitchFrame->setTimeRange (0.0f, juce::jmax (t, 0.0f));
    for (auto& frame : controls.ampFrames)
        frame->setTimeRange (0.0f, juce::jmax (t, 0.0f));

    const auto sampleRate = thudProcessor.getWorkingSampleRate();
    const auto bpm = thudProcessor.getHostBpm();
    controls.pitchFrame->setTempo (sampleRate, bpm, thudProcessor.getHostTimeSigNumerator(), thudProcessor.getHostTimeSigDenominator());
    for (auto& frame : controls.ampFrames)
        frame->setTempo (sampleRate, bpm, thudProcessor.getHostTimeSigNumerator(), thudProcessor.getHostTimeSigDenominator());

    // Mirrored without notification, so no buttonClicked runs and the settings are not written
    // again each tick.
    controls.snapButton->setToggleState (synth.getSnap(), juce::dontSendNotification);
    controls.tagsButton->setToggleState (synth.getTags(), juce::dontSendNotification);
    controls.pitchEnvelopeEditor->setSnapToSemitones (synth.getSnap());
    controls.pitchEnvelopeEditor->setShowNodeLabels (synth.getTags());
    for (auto& editor : controls.ampEnvelopeEditors)
        editor->setShowNodeLabels (synth.getTags());
}

void Thud2Editor::updateEqKnobs()
{
    const bool eqOn = params.eqOnOff->getRealValue() > 0.5f;
    for (int band = 0; band < 4; ++band)
    {
        // A band is drawn disabled when the whole equaliser is off or that band is bypassed.
        const bool disabled = ! eqOn || eqParameters[band * 4 + 1]->getRealValue() > 0.5f;
        auto& knobProperties = controls.eqKnobs[band]->getProperties();
        // The property is written and the knob repainted only on a change, not 25 times a second.
        if (! knobProperties.contains ("drawAsDisabled") || (bool) knobProperties["drawAsDisabled"] != disabled)
        {
            knobProperties.set ("drawAsDisabled", disabled);
            controls.eqKnobs[band]->repaint();
        }
    }
}

void Thud2Editor::timerCallback()
{
    applyPendingFlags();

    // The name is set every tick because modifiedChanged only edits presetName and may add or
    // remove the asterisk at any time.
    controls.presetComboBox->setButtonText (presetName);
    refreshSubButton();

    updateFrames();
    files.followWorkingSampleRate();
    midiLearnMarker.follow (findMidiLearnControl (thudProcessor.getMidiLearn().getLearningTarget()), interfaceScale);
    controls.limiterThresholdFader->setEnabled (params.limiterActive->getRealValue() > 0.5f);
    controls.subHarmonicsMultiSlider->setEnabled (params.subHarmoLock->getRealValue() < 0.5f);
    updateEqKnobs();
    online.timerTick();
    windowRepainter.check();

    // Moving to a screen of another pixel density loads the other resolution of the skin.
    const auto onHiDpi = isOnHiDpiDisplay();
    if (onHiDpi != hiDpi)
    {
        hiDpi = onHiDpi;
        applyLayout (editorLayout.getSkinName(), hiDpi, interfaceScale);
    }

    // The window has been placed, framed or moved to another screen since the size was chosen.
    if (InterfaceSizes::fittingScale (chosenScale, InterfaceSizes::roomFor (*this)) != interfaceScale)
        applySettings();
}

//==============================================================================
void Thud2Editor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &settings)
        applySettings();
}

void Thud2Editor::applySettings()
{
    // With nothing stored, the Default skin at option 100 is used; fittingScale may lower the
    // chosen scale to fit the room there is.
    const auto skinName = settings.getValue ("layout", "Default");
    chosenScale = EditorLayout::scaleForOption (settings.getIntValue ("defaultUIscaleOption", 100));
    interfaceScale = InterfaceSizes::fittingScale (chosenScale, InterfaceSizes::roomFor (*this));

    // Every look and feel draws at the same scale as the layout.
    for (auto* thudLookAndFeel : std::initializer_list<ThudLookAndFeel*> { &defaultLookAndFeel.get(), &controls.compressorThresholdLookAndFeel,
                                                                           &controls.limiterThresholdLookAndFeel, &controls.outputMeterLookAndFeel,
                                                                           &presetsLookAndFeel, &popupLookAndFeel })
        thudLookAndFeel->scale = interfaceScale;
    controls.numberSliderLookAndFeel.scale = interfaceScale;
    files.getFileChooser().setInterfaceScale (interfaceScale);

    applyLayout (skinName, hiDpi, interfaceScale);

    // no skin could be read (not installed): keep a window the host can show
    if (getWidth() <= 0 || getHeight() <= 0)
    {
        setSize (juce::roundToInt (designWidth * interfaceScale), juce::roundToInt (designHeight * interfaceScale));
        repaintWindow();
    }

    keepWindowOnScreen();
}

void Thud2Editor::keepWindowOnScreen()
{
    // Only a window of our own (the Standalone app's) is moved; a host places its windows.
    auto* window = getTopLevelComponent();
    // A null window, the editor being its own top level, or a window not on the desktop is left
    // alone.
    if (window == nullptr || window == this || ! window->isOnDesktop())
        return;

    const auto area = InterfaceSizes::userAreaFor (*this);
    // constrainedWithin moves the window inside the usable area and shrinks it when it is larger.
    if (! area.isEmpty() && ! area.contains (window->getBounds()))
        window->setBounds (window->getBounds().constrainedWithin (area));
}

void Thud2Editor::rememberLoadedEqAndSub()
{
    // Both baselines are cleared first, so a modified equaliser or sub has none and stays marked.
    eqAsLoaded.reset();
    subAsLoaded.reset();

    if (! thudProcessor.isEqModified())
        eqAsLoaded = valuesOf (eqParameters);
    if (! thudProcessor.isSubModified())
        subAsLoaded = valuesOf (subParameters);
}

void Thud2Editor::followEqMark()
{
    // The processor's flag follows the comparison, so returning every value to its loaded one
    // clears the mark.
    thudProcessor.setEqModified (differsFrom (eqAsLoaded, eqParameters));
    refreshEqButton();
}

void Thud2Editor::followSubMark()
{
    thudProcessor.setSubModified (differsFrom (subAsLoaded, subParameters));
    refreshSubButton();
}

void Thud2Editor::refreshContentNames()
{
    // A restored state's values: what its files hold is not known here.
    eqAsLoaded.reset();
    subAsLoaded.reset();

    refreshClickButtons();
    files.readSubName();
    refreshSubButton();
}

void Thud2Editor::refreshClickButtons()
{
    for (int i = 0; i < numClickLayers; ++i)
        MainControls::showClickFile (*controls.clickSlotButtons[i], thudProcessor.getClickFile (i));
}

void Thud2Editor::refreshSubButton()
{
    controls.subComboBox->setButtonText (MainControls::withMarker (files.getSubName(), thudProcessor.isSubModified()));
}

void Thud2Editor::refreshEqButton()
{
    const auto name = thudProcessor.getEqFilePath().getFileNameWithoutExtension();
    controls.eqPresetCombobox->setButtonText (MainControls::withMarker (name, thudProcessor.isEqModified()));
}

void Thud2Editor::contentFilesChanged (ContentKind kind)
{
    switch (kind)
    {
        case ContentKind::clicks:
            refreshClickButtons();
            break;

        case ContentKind::subs:
            // A flag queued before the load is dropped, and the baseline is taken after it, so the
            // loaded sub starts unmarked.
            pendingSubModified = false;
            subAsLoaded = valuesOf (subParameters);
            refreshSubButton();
            break;

        case ContentKind::curves:
            refreshCurveButton();
            break;

        case ContentKind::eqs:
            pendingEqModified = false;
            // The equaliser's baseline is taken only when the processor reports it unmodified.
            if (! thudProcessor.isEqModified())
                eqAsLoaded = valuesOf (eqParameters);
            refreshEqButton();
            break;

        case ContentKind::presets:
            break;
    }
}

void Thud2Editor::hitRendered (const juce::File& hit)
{
    // An empty file means no hit was rendered, so the marker is shown; a rendered file hides it.
    controls.renderMarker->setVisible (hit == juce::File());
    controls.wholeWaveformDisplay->setFile (hit);
}

void Thud2Editor::hitRendering (bool rendering)
{
    controls.wholeWaveformDisplay->setRendering (rendering);
}

void Thud2Editor::stateRestored()
{
    // Called on other threads too; there only a flag is set, and applyPendingFlags does the
    // refresh on a timer tick.
    if (mayTouchComponents())
        refreshContentNames();
    else
        pendingRestore = true;
}

void Thud2Editor::envelopeChanged (ThudEnvelope* envelope)
{
    // Any envelope edit makes the rendered hit out of date, as the marker shows.
    controls.renderMarker->setVisible (true);
    const auto slot = curveSlotForEnvelope (envelope);
    thudProcessor.setCurveModified (slot, true);
    // The asterisk is added only when the edited slot is the one whose name the button shows.
    if (slot == getSelectedSource())
        appendModifiedMarker (*controls.curvePresetCombobox);
}

void Thud2Editor::envelopeLoaded (ThudEnvelope* envelope)
{
    const auto slot = curveSlotForEnvelope (envelope);
    thudProcessor.setCurveModified (slot, false);
    // Every asterisk in the name is removed, not just a trailing one.
    if (slot == getSelectedSource())
        controls.curvePresetCombobox->setButtonText (controls.curvePresetCombobox->getButtonText().removeCharacters ("*"));
}

void Thud2Editor::presetFileChanged (PluginPresetManager*, const juce::File& file)
{
    // An empty path or a folder disables Save, and presetName keeps its previous value.
    if (file.getFullPathName().isEmpty() || file.isDirectory())
    {
        controls.savePresetButton->setEnabled (false);
    }
    else
    {
        files.setPendingSaveTarget (file);
        refreshCurveButton();
        refreshEqButton();
        controls.savePresetButton->setEnabled (true);
        presetName = file.getFileNameWithoutExtension();
    }

    // After a load the equaliser and the sub are the preset's (a host's restore forgets them
    // again once its state is read).
    if (mayTouchComponents())
        rememberLoadedEqAndSub();

    // Without a sub file path the sub name is read from elsewhere.
    if (thudProcessor.getSubFilePath().getFileName().isEmpty())
        files.readSubName();
}

void Thud2Editor::modifiedChanged (PluginPresetManager*, bool modified)
{
    // Off the message thread only a change to modified is queued; the timer then asks the manager
    // for the current state.
    if (! mayTouchComponents())
    {
        if (modified)
            pendingPresetModified = true;
        return;
    }

    // The same mark as the host's state saves: none without a preset file.
    const auto marked = modified && presetManager.isPresetFileModified();

    // Nothing to do with no name or when the asterisk already matches: "Kick" and marked becomes
    // "Kick*", and "Kick*" and marked is left as it is.
    if (presetName.isEmpty() || presetName.endsWithChar ('*') == marked)
        return;

    presetName = marked ? presetName + "*" : presetName.trimCharactersAtEnd ("*");
}

bool Thud2Editor::isEqParameter (const PluginParameter* parameter) const
{
    // A linear search over the 16 pointers.
    return std::find (std::begin (eqParameters), std::end (eqParameters), parameter) != std::end (eqParameters);
}

bool Thud2Editor::isSubParameter (const PluginParameter* parameter) const
{
    return std::find (std::begin (subParameters), std::end (subParameters), parameter) != std::end (subParameters);
}

void Thud2Editor::markParameterEdit (PluginParameter* parameter)
{
    // The preset's own modified flag is the processor's to set (the window may be closed).
    controls.renderMarker->setVisible (true);

    // What a load sets is the loaded sub's and equaliser's own sound, not an edit of them.
    if (thudProcessor.isLoadingState())
        return;

    // A parameter in both arrays counts as an equaliser edit only.
    if (isEqParameter (parameter))
        followEqMark();
    else if (isSubParameter (parameter))
        followSubMark();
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
    // The file drag callbacks are handed on unchanged to the files helper, which owns the drop
    // overlays.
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
    // Double-resolution images are used on a hi-DPI display and at any scale above 100 %.
    const bool useDouble = hiDpiFlag || scale > 1.0f;
    loadSkinImages (name);

    // Under any skin other than Default, Default's layout is applied first, so components the skin
    // does not name keep Default's place and image. It is forced to single resolution when the
    // skin's chosen layout file is not an "@2" one.
    if (name != "Default")
    {
        const auto file = editorLayout.getLayoutFile (name, useDouble);
        const bool force = ! file.getFileName().contains ("@2");
        editorLayout.apply ("Default", hiDpiFlag, scale, force);
    }

    editorLayout.apply (name, useDouble, scale, false);
    applyLayoutFonts();
    placeRenderMarker();
    overlays.getAboutBox().setImage (BuiltInPictures::about (useDouble), useDouble, scale);

    // Only a change of size needs the outer window drawn again.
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
    // Each load writes isDouble, so each set call gets what the last load before it reported.
    const bool allowDouble = usesDoubleImages();
    bool isDouble = false;

    // A skin need not draw these panels: without its own picture a panel keeps Default's
    // rather than shrinking to nothing (the settings panel is sized by its picture).
    auto load = [&] (const char* fileName) {
        return editorLayout.loadFixedSkinImage (skinName, fileName, allowDouble, isDouble);
    };

    juce::Array<juce::Image> buttons { load ("lowShelfButton.png"), load ("lowMidButton.png"),
                                       load ("hiMidButton.png"), load ("hiShelfButton.png") };
    controls.eqComponent->setBandButtonImages (buttons, isDouble);

    juce::Array<juce::Image> texts { load ("lowShelfText.png"), load ("lowMidText.png"),
                                     load ("hiMidText.png"), load ("hiShelfText.png") };
    controls.eqComponent->setBandTextImages (texts, isDouble);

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
    // The skin's fonts go to the same three look and feels that draw the editor, its preset lists
    // and its popups.
    for (auto* thudLookAndFeel : std::initializer_list<ThudLookAndFeel*> { &defaultLookAndFeel.get(), &presetsLookAndFeel, &popupLookAndFeel })
    {
        thudLookAndFeel->setComboBoxFont (editorLayout.getComboBoxFont());
        thudLookAndFeel->setPopupMenuFont (editorLayout.getPopupMenuFont());
        thudLookAndFeel->setLabelFont (editorLayout.getLabelFont());
        thudLookAndFeel->setMainPresetFont (editorLayout.getMainPresetFont());
    }
}

bool Thud2Editor::isOnHiDpiDisplay() const
{
    // The display holding the editor's screen area decides; a scale of 1.5 counts as hi-DPI, and
    // no display found counts as not hi-DPI.
    if (auto* displays = &juce::Desktop::getInstance().getDisplays())
        if (auto* display = displays->getDisplayForRect (getScreenBounds()))
            return display->scale > 1.0;
    return false;
}
