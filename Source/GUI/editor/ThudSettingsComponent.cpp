/*
 * The settings panel's behaviour. Ten image toggles are built from a table of names and design
 * positions. Mono and stereo form a radio group that writes "processingStereo" to the shared
 * settings file; the other toggles go in threes and twos to ParamTab objects bound to processor
 * parameters, recorded in the undo manager. The size box writes "defaultUIscaleOption" and the
 * skin chooser writes "layout". changeListenerCallback reads the file back and applies it to the
 * controls and the processor, so a write from any panel comes round through it; the constructor
 * calls it once to show the stored state.
 */
#include "GUI/editor/ThudSettingsComponent.h"

#include "BuiltInPictures.h"
#include "GUI/editor/InterfaceSizes.h"
#include "GUI/kit/ThudLookAndFeel.h"
#include "processor/Thud2AudioProcessor.h"

namespace
{
// The order of this table is the order of the toggles and of getToggle's indices, and resized()
// reads bounds from it by index.
struct Placement
{
    const char* name;
    int x, y, w, h;
};

const Placement toggleNames[] = {
    { "settingsProcessingMonoButton", 107, 104, 12, 12 },
    { "settingsProcessingStereoButton", 107, 124, 12, 12 },
    { "settingsLimiterReleaseTimeFastButton", 240, 127, 12, 12 },
    { "settingsLimiterReleaseTimeMediumButton", 240, 148, 12, 12 },
    { "settingsLimiterReleaseTimeSlowButton", 240, 169, 12, 12 },
    { "settingsLimiterLookaheadHighButton", 371, 127, 12, 12 },
    { "settingsLimiterLookaheadMediumButton", 371, 148, 12, 12 },
    { "settingsLimiterLookaheadNoneButton", 371, 169, 12, 12 },
    { "settingsCurveNewAlgoButton", 591, 104, 12, 12 },
    { "settingsCurveLegacyButton", 591, 124, 12, 12 }
};

// buttonClicked recognises mono and stereo by this group id.
constexpr int processingRadioGroup = 1;
}

ThudSettingsComponent::ThudSettingsComponent (Thud2AudioProcessor& p)
    : processor (p),
      settings (p.getGlobalProperties()),
      toggleImage (BuiltInPictures::settingsToggle()),
      skinChooser (p.getGuiFolder()),
      sizeBox ("sizeOptionComboBox"),
      clearCacheButton ("settingsClearCacheButton", BuiltInPictures::settingsClearCacheButton(), false)
{
    // The picture draws the close button's face; the button itself is an invisible click area.
    closeButton.setName ("settingsCloseButton");
    addAndMakeVisible (closeButton);
    closeButton.addListener (this);

    skinChooser.setName ("skinsComboBox");
    addAndMakeVisible (skinChooser);
    skinChooser.addListener (this);

    // The size box holds the interface sizes in percent, in order (ids 1..9).
    for (int i = 0; i < InterfaceSizes::numPercents; ++i)
        sizeBox.addItem (juce::String (InterfaceSizes::percents[i]) + "%", i + 1);
    sizeBox.addListener (this);
    // The picture draws the box's well: the box adds only its text and a small stepper arrow.
    sizeBox.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    sizeBox.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    sizeBox.setColour (juce::ComboBox::textColourId, juce::Colour (0xffd3d3d3));
    sizeBox.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xff8a949c));
    sizeBox.setWantsKeyboardFocus (false);
    addAndMakeVisible (sizeBox);

    for (auto& t : toggleNames)
        toggles.add (new StripImageToggle (t.name, toggleImage));

    // Mono and stereo are added and grouped here; the loop below adds the rest from index 2.
    for (auto* t : { &mono(), &stereo() })
    {
        addAndMakeVisible (t);
        t->setRadioGroupId (processingRadioGroup);
        t->addListener (this);
    }

    for (int i = 2; i < toggles.size(); ++i)
        addAndMakeVisible (toggles[i]);

    const auto& params = processor.getProductParameters();
    auto* undo = &processor.getUndoManager();
    // The indices must match toggleNames: 2..4 are release, 5..7 are look-ahead and 8..9 are
    // curve.
    releaseTab = std::make_unique<ParamTab> (juce::Array<juce::Button*> { toggles[2], toggles[3], toggles[4] },
                                             *params.limiterReleaseTime, 3, undo);
    lookaheadTab = std::make_unique<ParamTab> (juce::Array<juce::Button*> { toggles[5], toggles[6], toggles[7] },
                                               *params.limiterLookahead, 4, undo);
    curveTab = std::make_unique<ParamTab> (juce::Array<juce::Button*> { toggles[8], toggles[9] },
                                           *params.curveAlgo, 5, undo);

    addAndMakeVisible (clearCacheButton);
    clearCacheButton.addListener (this);

    settings.addChangeListener (this);
    // The call runs once now, so the controls show the stored values before any change arrives.
    changeListenerCallback (&settings);
}

