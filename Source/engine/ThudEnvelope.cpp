#include "engine/ThudEnvelope.h"
#include "engine/XmlNumbers.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace
{
    constexpr size_t initialNodeCapacity = 64;

    EnvelopeNode clampedNode (float x, float y, float curve) noexcept
    {
        return { juce::jlimit (0.0f, 1.0f, x), juce::jlimit (0.0f, 1.0f, y), juce::jlimit (-1.0f, 1.0f, curve) };
    }

    /** Where a node at x goes: after every node whose x is not greater. */
    std::vector<EnvelopeNode>::iterator insertionPoint (std::vector<EnvelopeNode>& list, float x)
    {
        return std::upper_bound (list.begin(), list.end(), x,
                                 [] (float value, const EnvelopeNode& n) { return value < n.x; });
    }

    /** Copies the nodes under the lock without allocating while it is held. */
    void copyNodes (const std::vector<EnvelopeNode>& source, juce::SpinLock& lock, std::vector<EnvelopeNode>& destination)
    {
        for (;;)
        {
            size_t needed;

            {
                const juce::SpinLock::ScopedLockType sl (lock);
                needed = source.size();

                if (needed <= destination.capacity())
                {
                    destination.assign (source.begin(), source.end());
                    return;
                }
            }

            destination.reserve (needed * 2);
        }
    }
}

//==============================================================================
struct ThudEnvelope::RenderState
{
    EnvelopeRenderer renderer;
    std::vector<EnvelopeNode> nodes;
};

/** Two output tables: readers use the published one while the renderer fills
    the other; a table is reused only once its last reader is gone. */
class ThudEnvelope::OutputTables
{
public:
    int acquire() const noexcept
    {
        for (;;)
        {
            const auto index = published.load();
            readers[index].fetch_add (1);

            if (published.load() == index)
                return index;

            readers[index].fetch_sub (1);
        }
    }

    void release (int index) const noexcept    { readers[index].fetch_sub (1); }

    const float* get (int index) const noexcept { return tables[index].data(); }

    /** The table that is not published, once nobody reads it; null when the worker
        asks the rendering to stop. A reader holds a table for about one audio block. */
    float* waitForBackTable (const BackgroundWorker& worker)
    {
        const auto back = 1 - published.load();

        while (readers[back].load() != 0)
        {
            if (worker.shouldStop())
                return nullptr;

            juce::Thread::sleep (1);
        }

        return tables[back].data();
    }

    void publishBackTable() noexcept           { published = 1 - published.load(); }

private:
    std::vector<float> tables[2] { std::vector<float> ((size_t) tableSize, 0.0f),
                                   std::vector<float> ((size_t) tableSize, 0.0f) };
    std::atomic<int> published { 0 };
    mutable std::atomic<int> readers[2] {};
};

//==============================================================================
ThudEnvelope::TableReader::TableReader (const ThudEnvelope& envelope) noexcept
    : owner (&envelope),
      tableIndex (envelope.output->acquire()),
      table (envelope.output->get (tableIndex))
{
}

ThudEnvelope::TableReader::TableReader (TableReader&& other) noexcept
    : owner (std::exchange (other.owner, nullptr)), tableIndex (other.tableIndex), table (other.table)
{
}

ThudEnvelope::TableReader::~TableReader()
{
    if (owner != nullptr)
        owner->output->release (tableIndex);
}

//==============================================================================
ThudEnvelope::NodeSetAction::NodeSetAction (ThudEnvelope& e, int i, int k, float newV, float oldV)
    : envelope (e), index (i), kind (k), newValue (newV), oldValue (oldV)
{
}

bool ThudEnvelope::NodeSetAction::perform()  { apply (newValue); return true; }
bool ThudEnvelope::NodeSetAction::undo()     { apply (oldValue); return true; }

void ThudEnvelope::NodeSetAction::apply (float value)
{
    switch (kind)
    {
        case x:     envelope.setNodeX (index, value); break;
        case y:     envelope.setNodeY (index, value); break;
        case curve: envelope.setNodeCurve (index, value); break;
        default:    jassertfalse; break;
    }
}

