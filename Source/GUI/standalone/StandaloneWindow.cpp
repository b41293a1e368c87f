/*
 * Builds the Standalone window on JUCE's StandaloneFilterWindow and adds an audio device keeper,
 * state file dialogs and its own Options menu. When the keeper's state changes, the title is
 * updated and a message goes through tell, either to the editor's overlay or to an alert box. The
 * state file dialogs hold the processor by reference, so on reset they are destroyed before the
 * processor is replaced and made again after. Opening the audio settings pauses the keeper until
 * the panel's onClose resumes it.
 */
#include "GUI/standalone/StandaloneWindow.h"

#include "GUI/editor/Thud2Editor.h"
#include "GUI/standalone/AudioSettingsPanel.h"

#include "ProductIdentity.h"

// The false argument leaves the settings owned by the app's ApplicationProperties, not by the
// window.
StandaloneWindow::StandaloneWindow (juce::PropertySet* settings)
    : juce::StandaloneFilterWindow (ProductIdentity::name,
                                    juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                    settings, false)
{
    makeStateFiles();

    // The base window has already made the plug-in holder and device manager that the keeper uses.
    keeper = std::make_unique<AudioDeviceKeeper> (getDeviceManager(), pluginHolder->getNumOutputChannels());
    keeper->onChange = [this] (auto previous, auto now) { deviceStateChanged (previous, now); };
    keeper->start();
    // showTitle reads the keeper, so it runs only once the keeper exists.
    showTitle();
}

StandaloneWindow::~StandaloneWindow()
{
    // Both go before the base window's members, which they refer to; the keeper goes first, so its
    // checks stop before the dialogs go.
    keeper = nullptr;
    stateFiles = nullptr;
}

void StandaloneWindow::makeStateFiles()
{
    stateFiles = std::make_unique<StateFileDialogs> (*getAudioProcessor(), pluginHolder->settings.get(),
                                                     [this] (const juce::String& text) { tell (text); });
}

void StandaloneWindow::buttonClicked (juce::Button*)
{
    juce::PopupMenu menu;
    menu.addItem (audioSettings, "Audio/MIDI Settings...");
    menu.addSeparator();
    menu.addItem (saveState, "Save current state...");
    menu.addItem (loadState, "Load a saved state...");
    menu.addSeparator();
    menu.addItem (resetState, "Reset to default state");

    // The menu answers later, so a SafePointer drops the choice if the window has been deleted by
    // then.
    menu.showMenuAsync (juce::PopupMenu::Options(), [safeThis = juce::Component::SafePointer<StandaloneWindow> (this)] (int item) {
        if (safeThis != nullptr)
            safeThis->menuItemChosen (item);
    });
}

void StandaloneWindow::menuItemChosen (int item)
{
    const auto scale = [this] {
        // With no active editor, or one of another class, the dialogs use a scale of 1.
        auto* editor = dynamic_cast<Thud2Editor*> (getAudioProcessor()->getActiveEditor());
        return editor != nullptr ? editor->getInterfaceScale() : 1.0f;
    };

    switch (item)
    {
        case audioSettings:
            showAudioSettings();
            break;
        case saveState:
            // The scale is read when the dialog opens, so a change to the editor's zoom since the
            // last dialog is followed.
            stateFiles->setInterfaceScale (scale());
            stateFiles->save();
            break;
        case loadState:
            stateFiles->setInterfaceScale (scale());
            stateFiles->load();
            break;
        case resetState:
            // A new processor: the dialogs that refer to the old one go first.
            stateFiles = nullptr;
            resetToDefaultState();
            makeStateFiles();
            break;
        default:
            break;
    }
}

void StandaloneWindow::showAudioSettings()
{
    auto& manager = getDeviceManager();

    // Each type's devices as they are now (a JACK server started since the last look),
    // so that choosing the type or the device once is enough.
    for (auto* type : manager.getAvailableDeviceTypes())
        type->scanForDevices();

    auto panel = std::make_unique<AudioSettingsPanel> (manager, pluginHolder->getNumOutputChannels());
    // A starting size only: fitToSelector then sets the height to the selector's plus the note's.
    panel->setSize (500, 550);
    panel->fitToSelector();

    // Paused before the dialog opens; the panel's destructor calls onClose, which resumes the
    // keeper, but only if the window is still alive.
    keeper->setPaused (true);
    panel->onClose = [safeThis = juce::Component::SafePointer<StandaloneWindow> (this)] {
        if (safeThis != nullptr)
            safeThis->keeper->setPaused (false);
    };

    juce::DialogWindow::LaunchOptions options;
    options.dialogBackgroundColour = panel->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    // The dialog takes ownership of the panel, and destroying the panel ends the pause.
    options.content.setOwned (panel.release());
    options.dialogTitle = "Audio/MIDI Settings";
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.launchAsync();
}

void StandaloneWindow::deviceStateChanged (AudioDeviceKeeper::State previous, AudioDeviceKeeper::State now)
{
    using State = AudioDeviceKeeper::State;
    showTitle();

    // Playing to stopped or none tells the user the device is gone. A later change to playing
    // reports the return only after that message, so the first start says nothing.
    if (previous == State::playing)
    {
        tell ("Audio stopped: " + keeper->getDeviceDescription() + " is gone. It plays again by itself when the "
                                                                   "device is back; Options > Audio/MIDI Settings chooses another.");
        toldStopped = true;
    }
    else if (now == State::playing && toldStopped)
    {
        tell ("Audio plays again through " + keeper->getDeviceDescription() + ".");
        toldStopped = false;
    }
}

void StandaloneWindow::showTitle()
{
    const auto state = keeper->describe();
    // For example "<name> - <description>", or the bare name while the description is empty.
    setName (juce::String (ProductIdentity::name) + (state.isEmpty() ? juce::String() : juce::String (" - ") + state));
}

void StandaloneWindow::tell (const juce::String& text)
{
    // Falls back to an async alert box while no editor of this class is showing.
    if (auto* editor = dynamic_cast<Thud2Editor*> (getAudioProcessor()->getActiveEditor()))
        editor->getOverlays().showMessage (text);
    else
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, ProductIdentity::name, text);
}
