/*
 * Stores which announcement ids were read and which were shown as ";"-terminated lists in the
 * settings file; every lookup parses the stored text through containsId and every mark appends to
 * it.
 */
#include "online/NewsReadState.h"

NewsReadState::NewsReadState (juce::PropertiesFile& s) : settings (s) {}

bool NewsReadState::containsId (const juce::String& stored, int id)
{
    // The match is on whole tokens, so id 1 is not found in "12;31;", where a substring search
    // would report it.
    const juce::String wanted (id);
    juce::StringArray tokens;
    tokens.addTokens (stored, ";", {});
    return tokens.contains (wanted);
}

juce::String NewsReadState::getShown() const
{
    return settings.containsKey (shownKey) ? settings.getValue (shownKey) : settings.getValue (seenKey);
}

bool NewsReadState::isRead (int id) const
{
    return containsId (settings.getValue (seenKey), id);
}

bool NewsReadState::wasShown (int id) const
{
    return containsId (getShown(), id);
}

bool NewsReadState::hasUnshown (const juce::Array<Announcement>& list) const
{
    const auto shown = getShown();

    for (const auto& a : list)
        if (! containsId (shown, a.getId()))
            return true;

    return false;
}

void NewsReadState::markRead (int id)
{
    const auto seen = settings.getValue (seenKey);

    if (containsId (seen, id))
        return;

    settings.setValue (seenKey, seen + juce::String (id) + ";");
}

void NewsReadState::markShown (const juce::Array<Announcement>& list)
{
    // Starts from the shown key alone, so once that key exists, read ids outside the list no
    // longer count as shown.
    auto shown = settings.getValue (shownKey);

    for (const auto& a : list)
        if (! containsId (shown, a.getId()))
            shown << juce::String (a.getId()) << ";";

    settings.setValue (shownKey, shown);
}
