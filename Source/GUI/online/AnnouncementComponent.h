#pragma once

#include "online/Announcement.h"
#include "GUI/online/NewsPictureDecoder.h"
#include "GUI/online/ReadOnlyTextBox.h"
#include "files/ExternalOpener.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    One row of the news panel: a header band with the date and the title, the
    small picture, the text, an "open link" button and a "Mark As Read"
    button; an unread row carries a red dot.

    The link is shown only when the announcement's "url" is a link
    WebService::isShowableLink accepts for the web site's host given here;
    it is opened through ExternalOpener (xdg-open without a shell), never
    through a shell. A row's read state only goes from unread to read.

    The picture's place is kept whenever the announcement has picture bytes;
    the picture itself is decoded by the panel's NewsPictureDecoder when the
    row is first drawn, at the size it is drawn (again when that size
    changes). Without a decoder the place stays empty.

    Threads: message thread only.
*/
class AnnouncementComponent : public juce::Component,
                              public juce::Button::Listener,
                              private NewsPictureDecoder::Client
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void readStateChanged (AnnouncementComponent& row, bool read) = 0;
    };

    /** webSiteHost: the maker's web-site host setting (links elsewhere are not shown);
        without an opener, links are opened with the desktop's default program. */
    AnnouncementComponent (const Announcement& announcement, const juce::String& webSiteHost = {},
                           ExternalOpener opener = ExternalOpener(), NewsPictureDecoder* pictureDecoder = nullptr);
    ~AnnouncementComponent() override;

    void addListener (Listener* listener);

    int getId() const noexcept { return announcement.getId(); }
    const Announcement& getAnnouncement() const noexcept { return announcement; }
    bool isRead() const noexcept { return read; }
    bool hasLink() const noexcept { return linkShown; }

    /** Sets the read flag as stored for this id (a read row stays read), shows
        the read button only while unread, lays out again and tells the
        listeners the state. */
    void setRead (bool shouldBeRead);

    juce::Label& getHeader() noexcept { return header; }
    juce::ImageComponent& getPicture() noexcept { return picture; }
    juce::TextEditor& getTextBox() noexcept { return text; }
    juce::HyperlinkButton& getLink() noexcept { return link; }
    juce::TextButton& getReadButton() noexcept { return readButton; }

    /** The header's text: the date as day/month/year, " - ", the title. */
    static juce::String formatHeader (const Announcement&);

    void buttonClicked (juce::Button*) override;
    void resized() override;
    void paint (juce::Graphics&) override;

private:
    void pictureDecoded (const juce::Image& decoded) override;
    void requestPicture (float pixelScale);
    void openLink();
    void tellListeners();
    int getHeaderHeight() const;

    juce::Array<Listener*> listeners;
    const Announcement announcement;
    juce::Label header;
    juce::ImageComponent picture;
    ReadOnlyTextBox text;
    juce::HyperlinkButton link { "open link", {} };
    juce::TextButton readButton { "Mark As Read" };
    bool read = false;
    bool linkShown = false;
    ExternalOpener opener;
    NewsPictureDecoder* const decoder;
    juce::Rectangle<int> requestedPictureSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnnouncementComponent)
};
