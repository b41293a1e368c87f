/*
 * Makes the envelope editor show frequencies. A normalised y goes through exponentialMap over the
 * value range, is rounded to whole hertz and is limited to 20..20000 Hz. The value texts, the note
 * labels and the semitone snap all start from that.
 */
#include "GUI/editor/displays/PitchEnvelopeComponent.h"

namespace
{
int semitonesFromA440 (float hz)
{
    // Whole semitones from 440 Hz: for example, 880 Hz gives 12 and 261.6 Hz gives -9.
    return juce::roundToInt (12.0 * std::log ((double) hz / 440.0) / std::log (2.0));
}
}

PitchEnvelopeComponent::PitchEnvelopeComponent (ThudEnvelope& e, EnvelopeParameters* p, juce::UndoManager* u)
    : EnvelopeComponent (e, p, u)
{
}

int PitchEnvelopeComponent::positionToFrequency (float y) const
{
    return juce::jlimit (20, 20000, juce::roundToInt (exponentialMap (y, rangeMin, rangeMax)));
}

juce::String PitchEnvelopeComponent::getValueText (float y) const
{
    const auto f = positionToFrequency (y);
    return f < 1000 ? juce::String (f) + "Hz" : juce::String (f * 0.001, 3) + "kHz";
}

juce::String PitchEnvelopeComponent::getNodeLabelText (float y) const
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // s + 69 is the MIDI note number. For example, s = -9 gives note 60, so the name is C and the
    // octave is (60 - 12) / 12 = 4.
    const auto s = semitonesFromA440 ((float) positionToFrequency (y));
    // 20..20000 Hz keeps s between -54 and 65, so both indices stay non-negative.
    return juce::String (names[(s + 69) % 12]) + juce::String ((s + 57) / 12) + " / " + getValueText (y);
}

float PitchEnvelopeComponent::snapValue (float y) const
{
    // The logarithmic mapping needs a range above 0; elsewhere nothing is snapped.
    if (! snapToSemitones || ! (rangeMin > 0.0f && rangeMin < rangeMax))
        return y;

    // Goes from y to hertz, to the nearest semitone, then back to y through the inverse of
    // exponentialMap. For example, with 20..20000 Hz, y = 0.5 is 632.5 Hz and 6 semitones, which
    // is 622.25 Hz, so y becomes ln 31.11 / ln 1000 = 0.498.
    const auto f = exponentialMap (y, rangeMin, rangeMax);
    const auto s = semitonesFromA440 ((float) juce::roundToInt (f));
    const auto snapped = 440.0 * std::pow (2.0, s / 12.0);
    return (float) (std::log (snapped / rangeMin) / std::log ((double) rangeMax / rangeMin));
}
