#pragma once

#include "presets/ContentIndex.h"

/**
    One list of a content browser (its banks, its categories or its items):
    the entries of one folder, in the lists' order, taken from the content
    index. Pointing it at a folder shows the folder's latest listing at once;
    a folder never scanned or changed since is scanned in the background and
    the list takes the new listing when it lands. The items list shows only
    the entries whose name holds the search text; a categories list given the
    search only the categories holding such an entry.

    It sends a change message (asynchronously) whenever its entries change.

    Threads: setDirectory, refresh, clear and searchTextChanged on the message
    thread; the entries and isStillLoading may be read from any thread.
*/
class ContentFolderList : public juce::ChangeBroadcaster,
                          private ContentIndex::Listener
{
public:
    /** search: the filter whose search text the list applies (to the names of a files list, to
        the files inside each category of a categories list), or nullptr for none. */
    ContentFolderList (ContentIndex& index, ContentIndex::Kind kind, const PresetFilter* search = nullptr);
    ~ContentFolderList() override;

    /** Shows the folder's entries. */
    void setDirectory (const juce::File& folder);
    /** Scans the folder again; the list is empty until the new listing lands. */
    void refresh();
    /** Empties the list; it keeps its folder and takes no listing until set or refreshed. */
    void clear();
    /** Applies the search filter's new text. */
    void searchTextChanged();

    juce::File getDirectory() const;
    int getNumFiles() const;
    juce::File getFile (int index) const;
    /** The position of the file (the same file, ContentFiles::isSameFile), or -1. */
    int indexOf (const juce::File& file) const;
    bool contains (const juce::File& file) const { return indexOf (file) >= 0; }
    bool isDirectoryList() const noexcept { return kind != ContentIndex::Kind::files; }
    /** Every entry of the folder's listing shown, a search's hidden ones included; nullptr for none. */
    ContentIndex::ListingPtr getListing() const { return getRows()->listing; }

    /** False only while the list waits for its folder's first listing or, after refresh, for the new one. */
    bool isListed() const;

    /** True while the list's folder is being scanned or the new listing is not shown yet. */
    bool isStillLoading() const;

    /** The thread the folders are scanned on. */
    juce::TimeSliceThread& getTimeSliceThread() noexcept { return index.getThread(); }

private:
    /** What the list shows; never changed once made. */
    struct Rows
    {
        juce::File folder;
        ContentIndex::ListingPtr listing;   // nullptr: nothing shown
        ContentIndex::ListingPtr passed;    // a listing refresh() wants replaced
        bool cleared = false;
        juce::String searchText;
        bool all = true;   // every entry of the listing, else those in shown
        std::vector<int> shown;

        int size() const noexcept;
        int entryAt (int row) const noexcept;
    };

    using RowsPtr = std::shared_ptr<const Rows>;

    RowsPtr getRows() const;
    /** Whether an entry of the folder stays in the list under a search text: a file by its
        name, a category while it holds such a file (or its files are not listed yet). */
    bool matchesSearch (const juce::File& entry, const juce::String& text);
    void show (const juce::File& folder, ContentIndex::ListingPtr listing, ContentIndex::ListingPtr passed, bool cleared);
    void listingsChanged() override;

    ContentIndex& index;
    const ContentIndex::Kind kind;
    const PresetFilter* const search;

    mutable juce::CriticalSection rowsLock;   // held only to swap or copy the pointer
    RowsPtr rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentFolderList)
};
