#pragma once

#include "engine/EnvelopeNode.h"
#include "engine/EnvelopeRenderer.h"
#include "engine/MessageThreadPoller.h"
#include "parameters/FloatParameter.h"

#include <atomic>
#include <optional>
#include <vector>

/**
    A breakpoint envelope that the user draws. Its first eight nodes are
    mirrored into sixteen host parameters (X then Y for nodes 1..8).

    The thread "env" renders the nodes into a table of tableSize points that
    voices read through a TableReader while they play. The node x axis is
    logarithmic in time: x = ln (1 + 59 t) / ln 60 for the time fraction t.

    Nodes may be edited from any thread: the editor and preset loading use the
    full interface; parameter changes (host automation, MIDI learn) arrive on
    whatever thread sets them, the audio thread included, and only move x and
    y of existing nodes. Those moves never wait for more than a short copy of
    the node list, and never post a message or wake a thread themselves: the
    shared message-thread poller wakes the renderer, so an automated node
    reaches the table within MessageThreadPoller::intervalMs plus one
    rendering (the renderer also looks for work every 30 ms by itself).
    setCurveAlgorithm() may likewise be called on the audio thread. Readers of
    the table never wait at all.
*/
class ThudEnvelope : public juce::AsyncUpdater,
                     public PluginParameter::Listener,
                     public juce::Thread,
                     private MessageThreadPoller::Client
{
public:
    static constexpr int numNodeParameters = 8;
    /** The most nodes taken from a document; further "point" children are ignored. */
    static constexpr int maximumNodesFromXml = 512;
    static constexpr int tableSize = EnvelopeRenderer::tableSize;

    /** Horizontal scale of the curve geometry for the curve algorithm 0 ("new"). */
    static constexpr float newCurveScale = 2.126183f;

    ThudEnvelope (juce::AudioProcessor& processor, const juce::String& name);
    ~ThudEnvelope() override;

    const juce::String& getName() const noexcept        { return name; }
    FloatParameter* getXParameter (int node) const;
    FloatParameter* getYParameter (int node) const;

    //==============================================================================
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A new table was rendered, or the curve algorithm changed (message thread). */
        virtual void envelopeChanged (ThudEnvelope* envelope) = 0;

        /** The nodes were replaced from XML (message thread, after envelopeChanged). */
        virtual void envelopeLoaded (ThudEnvelope*) {}
    };

    /** Listeners are added and removed on the message thread. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    //==============================================================================
    /** An undoable change of one node's x (kind 0), y (kind 1) or curve (kind 2). */
    class NodeSetAction : public juce::UndoableAction
    {
    public:
        enum Kind { x = 0, y = 1, curve = 2 };

        NodeSetAction (ThudEnvelope& envelope, int index, int kind, float newValue, float oldValue);

        bool perform() override;
        bool undo() override;

    private:
        void apply (float value);

        ThudEnvelope& envelope;
        const int index, kind;
        const float newValue, oldValue;
    };

    /** An undoable insertion or removal of one node; undo does the opposite. */
    class NodeListAction : public juce::UndoableAction
    {
    public:
        bool perform() override;
        bool undo() override;

    protected:
        NodeListAction (ThudEnvelope& envelope, int index, EnvelopeNode node, bool inserts);

    private:
        void apply (bool insert);

        ThudEnvelope& envelope;
        const int index;
        const EnvelopeNode node;
        const bool inserts;
    };

    /** Inserts a copy of a node at an index. */
    class NodeInsertAction : public NodeListAction
    {
    public:
        NodeInsertAction (ThudEnvelope& e, int i, EnvelopeNode n) : NodeListAction (e, i, n, true) {}
    };

    /** Removes the node at an index, keeping a copy of it for undo. */
    class NodeRemoveAction : public NodeListAction
    {
    public:
        NodeRemoveAction (ThudEnvelope& e, int i, EnvelopeNode removedNode) : NodeListAction (e, i, removedNode, false) {}
    };

    //==============================================================================
    /** Removes every node, then adds (0, yStart) and (1, yEnd), straight. */
    void resetNodes (float yStart, float yEnd, juce::UndoManager* undoManager = nullptr);

    /** Adds a node after all nodes whose x is not greater; x, y clamped to 0..1, curve to -1..1. */
    void addNode (float x, float y, float curve, juce::UndoManager* undoManager = nullptr);
    void addNode (float x, float y);

    void insertNode (int index, EnvelopeNode node, juce::UndoManager* undoManager = nullptr);
    void removeNode (int index, juce::UndoManager* undoManager = nullptr);

    /** x is kept between the neighbours' x (0 before the first node, 1 after the last). */
    void setNodeX (int index, float x, juce::UndoManager* undoManager = nullptr);
    void setNodeY (int index, float y, juce::UndoManager* undoManager = nullptr);
    void setNodeCurve (int index, float curve, juce::UndoManager* undoManager = nullptr);

    /** 0 for an index past the list. */
    float getNodeX (int index) const;
    float getNodeY (int index) const;
    float getNodeCurve (int index) const;

    /** A copy of the node, none past the list. */
    std::optional<EnvelopeNode> getNode (int index) const;
    int getNumNodes() const;

    /** A consistent copy of the whole node list (the nodes may change on other threads). */
    std::vector<EnvelopeNode> getNodes() const;

    //==============================================================================
    /** 0 "new" (scaled curve geometry), 1 "legacy". A change tells the listeners;
        the table follows at its next rendering. */
    void setCurveAlgorithm (int algorithm);
    int getCurveAlgorithm() const noexcept              { return curveAlgorithm.load(); }

    static constexpr int getTableSize() noexcept        { return tableSize; }

    /**
        Read access to the rendered table. While a reader exists the table it
        points at stays unchanged; a newer table may be published meanwhile and
        is seen by the next reader. Creating one never blocks, so the audio
        thread takes one per block. Keep it no longer than needed: the renderer
        waits for the readers of a table before it reuses that table.
    */
    class TableReader
    {
    public:
        explicit TableReader (const ThudEnvelope& envelope) noexcept;
        ~TableReader();

        TableReader (TableReader&& other) noexcept;
        TableReader (const TableReader&) = delete;
        TableReader& operator= (const TableReader&) = delete;
        TableReader& operator= (TableReader&&) = delete;

        const float* data() const noexcept                   { return table; }
        static constexpr int size() noexcept                 { return tableSize; }
        float operator[] (int i) const noexcept              { return table[i]; }

    private:
        const ThudEnvelope* owner = nullptr;
        int tableIndex = 0;
        const float* table = nullptr;
    };

    /** The output table, held for as long as the returned reader lives. */
    TableReader getTable() const noexcept               { return TableReader (*this); }

    /** True when no edit waits to be rendered and no rendering is under way (one that
        waits for the readers of a table is); the listeners' message is queued by then. */
    bool isIdle() const noexcept;

    //==============================================================================
    /** A new element named tag with one "point" child per node ("x", "y", "c"). */
    std::unique_ptr<juce::XmlElement> writeNodesToXml (const juce::String& tag) const;

    /**
        Reads nodes from an element written by writeNodesToXml. With one child,
        a valid "point" is added to the current nodes; with more, the valid
        points replace them (the current nodes stay when none is valid).
        A number that is missing or not finite reads as 0.
    */
    void readNodesFromXml (const juce::XmlElement* element);

    //==============================================================================
    void handleAsyncUpdate() override;
    void parameterValueChanged (PluginParameter* parameter, double realValue, double normalisedValue) override;
    void run() override;

