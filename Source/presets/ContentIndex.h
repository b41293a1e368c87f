#pragma once

#include "presets/PresetFilter.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

/**
    The sorted contents of the folders of one content library, kept from scan to
    scan so that showing a folder or stepping to the next file is a look-up.

    A listing holds one folder's entries of one kind (its content files, its
    categories or its banks) in the lists' order (natural, ignoring case); hidden
    entries and names that are not text are left out, as the walks that count
    content leave them out. It is
    made on the scanning thread in one pass over the folder and sorted once, and
    is then never changed: a newer scan replaces it whole. A folder whose
    modification stamp has moved since its listing was made is scanned again in
    the background when it is next looked up; until then the old listing stands.

    A folder that cannot be read (too many open files, a network home that
    hiccups) is not an empty one: nothing is published of that scan, an earlier
    listing stands, and the next look-up asks for the folder again. Each time
    slice reads a bounded number of entries, those of the folders below a bank
    or a category that decide whether it is listed included.

    Threads: lookUp, rescan and the listeners belong to the message thread (the
    listeners are called there after each scan); latest, isScanning and
    getNumScans may be asked from any thread; the scanning runs on the thread
    given to the constructor.
*/
class ContentIndex : private juce::TimeSliceClient
{
public:
    enum class Kind
    {
        files,        ///< the content files directly inside the folder
        categories,   ///< sub-folders with a content file directly inside; in the user's library every sub-folder
        banks         ///< sub-folders with a content file anywhere below
    };

    /** When a folder last changed, as the file system tells it. */
    struct Stamp
    {
        bool exists = false;
        bool failed = false;   // the file system could not tell (not "missing"): nothing is known
        long long modifiedNs = 0, changedNs = 0;
        unsigned long long inode = 0;

        static Stamp of (const juce::File& folder);
        bool operator== (const Stamp& other) const noexcept;
        bool operator!= (const Stamp& other) const noexcept { return ! operator== (other); }
    };

    struct Listing
    {
        juce::File folder;
        std::vector<juce::String> names;   // in the lists' order
        Stamp stamp;                       // taken before the folder was read
        bool settled = false;              // the folder had not changed for a while when it was read

        int size() const noexcept { return (int) names.size(); }
        juce::File getFile (int index) const;
        /** The position of the entry with the name, or -1. A name spelled differently in case
            finds an entry only where the file system takes both spellings for the same file. */
        int indexOf (const juce::String& name) const;

        std::unordered_map<std::string, int> positions;   // by name
    };

    using ListingPtr = std::shared_ptr<const Listing>;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A scan has finished: newer listings are in. */
        virtual void listingsChanged() = 0;
    };

    /** wildcard: the kind's file patterns, e.g. "*.wav;*.aif"; the scans run on the thread. */
    ContentIndex (const juce::String& wildcard, juce::TimeSliceThread& thread);
    ~ContentIndex() override;

    /** The latest listing of the folder, or nullptr when it has never been scanned. Asks the
        scanning thread for a new one when there is none or the folder changed since; never waits. */
    ListingPtr lookUp (const juce::File& folder, Kind kind);

    /** Asks the scanning thread for a new listing of the folder, changed or not. */
    void rescan (const juce::File& folder, Kind kind);

    /** The library whose categories are all its sub-folders, empty ones included: the user's own
        folders, made to save into, are categories before anything is saved in them. */
    void setUserLibrary (const juce::File& folder);

    /** The latest listing, without looking at the folder. */
    ListingPtr latest (const juce::File& folder, Kind kind) const;

    /** True while a scan of the folder is waiting or running. */
    bool isScanning (const juce::File& folder, Kind kind) const;
    /** True while any scan is waiting or running. */
    bool isScanning() const;

    /** How many folders have been read so far. */
    int getNumScans() const noexcept { return numScans.load(); }

    juce::TimeSliceThread& getThread() noexcept { return thread; }

    /** May be called from any thread; a listener removed is not called after this returns. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** How long a folder must have been left alone before its listing is trusted while its stamp holds. */
    static constexpr long long settleNs = 2'000'000'000LL;

    /** Folder entries read per time slice, wherever they lie: the scan gives the thread back
        often enough to stop quickly and to let the other content kinds' scans run between. */
    static constexpr int entriesPerSlice = 256;

private:
    using Key = std::pair<juce::String, int>;
    static Key keyOf (const juce::File& folder, Kind kind) { return { folder.getFullPathName(), (int) kind }; }

    struct Scan;
    /** Reads one slice of the scan; true when the scan is done, whole or failed. */
    bool readSlice (Scan& scan);
    void finish();

    /** Tells the listeners on the message thread that scans have finished; the index
        may go meanwhile, on any thread: it waits for a telling that is under way. */
    struct Delivery
    {
        juce::CriticalSection lock;
        ContentIndex* index = nullptr;            // guarded by the lock
        juce::ListenerList<Listener> listeners;   // guarded by the lock
        std::atomic<bool> posted { false };
    };

    int useTimeSlice() override;
    void post();

    juce::TimeSliceThread& thread;
    const juce::String wildcard;
    PresetFilter filesFilter;

    mutable std::mutex mutex;   // guards the five below; never held while a folder is read
    std::map<Key, ListingPtr> listings;
    std::set<Key> unread;   // folders whose last scan failed: read again at the next look-up
    std::deque<Key> waiting;
    Key running;
    juce::File userLibrary;

    std::unique_ptr<Scan> scan;   // the scanning thread's
    std::atomic<int> numScans { 0 };
    const std::shared_ptr<Delivery> delivery = std::make_shared<Delivery>();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentIndex)
};