ThudEnvelope::NodeListAction::NodeListAction (ThudEnvelope& e, int i, EnvelopeNode n, bool shouldInsert)
    : envelope (e), index (i), node (n), inserts (shouldInsert)
{
}

bool ThudEnvelope::NodeListAction::perform()  { apply (inserts); return true; }
bool ThudEnvelope::NodeListAction::undo()     { apply (! inserts); return true; }

void ThudEnvelope::NodeListAction::apply (bool insert)
{
    if (insert)
        envelope.insertNode (index, node);
    else
        envelope.removeNode (index);
}

//==============================================================================
ThudEnvelope::ThudEnvelope (BackgroundWorker& backgroundWorker, juce::AudioProcessor& processor, const juce::String& envelopeName)
    : worker (backgroundWorker),
      name (envelopeName),
      render (std::make_unique<RenderState>()),
      output (std::make_unique<OutputTables>())
{
    for (int i = 0; i < numNodeParameters; ++i)
    {
        const auto node = "node" + juce::String (i + 1);
        const auto xDefault = i == 0 ? 0.0f : 1.0f;

        xParameters[i] = PluginParameter::createFor<FloatParameter> (processor, name + node + "X", name + " " + node + " X", 0.0f, 1.0f, xDefault);
        yParameters[i] = PluginParameter::createFor<FloatParameter> (processor, name + node + "Y", name + " " + node + " Y", 0.0f, 1.0f, 0.0f);
    }

    xParameters[0]->setAutomatable (false);

    for (int i = 0; i < numNodeParameters; ++i)
    {
        xParameters[i]->addListener (this);
        yParameters[i]->addListener (this);
    }

    nodes.reserve (initialNodeCapacity);
    render->nodes.reserve (initialNodeCapacity);

    resetNodes (0.5f, 0.0f);
    MessageThreadPoller::add (this);
}

ThudEnvelope::~ThudEnvelope()
{
    MessageThreadPoller::remove (this);

    for (int i = 0; i < numNodeParameters; ++i)
    {
        xParameters[i]->removeListener (this);
        yParameters[i]->removeListener (this);
    }

    // A rendering looks at the worker's stop request between its steps, so it ends
    // by itself; it is never cut off in the middle of publishing a table.
    worker.cancel (this);

    // Destroyed off the message thread, an update may be being delivered right
    // now: wait for that call to end (a pending one is cancelled, never waited for).
    cancelPendingUpdate();

    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && ! mm->isThisTheMessageThread())
        while (deliveringUpdate.load())
            juce::Thread::yield();
}

FloatParameter* ThudEnvelope::getXParameter (int node) const
{
    return juce::isPositiveAndBelow (node, numNodeParameters) ? xParameters[node] : nullptr;
}

FloatParameter* ThudEnvelope::getYParameter (int node) const
{
    return juce::isPositiveAndBelow (node, numNodeParameters) ? yParameters[node] : nullptr;
}

//==============================================================================
void ThudEnvelope::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void ThudEnvelope::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void ThudEnvelope::handleAsyncUpdate()
{
    deliveringUpdate = true;
    const juce::ScopeGuard delivered { [this] { deliveringUpdate = false; } };

    for (int i = listeners.size(); --i >= 0;)
    {
        listeners.getUnchecked (i)->envelopeChanged (this);
        i = juce::jmin (i, listeners.size());
    }

    if (loaded.exchange (false))
    {
        for (int i = listeners.size(); --i >= 0;)
        {
            listeners.getUnchecked (i)->envelopeLoaded (this);
            i = juce::jmin (i, listeners.size());
        }
    }
}

//==============================================================================
void ThudEnvelope::markDirty()
{
    dirty = true;
    requestRendering();
}

void ThudEnvelope::requestRendering()
{
    worker.post (this, [this] { renderIfDirty(); });
}

