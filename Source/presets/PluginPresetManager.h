#pragma once

#include <juce_events/juce_events.h>

#include "engine/MessageThreadPoller.h"

class PresetTarget;

/**
    Loads and saves the processor's preset files (through the PresetTarget
    it implements) and keeps track of the current preset and of whether it
    was modified since it was loaded or saved.

    A load asked for on the message thread runs at once. A load asked for on
    another thread runs on the manager's own thread, "presetsManager", which
    applies the preset while it holds the message-manager lock; the preset is
    read only once that lock is held, so of several quick requests the last
    one wins. Saving runs on the calling thread. Reading and writing the
    processor's state holds the processor's state lock.

    Listeners are called on the message thread or with it blocked; a host's
    restore of the current file and its flag off the message thread reaches them on the
    message thread, within MessageThreadPoller::intervalMs.
*/
class PluginPresetManager : private juce::Thread,
                            private MessageThreadPoller::Client
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A preset was loaded or saved, or the current file was set to something that is not a preset. */
        virtual void presetFileChanged (PluginPresetManager* manager, const juce::File& file) = 0;
        virtual void modifiedChanged (PluginPresetManager* manager, bool modified) = 0;
    };

    /** extension: the preset files' extension with its dot, ".preset". */
    PluginPresetManager (PresetTarget& target, const juce::String& extension);
    ~PluginPresetManager() override;

    //==============================================================================
    /** Loads an existing preset file (see the class description for the thread it runs on).
        Nothing is reloaded when the file is already the current one and not modified.
        A path that names no file becomes the current file without loading anything. */
    void loadPreset (const juce::File& file);

    /** Loads an existing preset file on the calling thread, whichever it is, and makes it
        current; false when it does not parse. Only for a processor that nothing else can
        reach yet (its construction): the state is applied without the message thread. */
    bool loadPresetOnThisThread (const juce::File& file);

    /** Writes the processor's state to the file. On success the file becomes current and
        the listeners hear of it; on failure nothing changes. The modified flag is left to
        the caller. */
    bool savePreset (const juce::File& file);

    void loadDefaultPreset();
    void setDefaultPresetFile (const juce::File& file);
    juce::File getDefaultPresetFile() const;

    /** Drops a load that was asked for on another thread and has not been applied yet, and
        waits for one that is being applied to finish. The host's state restore calls this so
        that a pending load cannot land on top of the state it restores. */
    void cancelPendingLoad();
    /** True while a load requested off the message thread waits to be applied. */
    bool hasPendingLoad() const;
    /** True when no load waits and the manager's thread has nothing left to apply. */
    bool isIdle() const;

    //==============================================================================
    juce::File getCurrentPresetFile() const;
    /** Makes the file current without loading it and tells the listeners. */
    void setCurrentPresetFile (const juce::File& file);
    /** The same for a host's state restore, on any thread: the listeners hear of it at once
        on the message thread (or with it locked), otherwise from the message thread soon after. */
    void restoreCurrentPresetFile (const juce::File& file);
    /** setModified() for a host's state restore, on any thread: told as restoreCurrentPresetFile() tells. */
    void restoreModified (bool modified);

    /** Stores the flag and tells every listener, also when it did not change. */
    void setModified (bool modified);
    bool isModified() const noexcept { return modified.load(); }
    /** The preset's modified mark, as the host's state saves it and the window shows it: the
        flag above while a preset file is current (one exists where the current file points).
        The mark says the sound is no longer what that file holds; with no preset file (none
        loaded, as without a factory library, or its file gone) there is nothing it could
        differ from, and nothing is marked. Any thread but the audio thread (it asks the disk). */
    bool isPresetFileModified() const;
    /** Any thread, the audio thread too: sets the flag and tells nobody; the caller has the
        listeners told with setModified() on the message thread. */
    void setModifiedWithoutTelling() noexcept { modified = true; }

    const juce::String& getFileExtension() const noexcept { return extension; }
    juce::File getPresetsFolder() const { return presetsFolder; }
    juce::File getFactoryFolder() const { return presetsFolder.getChildFile ("Factory"); }
    juce::File getUserFolder() const { return presetsFolder.getChildFile ("User"); }

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

private:
    void run() override;
    void deliverPendingNotifications() override;
    /** Parses the file and applies it; the caller is the message thread or holds its lock. */
    bool applyPresetFile (const juce::File& file);
    void startLoadThread();

    // Locked: a caller may save or set the flag off the message thread while the message
    // thread tells the listeners of a change of its own.
    juce::ListenerList<Listener, juce::Array<Listener*, juce::CriticalSection>> listeners;
    PresetTarget& target;
    const juce::String extension;
    const juce::File presetsFolder;

    juce::CriticalSection fileLock;   // guards the three files and the request state below
    juce::File defaultPresetFile, currentPresetFile, requestedPresetFile;
    bool loadPending = false;    // a request waits for the thread
    bool threadActive = false;   // the thread has been started and has not decided to end yet

    std::atomic<bool> modified { false };
    std::atomic<bool> restorePending { false };   // a restored file and flag the listeners have not heard of

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginPresetManager)
};
