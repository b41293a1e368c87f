#pragma once

#include "parameters/MidiControllable.h"
#include "engine/MessageThreadPoller.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <atomic>
#include <bitset>
#include <memory>
#include <vector>

class PluginProcessor;

/**
    Binds MIDI controller numbers to targets: host parameters (by identifier)
    and registered MidiControllable objects (by name).

    One controller drives any number of targets. Learning binds the target to
    the next controller message and moves it off every controller it was on;
    a map loaded from the settings or imported from a file may bind a target
    to several controllers.

    Threads: processMidi() runs on the audio thread and never allocates,
    blocks or posts a message (a learned controller is saved and announced
    through the shared message-thread poller); a controller message that finds the map busy on another thread
    is kept, in order, for the next block. Everything else runs on the
    message thread. The pending learn is an atomic index into the targets,
    the bindings are guarded by one lock.
    Changes reach the settings key "midiMap" through an asynchronous update;
    only the controllers this object changed are written there, so instances
    sharing the settings file keep each other's bindings.
*/
class ThudMidiLearn : public juce::ChangeBroadcaster,
                      public juce::AsyncUpdater,
                      private MessageThreadPoller::Client
{
public:
    static constexpr int numControllers = 128;

    /** Collects the identifiers of every host parameter of the processor, in host order. */
    explicit ThudMidiLearn (PluginProcessor& processor);

    /** Writes a change not saved yet to the settings. */
    ~ThudMidiLearn() override;

    //==============================================================================
    /** Registers a named target; not owned. Call before any audio is processed. */
    void addControllable (MidiControllable* controllable);

    /** The first registered controllable of that name, or null. */
    MidiControllable* findControllable (const juce::String& name) const;

    //==============================================================================
    /** The next controller message binds this target (replacing a pending one).
        Returns false, and changes nothing, for an unknown target. */
    bool startLearning (const juce::String& target);

    /** The target the next controller message binds, or an empty text when none is waiting. */
    juce::String getLearningTarget() const;

    /** The next controller message binds nothing (as before startLearning). */
    void cancelLearning() noexcept { learningIndex = -1; }

    /** Binds the target to the controller and moves it off every other one.
        Waits for the map's lock, so the audio thread learns through processMidi() instead. */
    void assignController (const juce::String& target, int controller);

    /** Unbinds the target from every controller. */
    void removeTarget (const juce::String& target);

    /** The lowest controller bound to the target, or -1. */
    int getControllerForTarget (const juce::String& target) const;

    //==============================================================================
    /** Audio thread: completes a pending learn or drives the bound targets with
        every control change, on any channel. The buffer is left as it is. */
    void processMidi (const juce::MidiBuffer& midi);

    /** Audio thread: the controller messages kept for a later block because the map
        was being edited when they came. */
    int getNumQueuedControllers() const noexcept { return numQueued; }

    //==============================================================================
    /** Sets "cc<n>" to the targets of every bound controller (joined by ';') and
        removes the attribute of every unbound one. */
    void writeToXml (juce::XmlElement& element) const;

    /** Replaces the lists of the controllers the element names; others keep theirs.
        Only "cc0".."cc127" with known targets are read. Saves nothing. */
    void loadFromXml (const juce::XmlElement& element);

    /** Writes the map as a "ThudMidiMap" document; false when it cannot be written. */
    bool exportToFile (const juce::File& file) const;

    /** Merges a "ThudMidiMap" document into the map and saves it to the settings.
        Returns false, and changes nothing, when the file is not such a document. */
    bool importFromFile (const juce::File& file);

    /** Saves the changed controllers to the settings and tells the listeners. */
    void handleAsyncUpdate() override;

private:
    using Bindings = std::array<std::vector<int>, numControllers>;

    struct ControllerMessage
    {
        juce::uint8 controller, value;
    };

    static constexpr int maxQueuedControllers = 512;

    int findTargetIndex (const juce::String& target) const;
    juce::String joinTargets (const std::vector<int>& targets) const;
    static int parseControllerName (const juce::String& attributeName);

    void deliverPendingNotifications() override;
    void announceChange();
    bool removeLocked (int targetIndex);
    void assignLocked (int targetIndex, int controller);
    /** False, with nothing done, while another thread holds the map. */
    bool handleController (ControllerMessage message, bool& learned);
    void applyValue (int targetIndex, float value);
    bool loadControllers (const juce::XmlElement& element, bool markUnsaved);
    void saveChangesToSettings();

    PluginProcessor& processor;
    juce::Array<juce::AudioProcessorParameter*> parameters;
    juce::Array<MidiControllable*> controllables;
    juce::StringArray allTargets;

    juce::CriticalSection lock;
    Bindings bindings;                     // guarded by lock; each list has room for every target
    std::bitset<numControllers> unsaved;   // guarded by lock

    // Audio thread only: the controller messages not handled yet, and the targets of one message.
    std::array<ControllerMessage, maxQueuedControllers> queuedControllers;
    int numQueued = 0;
    std::vector<int> audioTargets;
    std::atomic<int> learningIndex { -1 };
    std::atomic<bool> controllerAssigned { false }, learnedOnAudioThread { false };
    std::atomic<bool> listenersPending { false }, deliveringUpdate { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudMidiLearn)
};
