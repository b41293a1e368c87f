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

    A control whose picture follows a value (a knob's frame, a switch's row, a fader's
    cap) changes only a part of what it draws: a knob's body is the same at every
    value. Its region names the pixels another value would draw differently, and
    those are held to a tolerance of their own, far tighter: a knob drawn at another
    value than the reference's leaves many of them unlike.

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
        /** For a control that follows a value: the size of the area, opaque where another
            value of the control draws the window differently (addChangingPixels makes it).
            Null for a control with one look. */
        juce::Image changing {};
    };

    struct Finding
    {
        juce::String name;
        int drawn = 0;            ///< pixels where the reference shows the control
        int unlike = 0;           ///< of those, the pixels where the window differs
        int changing = 0;         ///< pixels another value of the control draws differently
        int changingUnlike = 0;   ///< of those, the pixels where the window differs

        /** The share of the control's pixels the window does not show as the reference does. */
        float share() const;
        /** The share of the pixels its value moves that the window does not show as the
            reference does; 0 for a control with one look. */
        float valueShare() const;
        /** Unlike the reference by either share. */
        bool isUnlike() const;
        juce::String describe() const;
    };

    /** The share of a control's pixels that may differ: edges the renderers smooth differently. */
    static constexpr float tolerance = 0.1f;
    /** The share of the pixels a control's value moves that may differ. Where the window
        and the reference draw the same frame of the same picture, none does. */
    static constexpr float valueTolerance = 0.02f;

    WindowComparison (const juce::Image& reference, const juce::Image& background);

    /** Every region, measured. */
    std::vector<Finding> measure (const juce::Image& window, const std::vector<Region>&) const;

    /** The regions the window does not show as the reference does, and those where the
        reference draws nothing (they cannot be compared). Empty when the window is alike. */
    std::vector<Finding> unlike (const juce::Image& window, const std::vector<Region>&) const;

    /** The window with an area painted over by the bare background: as it would look
        with the control there missing. (A picture, not the window: a test of a window
        leaves the control out of the window itself.) */
    juce::Image without (const juce::Image& window, juce::Rectangle<int> area) const;

    /** Where the area of the reference changes when the control there shows another
        value: `other` is the area (its size) composed as the reference is but with the
        control in another state. Adds those pixels to `changing` (made when null), the
        mask a Region carries. */
    void addChangingPixels (juce::Image& changing, juce::Rectangle<int> area, const juce::Image& other) const;

    /** One line per finding. */
    static juce::String describe (const std::vector<Finding>&);

private:
    juce::Image reference, background;
};
}
