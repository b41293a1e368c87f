/*
 * Keeps three folder lists (banks, categories, items) pointed at the folders of the shown file,
 * and answers next and previous steps by looking up sorted listings in a ContentIndex that the
 * shared low-priority scan thread fills. Every look-up goes through need(), which flags a listing
 * not scanned yet, so a step returns nothing rather than waiting. stepFrom then keeps that step,
 * and listingsChanged retries it each time the index reports new listings. The locked flag, set by
 * showFile for files outside the content root, freezes the bank and category lists and makes item
 * steps wrap within one folder.
 */
#include "presets/ThudPresetsBrowserContentsLists.h"
#include "presets/ContentFiles.h"

namespace
{
// An empty File or a folder that no longer exists is unusable; callers then clear the lists
// instead of pointing them at it.
bool isUsableFolder (const juce::File& folder)
{
    return folder != juce::File() && folder.exists();
}
}

// The filter takes the wildcard without its asterisks, so "*.wav;*.aif" becomes ".wav;.aif", the
// form its extension test expects.
ThudPresetsBrowserContentsLists::ThudPresetsBrowserContentsLists (const juce::String& wildcardToUse)
    : presetFilter ("presets", wildcardToUse.removeCharacters ("*")),
      wildcard (wildcardToUse)
{
    index = std::make_unique<ContentIndex> (wildcardToUse, *thread);
    // The banks list gets no filter, so every bank folder shows; the categories and items lists
    // share presetFilter, so one search text applies to both.
    banksList = std::make_unique<ContentFolderList> (*index, ContentIndex::Kind::banks);
    categoriesList = std::make_unique<ContentFolderList> (*index, ContentIndex::Kind::categories, &presetFilter);
    itemsList = std::make_unique<ContentFolderList> (*index, ContentIndex::Kind::files, &presetFilter);

    // After the lists: a waiting step is made once they show the new listings.
    index->addListener (this);

    // Caps the remembered folders at maxRecentFolders (10).
    recentFiles.setMaxNumberOfItems (maxRecentFolders);
}

ThudPresetsBrowserContentsLists::~ThudPresetsBrowserContentsLists()
{
    // The waiting step is forgotten before the listener is removed, so its callback cannot run
    // against lists that are being destroyed.
    cancelPendingStep();
    index->removeListener (this);

    // The lists read the index, which scans through the filter on the thread.
    itemsList.reset();
    categoriesList.reset();
    banksList.reset();
    // The index goes last, after every list that reads it; the thread and filter, declared before
    // it, are destroyed after it.
    index.reset();
}

ThudPresetsBrowserContentsLists::ScanThread::ScanThread()
    : juce::TimeSliceThread ("thud2 Preset Browser")
{
    // One instance is shared through SharedResourcePointer, so this runs only for the first
    // content list of the process.
    startThread (juce::Thread::Priority::low);
}

ThudPresetsBrowserContentsLists::ScanThread::~ScanThread()
{
    // Waits up to 10000 ms for the current time slice to return before the thread is forced to
    // stop.
    stopThread (10000);
}

//==============================================================================
void ThudPresetsBrowserContentsLists::setFactoryFolder (const juce::File& folder)
{
    factoryFolder = folder;
    // The User library is the factory folder's sibling: with a factory folder Content/Factory, the
    // index gets Content/User.
    index->setUserLibrary (getContentRoot().getChildFile ("User"));
}

void ThudPresetsBrowserContentsLists::setBanksDirectory (const juce::File& folder)
{
    // While locked (a file outside the content root is shown), the bank and category lists keep
    // their folders.
    if (locked)
        return;

    banksList->setDirectory (folder);

    // The categories stay only if they lie inside the new bank folder; otherwise both lower lists
    // are emptied, so they never show another bank's contents.
    if (! categoriesList->getDirectory().isAChildOf (folder))
    {
        categoriesList->clear();
        itemsList->clear();
    }
}

void ThudPresetsBrowserContentsLists::setCategoriesDirectory (const juce::File& folder)
{
    if (locked)
        return;

    // An unusable folder empties both lower lists instead of leaving a stale listing.
    if (isUsableFolder (folder))
    {
        categoriesList->setDirectory (folder);

        if (! itemsList->getDirectory().isAChildOf (folder))
            itemsList->clear();
    }
    else
    {
        categoriesList->clear();
        itemsList->clear();
    }
}

void ThudPresetsBrowserContentsLists::setPresetsDirectory (const juce::File& folder)
{
    // Not gated by locked, so a locked file's own folder can still be listed.
    if (isUsableFolder (folder))
        itemsList->setDirectory (folder);
    else
        itemsList->clear();
}

void ThudPresetsBrowserContentsLists::setSearchText (const juce::String& text)
{
    // The new text is stored before the lists are told, so their rescans read it; the banks list
    // is left alone because it has no filter.
    presetFilter.setSearchText (text);
    categoriesList->searchTextChanged();
    itemsList->searchTextChanged();
}

void ThudPresetsBrowserContentsLists::refreshAll()
{
    banksList->refresh();
    categoriesList->refresh();
    itemsList->refresh();
}

