/*
 * Keeps a per-thread flag that each Scope sets and then restores to its earlier value, so in
 * nested Scopes on one thread only the outermost one unmarks it.
 */
#include "engine/AudioThreadMarker.h"

namespace
{
thread_local bool markedAsAudioThread = false;
}

AudioThreadMarker::Scope::Scope() noexcept
    : wasMarked (markedAsAudioThread)
{
    markedAsAudioThread = true;
}

AudioThreadMarker::Scope::~Scope()
{
    markedAsAudioThread = wasMarked;
}

bool AudioThreadMarker::isCurrentThread() noexcept
{
    return markedAsAudioThread;
}
