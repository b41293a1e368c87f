/*
 * Builds the update popup from a skin background, the change-log box and three ChoiceButtons, and
 * lays them out in design pixels times getLayoutScale. On a click it hides itself and reports the
 * choice to each listener. Each part falls back in steps: a skin picture if given, else the
 * PopupLookAndFeel drawing, else a plain outline and text.
 */
#include "GUI/online/UpdateComponent.h"

#include "GUI/kit/ThudLookAndFeel.h"
#include "GUI/online/PopupLookAndFeel.h"

/** A skinned button that, while the skin has given it no picture, draws
    itself with the popup's button rules and its own text. */
class UpdateComponent::ChoiceButton : public StripImageButton
{
public:
    ChoiceButton (const juce::String& name, const juce::String& label, bool primaryChoice)
        : StripImageButton (name, {}, true), fallbackText (label), primary (primaryChoice)
    {
        setButtonText (label);
    }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override
    {
        if (getImage().isValid())
        {
            StripImageButton::paintButton (g, highlighted, down);
            return;
        }

        if (auto* popupLook = dynamic_cast<PopupLookAndFeel*> (&getLookAndFeel()))
        {
            popupLook->drawChoiceButton (g, *this, fallbackText, primary, highlighted, down);
            return;
        }

        // Any other look-and-feel: an outline and the text, in its colours.
        g.setColour (findColour (juce::TextButton::textColourOffId));
        g.drawRect (getLocalBounds(), 1);
        g.setFont (PopupLookAndFeel::getPlainFont (*this, juce::jmin (0.6f * (float) getHeight(), 15.0f)));
        g.drawText (fallbackText, getLocalBounds(), juce::Justification::centred, true);
    }

private:
    const juce::String fallbackText;
    const bool primary;
};

//==============================================================================
UpdateComponent::UpdateComponent (ExternalOpener o)
    : juce::Component ("UpdateComponent"),
      skipButton (std::make_unique<ChoiceButton> ("skipUpdateButton", "Skip version", false)),
      remindLaterButton (std::make_unique<ChoiceButton> ("remindUpdateLaterButton", "Remind me later", false)),
      updateNowButton (std::make_unique<ChoiceButton> ("updateNowButton", "Update now", true)),
      opener (std::move (o))
{
    addAndMakeVisible (background);
    // With the background not taking clicks, a click on the panel goes to the popup itself, like
    // one on the dimmed area. The box and buttons, added after the background, lie on top of it.
    background.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (changeLogBox);

    for (auto* button : { skipButton.get(), remindLaterButton.get(), updateNowButton.get() })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }
}

UpdateComponent::~UpdateComponent() = default;

StripImageButton& UpdateComponent::getSkipButton() noexcept { return *skipButton; }
StripImageButton& UpdateComponent::getRemindLaterButton() noexcept { return *remindLaterButton; }
StripImageButton& UpdateComponent::getUpdateNowButton() noexcept { return *updateNowButton; }

void UpdateComponent::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void UpdateComponent::setChangeLogText (const juce::String& text)
{
    changeLogBox.setUntrustedText (text);
}

float UpdateComponent::getLayoutScale() const
{
    // The picture's scale comes first because the buttons and box must sit on that picture. The
    // look-and-feel's scale applies only to the drawn panel, and 1 when neither exists.
    if (background.getImage().isValid())
        return background.getImageScale();

    if (auto* thud = dynamic_cast<ThudLookAndFeel*> (&getLookAndFeel()))
        return thud->scale;

    return 1.0f;
}

void UpdateComponent::buttonClicked (juce::Button* button)
{
    const auto updateNow = button == updateNowButton.get();
    const auto remindLater = button == remindLaterButton.get();
    const auto skip = button == skipButton.get();

    if (! (updateNow || remindLater || skip))
        return;

    if (updateNow)
        opener.openLink (updateAddress);

    setVisible (false);

    for (int i = listeners.size(); --i >= 0;)
    {
        // The index is clamped to the current size at each step, so a list that shrinks during a
        // callback is never read past its end.
        i = juce::jmin (i, listeners.size() - 1);

        if (i < 0)
            break;

        listeners.getUnchecked (i)->updatePopupClosed (*this, updateNow, remindLater, skip);
    }
}

void UpdateComponent::visibilityChanged()
{
    // Showing or hiding lays the popup out again, so it is placed at whatever scale holds at that
    // moment.
    resized();
}

void UpdateComponent::resized()
{
    const auto s = getLayoutScale();
    const auto R = [s] (int designPixels) { return juce::roundToInt ((float) designPixels * s); };

    // With a skin picture the background keeps the size it already has; only the drawn panel is
    // sized here, 668 x 580 at scale 2.
    if (! background.getImage().isValid())
        background.setSize (R (designWidth), R (designHeight));

    background.setTopLeftPosition (getWidth() / 2 - background.getWidth() / 2,
                                   getHeight() / 2 - background.getHeight() / 2);
    const auto bx = background.getX(), by = background.getY();

    // At scale 2 the skip button sits 48 pixels right of and 502 below the panel's top-left, 144 x
    // 36 in size; all three buttons share one row.
    skipButton->setBounds (bx + R (24), by + R (251), R (72), R (18));
    remindLaterButton->setBounds (bx + R (114), by + R (251), R (102), R (18));
    updateNowButton->setBounds (bx + R (238), by + R (251), R (72), R (18));

    changeLogBox.setBounds (bx + R (27), by + R (128), R (280), R (96));
    changeLogBox.setFont (PopupLookAndFeel::getPlainFont (*this, (float) R (12)));
    // setFont affects only text added later, so the font is also applied to the text already in
    // the box.
    changeLogBox.applyFontToAllText (changeLogBox.getFont());
}

void UpdateComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xb3000000));

    // The panel is drawn only without a skin picture and only by the popup's look-and-feel; under
    // any other, only the dimming shows behind the box and buttons.
    if (! background.getImage().isValid())
        if (auto* popupLook = dynamic_cast<PopupLookAndFeel*> (&getLookAndFeel()))
            popupLook->drawPopupPanel (g, background.getBounds(), getLayoutScale());
}
