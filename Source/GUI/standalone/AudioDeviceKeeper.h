#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

/**
    Keeps the Standalone app's audio device playing, with JUCE's device manager
    alone: it looks at the manager's device (after each of its change messages
    and once a second), and while nothing plays it opens again what the user
    chose, as soon as that device is there (a JACK server started again), else
    the default device of the first type that has one. A choice that names no
    device ("<< none >>") counts as a device that is not there. The user's
    choice stays what the manager keeps and saves: a fallback device plays only
    until the chosen one comes back.

    While paused (the audio settings dialog is open, where the user is choosing)
    it only follows the state and reopens nothing.

    The state and its description are for the window to show; onChange hears
    every change of state.

    Threads: message thread only. It reads the device's state and never touches
    the audio thread.
*/
class AudioDeviceKeeper : private juce::Timer, private juce::ChangeListener
{
public:
    enum class State
    {
        playing,   ///< a device is open and playing
        stopped,   ///< the device that played stopped or went away
        none       ///< no device was there to play
    };

    AudioDeviceKeeper (juce::AudioDeviceManager& manager, int numOutputChannels);
    ~AudioDeviceKeeper() override;

    /** Follows the manager's change messages and looks again every interval. */
    void start (int intervalMilliseconds = 1000);

    /** Looks once: the state now, after opening a device again where one should play. */
    void check();

    void setPaused (bool shouldPause);

    State getState() const noexcept { return state; }
    /** What plays, or why nothing does, in a few words for the window (empty while the chosen device plays). */
    juce::String describe() const;
    /** "JACK \"system\"": the type and name of the device that plays, or played last. */
    juce::String getDeviceDescription() const;

    std::function<void (State previous, State now)> onChange;

private:
    struct DeviceName
    {
        juce::String type, name;
        bool isEmpty() const { return name.isEmpty(); }
        bool operator== (const DeviceName& other) const { return type == other.type && name == other.name; }
    };

    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    bool isPlaying() const;
    DeviceName currentDevice() const;
    DeviceName chosenDevice() const;
    bool isThere (const DeviceName& device) const;
    void openChosen();
    void openFallback();
    void setState (State newState);

    juce::AudioDeviceManager& manager;
    const int numOutputs;
    State state = State::none;
    DeviceName lastPlayed;
    bool paused = false, checking = false;

    JUCE_DECLARE_NON_COPYABLE (AudioDeviceKeeper)
};
