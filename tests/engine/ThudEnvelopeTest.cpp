#include <gtest/gtest.h>

#include "engine/ThudEnvelope.h"
#include "support/EnvelopeExpectations.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <thread>

using thud::test::TestEnvironment;
using thud::test::expectNodes;

namespace
{
constexpr int tableLength = ThudEnvelope::tableSize;
using Coordinate = ThudEnvelope::Coordinate;

/** Holds what the envelope mirrors, as the processor's node parameters do, and
    counts the writes; any thread. Node 5 starts apart from the rest, so that a
    write to it shows. */
class TestMirror : public ThudEnvelope::NodeMirror
{
public:
    TestMirror()
    {
        for (int i = 0; i < ThudEnvelope::numNodeParameters; ++i)
        {
            xs[i] = i == 0 ? 0.0f : 1.0f;
            ys[i] = i == 4 ? 0.25f : 0.0f;
        }
    }

    void mirrorNode (int index, Coordinate coordinate, float value, bool onlyIfDifferent) override
    {
        auto& slot = coordinate == Coordinate::x ? xs[index] : ys[index];

        if (onlyIfDifferent && slot.load() == value)
            return;

        slot = value;
        ++writes;
    }

    float x (int index) const { return xs[index].load(); }
    float y (int index) const { return ys[index].load(); }

    std::atomic<int> writes { 0 };

private:
    std::atomic<float> xs[ThudEnvelope::numNodeParameters], ys[ThudEnvelope::numNodeParameters];
};

/** Counts what the envelope tells its listeners on the message thread. */
class EnvelopeWatcher : public ThudEnvelope::Listener
{
public:
    explicit EnvelopeWatcher (ThudEnvelope& e) : envelope (e)
    {
        TestEnvironment::runOnMessageThread ([this] { envelope.addListener (this); });
    }

    ~EnvelopeWatcher() override
    {
        TestEnvironment::runOnMessageThread ([this] { envelope.removeListener (this); });
    }

    void envelopeChanged (ThudEnvelope*) override { ++changes; }
    void envelopeLoaded (ThudEnvelope*) override { ++loads; }

    /** Runs an edit, then waits until a table rendered after it is published and
        its listeners heard of it. A rendering that started before the edit (the
        envelope's first) may be heard of first, so the count alone is not enough. */
    bool editAndWait (const std::function<void()>& edit)
    {
        const auto before = changes.load();
        edit();
        return TestEnvironment::waitUntil ([&] { return envelope.isIdle() && changes.load() > before; });
    }

    ThudEnvelope& envelope;
    std::atomic<int> changes { 0 }, loads { 0 };
};

/** Waits until the published table meets a condition (edits of several steps
    may publish tables of their intermediate states first). */
bool waitForTable (const ThudEnvelope& envelope, const std::function<bool (const ThudEnvelope::TableReader&)>& condition)
{
    return TestEnvironment::waitUntil ([&] { return condition (envelope.getTable()); });
}

/** Time fraction of output point i mapped onto the node x axis. */
double warpedX (int i)
{
    return std::log (1.0 + 59.0 * i / (double) tableLength) / std::log (60.0);
}

class ThudEnvelopeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The first rendering starts from (0, 0.5).
        ASSERT_TRUE (TestEnvironment::waitUntil ([this] { return envelope->getTable()[0] == 0.5f; }));
        TestEnvironment::flushMessageThread();
    }

    /** Nodes (0, 0.5), (0.3, 0.2), (0.6, 0.8), (1, 0), all straight. */
    void useFourNodes()
    {
        envelope->addNode (0.3f, 0.2f);
        envelope->addNode (0.6f, 0.8f);
    }

    TestMirror mirror;
    BackgroundWorker worker;
    std::unique_ptr<ThudEnvelope> envelope = std::make_unique<ThudEnvelope> (worker, "subAmp", &mirror);
    EnvelopeWatcher watcher { *envelope };
};
}

