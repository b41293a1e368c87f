#include "presets/ContentIndex.h"
#include "presets/ContentFiles.h"
#include "presets/ContentWalk.h"
#include "files/FileSafety.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace
{
long long nanoseconds (const timespec& t)
{
    return (long long) t.tv_sec * 1'000'000'000LL + (long long) t.tv_nsec;
}

long long nowNs()
{
    timespec t {};
    ::clock_gettime (CLOCK_REALTIME, &t);
    return nanoseconds (t);
}

// Staying on the thread while idle: taking the index off it could lose a request
// made just as the thread takes it off.
constexpr int idleMs = 500;
}

//==============================================================================
ContentIndex::Stamp ContentIndex::Stamp::of (const juce::File& folder)
{
    Stamp stamp;
    struct stat info
    {
    };

    if (folder == juce::File())
        return stamp;

    if (::stat (folder.getFullPathName().toRawUTF8(), &info) != 0)
    {
        stamp.failed = errno != ENOENT;
        return stamp;
    }

    if (S_ISDIR (info.st_mode))
    {
        stamp.exists = true;
        stamp.modifiedNs = nanoseconds (info.st_mtim);
        stamp.changedNs = nanoseconds (info.st_ctim);
        stamp.inode = (unsigned long long) info.st_ino;
    }

    return stamp;
}

bool ContentIndex::Stamp::operator== (const Stamp& other) const noexcept
{
    return exists == other.exists && failed == other.failed && modifiedNs == other.modifiedNs
        && changedNs == other.changedNs && inode == other.inode;
}

juce::File ContentIndex::Listing::getFile (int index) const
{
    return juce::isPositiveAndBelow (index, size()) ? folder.getChildFile (names[(size_t) index]) : juce::File();
}

int ContentIndex::Listing::indexOf (const juce::String& name) const
{
    if (const auto found = positions.find (name.toStdString()); found != positions.end())
        return found->second;

    for (int i = 0; i < size(); ++i)
        if (names[(size_t) i].equalsIgnoreCase (name) && ContentFiles::isSameFile (getFile (i), folder.getChildFile (name)))
            return i;

    return -1;
}

//==============================================================================
/** One folder being read on the scanning thread, slice by slice. */
struct ContentIndex::Scan
{
    Key key;
    juce::File folder;
    Kind kind;
    bool everyFolder = false;   // every sub-folder is a category
    Stamp stamp;
    long long startedNs = 0;
    std::unique_ptr<FolderReader> entries;   // nullptr once the folder is read
    std::unique_ptr<ContentWalk> below;      // looking below a sub-folder for a content file
    juce::String belowName;                  // that sub-folder's name
    std::vector<juce::String> names;
    bool failed = false;
};

ContentIndex::ContentIndex (const juce::String& wildcardToUse, juce::TimeSliceThread& threadToUse)
    : thread (threadToUse),
      wildcard (wildcardToUse),
      filesFilter ("files", wildcardToUse.removeCharacters ("*"))
{
    delivery->index = this;
}

ContentIndex::~ContentIndex()
{
    // Waits for the slice that is running, if any: a slice reads a bounded number of entries.
    thread.removeTimeSliceClient (this);

    const juce::ScopedLock sl (delivery->lock);
    delivery->index = nullptr;
}

void ContentIndex::addListener (Listener* listener)
{
    const juce::ScopedLock sl (delivery->lock);
    delivery->listeners.add (listener);
}

void ContentIndex::removeListener (Listener* listener)
{
    const juce::ScopedLock sl (delivery->lock);
    delivery->listeners.remove (listener);
}

//==============================================================================
ContentIndex::ListingPtr ContentIndex::lookUp (const juce::File& folder, Kind kind)
{
    const auto key = keyOf (folder, kind);
    ListingPtr listing;
    bool unreadSince;

    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto found = listings.find (key);
        listing = found != listings.end() ? found->second : nullptr;
        unreadSince = unread.count (key) > 0;
    }

    if (listing == nullptr || unreadSince || ! listing->settled || listing->stamp != Stamp::of (folder))
        rescan (folder, kind);

    return listing;
}

void ContentIndex::rescan (const juce::File& folder, Kind kind)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto key = keyOf (folder, kind);

        if (std::find (waiting.begin(), waiting.end(), key) != waiting.end())
            return;

        waiting.push_back (key);
    }

    thread.addTimeSliceClient (this);
}

void ContentIndex::setUserLibrary (const juce::File& folder)
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (folder == userLibrary)
        return;

    // Listed by the other rule: looked at again when next asked for.
    listings.erase (keyOf (userLibrary, Kind::categories));
    listings.erase (keyOf (folder, Kind::categories));
    userLibrary = folder;
}

ContentIndex::ListingPtr ContentIndex::latest (const juce::File& folder, Kind kind) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    const auto found = listings.find (keyOf (folder, kind));
    return found != listings.end() ? found->second : nullptr;
}

bool ContentIndex::isScanning (const juce::File& folder, Kind kind) const
{
    const auto key = keyOf (folder, kind);
    const std::lock_guard<std::mutex> lock (mutex);
    return running == key || std::find (waiting.begin(), waiting.end(), key) != waiting.end();
}

