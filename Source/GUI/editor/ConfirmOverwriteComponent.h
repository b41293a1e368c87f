#pragma once

#include "GUI/kit/ImageBasedComponent.h"
#include "GUI/kit/StripImageButton.h"

/**
    The overlay that asks before an existing file is replaced: a picture with a
    confirm and a cancel button, and the question, which names the file. Either
    button sends a change message; the owner reads isConfirmed(). Shown, it
    takes the keyboard focus: Escape answers as the cancel button, Return as
    the confirm button.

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

    /** The question: what would be replaced, by its name and the folder it is in. */
    void setQuestion (const juce::String& text);
    juce::String getQuestion() const { return question.getText(); }
    /** "Replace "Round" in User/Analog?": the file's name without extension, and its folder
        below the library folder given (or its own folder's name when outside it). */
    static juce::String questionFor (const juce::File& file, const juce::File& libraryFolder);

    /** Dims what lies behind the question, so that only the question can be answered. */
    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void buttonClicked (juce::Button*) override;
    bool keyPressed (const juce::KeyPress&) override;

    ImageBasedComponent& getBackground() noexcept { return background; }
    StripImageButton& getConfirmButton() noexcept { return confirmButton; }
    StripImageButton& getCancelButton() noexcept { return cancelButton; }

private:
    ImageBasedComponent background { "confirmOverwriteComponent" };
    StripImageButton confirmButton, cancelButton;
    juce::Label question;
    bool confirmed = false;

    void answer (bool confirm);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmOverwriteComponent)
};
