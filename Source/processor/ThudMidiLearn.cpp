/*
 * Binds MIDI continuous-controller numbers to named targets and applies incoming controller values
 * to them. Targets are indexed in allTargets: the plug-in's parameters that have an ID come first,
 * then the MidiControllables added later, and each controller's list in bindings holds target
 * indices. The audio thread queues controller messages, then applies them or completes a pending
 * learn under a try-lock. The message thread edits the map under the same lock. Changes mark their
 * controller in unsaved, and handleAsyncUpdate writes only those controllers into the global
 * settings that all instances share before telling the change listeners.
 */
#include "processor/ThudMidiLearn.h"
#include "files/BoundedXmlReader.h"
#include "processor/PluginProcessor.h"
#include "files/SafeFileWriter.h"

#include <algorithm>

namespace
{
// The key in the global properties for the map that all instances share; settingsTag names its
// root element, and fileTag names the root of an exported map file.
const juce::Identifier settingsKey ("midiMap");
const juce::Identifier settingsTag ("PluginMidiMap");
const juce::Identifier fileTag ("ThudMidiMap");

// Controller 7 becomes the attribute "cc7"; parseControllerName reads such names back.
juce::String attributeNameFor (int controller)
{
    return "cc" + juce::String (controller);
}

// Erases every copy of value; true when the list held at least one.
bool removeAll (std::vector<int>& list, int value)
{
    const auto newEnd = std::remove (list.begin(), list.end(), value);
    const auto found = newEnd != list.end();
    list.erase (newEnd, list.end());
    return found;
}

bool contains (const std::vector<int>& list, int value)
{
    return std::find (list.begin(), list.end(), value) != list.end();
}
}

ThudMidiLearn::ThudMidiLearn (PluginProcessor& owner)
    : processor (owner)
{
    // Only parameters with an ID can be named in a map, so only they become targets, and target
    // index i below parameters.size() is parameters[i].
    for (auto* p : processor.getParameters())
    {
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
        {
            parameters.add (p);
            allTargets.add (withId->getParameterID());
        }
    }

    // Capacity for every target, so the audio thread's copy into audioTargets and the pushes in
    // assignLocked never allocate.
    for (auto& list : bindings)
        list.reserve ((size_t) allTargets.size());

    audioTargets.reserve ((size_t) allTargets.size());
    MessageThreadPoller::add (this);
}

ThudMidiLearn::~ThudMidiLearn()
{
    // Leaves the poller first, so deliverPendingNotifications cannot start while the object is
    // being torn down.
    MessageThreadPoller::remove (this);
    cancelPendingUpdate();

    // Destroyed off the message thread, an update may be being delivered right
    // now: wait for that call to end (a pending one is cancelled, never waited for).
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && ! mm->isThisTheMessageThread())
        while (deliveringUpdate.load())
            juce::Thread::yield();

    // Stores controllers changed since the last update, such as a learn that has not yet been
    // delivered.
    saveChangesToSettings();
}

void ThudMidiLearn::announceChange()
{
    // Every message-thread call of this object goes through handleAsyncUpdate(),
    // which the destructor can wait for; a change message of the broadcaster's
    // own could still be on its way after this object had gone.
    listenersPending = true;
    triggerAsyncUpdate();
}

//==============================================================================
void ThudMidiLearn::addControllable (MidiControllable* controllable)
{
    if (controllable == nullptr)
        return;

    const juce::ScopedLock sl (lock);

    // Appended after the parameters, so this controllable's target index minus parameters.size()
    // is its place in controllables, as applyValue expects.
    controllables.add (controllable);
    allTargets.add (controllable->getControllableName());

    // A list never holds a target twice, so this room is never outgrown on the audio thread.
    for (auto& list : bindings)
        list.reserve ((size_t) allTargets.size());

    audioTargets.reserve ((size_t) allTargets.size());
}

MidiControllable* ThudMidiLearn::findControllable (const juce::String& name) const
{
    for (auto* c : controllables)
        if (c->getControllableName() == name)
            return c;

    return nullptr;
}

//==============================================================================
bool ThudMidiLearn::startLearning (const juce::String& target)
{
    const auto index = findTargetIndex (target);

    if (index < 0)
        return false;

    // The next controller message that handleController takes binds to this target instead of
    // setting a value.
    learningIndex = index;
    return true;
}

juce::String ThudMidiLearn::getLearningTarget() const
{
    // With no learn pending the index is -1, and StringArray returns an empty string for it.
    return allTargets[learningIndex.load()];
}

void ThudMidiLearn::assignController (const juce::String& target, int controller)
{
    const auto index = findTargetIndex (target);

    if (index < 0 || ! juce::isPositiveAndBelow (controller, numControllers))
        return;

    {
        const juce::ScopedLock sl (lock);
        // assignLocked first strips the target from every controller, so this controller becomes
        // its only one, while a controller may drive several targets.
        assignLocked (index, controller);
    }

    learningIndex = -1;
    controllerAssigned = true;
    triggerAsyncUpdate();
}

