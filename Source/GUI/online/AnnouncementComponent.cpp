/*
 * Builds one news row whose parts all scale with its height, keeps a read state that only goes to
 * read and reports it to listeners. It asks the shared picture decoder for the small picture once
 * painting reveals the drawn size. The constructor fixes which parts exist, resized places them,
 * and paint draws the bands and requests the picture, which comes back through pictureDecoded.
 */
#include "GUI/online/AnnouncementComponent.h"

#include "GUI/online/PopupLookAndFeel.h"
#include "online/WebService.h"

AnnouncementComponent::AnnouncementComponent (const Announcement& a, const juce::String& webSiteHost, ExternalOpener o,
                                              NewsPictureDecoder* pictureDecoder)
    : announcement (a), opener (std::move (o)), decoder (pictureDecoder)
{
    header.setText (formatHeader (announcement), juce::dontSendNotification);
    header.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (header);

    picture.setImagePlacement (juce::RectanglePlacement::centred);
    picture.setInterceptsMouseClicks (false, false);

    // The place is kept from the start; the picture arrives once the row is drawn.
    addChildComponent (picture);
    // This visibility decides whether resized reserves the picture column and whether
    // requestPicture asks for anything.
    picture.setVisible (announcement.hasSmallPicture());

    text.setUntrustedText (announcement.getDescription());
    addAndMakeVisible (text);

    // The link carries no address of its own, so the button never hands one to
    // JUCE's browser launch (which runs a shell); a click goes to openLink.
    linkShown = WebService::isShowableLink (announcement.getUrl(), webSiteHost);
    link.setTooltip ({});
    link.onClick = [this] { openLink(); };
    addChildComponent (link);
    link.setVisible (linkShown);

    readButton.addListener (this);
    addAndMakeVisible (readButton);
}

AnnouncementComponent::~AnnouncementComponent()
{
    // Cancelling frees this row's share and erases its waiting results, so pictureDecoded is never
    // delivered to a destroyed row.
    if (decoder != nullptr)
        decoder->cancel (*this);

    readButton.removeListener (this);
}

void AnnouncementComponent::requestPicture (float pixelScale)
{
    if (decoder == nullptr || ! picture.isVisible())
        return;

    // Fits the picture's own size into the picture box at the physical pixel scale, never
    // enlarging it.
    const auto size = NewsPictureDecoder::getDecodedSize (announcement.getSmallPictureSize(), picture.getLocalBounds(), pixelScale);

    // A repaint at the same size does not restart decoding, and an empty size asks for nothing.
    if (size.isEmpty() || size == requestedPictureSize)
        return;

    requestedPictureSize = size;
    decoder->request (*this, announcement, size);
}

void AnnouncementComponent::pictureDecoded (const juce::Image& decoded)
{
    picture.setImage (decoded);
}

juce::String AnnouncementComponent::formatHeader (const Announcement& a)
{
    return juce::Time::fromISO8601 (a.getDate()).formatted ("%d/%m/%y") + " - " + a.getTitle();
}

void AnnouncementComponent::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void AnnouncementComponent::openLink()
{
    if (linkShown)
        opener.openLink (announcement.getUrl());
}

void AnnouncementComponent::tellListeners()
{
    // Walks backwards and re-clamps i on each turn, so a listener removed during a callback does
    // not make the index run past the end.
    for (int i = listeners.size(); --i >= 0;)
    {
        i = juce::jmin (i, listeners.size() - 1);

        if (i < 0)
            break;

        listeners.getUnchecked (i)->readStateChanged (*this, read);
    }
}

void AnnouncementComponent::setRead (bool shouldBeRead)
{
    read = read || shouldBeRead;
    readButton.setVisible (! read);
    resized();
    repaint();
    // Listeners are told on every call, even when the state did not change.
    tellListeners();
}

void AnnouncementComponent::buttonClicked (juce::Button* button)
{
    // Clicks from other buttons, or on a row that is already read, are ignored.
    if (button != &readButton || read)
        return;

    read = true;
    readButton.setVisible (false);
    resized();
    repaint();
    tellListeners();
}

int AnnouncementComponent::getHeaderHeight() const
{
    return juce::jmin (getHeight(), (int) (0.15 * getHeight()));
}

void AnnouncementComponent::resized()
{
    const auto w = getWidth(), h = getHeight();

    text.setFont (PopupLookAndFeel::getPlainFont (*this, juce::jlimit (0.1f, 10000.0f, (float) (h / 7))));
    text.applyFontToAllText (text.getFont());

    // Example: height 100 gives s 15, so the header band is 15 high, the unread dot's square 15
    // wide, and the read button up to 90 wide.
    const auto s = (int) (0.15 * h);
    const auto r = juce::jmin (h, s);
    // The unread dot takes the header's left square; once the row is read, the title starts at x
    // 0.
    const auto u = read ? 0 : juce::jmin (w, s);
    const auto bw = juce::jmin (w - u, 6 * s);

    readButton.setBounds (w - bw, 0, bw, r);
    header.setBounds (u, 0, w - u - bw, r);

    auto bodyHeight = h - r;
    auto textX = 0, textWidth = w;

    if (picture.isVisible())
    {
        // The picture column is a fifth of the width, with a tenth of that column as margin on
        // each side.
        const auto iw = juce::jmin (w, (int) (0.2 * w));
        const auto k = (int) (0.1 * iw);
        picture.setBounds (k, r, juce::jmax (0, iw - 2 * k), juce::jmax (0, bodyHeight));
        textX = iw;
        textWidth = w - iw;
    }

    bodyHeight -= juce::jmin (bodyHeight, juce::roundToInt (0.05 * h));

    if (link.isVisible())
    {
        // The link sits at the bottom of the body, under the text, no taller than the header band.
        const auto lh = juce::jmin (bodyHeight, s);
        link.setBounds (textX, r + bodyHeight - lh, juce::jmin (textWidth, juce::roundToInt (0.2 * w)), lh);
        link.setFont (PopupLookAndFeel::getPlainFont (*this, (float) juce::jmax (1, lh)).withStyle (juce::Font::underlined),
                      true, juce::Justification::centredLeft);
        bodyHeight -= lh;
    }

    text.setBounds (textX, r, textWidth, bodyHeight);
}

void AnnouncementComponent::paint (juce::Graphics& g)
{
    // Drawn means shown: the picture is decoded now, at the size it takes on the screen.
    requestPicture (g.getInternalContext().getPhysicalPixelScaleFactor());

    const auto w = (float) getWidth();
    const auto s = (int) (0.15 * getHeight());
    const auto r = getHeaderHeight();

    g.setColour (juce::Colour (0xff555555).darker (0.8f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);

    const auto corner = juce::jmin (3.0f, w / 2.0f, (float) r / 2.0f);
    juce::Path band;
    band.addRoundedRectangle (0.0f, 0.0f, w, (float) r, corner, corner, true, true, false, false);
    g.setColour (juce::Colour (0xff555555).darker (0.2f));
    g.fillPath (band);

    if (! read)
    {
        const auto side = juce::jmin (getWidth(), s);
        const auto q = s / 4;
        g.setColour (juce::Colour (0xffff0000));
        // The dot is inset by a quarter of s on each side within the header's left square.
        g.fillEllipse ((float) q, (float) q, (float) juce::jmax (0, side - 2 * q), (float) juce::jmax (0, r - 2 * q));
    }
}