void ThudEnvelope::reserveNodeSpace (size_t count)
{
    // Called with writerLock held, so the node count cannot change meanwhile;
    // the new storage is allocated outside nodeLock.
    if (nodes.capacity() >= count)
        return;

    std::vector<EnvelopeNode> larger;
    larger.reserve (juce::jmax (count, nodes.capacity() * 2));

    {
        const juce::SpinLock::ScopedLockType sl (nodeLock);
        larger.assign (nodes.begin(), nodes.end());
        nodes.swap (larger);
    }
}

void ThudEnvelope::resetNodes (float yStart, float yEnd, juce::UndoManager* undoManager)
{
    const juce::ScopedLock wl (writerLock);

    for (int i = getNumNodes(); --i >= 0;)
        removeNode (i, undoManager);

    addNode (0.0f, yStart, 0.0f, undoManager);
    addNode (1.0f, yEnd, 0.0f, undoManager);
}

void ThudEnvelope::addNode (float x, float y)
{
    addNode (x, y, 0.0f, nullptr);
}

void ThudEnvelope::addNode (float x, float y, float curve, juce::UndoManager* undoManager)
{
    if (! (std::isfinite (x) && std::isfinite (y) && std::isfinite (curve)))
        return;

    const auto node = clampedNode (x, y, curve);

    const juce::ScopedLock wl (writerLock);
    int index;

    {
        const juce::SpinLock::ScopedLockType sl (nodeLock);
        index = (int) std::distance (nodes.begin(), insertionPoint (nodes, node.x));
    }

    insertNode (index, node, undoManager);
}

void ThudEnvelope::insertNode (int index, EnvelopeNode node, juce::UndoManager* undoManager)
{
    if (! (std::isfinite (node.x) && std::isfinite (node.y) && std::isfinite (node.curve)))
        return;

    if (undoManager != nullptr)
    {
        undoManager->perform (new NodeInsertAction (*this, index, node));
        return;
    }

    node.curve = juce::jlimit (-1.0f, 1.0f, node.curve);

    {
        const juce::ScopedLock wl (writerLock);
        reserveNodeSpace (nodes.size() + 1);

        {
            const juce::SpinLock::ScopedLockType sl (nodeLock);
            index = juce::jlimit (0, (int) nodes.size(), index);
            nodes.insert (nodes.begin() + index, node);
        }

        applyNodeX (index, node.x);
        applyNodeY (index, node.y);
        writeNodeParameters (index);
    }

    markDirty();
}

void ThudEnvelope::removeNode (int index, juce::UndoManager* undoManager)
{
    if (undoManager != nullptr)
    {
        if (const auto node = getNode (index))
            undoManager->perform (new NodeRemoveAction (*this, index, *node));

        return;
    }

    {
        const juce::ScopedLock wl (writerLock);

        {
            const juce::SpinLock::ScopedLockType sl (nodeLock);

            if (! juce::isPositiveAndBelow (index, (int) nodes.size()))
                return;

            nodes.erase (nodes.begin() + index);
        }

        writeNodeParameters (index);
    }

    markDirty();
}

void ThudEnvelope::writeNodeParameters (int fromIndex)
{
    for (int i = juce::jmax (0, fromIndex); i < numNodeParameters; ++i)
    {
        const auto node = getNode (i);

        if (! node.has_value())
            break;

        xParameters[i]->setValueNotifyingHost (node->x);
        yParameters[i]->setValueNotifyingHost (node->y);
    }
}

bool ThudEnvelope::performWithUndo (int index, int kind, float value, juce::UndoManager* undoManager)
{
    if (undoManager == nullptr)
        return false;

    if (const auto node = getNode (index))
    {
        const auto oldValue = kind == NodeSetAction::x ? node->x
                            : kind == NodeSetAction::y ? node->y
                                                       : node->curve;
        undoManager->perform (new NodeSetAction (*this, index, kind, value, oldValue));
    }

    return true;
}

void ThudEnvelope::setNodeX (int index, float x, juce::UndoManager* undoManager)
{
    if (std::isfinite (x) && ! performWithUndo (index, NodeSetAction::x, x, undoManager) && applyNodeX (index, x))
        markDirty();
}