bool ContentIndex::isScanning() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return running != Key() || ! waiting.empty();
}

//==============================================================================
int ContentIndex::useTimeSlice()
{
    if (scan == nullptr)
    {
        auto next = std::make_unique<Scan>();

        {
            const std::lock_guard<std::mutex> lock (mutex);

            if (waiting.empty())
                return idleMs;   // a request wakes the thread at once (addTimeSliceClient)

            next->key = waiting.front();
            waiting.pop_front();
            running = next->key;
            next->folder = juce::File (next->key.first);
            next->kind = (Kind) next->key.second;
            next->everyFolder = next->kind == Kind::categories && next->folder == userLibrary;
        }

        // The stamp is taken before the folder is read: a change while it is read shows as a newer stamp.
        next->startedNs = nowNs();
        next->stamp = Stamp::of (next->folder);
        next->failed = next->stamp.failed;

        if (next->stamp.exists)
            next->entries = std::make_unique<FolderReader> (next->folder);

        scan = std::move (next);
    }

    if (readSlice (*scan))
        finish();

    return 0;
}

bool ContentIndex::readSlice (Scan& s)
{
    auto budget = entriesPerSlice;

    while (! s.failed)
    {
        if (s.below != nullptr)
        {
            const auto state = s.below->walk (budget);

            if (state == ContentWalk::State::walking)
                return false;   // the slice's entries are read: on from here next time

            if (state == ContentWalk::State::found)
                s.names.push_back (s.belowName);

            s.failed = state == ContentWalk::State::failed;
            s.below.reset();
            continue;
        }

        FolderReader::Entry entry;

        if (s.entries == nullptr || budget <= 0)
            return s.entries == nullptr;

        if (! s.entries->next (entry))
        {
            s.failed = s.entries->getState() == FolderReader::State::failed;
            s.entries.reset();
            continue;
        }

        --budget;

        // A name that is not text names no file of ours: the walks below pass over it too.
        if (entry.isHidden() || ! entry.isText)
            continue;

        const auto file = s.folder.getChildFile (entry.name);

        if (s.kind == Kind::files)
        {
            if (entry.type != FolderReader::Type::folder && filesFilter.isFileSuitable (file))
                s.names.push_back (entry.name);
        }
        else if (entry.type == FolderReader::Type::folder && FileSafety::isUsablePathText (file.getFullPathName()))
        {
            if (s.everyFolder)
            {
                s.names.push_back (entry.name);
                continue;
            }

            // A category holds a content file directly; a bank anywhere below it.
            s.below = std::make_unique<ContentWalk> (file, wildcard, s.kind == Kind::banks);
            s.belowName = entry.name;
        }
    }

    return true;
}

void ContentIndex::finish()
{
    {
        // The user's library was named while its categories were read by the other rule:
        // what was read is not its listing; the folder is read again at once.
        const std::lock_guard<std::mutex> lock (mutex);

        if (scan->kind == Kind::categories && scan->everyFolder != (scan->folder == userLibrary))
        {
            if (std::find (waiting.begin(), waiting.end(), scan->key) == waiting.end())
                waiting.push_front (scan->key);

            running = Key();
            scan.reset();
            return;
        }
    }

    if (scan->failed)
    {
        // Nothing is known of the folder: an earlier listing stands, nobody is told,
        // and the next look-up asks for it again.
        {
            const std::lock_guard<std::mutex> lock (mutex);
            unread.insert (scan->key);
            running = Key();
        }

        scan.reset();
        return;
    }

    // The whole folder is read: sorted once, then published whole.
    auto listing = std::make_shared<Listing>();
    listing->folder = scan->folder;
    listing->names = std::move (scan->names);
    listing->stamp = scan->stamp;
    // A change made in the same tick of the file system's clock as the stamp was
    // taken would leave the stamp as it is: only a folder left alone for a while
    // before it was read is trusted while its stamp holds.
    listing->settled = scan->stamp.exists && scan->startedNs - scan->stamp.modifiedNs > settleNs;

    std::sort (listing->names.begin(), listing->names.end(),
               [] (const juce::String& a, const juce::String& b) { return ContentFiles::compareNames (a, b) < 0; });

    listing->positions.reserve (listing->names.size());

    for (size_t i = 0; i < listing->names.size(); ++i)
        listing->positions.emplace (listing->names[i].toStdString(), (int) i);

    {
        const std::lock_guard<std::mutex> lock (mutex);
        listings[scan->key] = std::move (listing);
        unread.erase (scan->key);
        running = Key();
    }

    scan.reset();
    ++numScans;
    post();
}

void ContentIndex::post()
{
    if (delivery->posted.exchange (true))
        return;

    const auto posted = juce::MessageManager::callAsync ([d = delivery] {
        d->posted = false;
        const juce::ScopedLock sl (d->lock);

        if (d->index != nullptr)
            d->listeners.call ([] (Listener& l) { l.listingsChanged(); });
    });

    if (! posted)
        delivery->posted = false;
}
