#pragma once

#include "online/Announcement.h"
#include <juce_data_structures/juce_data_structures.h>

/**
    Which announcements the user has read ("newsAlreadySeen") and which were
    in the list when the news panel was opened ("newsAlreadyShown"): decimal
    ids each followed by ";" in the settings file. An id matches a stored
    token exactly; ids are never removed. Without "newsAlreadyShown" the read
    ids count as shown.

    Message thread only.
*/
class NewsReadState
{
public:
    static constexpr const char* seenKey = "newsAlreadySeen";
    static constexpr const char* shownKey = "newsAlreadyShown";

    explicit NewsReadState (juce::PropertiesFile& settings);

    bool isRead (int id) const;
    bool wasShown (int id) const;

    /** Some announcement of the list was never shown. */
    bool hasUnshown (const juce::Array<Announcement>& list) const;

    /** Stores the id once (the settings file saves itself). */
    void markRead (int id);

    /** Stores every id of the list not yet stored. */
    void markShown (const juce::Array<Announcement>& list);

    static bool containsId (const juce::String& stored, int id);

private:
    juce::String getShown() const;

    juce::PropertiesFile& settings;
};