bool ThudPresetsBrowserContentsLists::isStillLoading() const
{
    // stepWaiting is atomic, so this can be asked from any thread.
    return stepWaiting.load() || banksList->isStillLoading() || categoriesList->isStillLoading() || itemsList->isStillLoading();
}

//==============================================================================
void ThudPresetsBrowserContentsLists::showFile (const juce::File& file)
{
    // An empty, missing or folder path shows the factory categories and leaves the lock as it was.
    if (file == juce::File() || ! file.exists() || file.isDirectory())
    {
        setCategoriesDirectory (factoryFolder);
        return;
    }

    const auto category = file.getParentDirectory();
    const auto bank = category.getParentDirectory();
    // Factory and User files sit at root/<library>/<category>/file, so top is the root; DLC files
    // sit one level deeper, so top is root/DLC. Root/Factory/Pads/a.wav and root/DLC/P1/Pads/a.wav
    // both stay unlocked, while a file in another folder locks.
    const auto top = bank.getParentDirectory();
    const auto root = getContentRoot();

    locked = ! (ContentFiles::isSameFile (top, root) || top.isAChildOf (root));

    // When locked, only the items list moves.
    if (! locked)
    {
        setBanksDirectory (top);
        setCategoriesDirectory (bank);
    }

    setPresetsDirectory (category);
}

ContentIndex::ListingPtr ThudPresetsBrowserContentsLists::need (const juce::File& folder, ContentIndex::Kind kind, bool& missing)
{
    auto listing = index->lookUp (folder, kind);
    // missing is OR-ed, so one flag can gather several look-ups; a null listing means the folder
    // has not been scanned yet.
    missing = missing || listing == nullptr;
    return listing;
}

std::optional<juce::File> ThudPresetsBrowserContentsLists::getAdjacentFile (const juce::File& current, int step)
{
    // A missing file would send showFile back to the factory folder, so it is placed by name
    // instead.
    if (current != juce::File() && ! current.exists())
        return findFromMissing (current, step);

    // The lists must show current's folders first, so findAdjacentItem compares against the right
    // items folder and reads the current lock.
    showFile (current);

    auto result = findAdjacentItem (current, step);

    // The items folder is not scanned yet; the caller may wait for it.
    if (! result.has_value())
        return std::nullopt;

    // An empty or vanished result means the step ran off the category's end; unlocked, it carries
    // on into the next or previous category that holds files.
    if ((*result == juce::File() || ! result->exists()) && ! locked)
    {
        const auto neighbour = findInNeighbourCategory (current, step);

        if (! neighbour.has_value())
            return std::nullopt;

        result = neighbour;
    }

    // The items list follows the result, so a step into a neighbour category shows that category.
    setPresetsDirectory (result->getParentDirectory());
    return result;
}

std::optional<juce::File> ThudPresetsBrowserContentsLists::findFromMissing (const juce::File& missing, int step)
{
    const auto category = missing.getParentDirectory();
    const auto bank = category.getParentDirectory();
    const auto top = bank.getParentDirectory();
    const auto root = getContentRoot();
    // A missing file is always stepped within the library, never in locked mode.
    locked = false;

    // A file of no library here (or of a library or pack that is gone or holds no category):
    // the library from its start.
    const auto fromStart = [this, step] {
        setCategoriesDirectory (factoryFolder);
        // With an empty current this always gives the first file of the first factory category
        // holding one, whatever the step's direction.
        const auto first = findInNeighbourCategory ({}, step);

        if (first.has_value() && *first != juce::File())
            setPresetsDirectory (first->getParentDirectory());

        return first;
    };

    // A missing bank folder means the library or pack itself is gone.
    if (! bank.isDirectory() || ! (ContentFiles::isSameFile (top, root) || top.isAChildOf (root)))
        return fromStart();

    bool missingListing = false;
    const auto categories = need (bank, ContentIndex::Kind::categories, missingListing);

    // need() has asked for the scan; the caller may wait for it.
    if (missingListing)
        return std::nullopt;

    const auto count = categories->size();

    if (count == 0)
        return fromStart();

    // The place the file's category has, or would have, in its library's list: forward the
    // first file from there on, backward the last file of the categories before it.
    auto at = categories->indexOf (category.getFileName());

    // For a category not in the listing, at becomes the number of categories sorting before its
    // name: with [Bass, Keys, Pads] and a missing "Drums", at is 1, so forward starts at Keys and
    // backward ends in Bass.
    if (at < 0)
    {
        at = 0;

        while (at < count && ContentFiles::compareNames (categories->names[(size_t) at], category.getFileName()) < 0)
            ++at;
    }

    // at may be count or -1 here; findInCategories wraps both, to the first and the last category.
    const auto found = findInCategories (*categories, step > 0 ? at : at - 1, step);

    if (! found.has_value())
        return std::nullopt;

    const auto result = *found;

    // These take effect because locked was cleared above; for a DLC file top is root/DLC, so the
    // banks list shows the packs.
    setBanksDirectory (top);
    setCategoriesDirectory (bank);

    // An empty result (no category holds a file) leaves the items list where it was.
    if (result != juce::File())
        setPresetsDirectory (result.getParentDirectory());

    return result;
}

