#pragma once

#include "GUI/kit/ImageBasedComponent.h"
#include "GUI/kit/StripImageButton.h"
#include "GUI/online/ReadOnlyTextBox.h"
#include "files/ExternalOpener.h"

/**
    The overlay that offers a newer version: it darkens the whole window and
    shows, in the middle, the skin's background picture "updatePopupBackground",
    the change log in a read-only box and three skinned buttons,
    "skipUpdateButton", "remindUpdateLaterButton" and "updateNowButton". The
    component is named "UpdateComponent" so that the skin reaches them.

    Whichever button is clicked, the popup hides itself and then tells its
    listeners the choice, exactly one flag true. "Update now" first opens the
    update page through ExternalOpener (xdg-open without a shell); an empty or
    unusable address opens nothing, and the choice is still reported.

    Layout follows the background's image scale; while the skin has given no
    background picture the popup draws its own panel of designWidth x
    designHeight at the look-and-feel's interface scale, and buttons without a
    picture draw themselves as text buttons, so the popup always works and
    reads as a whole.

    Threads: message thread only.
*/
class UpdateComponent : public juce::Component,
                        public juce::Button::Listener
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        /** Called after the popup has hidden itself; exactly one flag is true. */
        virtual void updatePopupClosed (UpdateComponent& popup, bool updateNow, bool remindLater, bool skip) = 0;
    };

    /** The background picture's size in design pixels. */
    static constexpr int designWidth = 334, designHeight = 290;

    /** Without an opener, links are opened with the desktop's default program. */
    explicit UpdateComponent (ExternalOpener opener = ExternalOpener());
    ~UpdateComponent() override;

    void addListener (Listener* listener);

    /** The change-log box's text (no change notification). */
    void setChangeLogText (const juce::String& text);
    juce::String getChangeLogText() const { return changeLogBox.getText(); }

    /** The page "update now" opens; anything but an https address opens nothing. */
    void setUpdateUrl (const juce::String& address) { updateAddress = address; }
    const juce::String& getUpdateUrl() const noexcept { return updateAddress; }

    /** The scale the popup is laid out at: the background picture's, or the
        look-and-feel's interface scale while there is no picture. */
    float getLayoutScale() const;

    ImageBasedComponent& getBackground() noexcept { return background; }
    juce::TextEditor& getChangeLogBox() noexcept { return changeLogBox; }
    StripImageButton& getSkipButton() noexcept;
    StripImageButton& getRemindLaterButton() noexcept;
    StripImageButton& getUpdateNowButton() noexcept;

    void buttonClicked (juce::Button*) override;
    void visibilityChanged() override;
    void resized() override;
    void paint (juce::Graphics&) override;

private:
    class ChoiceButton;

    juce::Array<Listener*> listeners;
    juce::String updateAddress;
    ImageBasedComponent background { "updatePopupBackground" };
    ReadOnlyTextBox changeLogBox;
    std::unique_ptr<ChoiceButton> skipButton, remindLaterButton, updateNowButton;
    ExternalOpener opener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateComponent)
};
