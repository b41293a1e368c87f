#pragma once

#include "GUI/editor/AsyncFileChooser.h"
#include "GUI/editor/FileChooserLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/**
    The Standalone app's "Save current state..." and "Load a saved state...": the
    whole plug-in state (what a host would keep) written to or read from a state
    file, chosen in the window's file dialogs (AsyncFileChooser: the desktop's own,
    else the product's at the interface scale).

    Both start at the state file used last (in the app's settings under
    "lastStateFile"), else in the Documents folder; a folder that is gone gives
    the nearest one that exists. Only state files are offered. A save without the
    extension gets it, and never over another file unasked; a file that is not a
    state of this plug-in is refused and nothing changes. Every refusal is told
    through tell (the window's message box).

    Threads: message thread only. The processor and settings must outlive it.
*/
class StateFileDialogs
{
public:
    StateFileDialogs (juce::AudioProcessor& processor, juce::PropertySet* settings, std::function<void (const juce::String&)> tell);

    static constexpr const char* extension = ".thudstate";
    /** State files hold a few embedded samples at most: anything far larger is not one. */
    static constexpr size_t maxStateBytes = 64 * 1024 * 1024;

    void save();
    void load();

    /** The chooser both use (tests replace its dialog). */
    AsyncFileChooser& getChooser() noexcept { return chooser; }
    void setInterfaceScale (float scale) noexcept { chooser.setInterfaceScale (scale); }

    /** Writes the processor's state; false (and a message) when it cannot. */
    bool saveTo (const juce::File& chosen);
    /** Reads a state file into the processor; false (and a message, nothing changed) when it is not one. */
    bool loadFrom (const juce::File& file);

private:
    juce::File lastFile() const;
    void remember (const juce::File& file);

    juce::AudioProcessor& processor;
    juce::PropertySet* settings;
    std::function<void (const juce::String&)> tell;
    FileChooserLookAndFeel lookAndFeel;
    AsyncFileChooser chooser { &lookAndFeel };

    JUCE_DECLARE_NON_COPYABLE (StateFileDialogs)
};
