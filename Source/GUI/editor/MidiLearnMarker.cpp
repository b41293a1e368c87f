/*
 * Computes and draws the MIDI learn marker. follow works in the parent's coordinates: it takes a
 * ring a little larger than the control and a pill-shaped tag centred over it, then makes the
 * marker's bounds their union. It stores both shapes relative to that origin, so paint can draw
 * them in local coordinates. follow has to be called again whenever the control moves or the scale
 * changes, because nothing here tracks the control by itself.
 */
#include "GUI/editor/MidiLearnMarker.h"

#include "GUI/kit/ThudLookAndFeel.h"

MidiLearnMarker::MidiLearnMarker()
{
    setName ("midiLearnMarker");
    setInterceptsMouseClicks (false, false);
    setVisible (false);
}

void MidiLearnMarker::follow (juce::Component* control, float newScale)
{
    auto* parent = getParentComponent();

    // The control must lie somewhere under the marker's own parent. Otherwise getLocalArea would
    // map it wrongly, so the marker forgets it and hides.
    if (control == nullptr || parent == nullptr || ! parent->isParentOf (control))
    {
        marked = nullptr;
        setVisible (false);
        return;
    }

    const auto gap = 2.0f * newScale;
    const auto tagHeight = std::round (12.0f * newScale);
    const auto font = getTagFont (newScale);
    const auto tagWidth = std::ceil (font.getStringWidthFloat (tagText) + 10.0f * newScale);

    const auto area = parent->getLocalArea (control, control->getLocalBounds()).toFloat().expanded (gap);
    // Example at scale 1: a control whose top is at y 5 gives an area top of 3. The tag's y is
    // then 3 - 12 - 2 = -11, which is negative, so the tag moves to just below the area.
    auto tagArea = juce::Rectangle<float> (area.getCentreX() - tagWidth * 0.5f, area.getY() - tagHeight - gap, tagWidth, tagHeight);
    if (tagArea.getY() < 0.0f)
        tagArea.setY (area.getBottom() + gap);   // no room above: below the control
    // Keeps the tag inside the parent's width; if the tag is wider than the parent, the upper
    // limit falls to 0 and the tag starts at the left edge.
    tagArea.setX (juce::jlimit (0.0f, juce::jmax (0.0f, (float) parent->getWidth() - tagWidth), tagArea.getX()));

    const auto bounds = area.getUnion (tagArea).getSmallestIntegerContainer();
    // This is tested before the stored values are overwritten, so a repaint happens only when the
    // control, scale or place differs, or the marker is hidden.
    const auto changed = marked.getComponent() != control || newScale != scale || bounds != getBounds() || ! isVisible();

    marked = control;
    scale = newScale;
    ring = area - bounds.getPosition().toFloat();
    tag = tagArea - bounds.getPosition().toFloat();
    setBounds (bounds);

    if (changed)
    {
        setVisible (true);
        repaint();
    }
}

juce::Font MidiLearnMarker::getTagFont (float s)
{
    // The skin's label face, as its buttons' captions are drawn.
    if (auto* lf = dynamic_cast<ThudLookAndFeel*> (&getLookAndFeel()))
        return lf->getStoredLabelFont().withHeight (9.0f * s).boldened().withExtraKerningFactor (0.08f);
    return juce::Font (9.0f * s, juce::Font::bold);
}

void MidiLearnMarker::paint (juce::Graphics& g)
{
    const auto accent = juce::Colour (accentArgb);
    const auto corner = 3.0f * scale;

    g.setColour (accent.withAlpha (0.18f));
    g.fillRoundedRectangle (ring, corner);
    g.setColour (accent);
    g.drawRoundedRectangle (ring.reduced (0.75f * scale), corner, 1.5f * scale);

    g.fillRoundedRectangle (tag, tag.getHeight() * 0.5f);
    g.setColour (juce::Colour (0xff101316));
    g.setFont (getTagFont (scale));
    g.drawText (tagText, tag, juce::Justification::centred, false);
}
