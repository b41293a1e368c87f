#pragma once

#include "GUI/editor/OverlayManager.h"
#include "GUI/kit/StripImageButton.h"
#include "GUI/online/NewsFeedComponent.h"
#include "online/NewsFeedDownloader.h"
#include "online/NewsReadState.h"
#include "online/UpdateChecker.h"
#include "GUI/online/UpdateComponent.h"
#include "online/UpdateOffer.h"

class Thud2AudioProcessor;

/**
    The editor's news and updates: the news download and its panel, which slides
    in from the window's right edge, the update check with its popup and its
    "still available" button, the read state of the announcements and the
    update offer, and the two news buttons that blink while news is unseen.

    It owns these components; the editor adds them as its children in its own
    order, places the buttons and passes their clicks to buttonClicked(). The
    requests start with start(), once the components are in place.

    The maker's web service and web site are the hosts of the settings keys
    "webServiceHost" and "webSiteHost"; with an empty service host no request
    is made at all and the news panel shows the cache.

    Threads: message thread only. The downloader and the checker work on their
    own threads and call back here on the message thread.
*/
class OnlineController : private NewsFeedDownloader::Listener,
                         private NewsFeedComponent::Listener,
                         private UpdateChecker::Listener,
                         private UpdateComponent::Listener
{
public:
    /** window: the editor the news panel slides over; popupLookAndFeel draws the update popup. */
    OnlineController (Thud2AudioProcessor& processor, juce::Component& window, OverlayManager& overlays,
                      juce::LookAndFeel& popupLookAndFeel);
    ~OnlineController() override;

    StripImageButton& getNewsButton() noexcept { return newsFeedButton; }
    StripImageButton& getNewsClearedButton() noexcept { return newsFeedClearedButton; }
    StripImageButton& getUpdateStillAvailableButton() noexcept { return updateStillAvailableButton; }
    NewsFeedComponent& getNewsPanel() noexcept { return newsPanel; }
    UpdateComponent& getUpdatePopup() noexcept { return updatePopup; }
    juce::ComponentAnimator& getAnimator() noexcept { return animator; }
    UpdateChecker& getUpdateChecker() noexcept { return *updateChecker; }

    /** Reads the cache or downloads the news, and checks for updates. */
    void start();

    /** A click on one of the news buttons or the update button; false for any other button. */
    bool buttonClicked (juce::Button* button);
    /** The editor's 40 ms timer: while news is unseen the two news buttons take turns, once a second. */
    void timerTick();

    /** Slides the news panel in from the right edge, or out of the window. */
    void setNewsPanelVisible (bool show);
    bool isNewsPanelShown() const noexcept { return newsPanelShown; }
    bool hasUnseenNews() const noexcept { return unseenNews; }

    /** The main menu's "Check for Updates" and "Check Notifications". */
    void checkForUpdates();
    void checkNotifications();

private:
    void newsFeedDownloaded (NewsFeedDownloader&) override;
    void announcementMarkedAsRead (NewsFeedComponent&, int announcementId) override;
    void latestVersionsReceived (UpdateChecker&, const juce::String& macVersion, juce::Time macDate,
                                 const juce::String& windowsVersion, juce::Time windowsDate,
                                 const juce::String& macBetaVersion, juce::Time macBetaDate,
                                 const juce::String& windowsBetaVersion, juce::Time windowsBetaDate) override;
    void changeLogReceived (UpdateChecker&, const juce::String& changeLog) override;
    void updatePopupClosed (UpdateComponent&, bool updateNow, bool remindLater, bool skip) override;

    Thud2AudioProcessor& processor;
    juce::PropertiesFile& settings;
    juce::Component& window;
    OverlayManager& overlays;

    juce::ComponentAnimator animator;   // slides the news panel
    StripImageButton newsFeedButton { "newsFeedButton", juce::Image(), false },
        newsFeedClearedButton { "newsFeedClearedButton", juce::Image(), false },
        updateStillAvailableButton { "updateStillAvailableButton", juce::Image(), false };
    NewsFeedComponent newsPanel;
    UpdateComponent updatePopup;
    NewsReadState newsReadState;
    UpdateOffer updateOffer;
    std::unique_ptr<NewsFeedDownloader> newsDownloader;
    std::unique_ptr<UpdateChecker> updateChecker;
    bool newsPanelShown = false, unseenNews = false;
    int newsBlinkCounter = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnlineController)
};
