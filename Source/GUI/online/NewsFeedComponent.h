#pragma once

#include "GUI/online/AnnouncementComponent.h"
#include "online/NewsReadState.h"

#include <functional>

/**
    The news panel: a dark pane with a thin top bar holding an "X" close
    button, and under it one AnnouncementComponent per announcement, in feed
    order, 5.5 rows to a panel height (rows that do not fit get what is left;
    there is no scrolling). An empty panel says "no new notification".

    Rows glide to their places with the panel's own animator. When a row is
    marked as read, the listeners hear its id.

    The rows' pictures are decoded by the panel's own NewsPictureDecoder when
    they are first drawn.

    Links in rows added from now on are shown only on the web-site host set
    with setLinkHost, and opened with the opener set there.

    Threads: message thread only.
*/
class NewsFeedComponent : public juce::Component,
                          public AnnouncementComponent::Listener
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void announcementMarkedAsRead (NewsFeedComponent& panel, int announcementId) = 0;
    };

    static constexpr float rowsPerPage = 5.5f;

    NewsFeedComponent();
    ~NewsFeedComponent() override;

    /** What the close button does; without one it hides the panel. */
    void setCloseCallback (std::function<void()> callback) { closeCallback = std::move (callback); }
    void addListener (Listener* listener);

    /** The web site's host (from the settings) and the opener for the links of rows added later. */
    void setLinkHost (const juce::String& webSiteHost, ExternalOpener opener = ExternalOpener());

    /** Adds a row for a copy of the announcement, lays out again; returns the row. */
    AnnouncementComponent* addAnnouncement (const Announcement& announcement);

    /** Deletes every row and lays out again. */
    void clear();

    /** Replaces the rows by the list, each row read when its id is stored as
        read; returns whether any id of the list was never shown (the editor's
        unseen-news flag; false for an empty list). */
    bool showAnnouncements (const juce::Array<Announcement>& list, const NewsReadState& readState);

    int getNumRows() const noexcept { return rows.size(); }
    AnnouncementComponent* getRow (int index) const { return rows[index]; }
    juce::Label& getEmptyListLabel() noexcept { return emptyListLabel; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    juce::ComponentAnimator& getAnimator() noexcept { return animator; }
    NewsPictureDecoder& getPictureDecoder() noexcept { return pictureDecoder; }

    void readStateChanged (AnnouncementComponent& row, bool read) override;
    void resized() override;
    void paint (juce::Graphics&) override;

private:
    int getTopBarHeight() const;

    NewsPictureDecoder pictureDecoder;   // before the rows, which cancel their requests when they go
    std::function<void()> closeCallback;
    juce::Array<Listener*> listeners;
    juce::ComponentAnimator animator;
    juce::OwnedArray<AnnouncementComponent> rows;
    juce::Label emptyListLabel { {}, "no new notification" };
    juce::TextButton closeButton { "X" };
    juce::String linkHost;
    ExternalOpener linkOpener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewsFeedComponent)
};