std::optional<juce::File> ThudPresetsBrowserContentsLists::findAdjacentItem (const juce::File& current, int step)
{
    // An empty result here makes the caller look in a neighbour category.
    if (! current.isAChildOf (itemsList->getDirectory()))
        return juce::File();

    // Not scanned yet: the caller may wait.
    if (! itemsList->isListed())
        return std::nullopt;

    // A file the list does not show (hidden by the search text, say) counts as the first.
    const auto count = itemsList->getNumFiles();
    // indexOf gives -1 for a hidden file; jmax lifts that to 0. With 5 files and current at 4,
    // step +1 gives 5, which is past the end.
    auto n = juce::jmax (0, itemsList->indexOf (current)) + step;

    if (locked && count > 0)
        n = (count + n % count) % count;

    // With no files isPositiveAndBelow is always false, giving an empty file.
    return juce::isPositiveAndBelow (n, count) ? itemsList->getFile (n) : juce::File();
}

std::optional<juce::File> ThudPresetsBrowserContentsLists::findInNeighbourCategory (const juce::File& current, int step)
{
    const auto folder = current.getParentDirectory();
    bool missing = false;

    if (! folder.isAChildOf (categoriesList->getDirectory()))
    {
        // Outside every category list: the first file of the first factory category.
        const auto categories = need (factoryFolder, ContentIndex::Kind::categories, missing);

        if (missing)
            return std::nullopt;

        // The step's direction is ignored here: this always gives the first file.
        return findInCategories (*categories, 0, +1);
    }

    // Categories not scanned yet: the caller may wait.
    if (! categoriesList->isListed())
        return std::nullopt;

    // The categories of one library or pack wrap around, those a search hides included;
    // without any there is no neighbour.
    const auto categories = categoriesList->getListing();

    // A listed folder with no listing holds no categories, so there is no neighbour.
    if (categories == nullptr)
        return juce::File();

    const auto inList = ContentFiles::isSameFile (folder.getParentDirectory(), categoriesList->getDirectory());
    const auto i = juce::jmax (0, inList ? categories->indexOf (folder.getFileName()) : -1);
    // With categories [A, B, C] and current in C (i = 2), step +1 starts at 3, which wraps to A;
    // step -1 starts at B.
    return findInCategories (*categories, step > 0 ? i + 1 : i - 1, step);
}

std::optional<juce::File> ThudPresetsBrowserContentsLists::findInCategories (const ContentIndex::Listing& categories, int start, int step)
{
    // The user's empty categories are listed too: a step passes over them, and after going
    // round the whole library comes back to where it started.
    const auto count = categories.size();

    for (int k = 0; k < count; ++k)
    {
        // With count 3, start 3 forward gives h = 0, and start -1 backward gives h = 2; k stops
        // below count, so each category is visited once, and the current one comes last.
        const auto h = ((start + (step > 0 ? k : -k)) % count + count) % count;
        bool missing = false;
        const auto files = need (categories.getFile (h), ContentIndex::Kind::files, missing);

        // Any category not scanned yet ends the walk; need() has asked for its scan.
        if (missing)
            return std::nullopt;

        if (files->size() > 0)
            return files->getFile (step > 0 ? 0 : files->size() - 1);
    }

    // No category in the whole round holds a file.
    return juce::File();
}

//==============================================================================
void ThudPresetsBrowserContentsLists::stepFrom (const juce::File& current, int step, std::function<void (const juce::File&)> whenFound)
{
    // The lock is held for the whole attempt, callback included, so cancelPendingStep on another
    // thread waits for it; a new step always replaces any waiting one.
    const juce::ScopedLock sl (stepLock);
    pendingStep.reset();
    stepWaiting = false;

    if (const auto found = getAdjacentFile (current, step))
    {
        whenFound (*found);
        return;
    }

    // Kept with its callback; stepWaiting makes isStillLoading true until it runs or is cancelled.
    pendingStep = PendingStep { current, step, std::move (whenFound) };
    stepWaiting = true;
}

void ThudPresetsBrowserContentsLists::cancelPendingStep()
{
    // Taking stepLock makes a callback already running in stepFrom or listingsChanged finish
    // before this returns.
    const juce::ScopedLock sl (stepLock);
    pendingStep.reset();
    stepWaiting = false;
}

void ThudPresetsBrowserContentsLists::listingsChanged()
{
    const juce::ScopedLock sl (stepLock);

    // Called by the index when listings change; with no waiting step there is nothing to retry.
    if (! pendingStep.has_value())
        return;

    // Still missing a listing: the step stays and is retried on the next change.
    if (const auto found = getAdjacentFile (pendingStep->current, pendingStep->step))
    {
        // The callback is moved out and the step cleared before the call, so no pending step is
        // stored while the callback runs.
        const auto whenFound = std::move (pendingStep->whenFound);
        pendingStep.reset();
        // Still waiting until the step has been handed on: a caller that waits for
        // the lists then finds the load it asked for already requested.
        whenFound (*found);
        stepWaiting = false;
    }
}
