/*
 * Keeps what one browser list shows as an immutable Rows snapshot behind a shared pointer, so
 * readers on any thread copy the pointer under rowsLock and then read it without the lock. Every
 * change goes through show: setDirectory, refresh, clear, searchTextChanged and the index's
 * listingsChanged all call it. show builds a new Rows from the folder, the listing, the listing
 * refresh wants replaced and the search text. It swaps that in and broadcasts only when it differs
 * from the current one.
 */
#include "presets/ContentFolderList.h"
#include "presets/ContentFiles.h"

#include <algorithm>

namespace
{
/** The name as the search sees it: without its extension. */
juce::String searchedName (const juce::String& fileName)
{
    // Only a dot after the first character splits off an extension, so ".hidden" stays whole and
    // "Kick.preset" is searched as "Kick".
    const auto dot = fileName.lastIndexOfChar ('.');
    return dot > 0 ? fileName.substring (0, dot) : fileName;
}
}

int ContentFolderList::Rows::size() const noexcept
{
    if (listing == nullptr)
        return 0;

    return all ? listing->size() : (int) shown.size();
}

int ContentFolderList::Rows::entryAt (int row) const noexcept
{
    // While no listing is shown, size is 0, so every row is out of range and gives -1.
    if (! juce::isPositiveAndBelow (row, size()))
        return -1;

    return all ? row : shown[(size_t) row];
}

//==============================================================================
ContentFolderList::ContentFolderList (ContentIndex& indexToUse, ContentIndex::Kind kindToList, const PresetFilter* searchFilter)
    : index (indexToUse), kind (kindToList), search (searchFilter), rows (std::make_shared<Rows>())
{
    index.addListener (this);
}

ContentFolderList::~ContentFolderList()
{
    index.removeListener (this);
}

ContentFolderList::RowsPtr ContentFolderList::getRows() const
{
    const juce::ScopedLock sl (rowsLock);
    return rows;
}

void ContentFolderList::show (const juce::File& folder, ContentIndex::ListingPtr listing,
                              ContentIndex::ListingPtr passed, bool cleared)
{
    auto next = std::make_shared<Rows>();
    next->folder = folder;
    next->passed = std::move (passed);
    next->cleared = cleared;

    // The listing refresh passed is the stale one it wants replaced, so it is not shown and the
    // list stays empty until a different listing lands; a cleared list takes no listing at all.
    if (! cleared && listing != next->passed)
        next->listing = std::move (listing);

    next->searchText = search != nullptr ? search->getSearchText() : juce::String();

    if (next->listing != nullptr && next->searchText.isNotEmpty())
    {
        next->all = false;

        // Positions are pushed in ascending order, which indexOf relies on for its binary search.
        for (int i = 0; i < next->listing->size(); ++i)
            if (matchesSearch (next->folder.getChildFile (next->listing->names[(size_t) i]), next->searchText))
                next->shown.push_back (i);
    }

    // Shown already: a step that stays in the folder changes nothing.
    if (const auto current = getRows(); current->folder == next->folder && current->listing == next->listing
        && current->passed == next->passed && current->cleared == next->cleared
        && current->searchText == next->searchText && current->shown == next->shown)
        return;

    {
        const juce::ScopedLock sl (rowsLock);
        rows = std::move (next);
    }

    sendChangeMessage();
}

bool ContentFolderList::matchesSearch (const juce::File& entry, const juce::String& text)
{
    if (kind == ContentIndex::Kind::files)
        return searchedName (entry.getFileName()).containsIgnoreCase (text);

    // A category is shown while it holds a matching file, or until its files are known.
    const auto files = index.lookUp (entry, ContentIndex::Kind::files);

    // A null file listing means the category's files are not read yet; lookUp has already asked
    // for them, and listingsChanged reruns the search when they land.
    return files == nullptr
        || std::any_of (files->names.begin(), files->names.end(), [&text] (const juce::String& name) {
               return searchedName (name).containsIgnoreCase (text);
           });
}

void ContentFolderList::setDirectory (const juce::File& folder)
{
    show (folder, index.lookUp (folder, kind), nullptr, false);
}

void ContentFolderList::refresh()
{
    const auto current = getRows();

    if (current->folder == juce::File())
        return;

    // For example, with L1 shown the list gets listing nullptr and passed L1. When a scan
    // publishes L2, listingsChanged finds it differs from both and shows it. If the scan fails,
    // nothing new is published and the list stays empty.
    const auto replaced = index.latest (current->folder, kind);
    index.rescan (current->folder, kind);
    show (current->folder, replaced, replaced, false);
}

void ContentFolderList::clear()
{
    // Pointed at no folder: a later rescan or search must not bring back the folder it
    // showed before, which may belong to another library.
    show ({}, nullptr, nullptr, true);
}

void ContentFolderList::searchTextChanged()
{
    const auto current = getRows();

    if (! current->cleared)
        show (current->folder, current->listing, current->passed, false);
}

void ContentFolderList::listingsChanged()
{
    const auto current = getRows();

    if (current->cleared || current->folder == juce::File())
        return;

    auto newest = index.latest (current->folder, kind);

    // A newest listing equal to passed is the stale one refresh set aside, and one equal to the
    // shown listing changes nothing.
    if (newest != current->listing && newest != current->passed)
        show (current->folder, std::move (newest), current->passed, false);
    else if (kind != ContentIndex::Kind::files && current->searchText.isNotEmpty())
        show (current->folder, current->listing, current->passed, false);   // a category's files may have landed
}

//==============================================================================
juce::File ContentFolderList::getDirectory() const
{
    return getRows()->folder;
}

int ContentFolderList::getNumFiles() const
{
    return getRows()->size();
}

juce::File ContentFolderList::getFile (int row) const
{
    const auto current = getRows();
    const auto entry = current->entryAt (row);
    return entry >= 0 ? current->folder.getChildFile (current->listing->names[(size_t) entry]) : juce::File();
}

int ContentFolderList::indexOf (const juce::File& file) const
{
    const auto current = getRows();

    if (current->listing == nullptr || ! ContentFiles::isSameFile (file.getParentDirectory(), current->folder))
        return -1;

    const auto entry = current->listing->indexOf (file.getFileName());

    if (entry < 0 || current->all)
        return entry;

    // The row is the entry's place in shown: for example, shown {2, 5, 9} and entry 5 give row 1.
    // An entry hidden by the search gives -1.
    const auto found = std::lower_bound (current->shown.begin(), current->shown.end(), entry);
    return found != current->shown.end() && *found == entry ? (int) (found - current->shown.begin()) : -1;
}

bool ContentFolderList::isListed() const
{
    const auto current = getRows();
    // Only a list pointed at a folder with no listing shown yet is unlisted, and that includes the
    // wait after refresh.
    return current->cleared || current->listing != nullptr || current->folder == juce::File();
}

bool ContentFolderList::isStillLoading() const
{
    const auto current = getRows();

    if (current->cleared || current->folder == juce::File())
        return false;

    if (index.isScanning (current->folder, kind))
        return true;

    const auto newest = index.latest (current->folder, kind);
    return newest != current->listing && newest != current->passed;
}
