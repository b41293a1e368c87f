#pragma once

#include "engine/MessageThreadPoller.h"
#include "parameters/PluginParameter.h"

#include <atomic>

class PluginPresetManager;

/**
    Marks the current preset modified when one of the sound's parameters is
    changed by the user or the host (a control of the window, automation, a
    host's own controls, a MIDI-learned controller, undo), whether or not a
    window is open. What a load sets (a preset, a host state) is the preset
    itself: changes made while a ScopedLoad lives mark nothing.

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
    /** Listens to every parameter given, until destroyed (they must outlive it). */
    PresetEditWatcher (PluginPresetManager& manager, const juce::Array<PluginParameter*>& parameters);
    ~PresetEditWatcher() override;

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

    PluginPresetManager& manager;
    juce::Array<PluginParameter*> parameters;
    std::atomic<int> loadsInProgress { 0 };
    std::atomic<bool> listenersOwed { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetEditWatcher)
};
