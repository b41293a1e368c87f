/*
 * Checks the EnvelopeUndo functions, which edit a ThudEnvelope and record each edit on a
 * juce::UndoManager when one is given. Each edit must undo and redo, edits with non-finite values
 * or missing nodes must record and change nothing, and a null manager must apply the edit at once.
 */
#include <gtest/gtest.h>

#include "processor/EnvelopeUndo.h"

TEST (EnvelopeUndo, EditsUndoAndRedo)
{
    BackgroundWorker worker;
    ThudEnvelope envelope (worker, "subAmp");
    // The envelope now has nodes at x = 0, 0.3, 0.6 and 1.
    envelope.addNode (0.3f, 0.2f);
    envelope.addNode (0.6f, 0.8f);
    const auto original = envelope.getNodes();
    juce::UndoManager undo;

    undo.beginNewTransaction();
    // Nodes stay sorted by x, so 0.45 goes in at index 2, between 0.3 and 0.6.
    EnvelopeUndo::addNode (envelope, 0.45f, 0.3f, 0.5f, &undo);
    ASSERT_EQ (envelope.getNumNodes(), 5);
    const auto inserted = envelope.getNode (2);
    ASSERT_TRUE (inserted.has_value());
    EXPECT_EQ (*inserted, (EnvelopeNode { 0.45f, 0.3f, 0.5f }));

    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (envelope.getNodes(), original);
    ASSERT_TRUE (undo.redo());
    EXPECT_EQ (envelope.getNode (2), inserted);

    undo.beginNewTransaction();
    // Removes the node at 0.3; undo brings it back with its curve of 0.
    EnvelopeUndo::removeNode (envelope, 1, &undo);
    EXPECT_EQ (envelope.getNumNodes(), 4);
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (envelope.getNode (1), (EnvelopeNode { 0.3f, 0.2f, 0.0f }));
    ASSERT_TRUE (undo.redo());
    // After the redo the nodes are 0, 0.45, 0.6 and 1.
    EXPECT_EQ (envelope.getNumNodes(), 4);

    undo.beginNewTransaction();
    // Both edits share one transaction, so one undo reverts both; the curve of −3 is kept at −1.
    EnvelopeUndo::setNodeY (envelope, 1, 0.1f, &undo);
    EnvelopeUndo::setNodeCurve (envelope, 1, -3.0f, &undo);
    EXPECT_EQ (envelope.getNode (1), (EnvelopeNode { 0.45f, 0.1f, -1.0f }));
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (envelope.getNode (1), (EnvelopeNode { 0.45f, 0.3f, 0.5f }));

    undo.beginNewTransaction();
    // The right neighbour is at 0.6, so 0.9 is kept there.
    EnvelopeUndo::setNodeX (envelope, 1, 0.9f, &undo);
    EXPECT_FLOAT_EQ (envelope.getNodeX (1), 0.6f);   // kept between its neighbours
    ASSERT_TRUE (undo.undo());
    EXPECT_FLOAT_EQ (envelope.getNodeX (1), 0.45f);

    undo.beginNewTransaction();
    // Reset leaves only a start and an end node with the given Ys, and undo restores all four
    // nodes.
    EnvelopeUndo::resetNodes (envelope, 1.0f, 0.25f, &undo);
    EXPECT_EQ (envelope.getNodes(), (std::vector<EnvelopeNode> { { 0.0f, 1.0f, 0.0f }, { 1.0f, 0.25f, 0.0f } }));
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (envelope.getNumNodes(), 4);
    EXPECT_EQ (envelope.getNode (1), (EnvelopeNode { 0.45f, 0.3f, 0.5f }));
}

TEST (EnvelopeUndo, NonFiniteOrMissingTargetsRecordNothing)
{
    BackgroundWorker worker;
    ThudEnvelope envelope (worker, "subAmp");
    const auto original = envelope.getNodes();
    juce::UndoManager undo;
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();

    // NaN x, infinite y, NaN x, node 5 of two, NaN curve and node 2 of two: none of these edits
    // may happen.
    EnvelopeUndo::addNode (envelope, nan, 0.5f, 0.0f, &undo);
    EnvelopeUndo::insertNode (envelope, 1, { 0.5f, std::numeric_limits<float>::infinity(), 0.0f }, &undo);
    EnvelopeUndo::setNodeX (envelope, 0, nan, &undo);
    EnvelopeUndo::setNodeY (envelope, 5, 0.5f, &undo);
    EnvelopeUndo::setNodeCurve (envelope, 1, nan, &undo);
    EnvelopeUndo::removeNode (envelope, 2, &undo);

    EXPECT_FALSE (undo.canUndo());
    EXPECT_EQ (envelope.getNodes(), original);
}

TEST (EnvelopeUndo, WithoutAnUndoManagerEditsAtOnce)
{
    BackgroundWorker worker;
    ThudEnvelope envelope (worker, "subAmp");

    // Traced: the add gives 0, 0.5 and 1; node 1's Y becomes 0.75; the insert puts (0, 1) first;
    // removing index 1 drops the old (0, 0.5) start node.
    EnvelopeUndo::addNode (envelope, 0.5f, 0.5f, 0.25f, nullptr);
    EnvelopeUndo::setNodeY (envelope, 1, 0.75f, nullptr);
    EnvelopeUndo::insertNode (envelope, 0, { 0.0f, 1.0f, 0.0f }, nullptr);
    EnvelopeUndo::removeNode (envelope, 1, nullptr);
    EXPECT_EQ (envelope.getNodes(), (std::vector<EnvelopeNode> { { 0.0f, 1.0f, 0.0f }, { 0.5f, 0.75f, 0.25f }, { 1.0f, 0.0f, 0.0f } }));

    EnvelopeUndo::resetNodes (envelope, 0.2f, 0.4f, nullptr);
    EXPECT_EQ (envelope.getNodes(), (std::vector<EnvelopeNode> { { 0.0f, 0.2f, 0.0f }, { 1.0f, 0.4f, 0.0f } }));
}
