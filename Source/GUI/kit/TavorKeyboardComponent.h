#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

/**
    A MIDI keyboard drawn from skin images: three black-key images (left,
    centre, right), seven white-key images (letters A to G), optional images
    for the first and last key; each image holds two rows, released and
    pressed. Marked notes get a small dot above the bottom of their key.

    The skin loader hands it the images ("blackKeyLeft", "blackKeyCenter",
    "blackKeyRight", "whiteKeyA" .. "whiteKeyG", "firstKey", "lastKey").

    Threads: message thread only.
*/
class TavorKeyboardComponent : public juce::MidiKeyboardComponent
{
public:
    TavorKeyboardComponent (juce::MidiKeyboardState&, Orientation);

    void setBlackKeyImages (const juce::Image& left, const juce::Image& centre, const juce::Image& right,
                            bool doubleResolution, float scale);

    /** Seven images in the letter order A, B, C, D, E, F, G. The key width becomes
        the width of the A image (times the scale, halved for double resolution). */
    void setWhiteKeyImages (const juce::Array<juce::Image>& imagesAtoG, bool doubleResolution, float scale);

    /** Stored only when valid. */
    void setFirstKeyImage (const juce::Image&);
    void setLastKeyImage (const juce::Image&);

    void setMarkedNotes (const juce::Array<int>& notes, juce::Colour pressedColour, juce::Colour releasedColour);

    /** Where a key lies along the keyboard for a key width (before scrolling). */
    juce::Range<float> getKeyRange (int midiNoteNumber, float widthOfKey) const { return getKeyPosition (midiNoteNumber, widthOfKey); }

protected:
    juce::Range<float> getKeyPosition (int midiNoteNumber, float keyWidth) const override;
    void drawWhiteNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area,
                        bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area,
                        bool isDown, bool isOver, juce::Colour noteFillColour) override;

private:
    void drawRow (juce::Graphics&, const juce::Image&, bool pressed, juce::Rectangle<float> area) const;
    void drawMarker (juce::Graphics&, int note, juce::Rectangle<float> area, bool pressed) const;

    juce::Image blackLeft, blackCentre, blackRight;
    juce::Array<juce::Image> whiteKeys;   // A..G
    juce::Image firstKey, lastKey;
    bool doubleResolution = false;
    float imageScale = 1.0f;
    juce::Array<int> markedNotes;
    juce::Colour markerPressed { 0xffffffff }, markerReleased { 0xff58aecc };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TavorKeyboardComponent)
};
