#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The button of a click slot ("clickComboBox" + i): it shows the slot's file
    name and reports every click, left or right, straight to its owner, which
    opens the slot's browser or menu.

    Threads: message thread only. The owner must outlive the button.
*/
class BrowseClickButton : public juce::TextButton
{
public:
    /** What the editor implements to hear of slot clicks. */
    class Owner
    {
    public:
        virtual ~Owner() = default;
        virtual void clickSlotButtonClicked (BrowseClickButton& button, bool rightButtonDown) = 0;
    };

    explicit BrowseClickButton (Owner& owner);

protected:
    using juce::TextButton::clicked;
    void clicked (const juce::ModifierKeys&) override;

private:
    Owner& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowseClickButton)
};
