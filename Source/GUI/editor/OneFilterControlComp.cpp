/*
 * Builds one band's strip. The constructor sets the fields' ranges: Q 0.5 to 25, frequency 20 Hz
 * to 20 kHz skewed so 500 Hz sits mid-travel, and gain plus or minus 25 dB. It also listens to the
 * three sliders and the text switch, and the destructor removes those listeners. The setters write
 * without notification, so values pushed in by the panel do not come back as change messages. The
 * image setters store the picture and rerun resized, because each switch's size is taken from its
 * image.
 */
#include "GUI/editor/OneFilterControlComp.h"

#include "GUI/kit/ThudLookAndFeel.h"

OneFilterControlComp::OneFilterControlComp()
{
    // The band picture only mirrors the state; clicks reach the band through textToggle alone.
    bandToggle.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (bandToggle);

    auto& q = qBox.getSlider();
    q.setRange (0.5, 25.0, 0.001);

    auto& frequency = frequencyBox.getSlider();
    frequency.setRange (20.0, 20000.0, 1.0);
    frequency.setSkewFactorFromMidPoint (500.0);
    frequency.setTextValueSuffix (" Hz");

    auto& gain = gainBox.getSlider();
    gain.setRange (-25.0, 25.0, 0.1);
    gain.setTextValueSuffix (" dB");

    for (auto* box : { &qBox, &frequencyBox, &gainBox })
    {
        box->getSlider().addListener (this);
        addAndMakeVisible (box);
    }

    textToggle.addListener (this);
    addAndMakeVisible (textToggle);
    // Starts with the band switched on and its fields enabled.
    setBandBypassed (false);
}

OneFilterControlComp::~OneFilterControlComp()
{
    for (auto* box : { &qBox, &frequencyBox, &gainBox })
        box->getSlider().removeListener (this);
    textToggle.removeListener (this);
}

void OneFilterControlComp::setQ (float v) { qBox.getSlider().setValue (v, juce::dontSendNotification); }
void OneFilterControlComp::setFrequency (float v) { frequencyBox.getSlider().setValue (v, juce::dontSendNotification); }
void OneFilterControlComp::setGainDb (float v) { gainBox.getSlider().setValue (v, juce::dontSendNotification); }

void OneFilterControlComp::setBandBypassed (bool bypassed)
{
    bandToggle.setToggleState (! bypassed, juce::dontSendNotification);
    textToggle.setToggleState (! bypassed, juce::dontSendNotification);

    for (auto* box : { &qBox, &frequencyBox, &gainBox })
        box->setEnabled (! bypassed);
}

void OneFilterControlComp::buttonClicked (juce::Button*)
{
    // The click has already flipped textToggle, so the band's new state is read from it and copied
    // to bandToggle and to the fields' enablement.
    sendChangeMessage();
    setBandBypassed (isBandBypassed());
}

void OneFilterControlComp::setBandImage (const juce::Image& image, bool doubleResolution)
{
    bandImage = image;
    bandImageDouble = doubleResolution;
    bandToggle.setImage (image, doubleResolution);
    resized();
}

void OneFilterControlComp::setTextImage (const juce::Image& image, bool doubleResolution)
{
    textImage = image;
    textImageDouble = doubleResolution;
    textToggle.setImage (image, doubleResolution);
    resized();
}

void OneFilterControlComp::setColour (juce::Colour c)
{
    // Each channel is darkened to 5/7 of its value, with alpha kept; for example, red 210 becomes
    // 150.
    const auto boxColour = juce::Colour ((juce::uint8) (c.getRed() * 5 / 7), (juce::uint8) (c.getGreen() * 5 / 7),
                                         (juce::uint8) (c.getBlue() * 5 / 7), c.getAlpha());
    for (auto* box : { &qBox, &frequencyBox, &gainBox })
        box->setColour (boxColour);
    repaint();
}

void OneFilterControlComp::resized()
{
    // The scale follows a ThudLookAndFeel when one is set; otherwise the last scale is kept.
    if (auto* laf = dynamic_cast<ThudLookAndFeel*> (&getLookAndFeel()))
        scale = laf->scale;

    const auto s = scale;
    const auto W = (float) getWidth(), H = (float) getHeight();

    // A strip image holds the off and on frames stacked; a double-resolution one is shown at half size.
    const auto bandDivisor = bandImageDouble ? 2.0f : 1.0f;
    // Example: a double-resolution band image of 40 by 60 at scale 1 gives a switch 20 wide and 60
    // / (2 * 2) = 15 high, one frame at half size.
    bandToggle.setBounds (juce::roundToInt (15.0f * s), juce::roundToInt (0.3f * H + 5.0f * s),
                          juce::roundToInt ((float) bandImage.getWidth() * s / bandDivisor),
                          juce::roundToInt ((float) bandImage.getHeight() * s / (2.0f * bandDivisor)));

    const auto textDivisor = textImageDouble ? 2.0f : 1.0f;
    const auto textHalfWidth = (float) (textImage.getWidth() / 2) * s / textDivisor;
    textToggle.setBounds (juce::roundToInt (0.5f * W - textHalfWidth), juce::roundToInt (0.1f * H),
                          juce::roundToInt ((float) textImage.getWidth() * s / textDivisor),
                          juce::roundToInt ((float) textImage.getHeight() * s / (2.0f * textDivisor)));

    // The fields stack at 30%, 50% and 70% of the height, each 20% tall and spanning 30% to 80% of
    // the width.
    const auto box = [W, H] (float y) { return juce::Rectangle<float> (0.3f * W, y * H, 0.5f * W, 0.2f * H).toNearestInt(); };
    frequencyBox.setBounds (box (0.3f));
    gainBox.setBounds (box (0.5f));
    qBox.setBounds (box (0.7f));
}
