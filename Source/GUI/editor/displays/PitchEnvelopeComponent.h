#pragma once

#include "GUI/editor/displays/EnvelopeComponent.h"

/**
    The envelope editor of the sub pitch: values read as frequencies between the
    ends of the value range on an exponential scale, node labels show note
    names, and dragged nodes can snap to equal-tempered semitones (A = 440 Hz).

    Threads: message thread only.
*/
class PitchEnvelopeComponent : public EnvelopeComponent
{
public:
    PitchEnvelopeComponent (ThudEnvelope& envelope, EnvelopeParameters* parameters, juce::UndoManager* undoManager);

    void setSnapToSemitones (bool shouldSnap) { snapToSemitones = shouldSnap; }
    bool getSnapToSemitones() const noexcept { return snapToSemitones; }

    /** The whole frequency (20..20000 Hz) of a normalised value. */
    int positionToFrequency (float y) const;

    juce::String getValueText (float y) const override;
    juce::String getNodeLabelText (float y) const override;
    float snapValue (float y) const override;

private:
    bool snapToSemitones = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchEnvelopeComponent)
};
