/*
 * Lays out JUCE's device selector with a MIDI note label under it, and keeps the panel's height
 * equal to the selector's height plus the note's. A one-second timer polls the system's MIDI
 * inputs and shows the note only while there are none; each time the note is shown or hidden, the
 * panel is resized through fitToSelector. When the selector changes its own height,
 * childBoundsChanged refits the panel, and the fitting flag stops the panel's own resized() from
 * setting that off again.
 */
#include "GUI/standalone/AudioSettingsPanel.h"

namespace
{
constexpr int noteLines = 3, noteLineHeight = 16, noteGap = 6, noteRightMargin = 12;
}

// No audio inputs and up to maxOutputChannels outputs, with the MIDI input list shown and no MIDI
// output selector.
AudioSettingsPanel::AudioSettingsPanel (juce::AudioDeviceManager& manager, int maxOutputChannels)
    : selector (manager, 0, 0, 0, maxOutputChannels, true, false, true, false)
{
    setOpaque (true);
    addAndMakeVisible (selector);

    midiNote.setText (noMidiInputText(), juce::dontSendNotification);
    midiNote.setJustificationType (juce::Justification::topLeft);
    // Three points under the line height, so each line of text fits its 16-pixel row.
    midiNote.setFont (juce::Font ((float) noteLineHeight - 3.0f));
    midiNote.setMinimumHorizontalScale (1.0f);
    midiNote.setBorderSize ({});
    addChildComponent (midiNote);

    // MIDI devices come and go (a keyboard plugged in, a2jmidid started).
    refreshMidiNote();
    startTimer (1000);
}

AudioSettingsPanel::~AudioSettingsPanel()
{
    stopTimer();

    if (onClose != nullptr)
        onClose();
}

juce::String AudioSettingsPanel::noMidiInputText()
{
    return "No MIDI input here. Notes come from the system's ALSA MIDI devices: plug in a MIDI "
           "keyboard, or bridge JACK MIDI to ALSA with a2jmidid (\"a2jmidid -e\"), then tick it in this list.";
}

void AudioSettingsPanel::timerCallback()
{
    refreshMidiNote();
}

void AudioSettingsPanel::refreshMidiNote()
{
    const bool none = juce::MidiInput::getAvailableDevices().isEmpty();

    if (none != midiNote.isVisible())
    {
        midiNote.setVisible (none);
        fitToSelector();
    }
}

int AudioSettingsPanel::noteHeight() const
{
    // Visible: 6 + 3 * 16 + 6 = 60 pixels under the selector; hidden: 0.
    return midiNote.isVisible() ? noteGap + noteLines * noteLineHeight + noteGap : 0;
}

void AudioSettingsPanel::fitToSelector()
{
    setSize (getWidth(), selector.getHeight() + noteHeight());
    // setSize calls resized() only when the size changes, so the layout is also redone when the
    // new height equals the old one.
    resized();
}

void AudioSettingsPanel::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void AudioSettingsPanel::resized()
{
    const juce::ScopedValueSetter<bool> inFit (fitting, true);
    auto area = getLocalBounds();
    // jmax keeps the selector's height at zero or more when the panel is shorter than the note.
    selector.setBounds (area.removeFromTop (juce::jmax (0, area.getHeight() - noteHeight())));

    // Under the MIDI input list, from its left edge.
    const auto* list = selector.getMidiInputSelectorListBox();
    // With no MIDI list in the selector, the note starts at the panel's left edge.
    const int left = list != nullptr ? list->getX() : 0;
    midiNote.setBounds (left, selector.getBottom() + noteGap, getWidth() - left - noteRightMargin, noteLines * noteLineHeight);
}

void AudioSettingsPanel::childBoundsChanged (juce::Component* child)
{
    // The selector sets its own height when its rows change (another device type).
    if (! fitting && child == &selector)
        fitToSelector();
}