//==============================================================================
TEST_F (ThudEnvelopeTest, ANewEnvelopeFallsFromHalfToZeroOnALogarithmicTimeAxis)
{
    expectNodes (*envelope, { { 0.0f, 0.5f, 0.0f }, { 1.0f, 0.0f, 0.0f } });

    const auto table = envelope->getTable();
    EXPECT_EQ (table.size(), 576000);
    EXPECT_EQ (table[0], 0.5f);

    // Output point N/2 reads the straight line at x = ln 30.5 / ln 60, about 0.835.
    EXPECT_NEAR (table[tableLength / 2], 0.083f, 0.001f);
    EXPECT_NEAR (table[tableLength / 2], 0.5 * (1.0 - std::log (30.5) / std::log (60.0)), 1.0e-5);

    for (int i : { 1000, 57600, 200000, 400000, tableLength - 1 })
    {
        SCOPED_TRACE (i);
        EXPECT_NEAR (table[i], 0.5 * (1.0 - warpedX (i)), 1.0e-4);
    }
}

TEST_F (ThudEnvelopeTest, StraightSegmentsFollowTheNodesAfterTheWarp)
{
    const auto expected = [] (double x) {
        if (x <= 0.3) return 0.5 + (0.2 - 0.5) * x / 0.3;
        if (x <= 0.6) return 0.2 + (0.8 - 0.2) * (x - 0.3) / 0.3;
        return 0.8 + (0.0 - 0.8) * (x - 0.6) / 0.4;
    };

    useFourNodes();
    ASSERT_TRUE (waitForTable (*envelope, [&] (const auto& t) { return std::abs (t[tableLength / 2] - expected (warpedX (tableLength / 2))) < 2.0e-3; }));

    const auto table = envelope->getTable();

    for (int i = 0; i < tableLength; i += 9973)
    {
        SCOPED_TRACE (i);
        EXPECT_NEAR (table[i], expected (warpedX (i)), 2.0e-3);
    }
}

TEST_F (ThudEnvelopeTest, CurvesBendSegmentsAndTheAlgorithmChangesTheirShape)
{
    ASSERT_TRUE (watcher.editAndWait ([this] { envelope->setNodeCurve (1, 0.8f); }));
    const auto newShape = envelope->getTable()[tableLength / 2];

    ASSERT_TRUE (watcher.editAndWait ([this] { envelope->setCurveAlgorithm (1); }));
    ASSERT_TRUE (watcher.editAndWait ([this] { envelope->setNodeY (0, 0.5f); }));
    const auto legacyShape = envelope->getTable()[tableLength / 2];

    const auto straight = 0.5 * (1.0 - std::log (30.5) / std::log (60.0));
    EXPECT_GT (std::abs (newShape - straight), 0.01);
    EXPECT_GT (std::abs (legacyShape - newShape), 0.001);

    for (auto value : { newShape, legacyShape })
        EXPECT_TRUE (value >= 0.0f && value <= 0.5f);
}

//==============================================================================
TEST_F (ThudEnvelopeTest, NodeXStaysBetweenItsNeighbours)
{
    struct Case
    {
        int index;
        float x, expected;
    };
    const Case cases[] = { { 1, 0.9f, 0.6f },
                           { 1, -1.0f, 0.0f },
                           { 2, 0.1f, 0.3f },
                           { 2, 0.45f, 0.45f },
                           { 0, 0.5f, 0.3f },   // the first node stays within 0 and node 1
                           { 3, 0.2f, 0.6f },
                           { 3, 2.0f, 1.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.index) + " " + juce::String (c.x));
        envelope->resetNodes (0.5f, 0.0f);
        useFourNodes();

        envelope->setNodeX (c.index, c.x);

        EXPECT_FLOAT_EQ (envelope->getNodeX (c.index), c.expected);
        EXPECT_FLOAT_EQ (mirror.x (c.index), c.expected);
    }

    const auto before = envelope->getNodes();
    envelope->setNodeX (4, 0.5f);
    envelope->setNodeY (-1, 0.5f);
    envelope->setNodeCurve (7, 0.5f);
    expectNodes (*envelope, before);
}

