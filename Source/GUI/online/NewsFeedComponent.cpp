/*
 * Owns the news rows and the picture decoder they share. It rebuilds the rows from a feed list and
 * the stored read state, and stacks them under the top bar with animated moves. Each row's switch
 * to read reaches the panel's listeners as the announcement id.
 */
#include "GUI/online/NewsFeedComponent.h"

NewsFeedComponent::NewsFeedComponent()
{
    addChildComponent (emptyListLabel);
    emptyListLabel.setInterceptsMouseClicks (false, false);

    closeButton.onClick = [this] {
        if (closeCallback)
            closeCallback();
        else
            setVisible (false);
    };
    addAndMakeVisible (closeButton);
}

NewsFeedComponent::~NewsFeedComponent()
{
    // Animations are stopped before the rows are deleted, so the animator holds no component that
    // is being destroyed.
    animator.cancelAllAnimations (false);
    rows.clear();
}

void NewsFeedComponent::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void NewsFeedComponent::setLinkHost (const juce::String& webSiteHost, ExternalOpener opener)
{
    linkHost = webSiteHost;
    linkOpener = std::move (opener);
}

AnnouncementComponent* NewsFeedComponent::addAnnouncement (const Announcement& announcement)
{
    // Each row takes the link host and opener current at this moment; later setLinkHost calls do
    // not reach it.
    auto* row = rows.add (new AnnouncementComponent (announcement, linkHost, linkOpener, &pictureDecoder));
    addAndMakeVisible (row);
    row->addListener (this);
    resized();
    return row;
}

void NewsFeedComponent::clear()
{
    for (auto* row : rows)
        animator.cancelAnimation (row, false);

    rows.clear();
    resized();
}

bool NewsFeedComponent::showAnnouncements (const juce::Array<Announcement>& list, const NewsReadState& readState)
{
    clear();
    auto unseen = false;

    for (const auto& announcement : list)
    {
        addAnnouncement (announcement)->setRead (readState.isRead (announcement.getId()));
        unseen = unseen || ! readState.wasShown (announcement.getId());
    }

    return unseen;
}

void NewsFeedComponent::readStateChanged (AnnouncementComponent& row, bool read)
{
    // Only a switch to read is passed on; setRead also reports rows that stay unread.
    if (! read)
        return;

    // Uses the same backward, re-clamped walk as the rows, so listeners may remove themselves
    // while being told.
    for (int i = listeners.size(); --i >= 0;)
    {
        i = juce::jmin (i, listeners.size() - 1);

        if (i < 0)
            break;

        listeners.getUnchecked (i)->announcementMarkedAsRead (*this, row.getId());
    }
}

int NewsFeedComponent::getTopBarHeight() const
{
    return juce::jmin (getHeight(), (int) (0.04 * getHeight()));
}

void NewsFeedComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto t = getTopBarHeight();

    const auto x = juce::jmin (w, t / 2);
    closeButton.setBounds (x, 0, juce::jmin (w - x, t), t);

    // Example: height 590 with a top bar of 23 gives rows of round(567 / 5.5) = 103 and a margin
    // of 5.
    const auto rowHeight = juce::roundToInt ((float) (h - t) / rowsPerPage);
    const auto m = rowHeight / 20;
    const auto listWidth = juce::jmax (0, w - 2 * m);
    auto listHeight = juce::jmax (0, h - t - 2 * m);

    emptyListLabel.setVisible (rows.isEmpty());
    emptyListLabel.setBounds (m, t + m, listWidth, juce::jmin (20, listHeight));

    auto y = t + m;

    for (auto* row : rows)
    {
        // Rows past the bottom get only the height that is left, which can be 0.
        const auto hr = juce::jmin (listHeight, rowHeight);
        animator.animateComponent (row, { m, y, listWidth, hr }, 1.0f, 100, false, 1.0, 0.0);
        y += hr;
        listHeight -= hr;

        const auto gap = juce::jmin (listHeight, m);
        y += gap;
        listHeight -= gap;
    }
}

void NewsFeedComponent::paint (juce::Graphics& g)
{
    const auto t = getTopBarHeight();
    g.setColour (juce::Colour (0xe6000000));
    g.fillRect (0, 0, getWidth(), t);
    g.setColour (juce::Colour (0x66000000));
    g.fillRect (0, t, getWidth(), getHeight() - t);
}
