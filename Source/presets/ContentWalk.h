#pragma once

#include "files/FolderReader.h"

#include <memory>
#include <set>
#include <utility>
#include <vector>

/**
    A walk through a folder (and, when recursive, the folders below it) for
    content files, which stops after a given number of entries and goes on
    from there when asked again: the scanning thread can spread a whole bank
    tree over many time slices.

    Only regular files whose name matches the wildcard ("*.wav;*.aif", ignoring
    case) count; hidden entries and names that are not text (FolderReader) are
    passed over, as the content index's listings pass over them. A link is
    followed only while its real path stays inside the folder's, no real folder
    is entered twice and the walk goes at most maxDepth levels down, so a link
    loop or a link out of the library neither hangs nor leaks it. At most one
    folder is open at a time.

    One thread at a time.
*/
class ContentWalk
{
public:
    /** Deeper than any library's banks, packs and categories. */
    static constexpr int maxDepth = 16;

    enum class State
    {
        walking,   ///< stopped after the entries it was given; more may follow
        found,     ///< at a matching file (getFound); walking again goes on past it
        ended,     ///< every entry has been read
        failed     ///< a folder could not be read: what it holds is not known
    };

    ContentWalk (const juce::File& folder, const juce::String& wildcard, bool recursive);
    ~ContentWalk();

    /** Reads entries until a matching file, the end, a failure, or until budget entries
        have been read (budget then is 0). Each entry read takes one from budget. */
    State walk (int& budget);

    /** The matching file the walk stopped at. */
    const juce::File& getFound() const noexcept { return found; }

private:
    const juce::File root;   // the folder's real path
    const juce::String wildcard;
    const bool recursive;

    std::set<juce::String> visited;                    // real paths of the folders entered or waiting
    std::vector<std::pair<juce::File, int>> pending;   // folders waiting, with their depth
    std::unique_ptr<FolderReader> reader;              // of the folder being read
    juce::File current;
    int depth = 0;

    juce::File found;
    State state = State::walking;

    JUCE_DECLARE_NON_COPYABLE (ContentWalk)
};
