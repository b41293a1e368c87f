#pragma once

#include "GUI/editor/ThudPresetsComponentsLookAndFeel.h"
#include "support/TestEnvironment.h"

#include <memory>

/** What the fixtures of the content browser and the save panel share: the panel
    is made and destroyed on the message thread, over plain background pictures,
    with the browsers' look-and-feel at an interface scale. */
namespace thud::test
{
/** A background picture of one dark colour, standing in for a skin's. */
inline juce::Image plain (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), juce::Colour (0xff202427));
    return image;
}

/** A fresh look-and-feel of the browsers at the interface scale. */
inline std::unique_ptr<ThudPresetsComponentsLookAndFeel> makeBrowsersLookAndFeel (float scale)
{
    auto lf = std::make_unique<ThudPresetsComponentsLookAndFeel>();
    lf->scale = scale;
    return lf;
}

/** Takes the look-and-feel off the panel, then lets the panel and the look-and-feel go.
    Message thread only. */
template <typename Panel>
void closeWithLookAndFeel (std::unique_ptr<Panel>& panel, std::unique_ptr<ThudPresetsComponentsLookAndFeel>& lf)
{
    if (panel != nullptr)
        panel->setLookAndFeel (nullptr);
    panel.reset();
    lf.reset();
}
}
