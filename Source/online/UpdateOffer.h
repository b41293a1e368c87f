#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <functional>

/**
    What the editor does with the latest versions, and what it remembers of
    the user's answers to the update popup ("skip" and "lastUpdateCheck" in
    the settings file).

    The reminder rule: after "remind me later" the offer stays away while
    less than one day has passed (exactly one day is not enough); a stored
    time later than now (a clock set back) counts as expired. The clock is
    injected so tests can move it.

    Message thread only.
*/
class UpdateOffer
{
public:
    static constexpr const char* skipKey = "skip";
    static constexpr const char* lastUpdateCheckKey = "lastUpdateCheck";
    static constexpr juce::int64 reminderIntervalMs = 86400LL * 1000;

    /** Milliseconds since 1970-01-01 UTC. */
    using Clock = std::function<juce::int64()>;

    enum class Action
    {
        nothing,
        offer,            // fetch the wanted change log from the network; the popup opens with it
        stillAvailable,   // skipped: show "updateStillAvailableButton", the change log goes into the popup
        runningLatest     // a manual check found nothing newer: say so
    };

    struct Decision
    {
        Action action = Action::nothing;
        bool wantsBetaChangeLog = false;   // else the release change log (from the cache when still available)
        juce::String latest;
    };

    explicit UpdateOffer (juce::PropertiesFile& settings, Clock clock = {});

    Decision latestVersionsReceived (const juce::String& runningVersion, bool isBetaBuild,
                                     const juce::String& windowsVersion, const juce::String& windowsBetaVersion);

    /** The user's answer; returns whether "updateStillAvailableButton" is to be shown. */
    bool popupClosed (bool updateNow, bool remindLater, bool skip);

    /** "Check for Updates": forgets skip and reminder, and asks for the
        "latest version" message when nothing newer is found. */
    void startManualCheck();

    bool isOfferPending() const noexcept { return offerPending; }
    const juce::String& getLatestOffered() const noexcept { return latestOffered; }

    static bool hasReminderExpired (juce::int64 remindedAtMs, juce::int64 nowMs) noexcept;

    /** A stored count of milliseconds: digits with an optional sign; 0 for
        empty or anything else. */
    static juce::int64 readMilliseconds (const juce::String& text);

private:
    juce::PropertiesFile& settings;
    Clock clock;
    juce::String latestOffered;
    bool offerPending = false;
    bool manualCheck = false;
};