void ThudMidiLearn::removeTarget (const juce::String& target)
{
    const auto index = findTargetIndex (target);

    if (index >= 0)
    {
        const juce::ScopedLock sl (lock);
        removeLocked (index);
    }

    // Saving happens in handleAsyncUpdate. announceChange also sets listenersPending, so listeners
    // hear of the removal even though no controller was assigned.
    triggerAsyncUpdate();
    announceChange();
}

int ThudMidiLearn::getControllerForTarget (const juce::String& target) const
{
    const auto index = findTargetIndex (target);

    if (index < 0)
        return -1;

    const juce::ScopedLock sl (lock);

    // Returns the lowest-numbered controller that holds the target; a loaded map can bind a target
    // to more than one controller.
    for (int controller = 0; controller < numControllers; ++controller)
        if (contains (bindings[(size_t) controller], index))
            return controller;

    return -1;
}

//==============================================================================
void ThudMidiLearn::processMidi (const juce::MidiBuffer& midi)
{
    // Messages left over from a block in which the map was busy stay first in the queue.
    for (const auto metadata : midi)
    {
        // Only three-byte control-change messages count, on any channel; the 7-bit masks keep the
        // controller and the value within 0 to 127.
        if (metadata.numBytes < 3 || (metadata.data[0] & 0xf0) != 0xb0)
            continue;

        // Once the queue is full, further messages in the block are dropped.
        if (numQueued < maxQueuedControllers)
            queuedControllers[(size_t) numQueued++] = { (juce::uint8) (metadata.data[1] & 0x7f),
                                                        (juce::uint8) (metadata.data[2] & 0x7f) };
    }

    auto handled = 0;
    auto learned = false;

    // Stops at the first message that cannot get the lock, so order is kept. For example, with 5
    // queued and 2 handled, entries 2 to 4 move to the front and numQueued becomes 3.
    while (handled < numQueued && handleController (queuedControllers[(size_t) handled], learned))
        ++handled;

    std::copy (queuedControllers.begin() + handled, queuedControllers.begin() + numQueued, queuedControllers.begin());
    numQueued -= handled;

    // Saved and announced on the message thread: the poller picks the flag up.
    if (learned)
    {
        controllerAssigned = true;
        learnedOnAudioThread = true;
    }
}

void ThudMidiLearn::deliverPendingNotifications()
{
    // The exchange clears the flag, so each learn made on the audio thread is saved and announced
    // once.
    if (learnedOnAudioThread.exchange (false))
        handleAsyncUpdate();
}

bool ThudMidiLearn::handleController (ControllerMessage message, bool& learned)
{
    {
        const juce::ScopedTryLock sl (lock);

        if (! sl.isLocked())
            return false;   // the message thread is editing the map: try again next block

        // Taking the pending learn here means only the first controller message after
        // startLearning binds, and its value is not applied.
        const auto pending = learningIndex.exchange (-1);

        if (pending >= 0)
        {
            assignLocked (pending, message.controller);
            learned = true;
            return true;
        }

        const auto& list = bindings[message.controller];
        // Copied into the reserved audioTargets so that the lock can be released before any value
        // is applied.
        audioTargets.assign (list.begin(), list.end());
    }

    // Outside the lock: parameter and host listeners may take locks of their own.
    const auto value = (float) message.value / 127.0f;

    for (auto index : audioTargets)
        applyValue (index, value);

    return true;
}

void ThudMidiLearn::applyValue (int index, float value)
{
    if (index >= parameters.size())
    {
        controllables.getUnchecked (index - parameters.size())->setMidiValue (value);
        return;
    }

    auto* parameter = parameters.getUnchecked (index);
    // setValue alone does not tell the parameter's listeners; the next call does.
    parameter->setValue (value);
    parameter->sendValueChangedMessageToListeners (value);
}

bool ThudMidiLearn::removeLocked (int index)
{
    auto found = false;

    for (int controller = 0; controller < numControllers; ++controller)
    {
        if (removeAll (bindings[(size_t) controller], index))
        {
            // Each controller that lost the target is marked for the next save.
            unsaved.set ((size_t) controller);
            found = true;
        }
    }

    return found;
}

void ThudMidiLearn::assignLocked (int index, int controller)
{
    removeLocked (index);
    bindings[(size_t) controller].push_back (index);
    unsaved.set ((size_t) controller);
}

//==============================================================================
void ThudMidiLearn::writeToXml (juce::XmlElement& element) const
{
    Bindings copy;

    {
        const juce::ScopedLock sl (lock);
        // Copied under the lock so the strings are built without holding it.
        copy = bindings;
    }

    for (int controller = 0; controller < numControllers; ++controller)
    {
        const auto& list = copy[(size_t) controller];

        // A controller with no targets loses its attribute, so the element mirrors the map.
        if (list.empty())
            element.removeAttribute (attributeNameFor (controller));
        else
            element.setAttribute (attributeNameFor (controller), joinTargets (list));
    }
}

