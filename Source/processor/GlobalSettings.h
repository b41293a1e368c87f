#pragma once

#include "processor/PluginProcessor.h"
#include "engine/MessageThreadPoller.h"
#include "files/SharedPropertiesFile.h"

#include <atomic>
#include <mutex>

/**
    The settings file shared by every plug-in instance of the process. The
    first instance creates it, the last one deletes it.

    Every change reaches the disk by itself, within moments: a setValue flags it
    and the object's writer thread writes it. Another process (a second host, or
    a host that runs each plug-in in a process of its own) may use the same
    file: a save writes only the keys this process set or removed, merged under
    a lock into the file as it is then (SharedPropertiesFile), and what other
    processes saved is read back into the values (the writer looks at the file
    twice a second; a new instance looks at once). The values then change as if
    set here, with a change message.

    When another process holds the lock too long, or no lock can be had, or the
    file cannot be read or written, the writer tries again later; the change
    stays pending, never lost, and a value taken in from the file never replaces
    a change of this process that is not saved yet. After failedSavesBeforeNotice
    failed saves in a row (a busy lock is no failure) the settings cannot be
    saved at all: takeCannotSaveNotice() says so once, for the editor to tell the
    user. The object's destructor writes a pending change at once; when the lock
    stays taken for finalLockWaitMs, into a pending file that the next process to
    hold the lock merges (SharedPropertiesFile), never over another's save.

    The properties' own saveIfNeeded() and save() write nothing (JUCE's writer
    is turned off): saveIfNeeded() of this object writes at once.

    Threads: the properties may be read and set from any thread but the audio
    thread (under their own lock, which the writer holds only to copy or replace
    the values, never across disk work). saveIfNeeded() and reloadIfChanged()
    read and write the disk: not on the audio thread. Change messages of values
    that came from the file arrive on the message thread.
*/
class PluginProcessor::GlobalSettings : public juce::ChangeBroadcaster,
                                        private MessageThreadPoller::Client
{
public:
    GlobalSettings();
    ~GlobalSettings() override;

    static juce::PropertiesFile::Options makeSettingsFileOptions();
    /** <per-user data>/<maker>/<name>/<name>.settings (ProductIdentity) */
    static juce::File getSettingsFile();

    juce::PropertiesFile& getProperties() noexcept;

    /** Writes a pending change now, waiting at most lockWait ms for another process's
        lock; false when that failed, the file then being as it was and the change still
        pending (the writer tries again). */
    bool saveIfNeeded (int lockWait = lockWaitMs);

    /** Takes in what another process saved, when the file changed since it was last read
        or written here. Returns at once when a save is under way (that save takes it in). */
    void reloadIfChanged();

    /** True once, the first time settings could not be saved failedSavesBeforeNotice times
        in a row (any thread; an editor's timer asks). */
    bool takeCannotSaveNotice() noexcept { return cannotSaveNotice.exchange (false); }

    /** How long a save waits for another process's lock before it tries again later. */
    static constexpr int lockWaitMs = 200;
    static constexpr int retryIntervalMs = 1000;
    /** How often the writer looks for another process's changes. */
    static constexpr int pollIntervalMs = 500;
    static constexpr int finalLockWaitMs = 1000;
    static constexpr int failedSavesBeforeNotice = 3;

private:
    /** Tells of every change, on whichever thread it is made, and flags it for the writer. */
    class NotifyingPropertiesFile;
    class Writer;

    struct Attempt
    {
        bool writes;
        int lockWaitMs;
        bool keepAsideWhenBusy;
    };

    bool synchronise (const Attempt&);
    void noteSaveResult (SharedPropertiesFile::Result);
    void takeIn (const juce::StringPairArray& fileValues, const juce::StringPairArray& reference);
    void changeMade();
    void deliverPendingNotifications() override;

    std::unique_ptr<NotifyingPropertiesFile> properties;
    std::unique_ptr<SharedPropertiesFile> file;

    std::mutex syncMutex;               // one exchange with the disk at a time
    juce::StringPairArray fileValues;   // the file's values as last read or written (under syncMutex)
    int failedSaves = 0;                // in a row (under syncMutex)
    bool cannotSaveTold = false;        // (under syncMutex)
    std::atomic<bool> changePending { false }, valuesCameFromFile { false }, cannotSaveNotice { false };
    std::unique_ptr<Writer> writer;

    JUCE_DECLARE_NON_COPYABLE (GlobalSettings)
};
