#pragma once

#include "GUI/editor/ConfirmOverwriteComponent.h"
#include "GUI/editor/EditorLayout.h"
#include "GUI/editor/InfoComponent.h"
#include "GUI/editor/ThudAboutComp.h"
#include "GUI/editor/ThudSavePresetComp.h"
#include "GUI/editor/ThudSettingsComponent.h"

class Thud2AudioProcessor;

/**
    The panels that open over the editor: the about box, the settings panel,
    the three save panels (preset, curve, equaliser), the question before a
    preset is saved over and the information box. It owns them and shows one
    at a time; the editor adds them as its children, in its own order, and
    places them through layOut().

    A panel shown takes the keyboard focus; Escape closes it (the save panels
    and the question answer their keys themselves: Escape cancels, Return
    confirms), and Return closes the about box and the information box too.
    Each panel closes itself (its buttons, a click, its keys); the editor
    closes the settings panel on any other button and the about box on any
    click.

    Threads: message thread only.
*/
class OverlayManager : private juce::KeyListener
{
public:
    OverlayManager (Thud2AudioProcessor& processor, EditorLayout& layout, juce::LookAndFeel& savePanelLookAndFeel);
    ~OverlayManager() override;

    ThudAboutComp& getAboutBox() noexcept { return aboutBox; }
    ThudSettingsComponent& getSettingsPanel() noexcept { return *settingsPanel; }
    ThudSavePresetComp& getSavePresetPanel() noexcept { return *savePresetPanel; }
    ThudSavePresetComp& getSaveCurvePanel() noexcept { return *saveCurvePanel; }
    ThudSavePresetComp& getSaveEqPanel() noexcept { return *saveEqPanel; }
    ConfirmOverwriteComponent& getConfirmOverwrite() noexcept { return confirmOverwrite; }
    InfoComponent& getInfoBox() noexcept { return infoBox; }

    /** Hides every other panel and brings this one to the front, visible, with the keyboard focus
        (the information box only when its window has the focus already). */
    void show (juce::Component& overlay);
    /** Shows the information box with this message: what the window tells the user
        about an action that did nothing else they could see. */
    void showMessage (const juce::String& text);
    /** The settings button: opens the panel when it is closed, closes it when it is open. */
    void toggleSettings();
    void hideSettings();
    /** Hides the about box; false when it was not showing. */
    bool hideAboutBox();

    /** The panels that cover the window get width x height, the settings panel its own area. */
    void layOut (int width, int height, juce::Rectangle<int> settingsArea);

private:
    juce::Array<juce::Component*> getOverlays();
    bool keyPressed (const juce::KeyPress&, juce::Component* originatingComponent) override;

    ThudAboutComp aboutBox;
    ConfirmOverwriteComponent confirmOverwrite;
    InfoComponent infoBox;
    std::unique_ptr<ThudSavePresetComp> saveCurvePanel, saveEqPanel, savePresetPanel;
    std::unique_ptr<ThudSettingsComponent> settingsPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverlayManager)
};
