/*
 * Turns the latest versions into one decision for the editor and keeps the user's popup answers in
 * the settings file. latestVersionsReceived picks the version to offer, remembers it in
 * latestOffered, then checks in turn: nothing newer, skipped, reminder not yet expired.
 * popupClosed stores its skip against that remembered version, so it follows
 * latestVersionsReceived.
 */
#include "online/UpdateOffer.h"
#include "online/VersionNumber.h"

UpdateOffer::UpdateOffer (juce::PropertiesFile& s, Clock c)
    : settings (s), clock (std::move (c))
{
    // An empty clock falls back to the system time, so clock() is always callable.
    if (! clock)
        clock = [] { return juce::Time::currentTimeMillis(); };
}

juce::int64 UpdateOffer::readMilliseconds (const juce::String& text)
{
    const auto trimmed = text.trim();
    // The sign is dropped only for the digit check; getLargeIntValue still reads it, so "-5" gives
    // -5.
    const auto digits = trimmed.startsWithChar ('-') ? trimmed.substring (1) : trimmed;

    // At most 18 digits keeps the value below 10^18; text such as "", "abc" or "1.5" reads as 0,
    // which hasReminderExpired treats as long past.
    if (digits.isEmpty() || digits.length() > 18 || ! digits.containsOnly ("0123456789"))
        return 0;

    return trimmed.getLargeIntValue();
}

bool UpdateOffer::hasReminderExpired (juce::int64 remindedAtMs, juce::int64 nowMs) noexcept
{
    // Both are well inside 64 bits (at most 18 digits), so the difference cannot overflow.
    const auto gap = nowMs - remindedAtMs;
    // Example: reminded at 1000 and now 1000 + 86400000 gives a gap equal to the interval, not yet
    // expired; one more millisecond expires it.
    return gap < 0 || gap > reminderIntervalMs;
}

UpdateOffer::Decision UpdateOffer::latestVersionsReceived (const juce::String& runningVersion, bool isBetaBuild,
                                                           const juce::String& windowsVersion,
                                                           const juce::String& windowsBetaVersion)
{
    Decision decision;

    // A beta build takes the beta unless it is older than the release: "1.2.0b3" against "1.2.0"
    // is older, so the release is offered.
    if (isBetaBuild && ! isOlderVersion (windowsBetaVersion, windowsVersion))
    {
        decision.latest = windowsBetaVersion;
        decision.wantsBetaChangeLog = true;
    }
    else
    {
        decision.latest = windowsVersion;
    }

    latestOffered = decision.latest;

    // Nothing newer: a manual check reports runningLatest once and clears its flag, an automatic
    // one stays at nothing; offerPending is left as it was.
    if (! isOlderVersion (runningVersion, decision.latest))
    {
        if (manualCheck)
        {
            manualCheck = false;
            decision.action = Action::runningLatest;
        }

        return decision;
    }

    manualCheck = false;

    // The skip compares exact text, so a skipped "1.3.0" does not hide "1.3.1".
    if (decision.latest == settings.getValue (skipKey))
    {
        offerPending = false;
        decision.action = Action::stillAvailable;
        return decision;
    }

    const auto remindedAt = readMilliseconds (settings.getValue (lastUpdateCheckKey));

    if (hasReminderExpired (remindedAt, clock()))
    {
        offerPending = true;
        decision.action = Action::offer;
    }

    return decision;
}

bool UpdateOffer::popupClosed (bool updateNow, bool remindLater, bool skip)
{
    if (skip)
        settings.setValue (skipKey, latestOffered);
    else if (remindLater)
        settings.setValue (lastUpdateCheckKey, juce::String (clock()));

    // Any answer but "update now" leaves the still-available button shown.
    return ! updateNow;
}

void UpdateOffer::startManualCheck()
{
    settings.setValue (skipKey, juce::String());
    settings.setValue (lastUpdateCheckKey, juce::String());
    manualCheck = true;
}
