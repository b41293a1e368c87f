#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>

/**
    The Standalone app's audio settings: JUCE's device selector (device type,
    output, rate, buffer size, MIDI inputs) and, while the system has no MIDI
    input, a note under the empty list saying where notes come from.

    The app has no MIDI port of its own: its MIDI inputs are the system's ALSA
    MIDI devices, and JACK MIDI reaches it through a bridge such as a2jmidid.

    onClose is called when the panel goes (its dialog closed).

    Threads: message thread only.
*/
class AudioSettingsPanel : public juce::Component, private juce::Timer
{
public:
    AudioSettingsPanel (juce::AudioDeviceManager& manager, int maxOutputChannels);
    ~AudioSettingsPanel() override;

    /** The note shown while there is no MIDI input. */
    static juce::String noMidiInputText();

    bool isShowingMidiNote() const { return midiNote.isVisible(); }
    juce::AudioDeviceSelectorComponent& getSelector() noexcept { return selector; }

    std::function<void()> onClose;

    /** Takes the selector's height (plus the note's); call once after the first setSize. */
    void fitToSelector();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

private:
    void timerCallback() override;
    void refreshMidiNote();
    int noteHeight() const;

    juce::AudioDeviceSelectorComponent selector;
    juce::Label midiNote;
    bool fitting = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioSettingsPanel)
};