TEST_F (ThudEnvelopeTest, TheFirstEightNodesAreMirrored)
{
    useFourNodes();

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ (mirror.x (i), envelope->getNodeX (i));
        EXPECT_FLOAT_EQ (mirror.y (i), envelope->getNodeY (i));
    }

    // Past the node count the mirror keeps its values.
    envelope->removeNode (1);
    EXPECT_FLOAT_EQ (mirror.x (1), 0.6f);
    EXPECT_FLOAT_EQ (mirror.y (1), 0.8f);
    EXPECT_FLOAT_EQ (mirror.x (2), 1.0f);
    EXPECT_FLOAT_EQ (mirror.x (3), 1.0f);
    EXPECT_FLOAT_EQ (mirror.y (3), 0.0f);
    EXPECT_FLOAT_EQ (mirror.y (4), 0.25f);

    // Nodes past the eighth are not mirrored; an edit of a ninth node writes nothing.
    for (int i = 0; i < 8; ++i)
        envelope->addNode (0.9f, 0.5f);

    ASSERT_EQ (envelope->getNumNodes(), 11);
    const auto writes = mirror.writes.load();
    envelope->setNodeY (9, 0.1f);
    EXPECT_EQ (mirror.writes.load(), writes);

    // An envelope without a mirror edits as well.
    ThudEnvelope alone (worker, "alone");
    alone.addNode (0.5f, 0.5f);
    alone.setNodeX (1, 0.25f);
    expectNodes (alone, { { 0.0f, 0.5f, 0.0f }, { 0.25f, 0.5f, 0.0f }, { 1.0f, 0.0f, 0.0f } });
}

TEST_F (ThudEnvelopeTest, AMirroredValueMovesExistingNodesOnly)
{
    useFourNodes();
    const auto before = envelope->getNodes();

    // Node 5 Y with four nodes: nothing happens to the envelope; nor out of range.
    envelope->followMirror (4, Coordinate::y, 0.7f);
    envelope->followMirror (8, Coordinate::y, 0.7f);
    envelope->followMirror (-1, Coordinate::x, 0.7f);
    expectNodes (*envelope, before);

    ASSERT_TRUE (watcher.editAndWait ([this] { envelope->followMirror (1, Coordinate::y, 0.7f); }));
    EXPECT_FLOAT_EQ (envelope->getNodeY (1), 0.7f);

    // X is kept between the neighbours and the kept value goes back to the mirror.
    envelope->followMirror (1, Coordinate::x, 0.9f);
    EXPECT_FLOAT_EQ (envelope->getNodeX (1), 0.6f);
    EXPECT_FLOAT_EQ (mirror.x (1), 0.6f);
}

//==============================================================================
TEST_F (ThudEnvelopeTest, LoadedNodesAreAddedOrReplaceAll)
{
    const std::vector<EnvelopeNode> start { { 0.0f, 0.5f, 0.0f }, { 1.0f, 0.0f, 0.0f } };

    struct Case
    {
        const char* name;
        std::vector<EnvelopeNode> points;
        bool replaceAll;
        std::vector<EnvelopeNode> expected;
    };
    const Case cases[] = {
        { "a point is added", { { 0.5f, 0.25f, 0.1f } }, false, { { 0.0f, 0.5f, 0.0f }, { 0.5f, 0.25f, 0.1f }, { 1.0f, 0.0f, 0.0f } } },
        { "points replace", { { 0.0f, 1.0f, 0.0f }, { 0.7f, 0.2f, -0.5f }, { 1.0f, 0.0f, 0.0f } }, true, { { 0.0f, 1.0f, 0.0f }, { 0.7f, 0.2f, -0.5f }, { 1.0f, 0.0f, 0.0f } } },
        { "replacing points are sorted and clamped", { { 0.8f, 2.0f, 3.0f }, { -1.0f, 0.5f, 0.0f } }, true, { { 0.0f, 0.5f, 0.0f }, { 0.8f, 1.0f, 1.0f } } },
        { "added points are clamped", { { 2.0f, -1.0f, -7.0f } }, false, { { 0.0f, 0.5f, 0.0f }, { 1.0f, 0.0f, 0.0f }, { 1.0f, 0.0f, -1.0f } } },
        { "one replacing point", { { 0.2f, 0.9f, 0.0f } }, true, { { 0.2f, 0.9f, 0.0f } } },
        { "no points to replace with change nothing", {}, true, start },
        { "no points to add change nothing", {}, false, start },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        envelope->resetNodes (0.5f, 0.0f);
        envelope->loadNodes (c.points, c.replaceAll);
        expectNodes (*envelope, c.expected);

        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_FLOAT_EQ (mirror.x ((int) i), c.expected[i].x);
            EXPECT_FLOAT_EQ (mirror.y ((int) i), c.expected[i].y);
        }
    }
}

