/*
 * Runs the editor's online features. start() reads the service and site hosts from the processor's
 * global properties, creates the news downloader and the update checker, and sends their first
 * requests. Their answers come back through the private listener methods. A news download fills
 * the panel and sets unseenNews; timerTick() turns that into a blinking pair of buttons until
 * setNewsPanelVisible(true) clears it. A version answer goes through UpdateOffer, which decides
 * whether a change log is fetched, and the popup opens when that text arrives while the offer is
 * pending. checkForUpdates() and checkNotifications() use the objects start() creates, so start()
 * must come first.
 */
#include "GUI/editor/OnlineController.h"

#include "online/WebService.h"
#include "processor/Thud2AudioProcessor.h"

// settings is declared before newsReadState and updateOffer, so it is already bound to the
// processor's global properties when both are built from it.
OnlineController::OnlineController (Thud2AudioProcessor& p, juce::Component& w, OverlayManager& o,
                                    juce::LookAndFeel& popupLookAndFeel)
    : processor (p),
      settings (p.getGlobalProperties()),
      window (w),
      overlays (o),
      newsReadState (settings),
      updateOffer (settings)
{
    newsPanel.addListener (this);
    // The popup draws with a look-and-feel that belongs to the caller; the destructor detaches it
    // again.
    updatePopup.setLookAndFeel (&popupLookAndFeel);
    updatePopup.addListener (this);
}

OnlineController::~OnlineController()
{
    // the threads end before anything they report to goes
    newsDownloader.reset();
    updateChecker.reset();
    // Stops the news panel's slide where it is, without moving it to its target.
    animator.cancelAllAnimations (false);
    // JUCE expects a look-and-feel to have no users left when it is deleted, and this one is owned
    // by the caller.
    updatePopup.setLookAndFeel (nullptr);
}

void OnlineController::start()
{
    // An empty service host gives empty addresses, and then only the cache is read.
    const auto serviceHost = settings.getValue (WebService::serviceHostKey);
    const auto siteHost = settings.getValue (WebService::siteHostKey);

    newsDownloader = std::make_unique<NewsFeedDownloader> (NewsFeedDownloader::getDefaultCacheFile());
    newsDownloader->setUrl (WebService::getAnnouncementsAddress (serviceHost));
    newsDownloader->addListener (this);
    // The processor's flag is set in newsFeedDownloaded() and outlives this controller, so a later
    // editor on the same processor passes true here.
    newsDownloader->startDownload (processor.hasFeedBeenDownloaded());
    newsPanel.setLinkHost (WebService::normaliseHost (siteHost));
    // The panel's own close button slides it out through the same path as the news buttons.
    newsPanel.setCloseCallback ([this] { setNewsPanelVisible (false); });

    updateChecker = std::make_unique<UpdateChecker> (UpdateChecker::getDefaultCacheFile());
    updateChecker->setUrls (WebService::getLatestVersionsAddress (serviceHost), WebService::getChangeLogAddress (serviceHost));
    updateChecker->addListener (this);
    updateChecker->checkForUpdates();
    // The update page address carries the running version.
    updatePopup.setUpdateUrl (WebService::getUpdatePageAddress (siteHost, processor.getVersionString()));
}

bool OnlineController::buttonClicked (juce::Button* button)
{
    // The news panel and the update popup are never open together: each button hides the other
    // before toggling its own.
    if (button == &newsFeedButton || button == &newsFeedClearedButton)
    {
        updatePopup.setVisible (false);
        setNewsPanelVisible (! newsPanelShown);
        return true;
    }

    if (button == &updateStillAvailableButton)
    {
        setNewsPanelVisible (false);
        updatePopup.setVisible (! updatePopup.isVisible());
        return true;
    }

    // false leaves the click to the editor's own handling.
    return false;
}

void OnlineController::timerTick()
{
    // With nothing unseen, the cleared button stays lit and the counter stays where it stopped.
    if (! unseenNews)
    {
        newsFeedButton.setVisible (false);
        newsFeedClearedButton.setVisible (true);
        return;
    }

    if (newsBlinkCounter > 0)
        --newsBlinkCounter;

    // The counter starts at 0, so the first tick with unseen news flips the buttons at once. After
    // that, each flip comes 25 ticks later, which is 25 x 40 ms = 1 s with the editor's timer.
    if (newsBlinkCounter == 0)
    {
        newsBlinkCounter = 25;
        const bool lit = ! newsFeedButton.isVisible();
        newsFeedButton.setVisible (lit);
        newsFeedClearedButton.setVisible (! lit);
    }
}

