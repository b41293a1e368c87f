/*
 * Routes node edits of a ThudEnvelope straight to the envelope when no UndoManager is given, or
 * else through undoable actions that remember what to restore. Set actions record the value the
 * node held when they were made; list actions record the whole node, so undoing a removal puts
 * back the same values. Reset and add hold the envelope's writer lock across their steps. Values
 * that are not finite are dropped only on the undo path.
 */
#include "processor/EnvelopeUndo.h"

#include <cmath>

namespace
{
enum class Kind
{
    x,
    y,
    curve
};

/** An undoable change of one node's x, y or curve. */
class NodeSetAction : public juce::UndoableAction
{
public:
    // oldV is read by performSet before the action is performed.
    NodeSetAction (ThudEnvelope& e, int i, Kind k, float newV, float oldV)
        : envelope (e), index (i), kind (k), newValue (newV), oldValue (oldV)
    {
    }

    // perform and undo return true whatever the envelope did, so the undo manager always keeps the
    // action.
    bool perform() override
    {
        apply (newValue);
        return true;
    }
    bool undo() override
    {
        apply (oldValue);
        return true;
    }

private:
    void apply (float value)
    {
        switch (kind)
        {
            case Kind::x: envelope.setNodeX (index, value); break;
            case Kind::y: envelope.setNodeY (index, value); break;
            case Kind::curve: envelope.setNodeCurve (index, value); break;
        }
    }

    ThudEnvelope& envelope;
    const int index;
    const Kind kind;
    const float newValue, oldValue;
};

/** An undoable insertion or removal of one node; undo does the opposite. */
class NodeListAction : public juce::UndoableAction
{
public:
    // With shouldInsert, perform inserts at index and undo removes it; without it, the roles swap.
    NodeListAction (ThudEnvelope& e, int i, EnvelopeNode n, bool shouldInsert)
        : envelope (e), index (i), node (n), inserts (shouldInsert)
    {
    }

    bool perform() override
    {
        apply (inserts);
        return true;
    }
    bool undo() override
    {
        apply (! inserts);
        return true;
    }

private:
    void apply (bool insert)
    {
        if (insert)
            envelope.insertNode (index, node);
        else
            envelope.removeNode (index);
    }

    ThudEnvelope& envelope;
    const int index;
    const EnvelopeNode node;
    const bool inserts;
};

bool isFinite (EnvelopeNode node)
{
    return std::isfinite (node.x) && std::isfinite (node.y) && std::isfinite (node.curve);
}

void performSet (ThudEnvelope& envelope, int index, Kind kind, float value, juce::UndoManager& undoManager)
{
    // An index that yields no node records nothing.
    if (const auto node = envelope.getNode (index))
    {
        const auto oldValue = kind == Kind::x ? node->x : kind == Kind::y ? node->y
                                                                          : node->curve;
        undoManager.perform (new NodeSetAction (envelope, index, kind, value, oldValue));
    }
}
}

void EnvelopeUndo::resetNodes (ThudEnvelope& envelope, float yStart, float yEnd, juce::UndoManager* undoManager)
{
    if (undoManager == nullptr)
    {
        envelope.resetNodes (yStart, yEnd);
        return;
    }

    const juce::ScopedLock wl (envelope.getWriterLock());

    // Removing from the last node down keeps every index valid: with 3 nodes, it removes 2, then
    // 1, then 0, each as its own action.
    for (int i = envelope.getNumNodes(); --i >= 0;)
        removeNode (envelope, i, undoManager);

    // The reset ends with a flat start node at x 0 and a flat end node at x 1.
    addNode (envelope, 0.0f, yStart, 0.0f, undoManager);
    addNode (envelope, 1.0f, yEnd, 0.0f, undoManager);
}

void EnvelopeUndo::addNode (ThudEnvelope& envelope, float x, float y, float curve, juce::UndoManager* undoManager)
{
    if (undoManager == nullptr)
    {
        envelope.addNode (x, y, curve);
        return;
    }

    // A non-finite value is dropped before clamping.
    if (! isFinite ({ x, y, curve }))
        return;

    // Clamped into range: x 1.3 becomes 1, and curve -2 becomes -1.
    const EnvelopeNode node { juce::jlimit (0.0f, 1.0f, x), juce::jlimit (0.0f, 1.0f, y), juce::jlimit (-1.0f, 1.0f, curve) };

    const juce::ScopedLock wl (envelope.getWriterLock());
    // The insertion index is found under the lock, so it matches the nodes the action inserts
    // into.
    insertNode (envelope, envelope.getInsertionIndex (node.x), node, undoManager);
}

void EnvelopeUndo::insertNode (ThudEnvelope& envelope, int index, EnvelopeNode node, juce::UndoManager* undoManager)
{
    // Without an undo manager the node goes straight to the envelope, without the finiteness
    // check.
    if (undoManager == nullptr)
        envelope.insertNode (index, node);
    else if (isFinite (node))
        undoManager->perform (new NodeListAction (envelope, index, node, true));
}

void EnvelopeUndo::removeNode (ThudEnvelope& envelope, int index, juce::UndoManager* undoManager)
{
    if (undoManager == nullptr)
        envelope.removeNode (index);
    else if (const auto node = envelope.getNode (index))
        undoManager->perform (new NodeListAction (envelope, index, *node, false));
}

void EnvelopeUndo::setNodeX (ThudEnvelope& envelope, int index, float x, juce::UndoManager* undoManager)
{
    if (undoManager == nullptr)
        envelope.setNodeX (index, x);
    else if (std::isfinite (x))
        performSet (envelope, index, Kind::x, x, *undoManager);
}

void EnvelopeUndo::setNodeY (ThudEnvelope& envelope, int index, float y, juce::UndoManager* undoManager)
{
    if (undoManager == nullptr)
        envelope.setNodeY (index, y);
    else if (std::isfinite (y))
        performSet (envelope, index, Kind::y, y, *undoManager);
}

void EnvelopeUndo::setNodeCurve (ThudEnvelope& envelope, int index, float curve, juce::UndoManager* undoManager)
{
    if (undoManager == nullptr)
        envelope.setNodeCurve (index, curve);
    else if (std::isfinite (curve))
        performSet (envelope, index, Kind::curve, curve, *undoManager);
}
