#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The skin chooser: a button showing the current skin's name that opens a
    menu of the skins in the GUI folder (its sub-folders that hold a
    "layout.xml", read once at construction). A name that is no listed skin
    shows the name of the skin the editor then wears, the base skin's folder
    "Default", and tells no one.

    Threads: message thread only.
*/
class LayoutsComboBox : public juce::Component,
                        private juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void layoutChosen (LayoutsComboBox* box, const juce::String& skinName) = 0;
    };

    explicit LayoutsComboBox (const juce::File& guiFolder);
    ~LayoutsComboBox() override;

    /** Appends a listener; null is ignored. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void setSelectedLayout (const juce::String& name);
    /** Selects the skin at a menu position (0-based); out of range does nothing. */
    void setSelectedIndex (int index);

    /** What the menu does with a result: 1..number of skins selects that skin, anything else nothing. */
    void menuItemChosen (int result);

    const juce::StringArray& getSkinNames() const noexcept { return skinNames; }
    const juce::String& getCurrentName() const noexcept { return currentName; }
    juce::TextButton& getButton() noexcept { return button; }
    const juce::PopupMenu& getMenu() const noexcept { return menu; }

    void resized() override;
    void colourChanged() override;

private:
    void buttonClicked (juce::Button*) override;

    juce::Array<Listener*> listeners;
    juce::TextButton button;
    juce::PopupMenu menu;
    juce::StringArray skinNames;
    juce::String currentName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayoutsComboBox)
};
