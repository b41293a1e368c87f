/*
 * Checks that EnvelopeParameters ties each node of a ThudEnvelope to an X and a Y plugin
 * parameter. The fixture builds the owner, the product parameters, the envelope parameters for
 * index 1 and an envelope given those parameters, then attaches the two. The tests cover the
 * parameter layout, automation that moves only existing nodes, reading nodes from XML and the
 * defaults that reading sets.
 */
#include <gtest/gtest.h>

#include "processor/EnvelopeParameters.h"
#include "support/EnvelopeExpectations.h"
#include "support/ParameterOwnerProcessor.h"

namespace
{
struct EnvelopeParametersTest : public ::testing::Test
{
    // attach runs in the body, once every member, the envelope included, has been constructed.
    EnvelopeParametersTest()
    {
        parameters.attach (envelope);
    }

    void expectNodes (const std::vector<EnvelopeNode>& expected)
    {
        thud::test::expectNodes (envelope, expected);
    }

    // Declaration order is construction order: each member below refers to ones declared above it.
    thud::test::ParameterOwnerProcessor owner;
    ProductParameters product { owner };
    EnvelopeParameters parameters { product, 1 };
    BackgroundWorker worker;
    ThudEnvelope envelope { worker, "subAmp", &parameters };
};
}

TEST_F (EnvelopeParametersTest, SixteenParametersPerEnvelopeAfterTheProductsOwn)
{
    // Node n's X sits at 116 + 2(n − 1) and its Y right after it, so node 8's Y lands at 116 + 14
    // + 1 = 131.
    EXPECT_EQ (owner.getParameters().size(), 180);
    EXPECT_EQ (parameters.getXParameter (0)->getParameterIndex(), 116);
    EXPECT_EQ (parameters.getYParameter (7)->getParameterIndex(), 131);
    EXPECT_EQ (parameters.getXParameter (0)->getParameterID(), "subAmpnode1X");
    EXPECT_EQ (parameters.getYParameter (7)->getName (100), "subAmp node8 Y");
    // The first node's X is not automatable; the others are.
    EXPECT_FALSE (parameters.getXParameter (0)->isAutomatable());
    EXPECT_TRUE (parameters.getXParameter (1)->isAutomatable());
    // Only nodes 0 to 7 have parameters, and any other index gives nullptr.
    EXPECT_EQ (parameters.getXParameter (8), nullptr);
    EXPECT_EQ (parameters.getYParameter (-1), nullptr);

    // The new envelope's nodes (0, 0.5) and (1, 0) are in its parameters.
    EXPECT_EQ (parameters.getYParameter (0)->getValue(), 0.5f);
    EXPECT_EQ (parameters.getXParameter (1)->getValue(), 1.0f);
    EXPECT_EQ (parameters.getYParameter (1)->getValue(), 0.0f);
}

TEST_F (EnvelopeParametersTest, AutomationMovesExistingNodesOnly)
{
    // The envelope now has four nodes, at x = 0, 0.3, 0.6 and 1.
    envelope.addNode (0.3f, 0.2f);
    envelope.addNode (0.6f, 0.8f);
    const auto before = envelope.getNodes();

    // Node 5 Y with four nodes: nothing happens to the envelope.
    parameters.getYParameter (4)->setValueNotifyingHost (0.7f);
    expectNodes (before);

    parameters.getYParameter (1)->setValueNotifyingHost (0.7f);
    EXPECT_FLOAT_EQ (envelope.getNodeY (1), 0.7f);

    // X is kept between the neighbours and the kept value goes back to the parameter.
    parameters.getXParameter (1)->setValueNotifyingHost (0.9f);
    EXPECT_FLOAT_EQ (envelope.getNodeX (1), 0.6f);
    EXPECT_FLOAT_EQ (parameters.getXParameter (1)->getValue(), 0.6f);
}

TEST_F (EnvelopeParametersTest, ReadingNodesAddsOneOrReplacesAll)
{
    const std::vector<EnvelopeNode> start { { 0.0f, 0.5f, 0.0f }, { 1.0f, 0.0f, 0.0f } };

    struct Case
    {
        const char* name;
        const char* xml;
        std::vector<EnvelopeNode> expected;
    };
    // A single child adds its point; two or more children replace the nodes with the points among
    // them; no points leave the nodes alone. Points are sorted by x and clamped, so x −1 becomes
    // 0, y 2 becomes 1 and c 3 becomes 1.
    const Case cases[] = {
        { "one point is added", R"(<env><point x="0.5" y="0.25" c="0.1"/></env>)", { { 0.0f, 0.5f, 0.0f }, { 0.5f, 0.25f, 0.1f }, { 1.0f, 0.0f, 0.0f } } },
        { "two or more replace", R"(<env><point x="0" y="1"/><point x="0.7" y="0.2" c="-0.5"/><point x="1" y="0"/></env>)", { { 0.0f, 1.0f, 0.0f }, { 0.7f, 0.2f, -0.5f }, { 1.0f, 0.0f, 0.0f } } },
        { "points are sorted and clamped", R"(<anything><point x="0.8" y="2" c="3"/><point x="-1" y="0.5"/></anything>)", { { 0.0f, 0.5f, 0.0f }, { 0.8f, 1.0f, 1.0f } } },
        { "other children are skipped", R"(<env><foo/><point x="0.2" y="0.9"/></env>)", { { 0.2f, 0.9f, 0.0f } } },
        { "two non-points change nothing", R"(<env><foo/><bar x="0.5" y="0.5"/></env>)", start },
        { "one non-point changes nothing", R"(<env><foo x="0.5" y="0.5"/></env>)", start },
        { "no children change nothing", R"(<env/>)", start },
        { "missing and non-finite numbers read 0", R"(<env><point x="nan" c="-inf"/></env>)", { { 0.0f, 0.5f, 0.0f }, { 0.0f, 0.0f, 0.0f }, { 1.0f, 0.0f, 0.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from the same two nodes, (0, 0.5) and (1, 0).
        envelope.resetNodes (0.5f, 0.0f);
        const auto element = juce::parseXML (c.xml);
        ASSERT_NE (element, nullptr);

        parameters.readNodes (element.get());
        expectNodes (c.expected);

        // After reading, each node's X and Y parameters match the node.
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_FLOAT_EQ (parameters.getXParameter ((int) i)->getValue(), c.expected[i].x);
            EXPECT_FLOAT_EQ (parameters.getYParameter ((int) i)->getValue(), c.expected[i].y);
        }
    }

    envelope.resetNodes (0.5f, 0.0f);
    // A null element leaves the nodes as they were.
    parameters.readNodes (nullptr);
    expectNodes (start);
}

TEST_F (EnvelopeParametersTest, ReadPointsBecomeTheParameterDefaults)
{
    // foo is child 0, so the two points are children 1 and 2.
    const auto element = juce::parseXML (R"(<env><foo/><point x="0.25" y="0.75"/><point x="1" y="0.5"/></env>)");
    parameters.readNodes (element.get());

    // Defaults follow the child's position among all children.
    EXPECT_FLOAT_EQ (parameters.getXParameter (0)->getDefaultValue(), 0.0f);
    EXPECT_FLOAT_EQ (parameters.getXParameter (1)->getDefaultValue(), 0.25f);
    EXPECT_FLOAT_EQ (parameters.getYParameter (1)->getDefaultValue(), 0.75f);
    EXPECT_FLOAT_EQ (parameters.getYParameter (2)->getDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ (parameters.getXParameter (3)->getDefaultValue(), 1.0f);
}