void ThudEnvelope::setNodeY (int index, float y, juce::UndoManager* undoManager)
{
    if (std::isfinite (y) && ! performWithUndo (index, NodeSetAction::y, y, undoManager) && applyNodeY (index, y))
        markDirty();
}

void ThudEnvelope::setNodeCurve (int index, float curve, juce::UndoManager* undoManager)
{
    if (! std::isfinite (curve) || performWithUndo (index, NodeSetAction::curve, curve, undoManager))
        return;

    {
        const juce::SpinLock::ScopedLockType sl (nodeLock);

        if (! juce::isPositiveAndBelow (index, (int) nodes.size()) || nodes[(size_t) index].curve == curve)
            return;

        nodes[(size_t) index].curve = juce::jlimit (-1.0f, 1.0f, curve);
    }

    markDirty();
}

bool ThudEnvelope::applyNodeX (int index, float x)
{
    {
        const juce::SpinLock::ScopedLockType sl (nodeLock);
        const auto count = (int) nodes.size();

        if (! juce::isPositiveAndBelow (index, count))
            return false;

        const auto lower = index > 0 ? nodes[(size_t) index - 1].x : 0.0f;
        const auto upper = index < count - 1 ? nodes[(size_t) index + 1].x : 1.0f;

        x = juce::jmin (juce::jmax (x, lower), upper);
        x = juce::jlimit (0.0f, 1.0f, x);
        nodes[(size_t) index].x = x;
    }

    // Outside nodeLock: the parameter calls this envelope back.
    if (index < numNodeParameters && xParameters[index]->getValue() != x)
        xParameters[index]->setValueNotifyingHost (x);

    return true;
}

bool ThudEnvelope::applyNodeY (int index, float y)
{
    y = juce::jlimit (0.0f, 1.0f, y);

    {
        const juce::SpinLock::ScopedLockType sl (nodeLock);

        if (! juce::isPositiveAndBelow (index, (int) nodes.size()))
            return false;

        nodes[(size_t) index].y = y;
    }

    if (index < numNodeParameters && yParameters[index]->getValue() != y)
        yParameters[index]->setValueNotifyingHost (y);

    return true;
}

//==============================================================================
float ThudEnvelope::getNodeX (int index) const       { const auto n = getNode (index); return n ? n->x : 0.0f; }
float ThudEnvelope::getNodeY (int index) const       { const auto n = getNode (index); return n ? n->y : 0.0f; }
float ThudEnvelope::getNodeCurve (int index) const   { const auto n = getNode (index); return n ? n->curve : 0.0f; }

std::optional<EnvelopeNode> ThudEnvelope::getNode (int index) const
{
    const juce::SpinLock::ScopedLockType sl (nodeLock);

    if (! juce::isPositiveAndBelow (index, (int) nodes.size()))
        return std::nullopt;

    return nodes[(size_t) index];
}

int ThudEnvelope::getNumNodes() const
{
    const juce::SpinLock::ScopedLockType sl (nodeLock);
    return (int) nodes.size();
}

std::vector<EnvelopeNode> ThudEnvelope::getNodes() const
{
    std::vector<EnvelopeNode> copy;
    copyNodes (nodes, nodeLock, copy);
    return copy;
}

//==============================================================================
void ThudEnvelope::parameterValueChanged (PluginParameter* parameter, double realValue, double)
{
    // Called on whichever thread set the parameter, the audio thread included:
    // only short node-list locks and flags here. Asking the worker for a rendering
    // takes a lock and may allocate, so the message-thread poller does it (see markMoved).
    for (int i = 0; i < numNodeParameters; ++i)
    {
        if (parameter == xParameters[i])
        {
            if (applyNodeX (i, (float) realValue))
                markMoved();

            return;
        }

        if (parameter == yParameters[i])
        {
            if (applyNodeY (i, (float) realValue))
                markMoved();

            return;
        }
    }
}

void ThudEnvelope::markMoved() noexcept
{
    dirty = true;
    wakePending = true;
}

