#pragma once

#include "DefaultSkin.h"
#include "SkinComposite.h"

#include "GUI/editor/Thud2Editor.h"
#include "processor/Thud2AudioProcessor.h"
#include "support/WindowComparison.h"

#include <optional>

/**
    The editor window as the built Default skin draws it: the skin's composition of its
    pictures in the states the processor's parameters and the window's own model give
    each control, and the controls whose pixels are compared with it. The window's
    controls only tell which parameter each is bound to; whether a control is shown,
    on, at which value or disabled comes from the parameters and the view, so a control
    the window draws wrongly, hides or disables is not composed the same way.

    Message thread; the editor and the processor outlive it.
*/
class ExpectedEditorWindow
{
public:
    /** The two faces of the window: as it opens (the envelope and the compressor), and
        with the equaliser panel and the render section shown instead. */
    enum class View
    {
        asItOpens,
        equaliserAndRender
    };

    /** A control of the layout whose pixels are not compared, and why. */
    struct Exemption
    {
        const char* name;
        const char* reason;
    };
    static const std::vector<Exemption>& exemptions();

    /** The controls a view hides by design. */
    static const juce::StringArray& hiddenIn (View);

    ExpectedEditorWindow (const Thud2Editor&, Thud2AudioProcessor&, View, int resolution);

    /** The entries of the Default skin's layout placed on the window itself. */
    const std::vector<DefaultSkin::Entry>& windowControls() const { return controls; }

    /** What a control shows by the parameters and the view; none when the view hides it. */
    std::optional<SkinComposite::State> stateOf (const DefaultSkin::Entry&) const;

    /** The skin's picture of the window, and its bare background, at the resolution. */
    const juce::Image& getReference() const { return reference; }
    const juce::Image& getBackground() const { return background; }

    /** The controls compared by pixels: shown, drawn with a picture the composition
        knows, not exempt. A control that follows a value (a knob, a fader, a switch) names
        the pixels its other values would draw differently. */
    const std::vector<thud::test::WindowComparison::Region>& getCompared() const { return compared; }

    /** Shown controls that are not exempt and have no picture the composition knows:
        their drawing would go unchecked. */
    const juce::StringArray& getUnpictured() const { return unpictured; }

    /** The window's controls against the skin's picture of them. */
    std::vector<thud::test::WindowComparison::Finding> unlike (const juce::Image& window) const;

    /** Where a layout rectangle lands at a resolution. */
    static juce::Rectangle<int> scaled (const DefaultSkin::Entry&, int resolution);

private:
    const Thud2Editor& editor;
    Thud2AudioProcessor& processor;
    const View view;
    SkinPainter painter;
    DefaultSkin skin;
    std::vector<DefaultSkin::Entry> controls;
    juce::Image reference, background;
    std::vector<thud::test::WindowComparison::Region> compared;
    juce::StringArray unpictured;

    bool disabledByModel (const juce::String& name) const;
    juce::Image changingPixels (const DefaultSkin::Entry&, int resolution, const SkinComposite::Pictures&) const;
    bool onByModel (const juce::String& name) const;
};