ThudSettingsComponent::~ThudSettingsComponent()
{
    settings.removeChangeListener (this);
    // The tabs are destroyed first, while the toggles and parameters they were given still exist.
    releaseTab.reset();
    lookaheadTab.reset();
    curveTab.reset();
}

//==============================================================================
void ThudSettingsComponent::resized()
{
    skinChooser.setBounds (262, 14, 134, 16);
    closeButton.setBounds (661, 11, 59, 22);

    for (int i = 0; i < toggles.size(); ++i)
        toggles[i]->setBounds (toggleNames[i].x, toggleNames[i].y, toggleNames[i].w, toggleNames[i].h);

    clearCacheButton.setBounds (25, 291, 80, 16);

    if (auto* lf = dynamic_cast<ThudLookAndFeel*> (&getLookAndFeel()))
    {
        const auto s = lf->scale;
        // Left and top are rounded down and right and bottom up, so the box covers the scaled
        // well. At s = 1.25 that gives (96, 210) and a size of 76x18.
        const auto left = (int) std::floor (77.0f * s), top = (int) std::floor (168.0f * s);
        const auto right = (int) std::ceil (137.0f * s), bottom = (int) std::ceil (182.0f * s);
        sizeBox.setBounds (left, top, right - left, bottom - top);
    }
}

void ThudSettingsComponent::buttonClicked (juce::Button* button)
{
    if (button == &closeButton)
    {
        setVisible (false);
    }
    else if (button != nullptr && button->getRadioGroupId() == processingRadioGroup)
    {
        // Either member of the group writes the stereo state; the written value comes back to the
        // toggles and the processor through changeListenerCallback.
        settings.setValue ("processingStereo", stereo().getToggleState());
    }
    else if (button == &clearCacheButton)
    {
        // What the clear did is handed to onCacheCleared when it is set.
        const auto cleared = processor.clearRenderedHits();

        if (onCacheCleared != nullptr)
            onCacheCleared (cleared);
    }
}

void ThudSettingsComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &sizeBox)
        return;

    const auto index = sizeBox.getSelectedItemIndex();
    // An index outside the list, such as -1 with nothing selected, writes 0.
    settings.setValue ("defaultUIscaleOption", juce::isPositiveAndBelow (index, InterfaceSizes::numPercents) ? InterfaceSizes::percents[index] : 0);
}

void ThudSettingsComponent::layoutChosen (LayoutsComboBox*, const juce::String& skinName)
{
    settings.setValue ("layout", skinName);
}

void ThudSettingsComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &settings)
        return;

    // A missing key means stereo. Both toggles are set explicitly, with synchronous notification.
    const auto isStereo = settings.getBoolValue ("processingStereo", true);
    mono().setToggleState (! isStereo, juce::sendNotificationSync);
    stereo().setToggleState (isStereo, juce::sendNotificationSync);
    processor.setProcessingStereo (isStereo);

    skinChooser.setSelectedLayout (settings.getValue ("layout", {}));

    // The size box is filled again for the room of the screen this panel is on, since the stored
    // size may have changed.
    updateSizeBox (InterfaceSizes::roomFor (*this));

    // Snap and tags come from the same file, although this panel has no controls for them.
    processor.getSynth().setSnap (settings.getBoolValue ("snap", true));
    processor.getSynth().setTags (settings.getBoolValue ("tags", true));
}

void ThudSettingsComponent::visibilityChanged()
{
    if (! isVisible())
        return;

    updateSizeBox (InterfaceSizes::roomFor (*this));
}

void ThudSettingsComponent::updateSizeBox (juce::Rectangle<int> room)
{
    // A missing key counts as 100 %.
    const auto option = settings.getIntValue ("defaultUIscaleOption", 100);
    const auto items = InterfaceSizes::menuItems (option, room);

    // The sizes that do not fit here are greyed out; the box shows the size the window has.
    // A size chosen on a larger screen stays in the settings and says so in the list.
    for (const auto& item : items)
    {
        sizeBox.changeItemText (item.id, item.text);
        sizeBox.setItemEnabled (item.id, item.fits);
    }

    const auto shown = std::find_if (items.begin(), items.end(), [] (const auto& item) { return item.shown; });
    // "offered" asks whether the stored percent is any item at all; a 0 is not, so the box is
    // cleared.
    const auto offered = std::any_of (items.begin(), items.end(), [option] (const auto& item) { return item.percent == option; });

    if (! offered)
        sizeBox.setSelectedId (0, juce::sendNotificationAsync);   // the editor reads the 0 it writes as 100 %
    else if (shown != items.end())
        sizeBox.setSelectedId (shown->id, juce::dontSendNotification);   // the choice itself stays
}
