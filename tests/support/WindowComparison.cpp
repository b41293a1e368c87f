/*
 * Compares a captured window with a reference picture, region by region, counting only the pixels
 * a control draws or the pixels its value moves. measure produces the counts; unlike keeps the
 * findings that fail either share; describe turns findings into text. addChangingPixels builds the
 * masks that Region.changing carries. without paints the background over an area so a test can
 * check that a missing control is caught. All pictures are converted to ARGB so that the pixel
 * reads below use one format.
 */
#include "support/WindowComparison.h"

namespace thud::test
{
namespace
{
/** Pixels closer than this in every channel are alike: anti-aliasing and the
    rounding of scaled pictures stay below it. */
constexpr int alikeWithin = 24;

// Alpha is ignored. Example: (100,100,100) against (124,100,100) is alike, but against
// (125,100,100) it differs, because 25 > 24.
bool differs (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) > alikeWithin || std::abs (a.getGreen() - b.getGreen()) > alikeWithin
        || std::abs (a.getBlue() - b.getBlue()) > alikeWithin;
}
}

float WindowComparison::Finding::share() const
{
    // With nothing drawn the share is 1, so a region with nothing to compare reads as wholly
    // unlike.
    return drawn > 0 ? (float) unlike / (float) drawn : 1.0f;
}

float WindowComparison::Finding::valueShare() const
{
    // Without a mask the share is 0, so a control with one look is judged by share alone.
    return changing > 0 ? (float) changingUnlike / (float) changing : 0.0f;
}

bool WindowComparison::Finding::isUnlike() const
{
    // Example: drawn 200 with 15 unlike gives 0.075, under 0.1. If changing is 100 with 3 unlike,
    // that gives 0.03, over 0.02, so the finding is still unlike.
    return drawn == 0 || share() > tolerance || valueShare() > valueTolerance;
}

juce::String WindowComparison::Finding::describe() const
{
    if (drawn == 0)
        return name + ": the reference draws nothing there to compare";
    // Shares under 0.1 keep one decimal, so 0.00125 prints "0.1 %" instead of rounding to "0 %".
    const auto percent = [] (float s) {
        return (s > 0.0f && s < 0.1f ? juce::String (s * 100.0f, 1) : juce::String (juce::roundToInt (s * 100.0f))) + " %";
    };
    auto text = name + ": " + juce::String (unlike) + " of its " + juce::String (drawn) + " pixels unlike the reference ("
        + percent (share()) + ")";
    if (changing > 0)
        text << ", " << changingUnlike << " of the " << changing << " its value moves (" << percent (valueShare()) << ")";
    return text;
}

WindowComparison::WindowComparison (const juce::Image& r, const juce::Image& b)
    : reference (r.convertedToFormat (juce::Image::ARGB)), background (b.convertedToFormat (juce::Image::ARGB))
{
    // Pixels of the reference and the background are read at the same coordinates, so their sizes
    // must match.
    jassert (reference.getBounds() == background.getBounds());
}

std::vector<WindowComparison::Finding> WindowComparison::measure (const juce::Image& window, const std::vector<Region>& regions) const
{
    const auto shown = window.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData w (shown, juce::Image::BitmapData::readOnly), r (reference, juce::Image::BitmapData::readOnly),
        b (background, juce::Image::BitmapData::readOnly);

    std::vector<Finding> findings;
    for (const auto& region : regions)
    {
        Finding f { region.name };
        // Clipping keeps an area that reaches past the picture from reading outside it.
        const auto area = region.area.getIntersection (reference.getBounds());
        const bool follows = region.changing.isValid();
        jassert (! follows || region.changing.getBounds() == region.area.withZeroOrigin());
        const auto changing = follows ? region.changing : juce::Image (juce::Image::SingleChannel, 1, 1, true);
        const juce::Image::BitmapData c (changing, juce::Image::BitmapData::readOnly);
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto expected = r.getPixelColour (x, y);
                // Mask coordinates are relative to the unclipped area's origin, matching a mask
                // made at the size of the area.
                const bool moves = follows && c.getPixelColour (x - region.area.getX(), y - region.area.getY()).getAlpha() != 0;
                // A pixel that the control neither draws nor moves adds to no count.
                if (! moves && ! differs (expected, b.getPixelColour (x, y)))
                    continue;
                // A window of another size shows nothing where the reference draws.
                const bool unlike = shown.getBounds() != reference.getBounds() || differs (w.getPixelColour (x, y), expected);
                // One pixel can count both as drawn and as changing, for example a knob pixel that
                // differs from the background and is also marked in the mask.
                if (differs (expected, b.getPixelColour (x, y)))
                {
                    ++f.drawn;
                    f.unlike += unlike ? 1 : 0;
                }
                if (moves)
                {
                    ++f.changing;
                    f.changingUnlike += unlike ? 1 : 0;
                }
            }
        findings.push_back (f);
    }
    return findings;
}

std::vector<WindowComparison::Finding> WindowComparison::unlike (const juce::Image& window, const std::vector<Region>& regions) const
{
    auto findings = measure (window, regions);
    findings.erase (std::remove_if (findings.begin(), findings.end(),
                                    [] (const Finding& f) { return ! f.isUnlike(); }),
                    findings.end());
    return findings;
}

juce::Image WindowComparison::without (const juce::Image& window, juce::Rectangle<int> area) const
{
    auto copy = window.convertedToFormat (juce::Image::ARGB);
    // convertedToFormat can hand back the same shared pixels when the window is already ARGB;
    // duplicating keeps the painting off the caller's image.
    copy.duplicateIfShared();
    juce::Graphics g (copy);
    // The background is drawn at the origin and clipped to the area, so it replaces exactly those
    // pixels, aligned one for one.
    g.reduceClipRegion (area);
    g.drawImageAt (background, 0, 0);
    return copy;
}

void WindowComparison::addChangingPixels (juce::Image& changing, juce::Rectangle<int> area, const juce::Image& other) const
{
    // A new mask starts cleared, at the size of the area.
    if (! changing.isValid())
        changing = juce::Image (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);
    jassert (changing.getBounds() == area.withZeroOrigin() && other.getBounds() == area.withZeroOrigin());

    const auto drawn = other.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData o (drawn, juce::Image::BitmapData::readOnly), r (reference, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData mask (changing, juce::Image::BitmapData::readWrite);
    // Pixels are only ever set, never cleared, so calls for several other states build up the
    // union of their changes.
    const auto inside = area.getIntersection (reference.getBounds());
    for (int y = inside.getY(); y < inside.getBottom(); ++y)
        for (int x = inside.getX(); x < inside.getRight(); ++x)
            if (differs (o.getPixelColour (x - area.getX(), y - area.getY()), r.getPixelColour (x, y)))
                mask.setPixelColour (x - area.getX(), y - area.getY(), juce::Colours::white);
}

juce::String WindowComparison::describe (const std::vector<Finding>& findings)
{
    juce::StringArray lines;
    for (const auto& f : findings)
        lines.add (f.describe());
    return lines.joinIntoString ("\n");
}
}
