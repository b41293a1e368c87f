#pragma once

#include "GUI/editor/ContentBrowsers.h"
#include "GUI/editor/ContentFileHandler.h"
#include "GUI/editor/DefaultLookAndFeel.h"
#include "GUI/editor/DesktopWindowRepainter.h"
#include "GUI/editor/EditorLayout.h"
#include "GUI/editor/EditorMenus.h"
#include "GUI/editor/MainControls.h"
#include "GUI/editor/MidiLearnMarker.h"
#include "GUI/editor/OnlineController.h"
#include "GUI/editor/OverlayManager.h"
#include "GUI/editor/SkinLayout.h"
#include "GUI/editor/ThudPresetBrowserComponent.h"
#include "GUI/editor/ThudPresetsComponentsLookAndFeel.h"
#include "GUI/online/PopupLookAndFeel.h"
#include "presets/PluginPresetManager.h"
#include "processor/Thud2AudioProcessor.h"

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <optional>

/**
    The plug-in window. It answers its controls, applies the skin and the
    interface scale from the settings file and keeps the top bar, the content
    buttons and the envelope frames in step with the processor from a 40 ms
    timer. Its parts: the controls themselves, made and stacked in their order
    (MainControls), the panels over the window (OverlayManager), news and
    updates (OnlineController), content files, drops and the rendered hit
    (ContentFileHandler) and the content browsers (ContentBrowsers).

    Threads: constructed, used and deleted on the message thread. The model
    callbacks may arrive on other threads: parameterValueChanged (host and audio
    threads), stateRestored (host threads) and modifiedChanged (the preset
    loader). Away from the message thread they only set atomic flags that the
    timer applies; they never post a message.
*/
class Thud2Editor : public juce::AudioProcessorEditor,
                    public juce::Button::Listener,
                    public Thud2AudioProcessor::Listener,
                    public ThudEnvelope::Listener,
                    public PluginPresetManager::Listener,
                    private juce::Timer,
                    public PluginParameter::Listener,
                    public juce::FileDragAndDropTarget,
                    public juce::ChangeListener,
                    public BrowseClickButton::Owner,
                    private ContentFileHandler::Window
{
public:
    static constexpr int numClickLayers = MainControls::numClickLayers;
    static constexpr int numSources = MainControls::numSources;
    static constexpr int sourceRadioGroup = MainControls::sourceRadioGroup, sectionRadioGroup = MainControls::sectionRadioGroup;
    /** The size at scale 1 when no skin can be read (the Default skin's background size). */
    static constexpr int designWidth = SkinLimits::designWidth, designHeight = SkinLimits::designHeight;

    explicit Thud2Editor (Thud2AudioProcessor& processor);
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
    /** Puts the render marker ("*": the rendered hit is out of date) beside the RENDER tab. */
    void placeRenderMarker();
    /** The first shown control whose MIDI-learn target is this one, or null. */
    juce::Component* findMidiLearnControl (const juce::String& targetId) const;
    MidiLearnMarker& getMidiLearnMarker() noexcept { return midiLearnMarker; }

    void buttonClicked (juce::Button*) override;
    void timerCallback() override;
    /** The settings file changed: the skin and the interface scale are applied again. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void stateRestored() override;
    void envelopeChanged (ThudEnvelope*) override;
    void envelopeLoaded (ThudEnvelope*) override;
    void presetFileChanged (PluginPresetManager*, const juce::File&) override;
    void modifiedChanged (PluginPresetManager*, bool modified) override;
    void parameterValueChanged (PluginParameter*, double realValue, double normalisedValue) override;

    //==============================================================================
    OverlayManager& getOverlays() noexcept { return overlays; }
    OnlineController& getOnline() noexcept { return online; }
    ContentFileHandler& getContentFiles() noexcept { return files; }
    ContentBrowsers& getContentBrowsers() noexcept { return browsers; }

    int getSelectedSource() const override;
    ThudEnvelope* getSelectedEnvelope() const override;
    void sourceChanged (juce::Button*);
    void updateWaveformMask();

    using ContentKind = ContentBrowsers::Kind;
    /** Opens a new browser of that kind (clicks: of that slot) at its button. */
    void openContentBrowser (ContentKind kind, int slot = 0);
    /** The open browser of a kind (clicks: of that slot), or null. */
    ThudPresetBrowserComponent* getContentBrowser (ContentKind kind, int slot = 0) const { return browsers.get (kind, slot); }

    /** Strips trailing "*" and, when anything is left, appends exactly one. */
    static void appendModifiedMarker (juce::TextButton&);
    /** (x, y, w, h) times the scale, grown to whole pixels. */
    static juce::Rectangle<int> scaledRect (float x, float y, float w, float h, float scale);

    //==============================================================================
    // Drops go to the content-file handler.
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray&, int, int) override {}
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    //==============================================================================
    bool applyLayout (const juce::String& skinName, bool hiDpi, float scale);
    /** Moves the Standalone app's window back onto its screen's user area when it runs off it. */
    void keepWindowOnScreen();
    /** The pictures loaded by file name, from the skin or, where it lacks one, from "Default". */
    void loadSkinImages (const juce::String& skinName);
    void applyLayoutFonts();
    bool isOnHiDpiDisplay() const;
    bool usesDoubleImages() const noexcept { return hiDpi || interfaceScale > 1.0f; }

    /** The interface scale shown: the settings' choice where it fits the screen, else the
        largest offered size that does (InterfaceSizes). */
    float getInterfaceScale() const noexcept { return interfaceScale; }
    const juce::String& getPresetName() const noexcept { return presetName; }
    const juce::String& getSubName() const noexcept { return files.getSubName(); }
    bool getWaveformMask (int k) const noexcept { return waveformMask[k]; }
    bool isUsingOpenGL() const noexcept { return openGLContext.isAttached(); }
    EditorLayout& getEditorLayout() noexcept { return editorLayout; }
    EditorMenus& getMenus() noexcept { return *menus; }
    juce::Label& getRenderMarker() noexcept { return *controls.renderMarker; }

    /** The direct child of that name, or null. */
    juce::Component* findChild (const juce::String& name) const;