void OnlineController::newsFeedDownloaded (NewsFeedDownloader& downloader)
{
    // showAnnouncements reports whether anything is unseen against the stored read state, and that
    // value starts or stops the blinking.
    unseenNews = newsPanel.showAnnouncements (downloader.getAnnouncements(), newsReadState);
    processor.setFeedDownloaded (true);
}

void OnlineController::announcementMarkedAsRead (NewsFeedComponent&, int announcementId)
{
    newsReadState.markRead (announcementId);
}

void OnlineController::setNewsPanelVisible (bool show)
{
    const bool wasShown = newsPanelShown;
    newsPanelShown = show;

    // Example: a 1000 x 600 window gives d = 350 and e = 60, so the panel is 350 x 540. It sits at
    // (650, 60) when shown and at (1000, 60), just past the right edge, when hidden.
    const auto w = window.getWidth(), h = window.getHeight();
    const auto d = juce::jmin (w, (int) (0.35 * w));
    const auto e = juce::jmin (h, (int) (0.1 * h));
    const juce::Rectangle<int> target (show ? w - d : w, e, d, h - e);

    // An 80 ms slide, fully opaque, with equal start and end speeds; a hide also slides whenever
    // the panel was shown.
    if (show || wasShown)
    {
        animator.animateComponent (&newsPanel, target, 1.0f, 80, false, 1.0, 1.0);
    }
    else
    {
        // Already out: placed at once, so that it never glides across a window that grew.
        animator.cancelAnimation (&newsPanel, false);
        newsPanel.setBounds (target);
    }

    // Opening counts as seeing: the announcements present are recorded as shown, and the blinking
    // stops on the next tick. newsDownloader is null until start().
    if (show)
    {
        if (newsDownloader != nullptr)
            newsReadState.markShown (newsDownloader->getAnnouncements());
        unseenNews = false;
    }
}

void OnlineController::latestVersionsReceived (UpdateChecker& checker, const juce::String&, juce::Time,
                                               const juce::String& windowsVersion, juce::Time,
                                               const juce::String&, juce::Time,
                                               const juce::String& windowsBetaVersion, juce::Time)
{
    // The decision is made from the running version, whether it is a beta, and the Windows release
    // and beta versions.
    const auto decision = updateOffer.latestVersionsReceived (processor.getVersionString(), processor.isBetaVersion(),
                                                              windowsVersion, windowsBetaVersion);

    // Both offer cases fetch a change log, the beta one when the decision asks for it. The popup
    // opens only once that text arrives, in changeLogReceived().
    switch (decision.action)
    {
        case UpdateOffer::Action::offer:
            if (decision.wantsBetaChangeLog)
                checker.fetchBetaChangeLog();
            else
                checker.fetchChangeLog (false);
            break;

        case UpdateOffer::Action::stillAvailable:
            if (decision.wantsBetaChangeLog)
                checker.fetchBetaChangeLog();
            else
                checker.fetchChangeLog (true);
            // stillAvailable also shows the button that reopens the popup later.
            updateStillAvailableButton.setVisible (true);
            break;

        case UpdateOffer::Action::runningLatest:
            // The message goes through the shared information box, which takes the focus only when
            // the window has it.
            overlays.showMessage ("You are running the latest version!");
            break;

        case UpdateOffer::Action::nothing:
            break;
    }
}

void OnlineController::changeLogReceived (UpdateChecker&, const juce::String& changeLog)
{
    updatePopup.setChangeLogText (changeLog);
    // A change log that arrives after the offer is no longer pending updates the text but keeps
    // the popup hidden.
    updatePopup.setVisible (updateOffer.isOfferPending());
}

void OnlineController::updatePopupClosed (UpdateComponent&, bool updateNow, bool remindLater, bool skip)
{
    // UpdateOffer turns the user's choice into whether the still-available button stays visible.
    updateStillAvailableButton.setVisible (updateOffer.popupClosed (updateNow, remindLater, skip));
}

void OnlineController::checkForUpdates()
{
    // Marked as manual before the request goes out, so the answer is judged as one the user asked
    // for.
    updateOffer.startManualCheck();
    updateChecker->checkForUpdates();
}

void OnlineController::checkNotifications()
{
    // Passes false, where start() passes the processor's flag.
    newsDownloader->startDownload (false);
}