void ThudMidiLearn::loadFromXml (const juce::XmlElement& element)
{
    // Not marked unsaved: a loaded state is announced but not written into the shared settings.
    if (loadControllers (element, false))
        announceChange();
}

bool ThudMidiLearn::loadControllers (const juce::XmlElement& element, bool markUnsaved)
{
    auto changed = false;

    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto controller = parseControllerName (element.getAttributeName (i));

        if (controller < 0)
            continue;

        std::vector<int> targets;

        for (const auto& token : juce::StringArray::fromTokens (element.getAttributeValue (i), ";", {}))
        {
            const auto index = findTargetIndex (token.trim());

            // Unknown names and repeated names are dropped. A controller left with no known
            // targets keeps its present list.
            if (index >= 0 && ! contains (targets, index))
                targets.push_back (index);
        }

        if (targets.empty())
            continue;

        const juce::ScopedLock sl (lock);
        // Replaces only this controller's list; the targets are not removed from other
        // controllers.
        bindings[(size_t) controller].assign (targets.begin(), targets.end());

        if (markUnsaved)
            unsaved.set ((size_t) controller);

        changed = true;
    }

    return changed;
}

bool ThudMidiLearn::exportToFile (const juce::File& file) const
{
    juce::XmlElement root (fileTag);
    writeToXml (root);
    // Fails when the folder for the file does not exist.
    return file.getParentDirectory().isDirectory() && SafeFileWriter::writeXml (file, root, SafeFileWriter::Mode::replace);
}

bool ThudMidiLearn::importFromFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    const auto root = BoundedXmlReader::parse (file);

    // Returns false for a file that does not parse or has another root; a parsed file that changes
    // nothing still returns true.
    if (root == nullptr || root->getTagName() != fileTag.toString())
        return false;

    if (loadControllers (*root, true))
    {
        // Imported controllers were marked unsaved, so they reach the shared settings at once.
        saveChangesToSettings();
        announceChange();
    }

    return true;
}

//==============================================================================
void ThudMidiLearn::handleAsyncUpdate()
{
    // The destructor, running on another thread, spins while this is set; the guard clears it on
    // every exit.
    deliveringUpdate = true;
    const juce::ScopeGuard delivered { [this] { deliveringUpdate = false; } };

    saveChangesToSettings();

    // Exchanged before the test so the flag is cleared even when listenersPending already makes
    // the condition true.
    const auto assigned = controllerAssigned.exchange (false);

    if (listenersPending.exchange (false) || assigned)
        sendSynchronousChangeMessage();
}

void ThudMidiLearn::saveChangesToSettings()
{
    std::vector<std::pair<int, std::vector<int>>> changes;

    {
        const juce::ScopedLock sl (lock);

        for (int controller = 0; controller < numControllers; ++controller)
            if (unsaved.test ((size_t) controller))
                changes.emplace_back (controller, bindings[(size_t) controller]);

        unsaved.reset();
    }

    if (changes.empty())
        return;

    // Other instances share this key: rewrite only the controllers changed here.
    auto& settings = processor.getGlobalProperties();
    // The stored map is read again so controllers set by other instances survive. A missing or
    // foreign value starts a fresh element.
    auto stored = BoundedXmlReader::parse (settings.getValue (settingsKey.toString()));

    if (stored == nullptr || stored->getTagName() != settingsTag.toString())
        stored = std::make_unique<juce::XmlElement> (settingsTag);

    for (const auto& [controller, list] : changes)
    {
        if (list.empty())
            stored->removeAttribute (attributeNameFor (controller));
        else
            stored->setAttribute (attributeNameFor (controller), joinTargets (list));
    }

    settings.setValue (settingsKey.toString(), stored.get());
}

//==============================================================================
int ThudMidiLearn::findTargetIndex (const juce::String& target) const
{
    if (target.isEmpty())
        return -1;

    // A controllable wins over a parameter of the same name.
    const auto controllable = allTargets.indexOf (target, false, parameters.size());

    return controllable >= 0 ? controllable : allTargets.indexOf (target);
}

juce::String ThudMidiLearn::joinTargets (const std::vector<int>& targets) const
{
    juce::StringArray names;

    for (auto index : targets)
        names.add (allTargets[index]);

    // For example, targets named a and b give "a;b", which loadControllers splits on ';'.
    return names.joinIntoString (";");
}

int ThudMidiLearn::parseControllerName (const juce::String& attributeName)
{
    if (! attributeName.startsWith ("cc"))
        return -1;

    const auto digits = attributeName.substring (2);

    // Accepts one to three digits: "cc07" gives 7, while "cc" and "cc1234" give -1, as does any
    // number at or above numControllers.
    if (digits.isEmpty() || digits.length() > 3 || ! digits.containsOnly ("0123456789"))
        return -1;

    const auto controller = digits.getIntValue();
    return controller < numControllers ? controller : -1;
}
