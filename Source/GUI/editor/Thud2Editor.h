#pragma once

#include "GUI/editor/AsyncFileChooser.h"
#include "GUI/editor/BrowseClickButton.h"
#include "GUI/editor/ConfirmOverwriteComponent.h"
#include "GUI/editor/DefaultLookAndFeel.h"
#include "GUI/editor/EditorLayout.h"
#include "GUI/editor/EditorMenus.h"
#include "GUI/editor/EqComponent.h"
#include "GUI/editor/InfoComponent.h"
#include "GUI/editor/SimplePanel.h"
#include "GUI/editor/SkinLayout.h"
#include "GUI/editor/ThudAboutComp.h"
#include "GUI/editor/ThudPresetBrowserComponent.h"
#include "GUI/editor/ThudPresetsComponentsLookAndFeel.h"
#include "GUI/editor/ThudSavePresetComp.h"
#include "GUI/editor/ThudSettingsComponent.h"
#include "GUI/editor/displays/ClickThumbnail.h"
#include "GUI/editor/displays/EnvelopeComponent.h"
#include "GUI/editor/displays/PitchEnvelopeComponent.h"
#include "GUI/editor/displays/ThudCompressorMeterComponent.h"
#include "GUI/editor/displays/ThudDisplayEnvComp.h"
#include "GUI/editor/displays/ThudLimiterMeterComponent.h"
#include "GUI/editor/displays/ThudSubOnePeriodDisplay.h"
#include "GUI/editor/displays/ThudSubWaveDisplay.h"
#include "GUI/editor/displays/ThudWholeWaveformDisplay.h"
#include "GUI/kit/ComponentSwitcher.h"
#include "GUI/kit/ImageBasedComponent.h"
#include "GUI/kit/ParamButton.h"
#include "GUI/kit/ParamComboBox.h"
#include "GUI/kit/ParamSlider.h"
#include "GUI/kit/ParamsMultiSlider.h"
#include "GUI/kit/PeakMeterComponent.h"
#include "GUI/kit/StripImageButton.h"
#include "GUI/kit/StripImageToggle.h"
#include "GUI/kit/ThudCompressorThresholdLookAndFeel.h"
#include "GUI/kit/ThudLimiterThresholdLookAndFeel.h"
#include "GUI/kit/ThudNumberSliderLookAndFeel.h"
#include "GUI/kit/ThudOutputMeterLookAndFeel.h"
#include "GUI/online/NewsFeedComponent.h"
#include "online/NewsFeedDownloader.h"
#include "online/NewsReadState.h"
#include "GUI/online/PopupLookAndFeel.h"
#include "online/UpdateChecker.h"
#include "GUI/online/UpdateComponent.h"
#include "online/UpdateOffer.h"
#include "presets/PluginPresetManager.h"
#include "processor/Thud2AudioProcessor.h"

#include <juce_opengl/juce_opengl.h>