private:
    void clickSlotButtonClicked (BrowseClickButton&, bool rightButtonDown) override;
    /** The buttons of the content files; false for a button they do not own. */
    bool fileButtonClicked (juce::Button*);
    bool overlayButtonClicked (juce::Button*);
    void resetEqOrCurve();

    void contentFilesChanged (ContentKind kind) override;
    void hitRendered (const juce::File& hit) override;
    void hitRendering (bool rendering) override;

    void showSection (bool render);
    void refreshCurveButton();
    void refreshClickButtons();
    void refreshSubButton();
    void refreshEqButton();
    /** The click and sub buttons from the processor's files (after a restored state). */
    void refreshContentNames();
    void applyPendingFlags();
    void updateFrames();
    void updateEqKnobs();
    void markParameterEdit (PluginParameter*);
    void applySettings();
    /** Repaints the top-level window the editor sits in (after the editor's size changed). */
    void repaintWindow();
    int curveSlotForEnvelope (const ThudEnvelope*) const;
    bool isEqParameter (const PluginParameter*) const;
    bool isSubParameter (const PluginParameter*) const;
    /** The equaliser's and the sub's values as their files (or the preset) left them, for
        the marks to follow whether they still differ; none when not known (a host's restore,
        a mark the preset kept). */
    void rememberLoadedEqAndSub();
    /** The equaliser's or the sub's mark after one of its parameters changed. */
    void followEqMark();
    void followSubMark();

    //==============================================================================
    juce::SharedResourcePointer<DefaultLookAndFeel> defaultLookAndFeel;
    EditorLayout editorLayout;
    juce::PropertiesFile& settings;
    Thud2AudioProcessor& thudProcessor;
    const ProductParameters& params;
    PluginPresetManager& presetManager;
    ThudSynth& synth;
    juce::UndoManager& undoManager;

    ThudPresetsComponentsLookAndFeel presetsLookAndFeel;
    juce::SharedResourcePointer<juce::TooltipWindow> tooltipWindow;
    PopupLookAndFeel popupLookAndFeel;

    // the rooms
    OverlayManager overlays;
    OnlineController online;
    ContentFileHandler files;
    ContentBrowsers browsers;

    MainControls controls;
    MidiLearnMarker midiLearnMarker;
    DesktopWindowRepainter windowRepainter;
    juce::OpenGLContext openGLContext;

    PluginParameter* subParameters[16] {};
    bool waveformMask[4] {};
    PluginParameter* eqParameters[16] {};
    std::optional<std::array<float, 16>> eqAsLoaded, subAsLoaded;
    juce::String presetName;
    std::unique_ptr<EditorMenus> menus;
    juce::PopupMenu mainMenu;
    bool hiDpi = false;
    float chosenScale = 1.0f;      // the settings' interface size
    float interfaceScale = 1.0f;   // the one shown: the chosen size, or the largest that fits the screen

    // set from any thread, applied by the timer on the message thread
    std::atomic<bool> pendingRenderMarker { false }, pendingPresetModified { false },
        pendingEqModified { false }, pendingSubModified { false }, pendingRestore { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Thud2Editor)
};