TEST_F (ThudEnvelopeTest, ListenersHearOfALoad)
{
    ASSERT_TRUE (watcher.editAndWait ([&] { envelope->loadNodes ({ { 0.25f, 0.75f, 0.0f }, { 1.0f, 0.5f, 0.0f } }, true); }));
    ASSERT_TRUE (TestEnvironment::waitUntil ([this] { return watcher.loads.load() == 1; }));

    // Later renderings are not loads.
    ASSERT_TRUE (watcher.editAndWait ([this] { envelope->setNodeY (0, 0.1f); }));
    TestEnvironment::flushMessageThread();
    EXPECT_EQ (watcher.loads.load(), 1);
}

//==============================================================================
TEST_F (ThudEnvelopeTest, AnEnvelopeWithoutNodesKeepsItsTable)
{
    // One node left still renders a table: wait for it, then remove the last.
    ASSERT_TRUE (watcher.editAndWait ([this] { envelope->removeNode (1); }));
    const auto before = envelope->getTable()[1000];

    envelope->removeNode (0);
    EXPECT_EQ (envelope->getNumNodes(), 0);

    // Loading no points keeps the (empty) list; nothing renders from it.
    envelope->loadNodes ({}, true);
    EXPECT_EQ (envelope->getNumNodes(), 0);
    ASSERT_TRUE (TestEnvironment::waitUntil ([this] { return envelope->isIdle(); }));
    EXPECT_EQ (envelope->getTable()[1000], before);

    ASSERT_TRUE (watcher.editAndWait ([this] { envelope->resetNodes (1.0f, 0.0f); }));
    EXPECT_EQ (envelope->getTable()[0], 1.0f);
}

TEST_F (ThudEnvelopeTest, AHeldTableStaysUnchangedWhileNewOnesArePublished)
{
    std::optional<ThudEnvelope::TableReader> held;
    held.emplace (*envelope);
    const auto heldValue = (*held)[tableLength / 2];

    ASSERT_TRUE (watcher.editAndWait ([this] { envelope->setNodeY (0, 1.0f); }));
    EXPECT_NE (envelope->getTable()[tableLength / 2], heldValue);

    // The next rendering needs the held table back, so it waits for its reader. A
    // rendering that does not wait has no event to wait for: the pauses give it time to
    // show. A slow machine can only hide such a fault, never fail a right renderer.
    const auto before = watcher.changes.load();
    envelope->setNodeY (0, 0.8f);
    juce::Thread::sleep (100);
    EXPECT_FALSE (envelope->isIdle());
    EXPECT_EQ ((*held)[tableLength / 2], heldValue);
    EXPECT_EQ (watcher.changes.load(), before);

    {
        ThudEnvelope::TableReader moved (std::move (*held));
        held.reset();
        juce::Thread::sleep (50);
        EXPECT_FALSE (envelope->isIdle());
        EXPECT_EQ (moved[tableLength / 2], heldValue);
        EXPECT_EQ (watcher.changes.load(), before);
    }

    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return watcher.changes.load() > before; }));
    EXPECT_NEAR (envelope->getTable()[0], 0.8f, 1.0e-6f);
}

