#pragma once

#include "engine/MessageThreadPoller.h"
#include "parameters/PluginParameter.h"

#include <atomic>
#include <functional>
#include <vector>

class PluginPresetManager;

/**
    Marks the current preset modified when one of the sound's parameters is
    changed by the user or the host (a control of the window, automation, a
    host's own controls, a MIDI-learned controller, undo), whether or not a
    window is open. What a load sets (a preset, a host state) is the preset
    itself: changes made while a ScopedLoad lives mark nothing.

    The mark says the sound differs from the preset file: once a load or a
    save has made the sound the file's own (rememberFileSound), a change that
    brings every parameter and the other parts of the sound (the click files)
    back to it, an undo to the loaded state, clears the mark again. After a
    host's restore the file's sound is not known (forgetFileSound): the mark
    then stays until the next load or save.

    Threads: a parameter's listeners run on the thread that set the value.
    On the message thread the manager's listeners hear of the change at once;
    on any other thread (the audio thread for MIDI learn, a host thread for
    automation) only the manager's atomic flag is set, which a host asking for
    the state right after the change already finds, and the manager's
    listeners hear of it on the message thread within
    MessageThreadPoller::intervalMs. No allocation, no lock, no message there.
*/
class PresetEditWatcher : private PluginParameter::Listener,
                          private MessageThreadPoller::Client
{
public:
    /** The parts of the sound that are no parameter, as text (the click files). */
    using OtherSound = std::function<juce::StringArray()>;

    /** Listens to every parameter given, until destroyed (they must outlive it). */
    PresetEditWatcher (PluginPresetManager& manager, const juce::Array<PluginParameter*>& parameters,
                       OtherSound otherSound = {});
    ~PresetEditWatcher() override;

    /** The sound now is the current preset file's (a load or a save of it has just finished).
        The message thread, or a thread holding its lock. */
    void rememberFileSound();
    /** No file's sound is known. Any thread but the audio thread. */
    void forgetFileSound();
    /** A part of the sound that is no parameter changed (a click file): marks the preset, or
        clears the mark when the sound is the file's again. Message thread. */
    void otherSoundChanged();
    /** Whether the sound is the one the last load or save left. Message thread. */
    bool soundIsFileSound() const;

    /** While one lives, parameter changes on any thread are part of a load. A null
        watcher makes it do nothing. Nests. */
    class ScopedLoad
    {
    public:
        explicit ScopedLoad (PresetEditWatcher* watcher) noexcept;
        ~ScopedLoad();

    private:
        PresetEditWatcher* watcher;

        JUCE_DECLARE_NON_COPYABLE (ScopedLoad)
    };

    /** True while a ScopedLoad lives. Any thread. */
    bool isLoading() const noexcept { return loadsInProgress.load() > 0; }

private:
    void parameterValueChanged (PluginParameter*, double realValue, double normalisedValue) override;
    void deliverPendingNotifications() override;

    void markFromSound();

    PluginPresetManager& manager;
    juce::Array<PluginParameter*> parameters;
    OtherSound otherSound;

    juce::CriticalSection fileSoundLock;   // the message thread reads, a loading or host thread writes
    bool fileSoundKnown = false;
    std::vector<float> fileValues;
    juce::StringArray fileOtherSound;
    std::atomic<int> loadsInProgress { 0 };
    std::atomic<bool> listenersOwed { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetEditWatcher)
};
