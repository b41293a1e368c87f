#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace thud::test
{
/**
    A picture of a window against the picture it should show, control by control.
    In each control's area only the pixels where the reference differs from the bare
    background count: what the control itself draws. A control that is missing, or
    drawn unlike the reference, leaves most of those unlike, however faint it is on
    its panel; one drawn as the reference draws it leaves almost none.

    The three pictures are the same size. Any thread; holds no state but the pictures.
*/
class WindowComparison
{
public:
    /** A control's name and the area it covers, in the pictures' pixels. */
    struct Region
    {
        juce::String name;
        juce::Rectangle<int> area;
    };

    struct Finding
    {
        juce::String name;
        int drawn = 0;    ///< pixels where the reference shows the control
        int unlike = 0;   ///< of those, the pixels where the window differs

        /** The share of the control's pixels the window does not show as the reference does. */
        float share() const;
        juce::String describe() const;
    };

    /** The share of a control's pixels that may differ: edges the renderers smooth differently. */
    static constexpr float tolerance = 0.1f;

    WindowComparison (const juce::Image& reference, const juce::Image& background);

    /** Every region, measured. */
    std::vector<Finding> measure (const juce::Image& window, const std::vector<Region>&) const;

    /** The regions the window does not show as the reference does, and those where the
        reference draws nothing (they cannot be compared). Empty when the window is alike. */
    std::vector<Finding> unlike (const juce::Image& window, const std::vector<Region>&) const;

    /** The window with an area painted over by the bare background: as it would look
        with the control there missing. */
    juce::Image without (const juce::Image& window, juce::Rectangle<int> area) const;

    /** One line per finding. */
    static juce::String describe (const std::vector<Finding>&);

private:
    juce::Image reference, background;
};
}