void ThudEnvelope::setCurveAlgorithm (int algorithm)
{
    // Any thread, the audio thread included: the listeners hear of it through the poller.
    if (curveAlgorithm.exchange (algorithm) != algorithm)
        algorithmChanged = true;
}

void ThudEnvelope::deliverPendingNotifications()
{
    if (wakePending.exchange (false))
        requestRendering();

    if (algorithmChanged.exchange (false))
        triggerAsyncUpdate();
}

//==============================================================================
std::unique_ptr<juce::XmlElement> ThudEnvelope::writeNodesToXml (const juce::String& tag) const
{
    auto element = std::make_unique<juce::XmlElement> (tag);
    const auto nodesToWrite = getNodes();

    // Prepended from the last node to the first: appending walks the whole child list each time.
    for (auto node = nodesToWrite.rbegin(); node != nodesToWrite.rend(); ++node)
    {
        auto* point = new juce::XmlElement ("point");
        point->setAttribute ("x", XmlNumbers::toText ((double) node->x));
        point->setAttribute ("y", XmlNumbers::toText ((double) node->y));
        point->setAttribute ("c", XmlNumbers::toText ((double) node->curve));
        element->prependChildElement (point);
    }

    return element;
}

void ThudEnvelope::readNodesFromXml (const juce::XmlElement* element)
{
    if (element == nullptr)
        return;

    std::vector<EnvelopeNode> points;
    int position = 0;

    for (auto* child : element->getChildIterator())
    {
        if (child->hasTagName ("point") && (int) points.size() < maximumNodesFromXml)
        {
            const EnvelopeNode point { (float) XmlNumbers::readFinite (*child, "x", 0.0),
                                       (float) XmlNumbers::readFinite (*child, "y", 0.0),
                                       (float) XmlNumbers::readFinite (*child, "c", 0.0) };
            points.push_back (point);

            if (position < numNodeParameters)
            {
                xParameters[position]->setDefaultValue (point.x);
                yParameters[position]->setDefaultValue (point.y);
            }
        }

        ++position;
    }

    if (element->getNumChildElements() > 1)
    {
        // Replace the nodes in one step, so that no other thread ever sees an
        // empty list; an element without a single valid point keeps them.
        if (! points.empty())
        {
            std::vector<EnvelopeNode> sorted;
            sorted.reserve (points.size());

            for (const auto& p : points)
            {
                const auto node = clampedNode (p.x, p.y, p.curve);
                sorted.insert (insertionPoint (sorted, node.x), node);
            }

            const juce::ScopedLock wl (writerLock);
            reserveNodeSpace (sorted.size());

            {
                const juce::SpinLock::ScopedLockType sl (nodeLock);
                nodes.assign (sorted.begin(), sorted.end());
            }

            writeNodeParameters (0);
        }
    }
    else
    {
        for (const auto& p : points)
            addNode (p.x, p.y, p.curve);
    }

    loaded = true;
    markDirty();
}

//==============================================================================
void ThudEnvelope::renderIfDirty()
{
    // Marked before the edits' flag is taken, so that isIdle() never sees neither.
    rendering = true;

    if (dirty.exchange (false))
    {
        renderTable();

        // A newer edit has asked for its own rendering, which tells the listeners.
        if (! worker.shouldStop() && ! dirty.load())
            triggerAsyncUpdate();
    }

    rendering = false;
}

bool ThudEnvelope::isIdle() const noexcept
{
    // The flag first: the renderer marks itself busy before it clears the flag.
    return ! dirty.load() && ! rendering.load();
}

void ThudEnvelope::renderTable()
{
    auto& state = *render;
    copyNodes (nodes, nodeLock, state.nodes);

    if (state.nodes.empty())
        return;

    state.renderer.drawSegments (state.nodes, curveAlgorithm.load() == 1 ? 1.0f : newCurveScale);

    if (worker.shouldStop())
        return;

    if (auto* table = output->waitForBackTable (worker))
    {
        state.renderer.warpInto (table);
        output->publishBackTable();
    }
}
