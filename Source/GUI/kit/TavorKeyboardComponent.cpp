/*
 * Subclasses MidiKeyboardComponent to paint keys from skin images. The setters store images, scale
 * and marker colours and then repaint; setWhiteKeyImages also sets the key width from the A image.
 * getKeyPosition lays out the keys octave by octave. drawWhiteNote and drawBlackNote pick an image
 * per key, draw its released or pressed half through drawRow and add a dot through drawMarker. A
 * key whose image is null falls back to the base class drawing.
 */
#include "GUI/kit/TavorKeyboardComponent.h"

TavorKeyboardComponent::TavorKeyboardComponent (juce::MidiKeyboardState& keyboardState, Orientation keyboardOrientation)
    : juce::MidiKeyboardComponent (keyboardState, keyboardOrientation)
{
    // Seven null slots exist from the start, so setWhiteKeyImages can set by index and
    // drawWhiteNote can look up any letter before any images arrive.
    whiteKeys.resize (7);
}

void TavorKeyboardComponent::setBlackKeyImages (const juce::Image& left, const juce::Image& centre, const juce::Image& right,
                                                bool isDoubleResolution, float scale)
{
    blackLeft = left;
    blackCentre = centre;
    blackRight = right;
    doubleResolution = isDoubleResolution;
    imageScale = scale;
    repaint();
}

void TavorKeyboardComponent::setWhiteKeyImages (const juce::Array<juce::Image>& images, bool isDoubleResolution, float scale)
{
    // images[i] yields a null image where the given array is shorter, which clears that slot.
    for (int i = 0; i < 7; ++i)
        whiteKeys.set (i, images[i]);

    // The double-resolution flag and the scale are shared with the black keys, so whichever setter
    // runs last decides them.
    doubleResolution = isDoubleResolution;
    imageScale = scale;

    // Example: a 40-pixel-wide A image at scale 1 with double resolution gives a width of 20. A
    // null A image gives 0, and the current key width is then kept.
    auto width = (float) whiteKeys.getReference (0).getWidth() * imageScale;

    if (doubleResolution)
        width *= 0.5f;

    if (width > 0.0f && width != getKeyWidth())
        setKeyWidth (width);

    repaint();
}

void TavorKeyboardComponent::setFirstKeyImage (const juce::Image& image)
{
    if (image.isValid())
        firstKey = image;

    repaint();
}

void TavorKeyboardComponent::setLastKeyImage (const juce::Image& image)
{
    if (image.isValid())
        lastKey = image;

    repaint();
}

void TavorKeyboardComponent::setMarkedNotes (const juce::Array<int>& notes, juce::Colour pressedColour, juce::Colour releasedColour)
{
    markedNotes = notes;
    markerPressed = pressedColour;
    markerReleased = releasedColour;
    repaint();
}

juce::Range<float> TavorKeyboardComponent::getKeyPosition (int note, float w) const
{
    // Start offsets of the 12 pitch classes inside one octave, which spans 7 white-key widths.
    const float offsets[] = { 0.0f, w - 1.0f, w, 2.0f * w + 1.0f, 2.0f * w, 3.0f * w, 4.0f * w - 2.0f,
                              4.0f * w, 5.0f * w, 5.0f * w, 6.0f * w + 2.0f, 6.0f * w };

    const auto octave = note / 12;
    const auto k = note % 12;
    // Example with w = 10. Note 60 has octave 5 and k 0, so start is 350 and the key spans
    // 350..360. Note 61 has k 1, so start is 350 + 9 = 359.
    const auto start = 7.0f * w * (float) octave + offsets[k];

    if (! juce::MidiMessage::isMidiNoteBlack (k))
        return { start, start + w };

    // A black key is centred on start with half the left black image's width on each side (a
    // quarter for double resolution). Every black key uses the left image's width. Example: a
    // 20-pixel image at scale 1 makes note 61 span 349..369.
    const auto b = (float) blackLeft.getWidth() * imageScale * (doubleResolution ? 0.25f : 0.5f);
    return { start - b, start + b };
}

void TavorKeyboardComponent::drawRow (juce::Graphics& g, const juce::Image& image, bool pressed, juce::Rectangle<float> area) const
{
    if (! image.isValid())
        return;

    // Each key image stacks two rows; the pressed row is the lower half.
    const auto rowHeight = image.getHeight() / 2;
    g.setOpacity (1.0f);
    g.drawImage (image, juce::roundToInt (area.getX()), juce::roundToInt (area.getY()),
                 juce::roundToInt (area.getWidth()), juce::roundToInt (area.getHeight()),
                 0, pressed ? rowHeight : 0, image.getWidth(), rowHeight);
}

void TavorKeyboardComponent::drawMarker (juce::Graphics& g, int note, juce::Rectangle<float> area, bool pressed) const
{
    if (! markedNotes.contains (note))
        return;

    g.setColour (pressed ? markerPressed : markerReleased);
    // A 6-pixel dot, centred across the key, with its centre 12 pixels above the bottom of the
    // area.
    g.fillEllipse (area.getCentreX() - 3.0f, area.getBottom() - 12.0f - 3.0f, 6.0f, 6.0f);
}

void TavorKeyboardComponent::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area,
                                            bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    // Letter of the note: C C# D D# E F F# G G# A A# B -> index into A..G.
    static const int letterOf[] = { 2, 2, 3, 3, 4, 5, 5, 6, 6, 0, 0, 1 };

    // Example: note 64 gives 64 % 12 = 4, and letterOf[4] = 4 selects the E image.
    const juce::Image* image = &whiteKeys.getReference (letterOf[note % 12]);

    // The range ends use the first or last key image when one was given; otherwise they use the
    // letter image.
    if (note == getRangeStart() && firstKey.isValid())
        image = &firstKey;
    else if (note == getRangeEnd() && lastKey.isValid())
        image = &lastKey;

    if (! image->isValid())
    {
        juce::MidiKeyboardComponent::drawWhiteNote (note, g, area, isDown, isOver, lineColour, textColour);
        return;
    }

    drawRow (g, *image, isDown, area);
    drawMarker (g, note, area, isDown);
}

void TavorKeyboardComponent::drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area,
                                            bool isDown, bool isOver, juce::Colour fillColour)
{
    const juce::Image* image = nullptr;

    switch (note % 12)
    {
        case 1:
        case 6: image = &blackLeft; break;   // C sharp, F sharp
        case 3:
        case 10: image = &blackRight; break;    // D sharp, A sharp
        default: image = &blackCentre; break;   // G sharp
    }

    if (! image->isValid())
    {
        juce::MidiKeyboardComponent::drawBlackNote (note, g, area, isDown, isOver, fillColour);
        return;
    }

    // The black key is drawn at the height of one image row after scale and double resolution, not
    // at the full area height. Example: an 80-pixel image at scale 1 with double resolution gives
    // a row height of 20. The marker is placed against this shortened area.
    auto rowHeight = (float) (image->getHeight() / 2) * imageScale;

    if (doubleResolution)
        rowHeight *= 0.5f;

    const auto keyArea = area.withHeight ((float) juce::roundToInt (rowHeight));
    drawRow (g, *image, isDown, keyArea);
    drawMarker (g, note, keyArea, isDown);
}