/**
    The plug-in window. Builds every control of the main window, names each one
    by its skin key, binds the parameter controls, applies the skin and the
    interface scale from the settings file and keeps the top bar, the content
    buttons and the envelope frames in step with the processor from a 40 ms
    timer.

    Threads: constructed, used and deleted on the message thread. The model
    callbacks may arrive on other threads: parameterValueChanged (host and audio
    threads), stateRestored (host threads) and modifiedChanged (the preset
    loader). Away from the message thread they only set atomic flags that the
    timer applies; they never post a message. The news downloader and the
    update checker work on their own threads and call the editor's listener
    functions on the message thread only.

    The maker's web service and web site are the hosts of the settings keys
    "webServiceHost" and "webSiteHost"; with an empty service host the
    editor makes no request at all and the news panel shows the cache.
*/
class Thud2Editor : public juce::AudioProcessorEditor,
                    public juce::Button::Listener,
                    public Thud2AudioProcessor::Listener,
                    public ThudEnvelope::Listener,
                    public PluginPresetManager::Listener,
                    private juce::Timer,
                    public PluginParameter::Listener,
                    public juce::FileDragAndDropTarget,
                    public ThudSavePresetComp::Listener,
                    public juce::ChangeListener,
                    public BrowseClickButton::Owner,
                    public ThudWholeWaveformDisplay::ExportFileSource,
                    public NewsFeedDownloader::Listener,
                    public NewsFeedComponent::Listener,
                    public UpdateChecker::Listener,
                    public UpdateComponent::Listener,
                    public ThudPresetBrowserComponent::Listener
{
public:
    static constexpr int numClickLayers = 3;
    static constexpr int numSources = 5;
    static constexpr int sourceRadioGroup = 222, sectionRadioGroup = 444;
    /** The size at scale 1 when no skin can be read (the Default skin's background size). */
    static constexpr int designWidth = SkinLimits::designWidth, designHeight = SkinLimits::designHeight;

    /** certificateAuthority: the authority the news and update requests
        trust instead of the system's; tests only, the product leaves it empty. */
    explicit Thud2Editor (Thud2AudioProcessor& processor, const juce::File& certificateAuthority = {});
    ~Thud2Editor() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    /** What a right click on a component opens a MIDI-learn menu for: the control the
        menu is shown at and its target, a parameter identifier or the name of a preset
        step action. A press on a slider's own child (the number of a number box) belongs
        to the slider. Null and empty for any other component. */
    struct MidiLearnTarget
    {
        juce::Component* control = nullptr;
        juce::String targetId;
    };
    MidiLearnTarget getMidiLearnTarget (juce::Component* clicked) const;

    void buttonClicked (juce::Button*) override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void stateRestored() override;
    void envelopeChanged (ThudEnvelope*) override;
    void envelopeLoaded (ThudEnvelope*) override;
    void presetFileChanged (PluginPresetManager*, const juce::File&) override;
    void modifiedChanged (PluginPresetManager*, bool modified) override;
    void parameterValueChanged (PluginParameter*, double realValue, double normalisedValue) override;
    void saveFileChosen (ThudSavePresetComp*, const juce::File&) override;

    void newsFeedDownloaded (NewsFeedDownloader&) override;
    void announcementMarkedAsRead (NewsFeedComponent&, int announcementId) override;
    void latestVersionsReceived (UpdateChecker&, const juce::String& macVersion, juce::Time macDate,
                                 const juce::String& windowsVersion, juce::Time windowsDate,
                                 const juce::String& macBetaVersion, juce::Time macBetaDate,
                                 const juce::String& windowsBetaVersion, juce::Time windowsBetaDate) override;
    void changeLogReceived (UpdateChecker&, const juce::String& changeLog) override;
    void updatePopupClosed (UpdateComponent&, bool updateNow, bool remindLater, bool skip) override;

    /** Slides the news panel in from the right edge, or out of the window. */
    void setNewsPanelVisible (bool show);
    bool isNewsPanelShown() const noexcept              { return newsPanelShown; }
    bool hasUnseenNews() const noexcept                 { return unseenNews; }
    NewsFeedComponent& getNewsPanel() noexcept          { return newsPanel; }
    UpdateComponent& getUpdatePopup() noexcept          { return updatePopup; }
    InfoComponent& getInfoOverlay() noexcept            { return infoOverlay; }
    juce::ComponentAnimator& getAnimator() noexcept     { return animator; }
    UpdateChecker& getUpdateChecker() noexcept          { return *updateChecker; }
    /** The main menu's "Check for Updates" and "Check Notifications". */
    void checkForUpdates();
    void checkNotifications();

    //==============================================================================
    int getSelectedSource() const;
    ThudEnvelope* getSelectedEnvelope() const;
    void sourceChanged (juce::Button*);
    void updateWaveformMask();

    /** Gives the synthesiser a click file for a slot (an empty path empties it) and marks the preset modified. */
    void setClickFile (int slot, const juce::String& path);
    /** setClickFile, only for a path that is not empty and not a folder. */
    void setClickFileIfValid (int slot, const juce::String& path);
    /** Reads a sub file; on success the preset is modified and the sub itself is not. */
    void setSubFile (const juce::String& path);

    //==============================================================================
    // File handling: the content browsers, the click chooser, curve, equaliser and preset files.

    /** The kinds of content browser, each opened from its button. */
    enum class ContentKind { presets, subs, curves, eqs, clicks };

    /** Opens a new browser of that kind (clicks: of that slot) in a call-out box on the editor. */
    void openContentBrowser (ContentKind kind, int slot = 0);
    /** The open browser of a kind (clicks: of that slot), or null. */
    ThudPresetBrowserComponent* getContentBrowser (ContentKind kind, int slot = 0) const;
    /** The browser a weak reference still holds, or null. */
    static ThudPresetBrowserComponent* getOpenBrowser (const juce::Component::SafePointer<juce::Component>& reference);
    /** The area a browser opens on, from its button's bounds and the browser's size. */
    static juce::Rectangle<int> browserFitArea (ContentKind kind, juce::Rectangle<int> buttonBounds, int width, int height);
    /** Where the browser itself goes: the fit area, unless it would leave the window. One that
        would leave it below (above) its button opens on the other side when there is room there;
        what still sticks out moves back inside, 5 pixels from the window's edge. */
    static juce::Rectangle<int> placeBrowser (juce::Rectangle<int> fitArea, juce::Rectangle<int> buttonBounds,
                                              juce::Rectangle<int> editorBounds);

    void presetFileChosen (ThudPresetBrowserComponent*, const juce::File&) override;

    /** The click slot button's right-click menu: "Remove click" (1). */
    static juce::PopupMenu makeClickSlotMenu();
    /** The result of a slot's menu; 1 empties the slot, anything else does nothing. */
    void clickSlotMenuItemChosen (int slot, int result);

    /** "loadClickButton" i: asks for a click file; clickFileChosen hears the answer. */
    void chooseClickFile (int slot);
    /** An empty file (cancelled) does nothing. */
    void clickFileChosen (int slot, const juce::File& file);
    /** The "Load Preset" command: asks for a preset file; importPresetFile hears the answer. */
    void loadPresetFromFile();
    /** Loads a preset chosen anywhere: in place inside the Factory library, else through a copy in
        its "User" folder (an identical copy is used again, a different one never replaced). */
    void importPresetFile (const juce::File& file);
    /** The chooser the editor asks with (tests answer through its launcher). */
    AsyncFileChooser& getFileChooser() noexcept     { return fileChooser; }

    void loadCurvePreset (const juce::File& file);
    void loadEqPreset (const juce::File& file);

    /** Strips trailing "*" and, when anything is left, appends exactly one. */
    static void appendModifiedMarker (juce::TextButton&);
    /** The interface scale a "defaultUIscaleOption" value stands for (1 for unknown values). */
    static float scaleForOption (int option);
    /** (x, y, w, h) times the scale, grown to whole pixels. */
    static juce::Rectangle<int> scaledRect (float x, float y, float w, float h, float scale);

    //==============================================================================
    // Drops, export and user clicks

    /** Before every preset save: each slot's click from outside the Clicks folder is
        copied into its "User/User Clicks" (never replacing a file there) and the slot
        moves to the copy. A slot whose copy cannot be made keeps its file. */
    void collectUserClicks();

    /** Click samples and presets, except files inside the temporary folder (the
        editor's own rendered hits). Only the first dragged file counts. */
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray&, int, int) override   {}
    /** A sample lights the three drop overlays, the one under (x, y) strongest. */
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    /** A preset loads wherever it lands; a sample loads into the highlighted slot. */
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** Renders the hit to a file and shows it; a rendering that gives no file changes nothing. */
    void renderWholeHit();
    /** Asks where to export the rendered hit (through the window's file chooser) and copies it there. */
    void exportRenderedHit();
    const juce::File& getExportFolder() const noexcept  { return exportFolder; }
    SimplePanel& getDropOverlay (int slot) noexcept     { return dropOverlays[slot]; }
    int getHighlightedDropOverlay() const noexcept      { return highlightedDropOverlay; }

    //==============================================================================
    bool applyLayout (const juce::String& skinName, bool hiDpi, float scale);
    /** The pictures loaded by file name, from the skin or, where it lacks one, from "Default". */
    void loadSkinImages (const juce::String& skinName);
    void applyLayoutFonts();
    bool isOnHiDpiDisplay() const;
    bool usesDoubleImages() const noexcept      { return hiDpi || interfaceScale > 1.0f; }

    float getInterfaceScale() const noexcept    { return interfaceScale; }
    const juce::String& getPresetName() const noexcept  { return presetName; }
    const juce::String& getSubName() const noexcept     { return subName; }
    bool getWaveformMask (int k) const noexcept         { return waveformMask[k]; }
    bool isUsingOpenGL() const noexcept                 { return openGLContext.isAttached(); }
    EditorLayout& getEditorLayout() noexcept            { return editorLayout; }
    EditorMenus& getMenus() noexcept                    { return *menus; }
    juce::Label& getRenderMarker() noexcept             { return *renderMarker; }
    ConfirmOverwriteComponent& getConfirmOverwrite() noexcept   { return confirmOverwrite; }
    ThudAboutComp& getAboutBox() noexcept               { return aboutBox; }
    ThudSettingsComponent* getSettingsPanel() noexcept  { return settingsPanel.get(); }
    const juce::File& getPendingSaveTarget() const noexcept     { return pendingSaveTarget; }
    void setPendingSaveTarget (const juce::File& f)     { pendingSaveTarget = f; }

    /** The direct child of that name, or null. */
    juce::Component* findChild (const juce::String& name) const;

