#pragma once

#include "GUI/editor/BrowseClickButton.h"
#include "GUI/editor/ContentFileHandler.h"
#include "GUI/editor/DefaultLookAndFeel.h"
#include "GUI/editor/EqComponent.h"
#include "GUI/editor/OnlineController.h"
#include "GUI/editor/OverlayManager.h"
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
#include "processor/Thud2AudioProcessor.h"

/**
    The controls of the main window: every knob, fader, button, meter, display
    and envelope frame, each named by its skin key and bound to its parameter
    (found in the processor's typed parameter table). They are made as children
    of the editor in the order that stacks them, with the rooms' components
    (the panels, the news, the drop overlays) added at their places in between;
    the skin's layout finds them by name.

    The editor hears every button that acts on a click, and owns the behaviour;
    this holds the controls and the look-and-feels only they use.

    Threads: message thread only.
*/
struct MainControls
{
    static constexpr int numClickLayers = 3;
    static constexpr int numSources = 5;
    static constexpr int sourceRadioGroup = 222, sectionRadioGroup = 444;

    /** The rooms whose components are stacked among the controls. */
    struct Rooms
    {
        OverlayManager& overlays;
        OnlineController& online;
        ContentFileHandler& files;
    };

    /** Builds every control on the editor; buttonListener hears the buttons, slotOwner the click slot buttons. */
    MainControls (juce::Component& editor, juce::Button::Listener& buttonListener, BrowseClickButton::Owner& slotOwner,
                  Thud2AudioProcessor& processor, Rooms rooms);
    ~MainControls();

    /** A click slot button's text: the file name, or "-- No Click --" for an empty slot;
        a file that is not there (a preset's click this machine lacks) reads "Missing: " and its name. */
    static juce::String clickLabel (const juce::String& path);
    /** Gives a slot button its click's text, and as its tooltip the path of a missing file. */
    static void showClickFile (juce::Button& slotButton, const juce::String& path);
    /** The text with a "*" when modified (an empty text stays empty). */
    static juce::String withMarker (const juce::String& text, bool modified);

    juce::Component& editor;
    juce::Button::Listener& listener;
    BrowseClickButton::Owner& slotOwner;
    Thud2AudioProcessor& processor;
    const ProductParameters& params;
    juce::UndoManager* undoManager;
    Rooms rooms;

    juce::SharedResourcePointer<DefaultLookAndFeel> defaultLookAndFeel;
    ThudCompressorThresholdLookAndFeel compressorThresholdLookAndFeel;
    ThudLimiterThresholdLookAndFeel limiterThresholdLookAndFeel;
    ThudOutputMeterLookAndFeel outputMeterLookAndFeel;
    ThudNumberSliderLookAndFeel numberSliderLookAndFeel;
    juce::AudioThumbnailCache thumbnailCache { 10 };

    ThudSubOnePeriodDisplay subDisplay;
    ComponentSwitcher waveformPages;
    ImageBasedComponent renderBackground { "renderBackground" };
    juce::TextButton aboutOpeners[2];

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
    ThudSubWaveDisplay* subWaveDisplay = nullptr;   // the pages are owned by waveformPages
    ClickThumbnail* clickThumbnails[3] {};
    std::unique_ptr<PitchEnvelopeComponent> pitchEnvelopeEditor;
    std::unique_ptr<EnvelopeComponent> ampEnvelopeEditors[4];
    std::unique_ptr<ThudDisplayEnvComp> pitchFrame, ampFrames[4];
    std::unique_ptr<StripImageToggle> waveformButtons[4];
    std::unique_ptr<ParamButton> eqOnOffButton;
    std::unique_ptr<ParamSlider> eqKnobs[4];   // "lowEqKnob" (band 1) .. "highEqKnob" (band 4)
    std::unique_ptr<StripImageButton> eqEditButton;
    std::unique_ptr<ParamSlider> maxPitchSlider, maxTimeSlider;
    // The readouts' slots, pictures of the skin that hide with the readouts.
    std::unique_ptr<juce::ImageComponent> maxPitchSliderBackground, maxTimeSliderBackground;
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
    std::unique_ptr<ParamButton> portaSlideButton;
    std::unique_ptr<ParamSlider> portaTimeKnob;
    std::unique_ptr<juce::TextButton> presetComboBox;
    std::unique_ptr<StripImageButton> resetButton;
    std::unique_ptr<StripImageButton> previousPresetButton, nextPresetButton;
    std::unique_ptr<StripImageButton> savePresetButton, saveAsPresetButton, settingsButton, helpButton, mainMenuButton;
    std::unique_ptr<ThudWholeWaveformDisplay> wholeWaveformDisplay;

private:
    // the parts of construction, in the order the children are added
    void createTopControls();
    void createLayerControls();
    void createSubControls();
    void createEnvelopeFrames();
    void createEqAndDistortionControls();
    void createCompressorAndRenderControls();
    void createMetersAndContentButtons();
    void createPresetBar();
    void addLastChildren();

    StripImageButton* addStripButton (std::unique_ptr<StripImageButton>& button, const juce::String& name, bool overFrames);
    void addToggle (std::unique_ptr<StripImageToggle>& toggle, const juce::String& name, int radioGroup);
    void addParamButton (std::unique_ptr<ParamButton>& button, const juce::String& name, PluginParameter& parameter,
                         bool listens, bool inverted = false);
    void addFader (std::unique_ptr<ParamSlider>& fader, const juce::String& name, PluginParameter& parameter, double step,
                   juce::Slider::SliderStyle style);
    void addKnob (std::unique_ptr<ParamSlider>& knob, const juce::String& name, PluginParameter& parameter, double step);
    PeakMeterComponent* addMeter (std::unique_ptr<PeakMeterComponent>& meter, const juce::String& name,
                                  Thud2AudioProcessor::CaptureIndex capture, bool visible);
    juce::TextButton& addContentButton (std::unique_ptr<juce::TextButton>& button, const juce::String& name);

    JUCE_DECLARE_NON_COPYABLE (MainControls)
};
