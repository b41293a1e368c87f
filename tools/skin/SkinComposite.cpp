/*
 * Draws the skin's editor controls over an already drawn background, picking each control's frame
 * from the state a caller supplies. shapeOf sorts an entry and its picture into film strip,
 * two-row switch, fader cap, plain picture or nothing, judging by frame count and size.
 * drawControls and valuesOf both switch on that shape, and the cap placement in capBounds is
 * shared by drawing and by valuesOf. Pictures are fetched through a caller's callback, such as the
 * folder loader fromFolder returns, and cached only for one drawControls call.
 */
#include "SkinComposite.h"

#include <cmath>
#include <map>

// Frame count decides first, so a strip or two-row picture is never taken for a cap. A missing
// picture or an empty rectangle gives none.
SkinComposite::Shape SkinComposite::shapeOf (const DefaultSkin::Entry& e, const DefaultSkin::Picture* picture)
{
    if (picture == nullptr || e.w <= 0 || e.h <= 0)
        return Shape::none;
    if (picture->frames > 2)
        return Shape::filmStrip;
    if (picture->frames == 2)
        return Shape::twoRows;

    // The longer side of the rectangle is the travel. Example: an entry 20 wide and 120 high with
    // a 20 by 30 picture is vertical, matches across and is shorter along, so it is a cap.
    const bool vertical = e.h > e.w;
    if (vertical ? (picture->width == e.w && picture->height < e.h) : (picture->height == e.h && picture->width < e.w))
        return Shape::cap;
    if (picture->width == e.w && picture->height == e.h)
        return Shape::picture;
    return Shape::none;
}

// A vertical fader puts value 1 at the top. Example: a horizontal entry 100 wide, a cap 20 wide,
// value 0.5, resolution 2 gives an x offset of (int) (0.5 * 80 * 2) = 80.
juce::Rectangle<int> SkinComposite::capBounds (const DefaultSkin::Entry& e, const DefaultSkin::Picture& cap, float value, int resolution)
{
    // A fader's travel is its length less the cap; the cap's edge lands on a whole pixel.
    const auto r = (float) resolution;
    const auto area = juce::Rectangle<int> (e.x, e.y, e.w, e.h) * resolution;
    if (e.h > e.w)
        return { area.getX(), area.getY() + (int) ((1.0f - value) * (float) (e.h - cap.height) * r), cap.width * resolution,
                 cap.height * resolution };
    return { area.getX() + (int) (value * (float) (e.w - cap.width) * r), area.getY(), cap.width * resolution, cap.height * resolution };
}

std::vector<SkinComposite::State> SkinComposite::valuesOf (const DefaultSkin::Entry& e, const DefaultSkin::Picture& picture, State state,
                                                           int resolution)
{
    const auto at = [state] (float value, bool on) {
        auto s = state;
        s.value = value;
        s.on = on;
        return s;
    };
    std::vector<State> values;
    switch (shapeOf (e, &picture))
    {
        case Shape::filmStrip:
            // One state per frame, spread evenly over 0..1. A 101-frame knob strip gives values 0,
            // 0.01, …, 1.
            for (int frame = 0; frame < picture.frames; ++frame)
                values.push_back (at ((float) frame / (float) (picture.frames - 1), state.on));
            break;
        case Shape::twoRows:
            values = { at (state.value, false), at (state.value, true) };
            break;
        case Shape::cap:
        {
            // Both ends, and the middle of each whole pixel of the travel between: every place capBounds gives.
            const int travel = (e.h > e.w ? e.h - picture.height : e.w - picture.width) * resolution;
            // Example: 80 pixels of travel at resolution 2 gives 160 places, so 162 states in all
            // with both ends.
            values.push_back (at (0.0f, state.on));
            for (int place = 0; place < travel; ++place)
                values.push_back (at (((float) place + 0.5f) / (float) travel, state.on));
            values.push_back (at (1.0f, state.on));
            break;
        }
        case Shape::picture:
        case Shape::none:
            break;
    }
    return values;
}

void SkinComposite::drawControls (juce::Graphics& g, const DefaultSkin& skin, const Pictures& pictures, int resolution,
                                  const States& states, juce::Rectangle<int> area)
{
    // Each file is fetched from the callback once per call, however many controls share it.
    std::map<juce::String, juce::Image> loaded;
    auto imageOf = [&] (const juce::String& file) -> const juce::Image& {
        auto found = loaded.find (file);
        if (found == loaded.end())
            found = loaded.emplace (file, pictures (file, resolution)).first;
        return found->second;
    };

    for (auto& e : skin.getEntries())
    {
        // The area is in scaled pixels, so each entry's rectangle is scaled before testing; an
        // empty area draws every control.
        if (! e.inEditor || (! area.isEmpty() && ! (juce::Rectangle<int> (e.x, e.y, e.w, e.h) * resolution).intersects (area)))
            continue;
        const auto* picture = skin.findPicture (e.source);
        const auto shape = shapeOf (e, picture);
        if (! e.inEditor || shape == Shape::none)
            continue;
        const auto state = states (e);
        if (! state.has_value())
            continue;
        const auto& image = imageOf (e.source);
        if (! image.isValid())
            continue;

        // The image is split into a grid of columns by frames; the source rectangle picks one
        // cell.
        const int frameW = image.getWidth() / picture->columns, frameH = image.getHeight() / picture->frames;
        auto target = juce::Rectangle<int> (e.x, e.y, e.w, e.h) * resolution;
        int column = 0, row = 0, maskRow = -1;

        switch (shape)
        {
            case Shape::filmStrip:
                // A value of 0.37 on a 101-frame strip rounds to row 37. Disabled strips use the
                // second column when there is one, and get no mask.
                row = juce::jlimit (0, picture->frames - 1, juce::roundToInt ((float) (picture->frames - 1) * state->value));
                column = state->disabled && picture->columns > 1 ? 1 : 0;
                break;
            case Shape::twoRows:
                row = state->on ? 1 : 0;
                maskRow = state->disabled ? 1 : -1;
                break;
            case Shape::cap:
                target = capBounds (e, *picture, state->value, resolution);
                maskRow = state->disabled ? 0 : -1;
                break;
            case Shape::picture:
            case Shape::none:
                break;
        }

        // The mask step below leaves a translucent black fill in g; without this the next
        // control's image would be drawn at that opacity.
        g.setOpacity (1.0f);
        g.drawImage (image, target.getX(), target.getY(), target.getWidth(), target.getHeight(), column * frameW, row * frameH,
                     frameW, frameH);
        if (maskRow >= 0)
        {
            // Darkened in the picture's own shape, as the kit's controls show a disabled state.
            g.setColour (juce::Colour (0x66000000));
            // With the alpha-fill flag the image only lends its alpha, painted in the current
            // colour. A two-row switch masks with its on row, a one-frame cap with its only row.
            g.drawImage (image, target.getX(), target.getY(), target.getWidth(), target.getHeight(), column * frameW,
                         maskRow * frameH, frameW, frameH, true);
        }
    }
}

SkinComposite::Pictures SkinComposite::fromFolder (const juce::File& skinFolder)
{
    return [skinFolder] (const juce::String& file, int resolution) {
        const auto single = skinFolder.getChildFile (file);
        const auto chosen = resolution > 1 ? single.getSiblingFile (single.getFileNameWithoutExtension() + "@2" + single.getFileExtension())
                                           : single;
        return juce::ImageFileFormat::loadFrom (chosen);
    };
}