private:
    void clickSlotButtonClicked (BrowseClickButton&, bool rightButtonDown) override;
    /** The file-handling part of buttonClicked; false for a button it does not handle. */
    bool fileButtonClicked (juce::Button*);
    void stepClickFile (int slot, int step);
    void stepSubFile (int step);
    /** Hides a save panel; writes and loads a curve or equaliser file chosen in it. */
    void saveContentFile (ThudSavePresetComp&, const juce::File&);
    /** Unregisters from every open browser and closes its box (the editor is going). */
    void closeContentBrowsers();
    void closeContentBrowser (juce::Component::SafePointer<juce::Component>& reference);
    /** A click slot button: the left button opens the slot's browser, the right one its menu. */
    void clickSlotActivated (BrowseClickButton&, bool rightButtonDown);
    juce::Component::SafePointer<juce::Component>* browserReference (ContentKind kind, int slot);
    juce::File getExportFile() override             { return juce::File (lastExportedHit); }

    void showSection (bool render);
    void refreshCurveButton();
    void refreshContentNames();
    void applyPendingFlags();
    void markParameterEdit (PluginParameter*);
    /** Repaints the top-level window the editor sits in (after the editor's size changed). */
    void repaintWindow();
    int curveSlotForEnvelope (const ThudEnvelope*) const;

    //==============================================================================
    juce::SharedResourcePointer<DefaultLookAndFeel> defaultLookAndFeel;
    juce::ComponentAnimator animator;   // slides the news panel
    EditorLayout editorLayout;
    juce::PropertiesFile& settings;
    const int numClicks = numClickLayers;
    Thud2AudioProcessor& processor;
    PluginPresetManager& presetManager;
    const juce::String presetExtension { ".preset" };
    ThudSynth& synth;
    juce::AudioThumbnailCache thumbnailCache { 10 };

    ThudCompressorThresholdLookAndFeel compressorThresholdLookAndFeel;
    ThudLimiterThresholdLookAndFeel limiterThresholdLookAndFeel;
    ThudOutputMeterLookAndFeel outputMeterLookAndFeel;
    ThudPresetsComponentsLookAndFeel presetsLookAndFeel;
    ThudNumberSliderLookAndFeel numberSliderLookAndFeel;
    juce::SharedResourcePointer<juce::TooltipWindow> tooltipWindow;
    ThudAboutComp aboutBox;
    PopupLookAndFeel popupLookAndFeel;

    // member children
    ThudSubOnePeriodDisplay subDisplay;
    ComponentSwitcher waveformPages;
    ImageBasedComponent renderBackground { "renderBackground" };
    ConfirmOverwriteComponent confirmOverwrite;
    juce::TextButton aboutOpeners[2];
    SimplePanel dropOverlays[numClickLayers];
    juce::OpenGLContext openGLContext;
    InfoComponent infoOverlay;

    // controls
    std::unique_ptr<EqComponent> eqComponent;
    std::unique_ptr<StripImageButton> undoButton, redoButton;
    std::unique_ptr<ParamButton> gateButton, keytrackButtons[4], limiterButton;
    std::unique_ptr<ParamSlider> limiterThresholdFader, gainFader, velocityFader;
    std::unique_ptr<StripImageToggle> sourceButtons[numSources];
    std::unique_ptr<ParamButton> muteButtons[4], soloButtons[4], phaseButtons[4];
    std::unique_ptr<ParamSlider> clickPitchKnobs[3], clickLengthKnobs[3], clickStartKnobs[3], clickToneKnobs[3],
                                 clickPanKnobs[3], clickGainFaders[3], subPanKnob, subGainFader;
    std::unique_ptr<BrowseClickButton> clickSlotButtons[3];
    std::unique_ptr<StripImageButton> loadClickButtons[3], previousClickButtons[3], nextClickButtons[3];
    std::unique_ptr<ParamSlider> subPitchKnob, subHarmonicsKnob;
    std::unique_ptr<ParamsMultiSlider> subHarmonicsMultiSlider;
    std::unique_ptr<juce::TextButton> subComboBox;
    std::unique_ptr<StripImageButton> previousSubButton, nextSubButton;
    std::unique_ptr<ParamButton> subHarmonicsLockButton;
    ThudSubWaveDisplay* subWaveDisplay = nullptr;       // the pages are owned by waveformPages
    ClickThumbnail* clickThumbnails[3] {};
    std::unique_ptr<PitchEnvelopeComponent> pitchEnvelopeEditor;
    std::unique_ptr<EnvelopeComponent> ampEnvelopeEditors[4];
    std::unique_ptr<ThudDisplayEnvComp> pitchFrame, ampFrames[4];
    std::unique_ptr<StripImageToggle> waveformButtons[4];
    std::unique_ptr<ParamButton> eqOnOffButton;
    std::unique_ptr<ParamSlider> eqKnobs[4];        // "lowEqKnob" (band 1) .. "highEqKnob" (band 4)
    std::unique_ptr<StripImageButton> eqEditButton;
    std::unique_ptr<ParamSlider> maxPitchSlider, maxTimeSlider;
    std::unique_ptr<ParamButton> distoOnOffButton;
    std::unique_ptr<ParamSlider> distDistKnob, distToneKnob, distMixKnob;
    std::unique_ptr<ParamComboBox> distoTypeComboBox;
    std::unique_ptr<ParamButton> distSubButton, distClicksButton;
    std::unique_ptr<ParamSlider> driveAmountKnob;
    std::unique_ptr<StripImageToggle> showCompressorSectionButton, showRenderSectionButton;
    std::unique_ptr<juce::Label> renderMarker;
    std::unique_ptr<ParamButton> compressorOnOffButton;
    std::unique_ptr<juce::ImageComponent> compressorBackground;
    std::unique_ptr<ParamSlider> compressorThresholdFader, compressorKnobs[4];
    std::unique_ptr<ParamSlider> rendererKeySlider, rendererVelocitySlider;
    std::unique_ptr<StripImageButton> renderGenerateButton, renderExportButton;
    std::unique_ptr<PeakMeterComponent> compressorMeters[2], masterMeters[2];
    std::unique_ptr<ThudLimiterMeterComponent> limiterMeter;
    std::unique_ptr<ThudCompressorMeterComponent> compressorReductionMeter;
    std::unique_ptr<PeakMeterComponent> layerMeters[4];
    std::unique_ptr<StripImageToggle> snapButton, tagsButton;
    std::unique_ptr<StripImageButton> resetEqCurveButton;
    std::unique_ptr<juce::ImageComponent> curvePresetTitle, eqPresetTitle;
    std::unique_ptr<juce::TextButton> curvePresetCombobox, eqPresetCombobox;
    std::unique_ptr<StripImageButton> saveCurveButton, saveEqButton;
    std::unique_ptr<ThudSavePresetComp> saveCurvePanel, saveEqPanel, savePresetPanel;
    std::unique_ptr<ParamButton> portaSlideButton;
    std::unique_ptr<ParamSlider> portaTimeKnob;
    std::unique_ptr<juce::TextButton> presetComboBox;
    std::unique_ptr<StripImageButton> resetButton;
    std::unique_ptr<StripImageButton> previousPresetButton, nextPresetButton;
    std::unique_ptr<StripImageButton> savePresetButton, saveAsPresetButton, settingsButton, helpButton, mainMenuButton;
    std::unique_ptr<ThudWholeWaveformDisplay> wholeWaveformDisplay;
    std::unique_ptr<ThudSettingsComponent> settingsPanel;

    // news and updates
    std::unique_ptr<NewsFeedDownloader> newsDownloader;
    std::unique_ptr<StripImageButton> newsFeedButton, newsFeedClearedButton;
    NewsFeedComponent newsPanel;
    std::unique_ptr<UpdateChecker> updateChecker;
    std::unique_ptr<StripImageButton> updateStillAvailableButton;
    UpdateComponent updatePopup;
    NewsReadState newsReadState;
    UpdateOffer updateOffer;
    bool newsPanelShown = false, unseenNews = false;
    int newsBlinkCounter = 0;

    juce::StringArray clickPaths;
    juce::String subName { "Sine" };
    PluginParameter* subParameters[16] {};
    bool waveformMask[4] {};
    PluginParameter* eqParameters[16] {};
    juce::String presetName;
    juce::File pendingSaveTarget;
    juce::String lastExportedHit;
    juce::File exportFolder { juce::File::getSpecialLocation (juce::File::userDocumentsDirectory) };
    std::unique_ptr<EditorMenus> menus;
    juce::Component::SafePointer<juce::Component> presetsBrowser, clicksBrowsers[numClickLayers],
                                                  subsBrowser, curvesBrowser, eqsBrowser;
    AsyncFileChooser fileChooser;
    juce::PopupMenu mainMenu;
    juce::UndoManager& undoManager;
    int highlightedDropOverlay = -1;
    bool hiDpi = false;
    float interfaceScale = 1.0f;

    // set from any thread, applied by the timer on the message thread
    std::atomic<bool> pendingRenderMarker { false }, pendingPresetModified { false },
                      pendingEqModified { false }, pendingSubModified { false }, pendingRestore { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Thud2Editor)
};
