#include "SkinPreviewTree.h"

#include "GUI/kit/ImageBasedComponent.h"
#include "GUI/kit/StripImageButton.h"
#include "GUI/kit/StripImageSlider.h"
#include "GUI/kit/StripImageToggle.h"

namespace
{
// True when the name contains any of these stems anywhere, case-sensitively, so "muteButton3" and
// "distoOnOffButton" both count. The constructor asks this only for entries that have a source
// picture.
bool isToggle (const juce::String& name)
{
    for (auto stem : { "source", "waveform", "mute", "solo", "phase", "keytrack", "OnOff", "limiterButton", "gate", "porta",
                       "snap", "tags", "show", "distSub", "distClicks", "Lock", "settingsProcessing", "settingsLimiter", "settingsCurve" })
        if (name.contains (stem))
            return true;
    return false;
}
}

SkinPreviewTree::SkinPreviewTree (const juce::File& layoutFile)
{
    setName ("Thud2Editor");
    // Opaque is correct because paint covers every pixel, either with the stretched background or
    // with black.
    setOpaque (true);
    const auto root = juce::XmlDocument::parse (layoutFile);
    // An unreadable or malformed file leaves the tree with no children; it still paints.
    if (root == nullptr)
        return;

    // Names already given a child. A later entry with the same name is skipped, so the first one
    // wins.
    juce::StringArray seen;
    for (auto* entry : root->getChildIterator())
    {
        const auto name = entry->getStringAttribute ("name");
        const auto source = entry->getStringAttribute ("source");
        // Skipped entries: the background itself, font entries, knobsTextColour, entries without a
        // positive width, duplicates, every settings entry except settingsButton2018, and the
        // skins combo box.
        if (name.isEmpty() || name == "background" || name.endsWith ("Font") || name == "knobsTextColour"
            || entry->getIntAttribute ("w") <= 0 || seen.contains (name)
            || (name.startsWith ("settings") && name != "settingsButton2018") || name == "skinsComboBox")   // the settings panel's
            continue;
        seen.add (name);

        juce::Component* child = nullptr;
        // The first matching rule wins. Fader and readout caps become linear sliders whose
        // direction follows the entry's shape, so w 20 and h 120 gives a vertical slider. A
        // sourced entry that matches no earlier rule becomes a toggle or a button, and an entry
        // with no source becomes a plain component.
        if (source.startsWith ("knob"))
            child = new StripImageSlider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        else if (source.startsWith ("faderCap") || source.startsWith ("readoutCap"))
            child = new StripImageSlider (entry->getIntAttribute ("h") > entry->getIntAttribute ("w") ? juce::Slider::LinearVertical
                                                                                                      : juce::Slider::LinearHorizontal,
                                          juce::Slider::NoTextBox);
        else if (name.endsWith ("Title") || name == "compressorBackground" || name.endsWith ("SliderBackground"))
            child = new juce::ImageComponent();
        else if (name == "renderBackground" || name == "eqComponent" || name.startsWith ("settingsWindow"))
            child = new ImageBasedComponent();
        else if (source.isNotEmpty() && isToggle (name))
            child = new StripImageToggle (name);
        else if (source.isNotEmpty())
        {
            static const juce::StringArray withoutOverFrames { "loadClickButton", "previousClickButton", "nextClickButton",
                                                               "previousSubButton", "nextSubButton", "resetButton2018",
                                                               "previousPresetButton2018", "nextPresetButton2018",
                                                               "newsFeedButton", "newsFeedClearedButton", "updateStillAvailableButton" };
            // Trailing digits are stripped for the second lookup, so a numbered copy such as
            // "nextClickButton2" matches "nextClickButton". Listed buttons get false as the third
            // constructor argument; all others get true.
            const bool plain = withoutOverFrames.contains (name) || withoutOverFrames.contains (name.trimCharactersAtEnd ("0123456789"));
            child = new StripImageButton (name, {}, ! plain);
        }
        else
            child = new juce::Component();

        // The entry's name is what setPreviewStates matches against its lists.
        child->setName (name);
        children.add (child);
        addAndMakeVisible (child);
    }
}

SkinPreviewTree::~SkinPreviewTree() = default;

void SkinPreviewTree::setPreviewStates()
{
    // Each button's toggle state becomes whether its name is listed here, so every unlisted button
    // is switched off. No notification is sent.
    static const juce::StringArray on { "sourceButton0", "waveformButton0", "waveformButton1", "showCompressorSectionButton",
                                        "distoOnOffButton", "eqOnOffButton", "compressorOnOffButton", "limiterButton",
                                        "soloButton1", "keytrackButton0", "snapButton", "distSubButton" };
    static const juce::StringArray hidden { "renderBackground", "renderGenerateButton", "renderExportButton",
                                            "eqPresetTitle", "saveEqButton", "eqComponent",
                                            "newsFeedButton", "updateStillAvailableButton" };
    for (auto* child : children)
    {
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->setToggleState (on.contains (child->getName()), juce::dontSendNotification);
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
        {
            // With a 0..1 range the value is a fraction of travel. Names containing "pan" or "eq"
            // in any case sit at 0.5; every other slider sits at 0.62.
            slider->setRange (0.0, 1.0);
            const bool centred = child->getName().containsIgnoreCase ("Pan") || child->getName().containsIgnoreCase ("Eq");
            slider->setValue (centred ? 0.5 : 0.62, juce::dontSendNotification);
        }
        // Every child not on the hidden list is made visible again, so calling this twice gives
        // the same result.
        child->setVisible (! hidden.contains (child->getName()));
    }
}

void SkinPreviewTree::paint (juce::Graphics& g)
{
    // Until a valid image is assigned to background, the component paints black.
    if (background.isValid())
        g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    else
        g.fillAll (juce::Colours::black);
}
