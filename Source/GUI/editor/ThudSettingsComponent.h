#pragma once

#include "GUI/editor/LayoutsComboBox.h"
#include "GUI/kit/ImageBasedComponent.h"
#include "GUI/kit/ParamTab.h"
#include "GUI/kit/StripImageButton.h"
#include "GUI/kit/StripImageToggle.h"
#include "files/RenderedHitsFolder.h"

#include <functional>

class Thud2AudioProcessor;

/**
    The settings panel: mono or stereo processing, the limiter's release and
    look-ahead, the envelope curve algorithm (these three are parameters, so
    undoable and saved with the preset), the skin, the interface size, a button
    that deletes the rendered hits (this instance's and those of closed ones),
    and a close button.

    Processing, skin and size are keys of the settings file shared by every
    plug-in instance: the panel writes them and follows the file, so a change
    made in one window reaches every open one. The panel's picture comes from
    the skin ("settingsWindow.png"); its children are placed in unscaled design
    pixels until a skin places them.

    Threads: message thread only. The processor must outlive the panel.
*/
class ThudSettingsComponent : public ImageBasedComponent,
                              public juce::Button::Listener,
                              public juce::ComboBox::Listener,
                              public LayoutsComboBox::Listener,
                              public juce::ChangeListener
{
public:
    explicit ThudSettingsComponent (Thud2AudioProcessor& processor);
    ~ThudSettingsComponent() override;

    void resized() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void layoutChosen (LayoutsComboBox* box, const juce::String& skinName) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    /** Shown: the sizes that do not fit the screen the window is on are greyed out. */
    void visibilityChanged() override;
    /** Fills the size box for the stored size in a room (InterfaceSizes::menuItems): it shows
        the size the window has, which is the stored one unless that is too large for the room. */
    void updateSizeBox (juce::Rectangle<int> room);

    LayoutsComboBox& getSkinChooser() noexcept { return skinChooser; }
    juce::ComboBox& getSizeBox() noexcept { return sizeBox; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    StripImageButton& getClearCacheButton() noexcept { return clearCacheButton; }
    /** Told after the clear-cache button has cleared, with what it did. */
    std::function<void (const RenderedHitsFolder::Cleared&)> onCacheCleared;
    /** The ten toggles, in the order of their names (mono, stereo, release x3, look-ahead x3, curve x2). */
    StripImageToggle& getToggle (int index) { return *toggles[index]; }
    int getNumToggles() const noexcept { return toggles.size(); }

private:
    Thud2AudioProcessor& processor;
    juce::PropertiesFile& settings;
    juce::TextButton closeButton;
    juce::Image toggleImage;
    LayoutsComboBox skinChooser;
    juce::ComboBox sizeBox;
    juce::OwnedArray<StripImageToggle> toggles;
    std::unique_ptr<ParamTab> releaseTab, lookaheadTab, curveTab;
    StripImageButton clearCacheButton;

    StripImageToggle& mono() { return *toggles[0]; }
    StripImageToggle& stereo() { return *toggles[1]; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudSettingsComponent)
};
