#include "presets/ContentIndex.h"
#include "presets/ContentFiles.h"

#include <sys/stat.h>

#include <algorithm>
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

    if (folder != juce::File() && ::stat (folder.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode))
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
    return exists == other.exists && modifiedNs == other.modifiedNs && changedNs == other.changedNs && inode == other.inode;
}

juce::File ContentIndex::Listing::getFile (int index) const
{
    return juce::isPositiveAndBelow (index, size()) ? folder.getChildFile (names[(size_t) index]) : juce::File();
}

int ContentIndex::Listing::indexOf (const juce::String& name) const
{
    const auto found = positions.find (name.toLowerCase().toStdString());
    return found != positions.end() ? found->second : -1;
}

//==============================================================================
/** One folder being read on the scanning thread. */
struct ContentIndex::Scan
{
    Key key;
    juce::File folder;
    Kind kind;
    Stamp stamp;
    long long startedNs = 0;
    std::unique_ptr<juce::RangedDirectoryIterator> entries;
    std::vector<juce::String> names;
};

ContentIndex::ContentIndex (const juce::String& wildcard, juce::TimeSliceThread& threadToUse)
    : thread (threadToUse),
      filesFilter ("files", wildcard.removeCharacters ("*")),
      categoriesFilter ("categories", wildcard, false),
      banksFilter ("banks", wildcard, true)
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
    auto listing = latest (folder, kind);

    if (listing == nullptr || ! listing->settled || listing->stamp != Stamp::of (folder))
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
bool ContentIndex::isSuitable (const juce::RangedDirectoryIterator& entry, Kind kind) const
{
    const auto file = entry->getFile();

    switch (kind)
    {
        case Kind::files: return ! entry->isDirectory() && filesFilter.isFileSuitable (file);
        case Kind::categories: return entry->isDirectory() && categoriesFilter.isDirectorySuitable (file);
        case Kind::banks: return entry->isDirectory() && banksFilter.isDirectorySuitable (file);
    }

    return false;
}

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
        }

        next->folder = juce::File (next->key.first);
        next->kind = (Kind) next->key.second;
        // The stamp is taken before the folder is read: a change while it is read shows as a newer stamp.
        next->startedNs = nowNs();
        next->stamp = Stamp::of (next->folder);

        if (next->stamp.exists)
        {
            const auto what = next->kind == Kind::files ? juce::File::findFiles : juce::File::findDirectories;
            next->entries = std::make_unique<juce::RangedDirectoryIterator> (next->folder, false, "*",
                                                                             what | juce::File::ignoreHiddenFiles,
                                                                             juce::File::FollowSymlinks::no);
        }

        scan = std::move (next);
    }

    if (scan->entries != nullptr)
    {
        auto& entries = *scan->entries;

        for (int i = 0; i < entriesPerSlice && entries != juce::RangedDirectoryIterator(); ++i, ++entries)
            if (isSuitable (entries, scan->kind))
                scan->names.push_back (entries->getFile().getFileName());

        if (entries != juce::RangedDirectoryIterator())
            return 0;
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
        listing->positions.emplace (listing->names[i].toLowerCase().toStdString(), (int) i);

    {
        const std::lock_guard<std::mutex> lock (mutex);
        listings[scan->key] = std::move (listing);
        running = Key();
    }

    scan.reset();
    ++numScans;
    post();
    return 0;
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
