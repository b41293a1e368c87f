#include "presets/PluginPresetManager.h"
#include "presets/ContentFiles.h"
#include "files/BoundedXmlReader.h"
#include "files/DataFolders.h"
#include "presets/PresetTarget.h"
#include "files/SafeFileWriter.h"

namespace
{
juce::File createPresetsFolder (const PresetTarget& target)
{
    auto folder = DataFolders::getCommonDataFolder (target.getCompanyName(), target.getName())
                      .getChildFile ("presets");
    folder.createDirectory();   // a folder that cannot be made only leaves the browsers empty
    return folder;
}

bool isMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

bool mayCallListeners()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm == nullptr || mm->currentThreadHasLockedMessageManager();
}
}

PluginPresetManager::PluginPresetManager (PresetTarget& targetToUse, const juce::String& extensionToUse)
    : juce::Thread ("presetsManager"),
      target (targetToUse),
      extension (extensionToUse),
      presetsFolder (createPresetsFolder (targetToUse))
{
    MessageThreadPoller::add (this);
}

PluginPresetManager::~PluginPresetManager()
{
    MessageThreadPoller::remove (this);
    cancelPendingLoad();
    stopThread (2000);
}

//==============================================================================
void PluginPresetManager::loadPreset (const juce::File& file)
{
    if (! file.existsAsFile())
    {
        setCurrentPresetFile (file);
        return;
    }

    const auto onMessageThread = isMessageThread();
    bool alreadyCurrent;

    {
        const juce::ScopedLock sl (fileLock);

        // A second report of the same pick changes nothing. Comparing with the current file as
        // well reloads a file that another file was saved over since it was requested.
        alreadyCurrent = ! modified
            && ContentFiles::isSameFile (file, requestedPresetFile)
            && ContentFiles::isSameFile (file, currentPresetFile);

        if (! alreadyCurrent)
        {
            requestedPresetFile = file;
            loadPending = ! onMessageThread;   // a load at once here supersedes a waiting one
        }
    }

    if (alreadyCurrent)
        setModified (false);
    else if (onMessageThread)
        applyPresetFile (file);
    else
        startLoadThread();
}

bool PluginPresetManager::loadPresetOnThisThread (const juce::File& file)
{
    if (! file.existsAsFile())
    {
        setCurrentPresetFile (file);
        return false;
    }

    {
        const juce::ScopedLock sl (fileLock);
        requestedPresetFile = file;
        loadPending = false;
    }

    return applyPresetFile (file);
}

void PluginPresetManager::startLoadThread()
{
    {
        const juce::ScopedLock sl (fileLock);

        if (threadActive)
            return;   // the running thread picks the request up before it ends

        threadActive = true;
    }

    // An earlier run may still be leaving after it found nothing more to do.
    waitForThreadToExit (-1);
    startThread();
}

void PluginPresetManager::run()
{
    for (;;)
    {
        {
            const juce::ScopedLock sl (fileLock);

            if (! loadPending || threadShouldExit())
            {
                threadActive = false;
                return;
            }
        }

        // Given up when the thread is asked to exit; the check above then ends the run.
        const juce::MessageManagerLock mmLock (this);

        if (! mmLock.lockWasGained())
            continue;

        juce::File file;

        {
            const juce::ScopedLock sl (fileLock);

            if (! loadPending)
                continue;   // a load on the message thread came first

            loadPending = false;
            file = requestedPresetFile;
        }

        applyPresetFile (file);
    }
}

bool PluginPresetManager::applyPresetFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    const auto document = BoundedXmlReader::parse (file);
    const auto onLoadThread = juce::Thread::getCurrentThread() == this;

    if (document == nullptr || (onLoadThread && threadShouldExit()))
        return false;

    {
        const juce::ScopedLock sl (target.getStateLock());
        target.readStateFromXml (*document);
        target.stateIsPresetFile();
    }

    // Listeners still see the previous file as current while they hear of the new one.
    listeners.call ([this, &file] (Listener& l) { l.presetFileChanged (this, file); });

    {
        const juce::ScopedLock sl (fileLock);
        currentPresetFile = file;
    }

    setModified (false);
    return true;
}

