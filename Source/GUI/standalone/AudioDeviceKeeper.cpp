#include "GUI/standalone/AudioDeviceKeeper.h"

AudioDeviceKeeper::AudioDeviceKeeper (juce::AudioDeviceManager& deviceManager, int numOutputChannels)
    : manager (deviceManager), numOutputs (numOutputChannels)
{
}

AudioDeviceKeeper::~AudioDeviceKeeper()
{
    stopTimer();
    manager.removeChangeListener (this);
}

void AudioDeviceKeeper::start (int intervalMilliseconds)
{
    manager.addChangeListener (this);
    startTimer (intervalMilliseconds);
    check();
}

void AudioDeviceKeeper::setPaused (bool shouldPause)
{
    paused = shouldPause;

    if (! paused)
        check();
}

void AudioDeviceKeeper::timerCallback()
{
    check();
}

void AudioDeviceKeeper::changeListenerCallback (juce::ChangeBroadcaster*)
{
    check();
}

bool AudioDeviceKeeper::isPlaying() const
{
    auto* device = manager.getCurrentAudioDevice();
    return device != nullptr && device->isOpen() && device->isPlaying();
}

AudioDeviceKeeper::DeviceName AudioDeviceKeeper::currentDevice() const
{
    if (auto* device = manager.getCurrentAudioDevice())
        return { device->getTypeName(), device->getName() };

    return {};
}

AudioDeviceKeeper::DeviceName AudioDeviceKeeper::chosenDevice() const
{
    const auto xml = manager.createStateXml();

    if (xml == nullptr)
        return {};

    auto name = xml->getStringAttribute ("audioDeviceName");

    if (name.isEmpty())
        name = xml->getStringAttribute ("audioOutputDeviceName");

    return { xml->getStringAttribute ("deviceType"), name };
}

bool AudioDeviceKeeper::isThere (const DeviceName& device) const
{
    if (device.isEmpty())
        return false;

    for (auto* type : manager.getAvailableDeviceTypes())
        if (type->getTypeName() == device.type)
            return type->getDeviceNames (false).contains (device.name);

    return false;
}

void AudioDeviceKeeper::openChosen()
{
    // Opened as it was chosen (its rate, buffer size and MIDI inputs), from what the
    // manager keeps of the choice. A device that went away left an object behind that
    // cannot open again: a new one is made.
    if (const auto xml = manager.createStateXml())
    {
        manager.closeAudioDevice();
        manager.initialise (0, numOutputs, xml.get(), false);
    }
}

void AudioDeviceKeeper::openFallback()
{
    // Never treated as the user's choice: what the manager keeps and saves stays theirs.
    const auto chosenType = chosenDevice().type;
    juce::Array<juce::AudioIODeviceType*> types;

    for (auto* type : manager.getAvailableDeviceTypes())
        if (type->getTypeName() == chosenType)
            types.insert (0, type);
        else
            types.add (type);

    for (auto* type : types)
    {
        const auto names = type->getDeviceNames (false);

        if (names.isEmpty())
            continue;

        manager.closeAudioDevice();

        if (manager.getCurrentAudioDeviceType() != type->getTypeName())
            manager.setCurrentAudioDeviceType (type->getTypeName(), false);

        if (isPlaying())
            return;

        auto setup = manager.getAudioDeviceSetup();
        setup.outputDeviceName = names[juce::jmax (0, type->getDefaultDeviceIndex (false))];
        setup.inputDeviceName = {};
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = true;
        manager.closeAudioDevice();
        manager.setAudioDeviceSetup (setup, false);

        if (isPlaying())
            return;
    }
}

void AudioDeviceKeeper::check()
{
    // Opening a device sends change messages, which come back here later; a call
    // from within an opening changes nothing.
    if (checking)
        return;

    const juce::ScopedValueSetter<bool> inCheck (checking, true);
    const auto chosen = chosenDevice();

    // A device that closed by itself (its JACK server went away) cannot open again, and
    // JUCE's JACK device may still ask the gone server about its ports from a message
    // queued meanwhile: it goes at once, which drops that message.
    if (auto* device = manager.getCurrentAudioDevice(); device != nullptr && ! device->isOpen())
    {
        lastPlayed = currentDevice();
        manager.closeAudioDevice();
    }

    if (! paused)
    {
        if (! isPlaying())
        {
            for (auto* type : manager.getAvailableDeviceTypes())
                type->scanForDevices();

            if (isThere (chosen))
                openChosen();

            if (! isPlaying())
                openFallback();
        }
        else if (! chosen.isEmpty() && ! (currentDevice() == chosen))
        {
            // A fallback plays: the chosen device again as soon as it is back.
            for (auto* type : manager.getAvailableDeviceTypes())
                if (type->getTypeName() == chosen.type)
                    type->scanForDevices();

            if (isThere (chosen))
            {
                openChosen();

                if (! isPlaying())
                    openFallback();
            }
        }
    }

    if (isPlaying())
        lastPlayed = currentDevice();

    setState (isPlaying() ? State::playing : (lastPlayed.isEmpty() ? State::none : State::stopped));
}

void AudioDeviceKeeper::setState (State newState)
{
    const auto previous = state;
    state = newState;

    if (previous != newState && onChange != nullptr)
        onChange (previous, newState);
}

static juce::String describeDevice (const juce::String& type, const juce::String& name)
{
    return type + " \"" + name + "\"";
}

juce::String AudioDeviceKeeper::getDeviceDescription() const
{
    const auto device = isPlaying() ? currentDevice() : lastPlayed;
    return device.isEmpty() ? juce::String() : describeDevice (device.type, device.name);
}

juce::String AudioDeviceKeeper::describe() const
{
    const auto chosen = chosenDevice();
    const auto chosenText = describeDevice (chosen.type, chosen.name);

    switch (state)
    {
        case State::playing:
            if (chosen.isEmpty() || currentDevice() == chosen)
                return {};

            return "playing through " + getDeviceDescription() + " until " + chosenText + " is back";

        case State::stopped:
            return "audio stopped: " + describeDevice (lastPlayed.type, lastPlayed.name)
                + " is gone; it plays again when it is back";

        case State::none:
            break;
    }

    if (! chosen.isEmpty())
        return "no audio: " + chosenText + " is not there; it plays when it is";

    return "no audio device: choose one in Options > Audio/MIDI Settings";
}
