#include "engine/ThudEnvelope.h"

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

    void release (int index) const noexcept { readers[index].fetch_sub (1); }

    const float* get (int index) const noexcept { return tables[index].data(); }

    /** The table that is not published, once nobody reads it; null when the worker
        asks the rendering to stop. A reader holds a table for about one audio block. */
    float* waitForBackTable (const BackgroundWorker& renderer)
    {
        const auto back = 1 - published.load();

        while (readers[back].load() != 0)
        {
            if (renderer.shouldStop())
                return nullptr;

            juce::Thread::sleep (1);
        }

        return tables[back].data();
    }

    void publishBackTable() noexcept { published = 1 - published.load(); }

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
ThudEnvelope::ThudEnvelope (BackgroundWorker& backgroundWorker, const juce::String& envelopeName, NodeMirror* nodeMirror)
    : worker (backgroundWorker),
      name (envelopeName),
      mirror (nodeMirror),
      render (std::make_unique<RenderState>()),
      output (std::make_unique<OutputTables>())
{
    nodes.reserve (initialNodeCapacity);
    render->nodes.reserve (initialNodeCapacity);

    resetNodes (0.5f, 0.0f);
    MessageThreadPoller::add (this);
}

ThudEnvelope::~ThudEnvelope()
{
    MessageThreadPoller::remove (this);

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

void ThudEnvelope::resetNodes (float yStart, float yEnd)
{
    const juce::ScopedLock wl (writerLock);

    for (int i = getNumNodes(); --i >= 0;)
        removeNode (i);

    addNode (0.0f, yStart, 0.0f);
    addNode (1.0f, yEnd, 0.0f);
}

int ThudEnvelope::getInsertionIndex (float x) const
{
    const auto clampedX = juce::jlimit (0.0f, 1.0f, x);
    const juce::SpinLock::ScopedLockType sl (nodeLock);
    return (int) std::distance (nodes.begin(), std::upper_bound (nodes.begin(), nodes.end(), clampedX, [] (float value, const EnvelopeNode& n) { return value < n.x; }));
}

void ThudEnvelope::addNode (float x, float y, float curve)
{
    if (! (std::isfinite (x) && std::isfinite (y) && std::isfinite (curve)))
        return;

    const auto node = clampedNode (x, y, curve);

    const juce::ScopedLock wl (writerLock);
    insertNode (getInsertionIndex (node.x), node);
}

void ThudEnvelope::insertNode (int index, EnvelopeNode node)
{
    if (! (std::isfinite (node.x) && std::isfinite (node.y) && std::isfinite (node.curve)))
        return;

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
        mirrorNodes (index);
    }

    markDirty();
}

void ThudEnvelope::removeNode (int index)
{
    {
        const juce::ScopedLock wl (writerLock);

        {
            const juce::SpinLock::ScopedLockType sl (nodeLock);

            if (! juce::isPositiveAndBelow (index, (int) nodes.size()))
                return;

            nodes.erase (nodes.begin() + index);
        }

        mirrorNodes (index);
    }

    markDirty();
}

void ThudEnvelope::mirrorNodes (int fromIndex)
{
    if (mirror == nullptr)
        return;

    for (int i = juce::jmax (0, fromIndex); i < numNodeParameters; ++i)
    {
        const auto node = getNode (i);

        if (! node.has_value())
            break;

        mirror->mirrorNode (i, Coordinate::x, node->x, false);
        mirror->mirrorNode (i, Coordinate::y, node->y, false);
    }
}

void ThudEnvelope::setNodeX (int index, float x)
{
    if (std::isfinite (x) && applyNodeX (index, x))
        markDirty();
}

void ThudEnvelope::setNodeY (int index, float y)
{
    if (std::isfinite (y) && applyNodeY (index, y))
        markDirty();
}

void ThudEnvelope::setNodeCurve (int index, float curve)
{
    if (! std::isfinite (curve))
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

    // Outside nodeLock: the mirror calls this envelope back.
    if (index < numNodeParameters && mirror != nullptr)
        mirror->mirrorNode (index, Coordinate::x, x, true);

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

    if (index < numNodeParameters && mirror != nullptr)
        mirror->mirrorNode (index, Coordinate::y, y, true);

    return true;
}

//==============================================================================
float ThudEnvelope::getNodeX (int index) const
{
    const auto n = getNode (index);
    return n ? n->x : 0.0f;
}
float ThudEnvelope::getNodeY (int index) const
{
    const auto n = getNode (index);
    return n ? n->y : 0.0f;
}
float ThudEnvelope::getNodeCurve (int index) const
{
    const auto n = getNode (index);
    return n ? n->curve : 0.0f;
}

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
void ThudEnvelope::followMirror (int index, Coordinate coordinate, float value)
{
    // Called on whichever thread set the mirrored value, the audio thread included:
    // only short node-list locks and flags here. Asking the worker for a rendering
    // takes a lock and may allocate, so the message-thread poller does it (see markMoved).
    if (! juce::isPositiveAndBelow (index, numNodeParameters))
        return;

    if (coordinate == Coordinate::x ? applyNodeX (index, value) : applyNodeY (index, value))
        markMoved();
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
void ThudEnvelope::loadNodes (const std::vector<EnvelopeNode>& points, bool replaceAll)
{
    if (replaceAll)
    {
        // Replace the nodes in one step, so that no other thread ever sees an
        // empty list; a document without a single valid point keeps them.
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

            mirrorNodes (0);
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