private:
    struct RenderState;
    class OutputTables;

    void deliverPendingNotifications() override;
    void markMoved() noexcept;
    bool performWithUndo (int index, int kind, float value, juce::UndoManager* undoManager);
    bool applyNodeX (int index, float x);
    bool applyNodeY (int index, float y);
    void writeNodeParameters (int fromIndex);
    void markDirty();
    void renderTable();
    void reserveNodeSpace (size_t count);

    const juce::String name;
    FloatParameter* xParameters[numNodeParameters] {};
    FloatParameter* yParameters[numNodeParameters] {};

    std::atomic<int> curveAlgorithm { 0 };
    std::atomic<bool> dirty { false }, loaded { false }, deliveringUpdate { false };
    std::atomic<bool> wakePending { false }, algorithmChanged { false };
    std::atomic<bool> rendering { false };

    // Node list. nodeLock is only ever held for a short copy or edit of the list
    // and never while a parameter is written; writerLock keeps the threads that
    // change the number of nodes (editor, preset loading) apart.
    std::vector<EnvelopeNode> nodes;
    mutable juce::SpinLock nodeLock;
    juce::CriticalSection writerLock;

    juce::Array<Listener*> listeners;

    std::unique_ptr<RenderState> render;
    std::unique_ptr<OutputTables> output;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudEnvelope)
};
