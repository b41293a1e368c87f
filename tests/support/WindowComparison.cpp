#include "support/WindowComparison.h"

namespace thud::test
{
namespace
{
/** Pixels closer than this in every channel are alike: anti-aliasing and the
    rounding of scaled pictures stay below it. */
constexpr int alikeWithin = 24;

bool differs (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) > alikeWithin || std::abs (a.getGreen() - b.getGreen()) > alikeWithin
        || std::abs (a.getBlue() - b.getBlue()) > alikeWithin;
}
}

float WindowComparison::Finding::share() const
{
    return drawn > 0 ? (float) unlike / (float) drawn : 1.0f;
}

juce::String WindowComparison::Finding::describe() const
{
    if (drawn == 0)
        return name + ": the reference draws nothing there to compare";
    return name + ": " + juce::String (unlike) + " of its " + juce::String (drawn) + " pixels unlike the reference ("
        + juce::String (juce::roundToInt (share() * 100.0f)) + " %)";
}

WindowComparison::WindowComparison (const juce::Image& r, const juce::Image& b)
    : reference (r.convertedToFormat (juce::Image::ARGB)), background (b.convertedToFormat (juce::Image::ARGB))
{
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
        const auto area = region.area.getIntersection (reference.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto expected = r.getPixelColour (x, y);
                if (! differs (expected, b.getPixelColour (x, y)))
                    continue;
                ++f.drawn;
                // A window of another size shows nothing where the reference draws.
                if (shown.getBounds() != reference.getBounds() || differs (w.getPixelColour (x, y), expected))
                    ++f.unlike;
            }
        findings.push_back (f);
    }
    return findings;
}

std::vector<WindowComparison::Finding> WindowComparison::unlike (const juce::Image& window, const std::vector<Region>& regions) const
{
    auto findings = measure (window, regions);
    findings.erase (std::remove_if (findings.begin(), findings.end(),
                                    [] (const Finding& f) { return f.drawn > 0 && f.share() <= tolerance; }),
                    findings.end());
    return findings;
}

juce::Image WindowComparison::without (const juce::Image& window, juce::Rectangle<int> area) const
{
    auto copy = window.convertedToFormat (juce::Image::ARGB);
    copy.duplicateIfShared();
    juce::Graphics g (copy);
    g.reduceClipRegion (area);
    g.drawImageAt (background, 0, 0);
    return copy;
}

juce::String WindowComparison::describe (const std::vector<Finding>& findings)
{
    juce::StringArray lines;
    for (const auto& f : findings)
        lines.add (f.describe());
    return lines.joinIntoString ("\n");
}
}
