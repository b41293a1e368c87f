#pragma once

#include "GUI/kit/ImageBasedComponent.h"
#include "GUI/kit/StripImageButton.h"

/**
    The overlay that asks before an existing file is replaced: a picture with a
    confirm and a cancel button. Either button sends a change message; the
    owner reads isConfirmed().

    Threads: message thread only.
*/
class ConfirmOverwriteComponent : public juce::Component,
                                  public juce::Button::Listener,
                                  public juce::ChangeBroadcaster
{
public:
    ConfirmOverwriteComponent();
    ~ConfirmOverwriteComponent() override;

    bool isConfirmed() const noexcept { return confirmed; }

    /** Dims what lies behind the question, so that only the question can be answered. */
    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void buttonClicked (juce::Button*) override;

    ImageBasedComponent& getBackground() noexcept { return background; }
    StripImageButton& getConfirmButton() noexcept { return confirmButton; }
    StripImageButton& getCancelButton() noexcept { return cancelButton; }

private:
    ImageBasedComponent background { "confirmOverwriteComponent" };
    StripImageButton confirmButton, cancelButton;
    bool confirmed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmOverwriteComponent)
};
