#include "presets/PresetEditWatcher.h"
#include "presets/PluginPresetManager.h"

PresetEditWatcher::PresetEditWatcher (PluginPresetManager& managerToUse, const juce::Array<PluginParameter*>& parametersToWatch)
    : manager (managerToUse),
      parameters (parametersToWatch)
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

void PresetEditWatcher::parameterValueChanged (PluginParameter*, double, double)
{
    if (loadsInProgress.load() > 0)
        return;

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        manager.setModified (true);
        return;
    }

    manager.setModifiedWithoutTelling();
    listenersOwed = true;
}

void PresetEditWatcher::deliverPendingNotifications()
{
    // A load since the change may have cleared the flag again: then there is nothing to tell.
    if (listenersOwed.exchange (false) && manager.isModified())
        manager.setModified (true);
}

//==============================================================================
PresetEditWatcher::ScopedLoad::ScopedLoad (PresetEditWatcher* w) noexcept
    : watcher (w)
{
    if (watcher != nullptr)
        ++watcher->loadsInProgress;
}

PresetEditWatcher::ScopedLoad::~ScopedLoad()
{
    if (watcher != nullptr)
        --watcher->loadsInProgress;
}
