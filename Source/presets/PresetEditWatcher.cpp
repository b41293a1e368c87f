/*
 * Sets the manager's modified flag by comparing the parameters and the other-sound text with a
 * snapshot taken at the last load or save. The snapshot is stored and compared under
 * fileSoundLock. A parameter change on the message thread is compared at once. On another thread
 * it only sets the manager's atomic flag and leaves the comparison to deliverPendingNotifications
 * on the poller's tick. ScopedLoad counts nested loads during which changes are ignored.
 */
#include "presets/PresetEditWatcher.h"
#include "presets/PluginPresetManager.h"

PresetEditWatcher::PresetEditWatcher (PluginPresetManager& managerToUse, const juce::Array<PluginParameter*>& parametersToWatch,
                                      OtherSound otherSoundToUse)
    : manager (managerToUse),
      parameters (parametersToWatch),
      otherSound (std::move (otherSoundToUse))
{
    for (auto* parameter : parameters)
        parameter->addListener (this);

    MessageThreadPoller::add (this);
}

PresetEditWatcher::~PresetEditWatcher()
{
    MessageThreadPoller::remove (this);

    for (auto* parameter : parameters)
        parameter->removeListener (this);
}

void PresetEditWatcher::rememberFileSound()
{
    std::vector<float> values;
    values.reserve ((size_t) parameters.size());

    for (auto* parameter : parameters)
        values.push_back (parameter->getValue());

    // The callback runs before the lock is taken, so it never runs while fileSoundLock is held.
    auto other = otherSound != nullptr ? otherSound() : juce::StringArray();

    const juce::ScopedLock sl (fileSoundLock);
    fileValues = std::move (values);
    fileOtherSound = std::move (other);
    fileSoundKnown = true;
}

void PresetEditWatcher::forgetFileSound()
{
    const juce::ScopedLock sl (fileSoundLock);
    fileSoundKnown = false;
}

bool PresetEditWatcher::soundIsFileSound() const
{
    const auto other = otherSound != nullptr ? otherSound() : juce::StringArray();
    const juce::ScopedLock sl (fileSoundLock);

    // No snapshot, or other-sound text that differs, counts as modified.
    if (! fileSoundKnown || fileValues.size() != (size_t) parameters.size() || other != fileOtherSound)
        return false;

    // An undo sets the value it took back exactly; the margin only absorbs a host's rounding.
    for (int i = 0; i < parameters.size(); ++i)
        if (std::abs (parameters.getUnchecked (i)->getValue() - fileValues[(size_t) i]) > 1.0e-6f)
            return false;

    return true;
}

void PresetEditWatcher::markFromSound()
{
    // setModified tells the listeners even when the flag keeps its value.
    manager.setModified (! soundIsFileSound());
}

void PresetEditWatcher::otherSoundChanged()
{
    markFromSound();
}

void PresetEditWatcher::parameterValueChanged (PluginParameter*, double, double)
{
    // Values set during a load are the preset itself, so they mark nothing; the counter is atomic
    // because loads may run on any thread.
    if (loadsInProgress.load() > 0)
        return;

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        markFromSound();
        return;
    }

    // Off the message thread no comparison runs, since it locks and allocates. Only the atomic
    // flag is set, and the listeners are owed a report.
    manager.setModifiedWithoutTelling();
    listenersOwed = true;
}

void PresetEditWatcher::deliverPendingNotifications()
{
    // A load since the change may have cleared the flag again: then there is nothing to tell.
    if (listenersOwed.exchange (false) && manager.isModified())
        markFromSound();
}

//==============================================================================
PresetEditWatcher::ScopedLoad::ScopedLoad (PresetEditWatcher* w) noexcept
    : watcher (w)
{
    // Each construction pairs with the destructor's decrement. Two nested loads give a count of 2,
    // and changes stay ignored until both have ended.
    if (watcher != nullptr)
        ++watcher->loadsInProgress;
}

PresetEditWatcher::ScopedLoad::~ScopedLoad()
{
    if (watcher != nullptr)
        --watcher->loadsInProgress;
}
