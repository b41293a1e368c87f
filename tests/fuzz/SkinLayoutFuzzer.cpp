// A skin's layout file, read as the editor reads it: its colours and fonts, its background and
// its entries applied to a tree of every kind of component a skin reaches, at two scales. The
// skin folder also holds ordinary pictures, a picture bomb and special files for entries to name.
#include "FuzzEnvironment.h"
#include "GUI/editor/EditorLayout.h"
#include "GUI/editor/SkinLayout.h"
#include "GUI/editor/displays/ThudSubOnePeriodDisplay.h"
#include "GUI/kit/ImageBasedComponent.h"
#include "GUI/kit/StripImageButton.h"
#include "GUI/kit/StripImageSlider.h"
#include "GUI/kit/TavorKeyboardComponent.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The same company and product pair is used when the skin folder is prepared and when each input
// is applied, so both find the same "Fuzz" skin folder.
const juce::String company = "Fuzz Company", product = "Fuzz Skins";

// Fills a w by h picture with grey and writes it as PNG. The old file is deleted first because
// juce::FileOutputStream appends to an existing file.
void writePicture (const juce::File& file, int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), juce::Colours::grey);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

/** A PNG header declaring 20000 x 20000 pixels, with no picture data. */
void writeBomb (const juce::File& file)
{
    const juce::uint8 bytes[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                  0, 0, 0x4e, 0x20, 0, 0, 0x4e, 0x20, 1, 0, 0, 0, 0, 0, 0, 0, 0 };
    file.replaceWithData (bytes, sizeof (bytes));
}

/** The skin folder, filled once. */
juce::File prepareSkin()
{
    // The static lambda runs once per process. Later inputs reuse the folder and replace only
    // layout.xml. The probe component is there only so an EditorLayout can be built to report the
    // folder path.
    static const juce::File folder = [] {
        juce::Component probe;
        EditorLayout layout (probe, company, product);
        const auto skin = layout.getSkinFolder ("Fuzz");
        skin.createDirectory();
        writePicture (skin.getChildFile ("p.png"), 20, 12);
        writePicture (skin.getChildFile ("p@2.png"), 40, 24);
        writePicture (skin.getChildFile ("bg.png"), 300, 200);
        writePicture (skin.getChildFile ("key.png"), 12, 40);
        writeBomb (skin.getChildFile ("bomb.png"));
        ::mkfifo (skin.getChildFile ("fifo.png").getFullPathName().toRawUTF8(), 0600);
        ::symlink ("/dev/zero", skin.getChildFile ("zero.png").getFullPathName().toRawUTF8());
        ::symlink ("/dev/zero", skin.getChildFile ("zero.ttf").getFullPathName().toRawUTF8());
        return skin;
    }();
    return folder;
}

/** Every rectangle a skin gives stays inside the design area times the scale. */
void checkInside (const juce::Component& component, juce::Rectangle<int> area)
{
    // Recurses through every descendant. Child bounds are relative to the parent, so each level is
    // checked against the area moved to the origin. Children with empty bounds always pass.
    for (auto* child : component.getChildren())
    {
        if (! area.contains (child->getBounds()) && ! child->getBounds().isEmpty())
            std::abort();
        checkInside (*child, area.withZeroOrigin());
    }
}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    thud::fuzz::FuzzEnvironment::initialise();
    const auto skin = prepareSkin();
    const auto file = skin.getChildFile ("layout.xml");
    // Each input overwrites layout.xml in the shared skin folder before any layout is applied.
    file.replaceWithData (data, size);

    // The tree is built as follows: editor holds knob, button, panel (which holds inner), viewport
    // (whose viewed component holds picture), keyboard and the sub display.
    juce::Component editor ("Thud2Editor");
    juce::MidiKeyboardState keyboardState;
    StripImageSlider knob;
    StripImageButton button ("button");
    ImageBasedComponent panel ("panel");
    juce::Component inner ("inner");
    juce::ImageComponent picture ("picture");
    juce::Viewport viewport ("viewport");
    TavorKeyboardComponent keyboard (keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard);
    ThudSubOnePeriodDisplay subDisplay (thud::fuzz::FuzzEnvironment::getProcessor());

    knob.setName ("knob");
    keyboard.setName ("keyboard");
    subDisplay.setName ("subDisplay");
    // The viewport owns viewed, because the second argument is true. picture, a stack object, sits
    // inside viewed.
    auto* viewed = new juce::Component ("viewed");
    viewport.setViewedComponent (viewed, true);
    viewed->addAndMakeVisible (picture);
    panel.addAndMakeVisible (inner);
    for (auto* child : std::initializer_list<juce::Component*> { &knob, &button, &panel, &viewport, &keyboard, &subDisplay })
        editor.addAndMakeVisible (child);

    {
        // The layout lives only in this block, so it is destroyed before the components it was
        // given, which were declared earlier in the function.
        EditorLayout layout (editor, company, product);
        for (const auto scale : { 1.0f, 2.5f })
        {
            // The editor is shrunk before each apply, so a size left over from the previous scale
            // cannot be the one the check below sees.
            editor.setSize (10, 10);
            // The hi-dpi argument is false at scale 1.0 and true at 2.5, so both picture paths run
            // for each input.
            layout.apply ("Fuzz", scale > 1.0f, scale, false);
            // The allowed area is the design size times the scale, rounded. At 2.5 this is
            // round(2.5 × designWidth) by round(2.5 × designHeight).
            const juce::Rectangle<int> area (juce::roundToInt (SkinLimits::designWidth * scale),
                                             juce::roundToInt (SkinLimits::designHeight * scale));
            if (editor.getWidth() > area.getWidth() || editor.getHeight() > area.getHeight())
                std::abort();
            // Each direct child with non-empty bounds must lie inside the scaled area. std::abort
            // makes the fuzzer record the input as a crash.
            for (auto* child : std::initializer_list<juce::Component*> { &knob, &button, &viewport, &keyboard, &subDisplay })
                if (! child->getBounds().isEmpty() && ! area.contains (child->getBounds()))
                    std::abort();
            // This checks inner, and anything below it, against the area at the origin.
            checkInside (panel, area.withZeroOrigin());
        }
        // After both scales, the fuzzed layout bytes are also handed to the skin-picture loader as
        // the panel's image, at scale 1.5.
        applySkinImageToComponent (panel, file, true, 1.5f);
    }

    viewed->removeChildComponent (&picture);
    return 0;
}
