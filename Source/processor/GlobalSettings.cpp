#include "processor/GlobalSettings.h"
#include "files/DataFolders.h"
#include "files/SharedPropertiesFile.h"
#include "ProductIdentity.h"

#include <cmath>

namespace
{
juce::PropertiesFile::Options withoutJuceSaving (juce::PropertiesFile::Options options)
{
    // JUCE's own writer reports success after a short write and writes the whole copy
    // of one process: the settings object saves instead.
    options.doNotSave = true;
    return options;
}
}

class PluginProcessor::GlobalSettings::NotifyingPropertiesFile : public juce::PropertiesFile
{
public:
    // No file for JUCE to read or write: the values come from and go to SharedPropertiesFile.
    explicit NotifyingPropertiesFile (GlobalSettings& o)
        : juce::PropertiesFile (juce::File(), withoutJuceSaving (makeSettingsFileOptions())),
          owner (o) {}

    // Called under the values' lock by setValue and removeValue.
    void propertyChanged() override
    {
        setNeedsToBeSaved (true);
        sendChangeMessage();
        owner.changeMade();
        owner.sendChangeMessage();
    }

private:
    GlobalSettings& owner;
};

/** Writes flagged changes and looks for other processes' ones, away from the message thread. */
class PluginProcessor::GlobalSettings::Writer : public juce::Thread
{
public:
    explicit Writer (GlobalSettings& o) : juce::Thread ("settings writer"), owner (o) {}

    ~Writer() override
    {
        // A save under way ends its wait for the lock when asked to; the disk work is short.
        signalThreadShouldExit();
        notify();
        waitForThreadToExit (-1);
    }

    void run() override
    {
        const auto now = [] { return juce::Time::getMillisecondCounterHiRes(); };
        auto nextLook = now() + pollIntervalMs, nextTry = now();

        while (! threadShouldExit())
        {
            if (owner.changePending.load() && now() >= nextTry)
            {
                if (! owner.synchronise ({ true, lockWaitMs, false }))
                    nextTry = now() + retryIntervalMs;

                nextLook = now() + pollIntervalMs;
            }
            else if (now() >= nextLook)
            {
                owner.synchronise ({ false, 0, false });
                nextLook = now() + pollIntervalMs;
            }

            auto until = nextLook;

            if (owner.changePending.load())
                until = juce::jmin (until, nextTry);

            // Woken early by a change (notify).
            wait ((int) std::ceil (juce::jmax (0.0, until - now())));
        }
    }

private:
    GlobalSettings& owner;
};

// Subclassing rather than listening: a host may build the plug-in off the
// message thread, where JUCE does not allow registering change listeners.
PluginProcessor::GlobalSettings::GlobalSettings()
    : properties (std::make_unique<NotifyingPropertiesFile> (*this)),
      file (std::make_unique<SharedPropertiesFile> (getSettingsFile()))
{
    fileValues = file->readNow();

    {
        const juce::ScopedLock sl (properties->getLock());
        properties->getAllProperties() = fileValues;
    }

    MessageThreadPoller::add (this);
    writer = std::make_unique<Writer> (*this);
    writer->startThread();
}

PluginProcessor::GlobalSettings::~GlobalSettings()
{
    MessageThreadPoller::remove (this);
    writer.reset();
    synchronise ({ true, finalLockWaitMs, true });
}

juce::PropertiesFile::Options PluginProcessor::GlobalSettings::makeSettingsFileOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = ProductIdentity::name;
    options.filenameSuffix = "settings";
    options.folderName = juce::String (ProductIdentity::maker) + juce::File::getSeparatorString() + ProductIdentity::name;
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = true;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 10;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

juce::File PluginProcessor::GlobalSettings::getSettingsFile()
{
    return DataFolders::getUserDataFolder (ProductIdentity::maker, ProductIdentity::name)
        .getChildFile (juce::String (ProductIdentity::name) + ".settings");
}

juce::PropertiesFile& PluginProcessor::GlobalSettings::getProperties() noexcept
{
    return *properties;
}

