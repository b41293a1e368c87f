#pragma once

#include <juce_core/juce_core.h>

/**
    A named target that MIDI learn drives with controller values, for targets
    that are not host parameters.
*/
class MidiControllable
{
public:
    virtual ~MidiControllable();

    /** Called on the audio thread with a controller value mapped to 0..1. */
    virtual void setMidiValue (float value) = 0;

    /** The name under which MIDI learn binds and stores this target. */
    virtual juce::String getControllableName() const = 0;
};