bool PluginPresetManager::hasPendingLoad() const
{
    const juce::ScopedLock sl (fileLock);
    return loadPending;
}

bool PluginPresetManager::isIdle() const
{
    const juce::ScopedLock sl (fileLock);
    return ! loadPending && ! threadActive;
}

void PluginPresetManager::cancelPendingLoad()
{
    {
        const juce::ScopedLock sl (fileLock);
        loadPending = false;
    }

    if (juce::Thread::getCurrentThread() == this)
        return;

    // Abandons a wait for the message-manager lock; a preset being applied is finished first.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

bool PluginPresetManager::savePreset (const juce::File& file)
{
    juce::XmlElement state (target.getStateTagName());

    {
        const juce::ScopedLock sl (target.getStateLock());
        target.writeStateToXml (state);
    }

    // Written whole or not at all: a failed save keeps the old file and reports false.
    if (file == juce::File() || ! SafeFileWriter::writeXml (file, state, SafeFileWriter::Mode::replace))
        return false;

    {
        // What was written is the state of a moment ago: the same unless it changed meanwhile,
        // which then shows as a difference at the next change.
        const juce::ScopedLock sl (target.getStateLock());
        target.stateIsPresetFile();
    }

    {
        const juce::ScopedLock sl (fileLock);
        currentPresetFile = file;
    }

    listeners.call ([this, &file] (Listener& l) { l.presetFileChanged (this, file); });
    return true;
}

//==============================================================================
void PluginPresetManager::loadDefaultPreset()
{
    loadPreset (getDefaultPresetFile());
}

void PluginPresetManager::setDefaultPresetFile (const juce::File& file)
{
    const juce::ScopedLock sl (fileLock);
    defaultPresetFile = file;
}

juce::File PluginPresetManager::getDefaultPresetFile() const
{
    const juce::ScopedLock sl (fileLock);
    return defaultPresetFile;
}

juce::File PluginPresetManager::getCurrentPresetFile() const
{
    const juce::ScopedLock sl (fileLock);
    return currentPresetFile;
}

bool PluginPresetManager::isPresetFileModified() const
{
    return isModified() && getCurrentPresetFile().existsAsFile();
}

void PluginPresetManager::setCurrentPresetFile (const juce::File& file)
{
    {
        const juce::ScopedLock sl (fileLock);
        currentPresetFile = file;
    }

    listeners.call ([this, &file] (Listener& l) { l.presetFileChanged (this, file); });
}

void PluginPresetManager::restoreCurrentPresetFile (const juce::File& file)
{
    if (mayCallListeners())
    {
        setCurrentPresetFile (file);
        return;
    }

    {
        const juce::ScopedLock sl (fileLock);
        currentPresetFile = file;
    }

    // The editor listens and touches its components: told from the message thread.
    restorePending = true;
}

void PluginPresetManager::restoreModified (bool shouldBeModified)
{
    if (mayCallListeners())
    {
        setModified (shouldBeModified);
        return;
    }

    // Listeners are never called from two threads at once: told from the message thread.
    modified = shouldBeModified;
    restorePending = true;
}

void PluginPresetManager::deliverPendingNotifications()
{
    if (restorePending.exchange (false))
    {
        // The flag follows the file, as after a load: a listener that takes the file's
        // name as the preset's name puts the modified mark back on it.
        const auto file = getCurrentPresetFile();
        const bool isModifiedNow = modified;
        listeners.call ([this, &file] (Listener& l) { l.presetFileChanged (this, file); });
        listeners.call ([this, isModifiedNow] (Listener& l) { l.modifiedChanged (this, isModifiedNow); });
    }
}

void PluginPresetManager::setModified (bool shouldBeModified)
{
    modified = shouldBeModified;
    listeners.call ([this, shouldBeModified] (Listener& l) { l.modifiedChanged (this, shouldBeModified); });
}

void PluginPresetManager::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void PluginPresetManager::removeListener (Listener* listener)
{
    listeners.remove (listener);
}