bool PluginProcessor::GlobalSettings::saveIfNeeded (int lockWait)
{
    // A folder that cannot be written only means the change is not kept yet; the file stays as it was.
    return synchronise ({ true, lockWait, false });
}

void PluginProcessor::GlobalSettings::reloadIfChanged()
{
    std::unique_lock<std::mutex> busy (syncMutex, std::try_to_lock);

    if (busy.owns_lock())
    {
        busy.unlock();
        synchronise ({ false, 0, false });
    }
}

bool PluginProcessor::GlobalSettings::synchronise (const Attempt& attempt)
{
    const std::lock_guard<std::mutex> one (syncMutex);

    // Cleared before the copy, so that a change made from here on is flagged anew.
    if (attempt.writes)
        changePending.store (false);

    juce::StringPairArray values;

    {
        const juce::ScopedLock sl (properties->getLock());
        values = properties->getAllProperties();
    }

    const auto changes = SharedPropertiesFile::changesBetween (fileValues, values);
    juce::StringPairArray now;

    if (attempt.writes && ! changes.isEmpty())
    {
        const auto whenBusy = attempt.keepAsideWhenBusy ? SharedPropertiesFile::WhenBusy::keepAside
                                                        : SharedPropertiesFile::WhenBusy::retryLater;
        const auto result = file->writeChanges (changes, attempt.lockWaitMs, whenBusy, now,
                                                [] { return juce::Thread::currentThreadShouldExit(); });
        noteSaveResult (result);

        if (result == SharedPropertiesFile::Result::keptAside)
            return true;

        if (result != SharedPropertiesFile::Result::written)
        {
            changePending.store (true);
            return false;
        }

        // The values copied above are in the file now: only what changed since stays pending.
        takeIn (now, values);
    }
    else if (file->hasWaitingChanges())
    {
        // Another process's changes wait in a pending file: merged now, when the lock is free.
        // What differs from the file's last values stays pending, as below.
        if (file->writeChanges ({}, 0, SharedPropertiesFile::WhenBusy::retryLater, now) == SharedPropertiesFile::Result::written)
            takeIn (now, fileValues);
    }
    else if (file->readIfChanged (now))
    {
        // Nothing written yet: what differs from the file's last values stays pending.
        takeIn (now, fileValues);
    }
    else
    {
        const juce::ScopedLock sl (properties->getLock());
        properties->setNeedsToBeSaved (! SharedPropertiesFile::changesBetween (fileValues, properties->getAllProperties()).isEmpty());
    }

    return true;
}

void PluginProcessor::GlobalSettings::noteSaveResult (SharedPropertiesFile::Result result)
{
    if (result == SharedPropertiesFile::Result::busy)
        return;

    failedSaves = result == SharedPropertiesFile::Result::failed ? failedSaves + 1 : 0;

    if (failedSaves >= failedSavesBeforeNotice && ! cannotSaveTold)
    {
        cannotSaveTold = true;
        cannotSaveNotice.store (true);
    }
}

void PluginProcessor::GlobalSettings::takeIn (const juce::StringPairArray& newFileValues, const juce::StringPairArray& reference)
{
    auto fromFile = false;

    {
        const juce::ScopedLock sl (properties->getLock());
        auto& current = properties->getAllProperties();

        // A key this process changed since the reference keeps its value; every other
        // key takes the file's (another process may have set or removed it).
        const auto local = SharedPropertiesFile::changesBetween (reference, current);
        auto merged = newFileValues;
        SharedPropertiesFile::apply (local, merged);

        fromFile = ! SharedPropertiesFile::same (merged, current);
        current = merged;
        properties->setNeedsToBeSaved (! local.isEmpty());
    }

    fileValues = newFileValues;

    if (fromFile)
        valuesCameFromFile.store (true);
}

void PluginProcessor::GlobalSettings::changeMade()
{
    changePending.store (true);

    if (writer != nullptr)
        writer->notify();
}

void PluginProcessor::GlobalSettings::deliverPendingNotifications()
{
    if (valuesCameFromFile.exchange (false))
    {
        properties->sendChangeMessage();
        sendChangeMessage();
    }
}
