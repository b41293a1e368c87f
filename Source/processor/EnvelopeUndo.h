#pragma once

#include "engine/ThudEnvelope.h"

#include <juce_data_structures/juce_data_structures.h>

/**
    The envelope's node edits made through an undo manager, each as one undoable
    action that makes the envelope's own edit (and the opposite one on undo).
    Without an undo manager each is the envelope's own edit, made at once.
    Threads: the undo manager's (the message thread).
*/
struct EnvelopeUndo
{
    /** Removes every node, then adds (0, yStart) and (1, yEnd), straight. */
    static void resetNodes (ThudEnvelope& envelope, float yStart, float yEnd, juce::UndoManager* undoManager);

    static void addNode (ThudEnvelope& envelope, float x, float y, float curve, juce::UndoManager* undoManager);
    static void insertNode (ThudEnvelope& envelope, int index, EnvelopeNode node, juce::UndoManager* undoManager);
    static void removeNode (ThudEnvelope& envelope, int index, juce::UndoManager* undoManager);

    static void setNodeX (ThudEnvelope& envelope, int index, float x, juce::UndoManager* undoManager);
    static void setNodeY (ThudEnvelope& envelope, int index, float y, juce::UndoManager* undoManager);
    static void setNodeCurve (ThudEnvelope& envelope, int index, float curve, juce::UndoManager* undoManager);
};