// Edits arrive from an editor thread and from automation on an audio thread
// while the renderer turns the nodes into tables and a voice reads them.
TEST_F (ThudEnvelopeTest, ConcurrentEditsRenderingAndReadingAreSafe)
{
    std::atomic<bool> stop { false };
    std::atomic<int> outOfRange { 0 };

    std::thread audio ([&] {
        std::minstd_rand random (7);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);

        while (! stop.load())
        {
            const auto node = (int) (random() % ThudEnvelope::numNodeParameters);
            envelope->followMirror (node, Coordinate::y, unit (random));
            envelope->followMirror (node, Coordinate::x, unit (random));

            const auto table = envelope->getTable();

            for (int i = 0; i < tableLength; i += 4099)
                if (! (table[i] >= 0.0f && table[i] <= 1.0f))
                    ++outOfRange;
        }
    });

    const std::vector<EnvelopeNode> points { { 0.0f, 1.0f, 0.0f }, { 0.5f, 0.3f, 0.4f }, { 1.0f, 0.0f, 0.0f } };
    std::minstd_rand random (11);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    for (int i = 0; i < 400; ++i)
    {
        switch (i % 8)
        {
            case 0: envelope->addNode (unit (random), unit (random), unit (random) * 2.0f - 1.0f); break;
            case 1: envelope->removeNode ((int) (random() % 4) + 1); break;
            case 2: envelope->setNodeX ((int) (random() % 6), unit (random)); break;
            case 3: envelope->setNodeCurve ((int) (random() % 6), unit (random) * 2.0f - 1.0f); break;
            case 4: envelope->loadNodes (points, true); break;
            case 5: envelope->addNode (unit (random), unit (random)); break;
            case 6: envelope->setCurveAlgorithm ((i / 8) % 2); break;
            default:
                if (i % 80 == 7) envelope->resetNodes (0.5f, 0.0f);
                break;
        }

        if (i % 50 == 0)
            juce::Thread::sleep (5);
    }

    stop = true;
    audio.join();

    EXPECT_EQ (outOfRange.load(), 0);

    const auto nodes = envelope->getNodes();
    ASSERT_FALSE (nodes.empty());

    for (size_t i = 0; i < nodes.size(); ++i)
    {
        EXPECT_TRUE (nodes[i].x >= 0.0f && nodes[i].x <= 1.0f);
        EXPECT_TRUE (nodes[i].y >= 0.0f && nodes[i].y <= 1.0f);

        if (i > 0)
            EXPECT_LE (nodes[i - 1].x, nodes[i].x);
    }

    // The renderer settles on the final nodes: once the edits stop, the last one
    // reaches the table. What the table must hold is rendered here afresh from
    // those nodes. (Output point 0 need not be node 0's y exactly: a steep curved
    // segment after node 0 leaves it vertically, and its first curve points fall
    // on raw point 0 as well.)
    envelope->setNodeY (0, 0.25f);
    const auto finalNodes = envelope->getNodes();
    ASSERT_GE (finalNodes.size(), 2u);
    EXPECT_EQ (finalNodes[0].y, 0.25f);

    EnvelopeRenderer fresh;
    fresh.drawSegments (finalNodes, envelope->getCurveAlgorithm() == 1 ? 1.0f : ThudEnvelope::newCurveScale);
    std::vector<float> expected ((size_t) tableLength);
    fresh.warpInto (expected.data());

    // Raw points after the last node's x keep what earlier renderings left there,
    // so the output points whose window reaches them are not compared.
    int compared = 1;

    while (compared < tableLength && warpedX (compared) < (double) finalNodes.back().x - 1.0e-3)
        ++compared;

    EXPECT_TRUE (waitForTable (*envelope, [&] (const auto& t) {
        return std::equal (t.data(), t.data() + compared, expected.data());
    }));
}
