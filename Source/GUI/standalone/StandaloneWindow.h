#pragma once

#include "GUI/standalone/AudioDeviceKeeper.h"
#include "GUI/standalone/StateFileDialogs.h"

// JUCE's Standalone window and the holder of its processor and audio devices, as
// JUCE's own app uses them. This header is compiled into the Standalone app alone.
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

/**
    The Standalone app's window: JUCE's, with the editor inside and its
    Options menu, where

    - the audio device is kept playing (AudioDeviceKeeper): the title bar says
      what plays or why nothing does, and the editor's message box says when the
      device stops and when it plays again;
    - "Audio/MIDI Settings..." shows AudioSettingsPanel (which says where notes
      come from when there is no MIDI input) and holds the keeper back while it
      is open;
    - "Save current state..." and "Load a saved state..." go through the window's
      file dialogs, filtered to state files (StateFileDialogs).

    Threads: message thread only.
*/
class StandaloneWindow : public juce::StandaloneFilterWindow
{
public:
    explicit StandaloneWindow (juce::PropertySet* settings);
    ~StandaloneWindow() override;

    AudioDeviceKeeper& getKeeper() noexcept { return *keeper; }

private:
    enum MenuItem
    {
        audioSettings = 1,
        saveState,
        loadState,
        resetState
    };

    // The Options button's menu (JUCE's window listens to its button itself).
    void buttonClicked (juce::Button*) override;
    void menuItemChosen (int item);
    void showAudioSettings();
    void deviceStateChanged (AudioDeviceKeeper::State previous, AudioDeviceKeeper::State now);
    void showTitle();
    void tell (const juce::String& text);
    void makeStateFiles();

    std::unique_ptr<AudioDeviceKeeper> keeper;
    std::unique_ptr<StateFileDialogs> stateFiles;
    bool toldStopped = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneWindow)
};
