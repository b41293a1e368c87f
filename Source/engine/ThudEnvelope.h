#pragma once

#include "engine/BackgroundWorker.h"
#include "engine/EnvelopeNode.h"
#include "engine/EnvelopeRenderer.h"
#include "engine/MessageThreadPoller.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <optional>
#include <vector>

/**
    A breakpoint envelope that the user draws. Its first eight nodes may be
    mirrored outside it (the processor keeps sixteen host parameters, X then Y
    for nodes 1..8, through a NodeMirror).

    The instance's background worker renders the nodes into a table of tableSize
    points that voices read through a TableReader while they play; an edit asks
    it for one rendering, and edits made before that rendering starts share it.
    The node x axis is logarithmic in time: x = ln (1 + 59 t) / ln 60 for the
    time fraction t.

    Nodes may be edited from any thread: the editor and preset loading use the
    full interface; parameter changes (host automation, MIDI learn) arrive on
    whatever thread sets them, the audio thread included, and only move x and
    y of existing nodes. Those moves never wait for more than a short copy of
    the node list, and never post a message or wake a thread themselves: the
    shared message-thread poller asks the worker, so an automated node
    reaches the table within MessageThreadPoller::intervalMs plus one
    rendering.
    setCurveAlgorithm() may likewise be called on the audio thread. Readers of
    the table never wait at all.
*/
class ThudEnvelope : public juce::AsyncUpdater,
                     private MessageThreadPoller::Client
{
public:
    static constexpr int numNodeParameters = 8;
    /** The most nodes taken from a document; further "point" children are ignored. */
    static constexpr int maximumNodesFromXml = 512;
    static constexpr int tableSize = EnvelopeRenderer::tableSize;

    /** Horizontal scale of the curve geometry for the curve algorithm 0 ("new"). */
    static constexpr float newCurveScale = 2.126183f;

    enum class Coordinate
    {
        x,
        y
    };

    /**
        Where the first numNodeParameters nodes are mirrored. The envelope calls it on
        the thread of the edit, outside its own locks; the mirror may call followMirror()
        back from there.
    */
    class NodeMirror
    {
    public:
        virtual ~NodeMirror() = default;

        /** Node index's coordinate is now value (0..1). With onlyIfDifferent the mirror
            is left alone when it holds that value already. */
        virtual void mirrorNode (int index, Coordinate coordinate, float value, bool onlyIfDifferent) = 0;
    };

    /** Starts with the nodes (0, 0.5) and (1, 0). The worker renders the tables; it and
        the mirror, when given, must outlive the envelope. */
    ThudEnvelope (BackgroundWorker& worker, const juce::String& name, NodeMirror* mirror = nullptr);
    ~ThudEnvelope() override;

    const juce::String& getName() const noexcept { return name; }

    /** A mirrored value moved (host automation, MIDI learn): moves the node's x or y
        when the node exists. Any thread, the audio thread included: only short
        node-list locks and flags. */
    void followMirror (int index, Coordinate coordinate, float value);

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
    /** Removes every node, then adds (0, yStart) and (1, yEnd), straight. */
    void resetNodes (float yStart, float yEnd);

    /** Adds a node after all nodes whose x is not greater; x, y clamped to 0..1, curve to -1..1. */
    void addNode (float x, float y, float curve = 0.0f);

    void insertNode (int index, EnvelopeNode node);
    void removeNode (int index);

    /** x is kept between the neighbours' x (0 before the first node, 1 after the last). */
    void setNodeX (int index, float x);
    void setNodeY (int index, float y);
    void setNodeCurve (int index, float curve);

    /** Where addNode() would put a node at x (its x clamped to 0..1). */
    int getInsertionIndex (float x) const;

    /** Held by the threads that change the number of nodes (the editor, preset loading),
        each change under it; whoever makes a change of several steps (an undoable reset)
        holds it across them, so that no other such change comes between. */
    const juce::CriticalSection& getWriterLock() const noexcept { return writerLock; }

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
    int getCurveAlgorithm() const noexcept { return curveAlgorithm.load(); }

    static constexpr int getTableSize() noexcept { return tableSize; }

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

        const float* data() const noexcept { return table; }
        static constexpr int size() noexcept { return tableSize; }
        float operator[] (int i) const noexcept { return table[i]; }

    private:
        const ThudEnvelope* owner = nullptr;
        int tableIndex = 0;
        const float* table = nullptr;
    };

    /** The output table, held for as long as the returned reader lives. */
    TableReader getTable() const noexcept { return TableReader (*this); }

    /** True when no edit waits to be rendered and no rendering is under way (one that
        waits for the readers of a table is); the listeners' message is queued by then. */
    bool isIdle() const noexcept;

    //==============================================================================
    /**
        Takes nodes read from a document (at most maximumNodesFromXml of them).
        With replaceAll the points, clamped and sorted by x, replace the nodes in
        one step (the current nodes stay when there is none); otherwise each point
        is added. Either way the listeners hear of a load.
    */
    void loadNodes (const std::vector<EnvelopeNode>& points, bool replaceAll);

    //==============================================================================
    void handleAsyncUpdate() override;

private:
    struct RenderState;
    class OutputTables;

    void deliverPendingNotifications() override;
    void markMoved() noexcept;
    bool applyNodeX (int index, float x);
    bool applyNodeY (int index, float y);
    void mirrorNodes (int fromIndex);
    void markDirty();
    void requestRendering();
    void renderIfDirty();
    void renderTable();
    void reserveNodeSpace (size_t count);

    BackgroundWorker& worker;
    const juce::String name;
    NodeMirror* const mirror;

    std::atomic<int> curveAlgorithm { 0 };
    std::atomic<bool> dirty { false }, loaded { false }, deliveringUpdate { false };
    std::atomic<bool> wakePending { false }, algorithmChanged { false };
    std::atomic<bool> rendering { false };

    // Node list. nodeLock is only ever held for a short copy or edit of the list
    // and never while the mirror is written; writerLock keeps the threads that
    // change the number of nodes (editor, preset loading) apart.
    std::vector<EnvelopeNode> nodes;
    mutable juce::SpinLock nodeLock;
    juce::CriticalSection writerLock;

    juce::Array<Listener*> listeners;

    std::unique_ptr<RenderState> render;
    std::unique_ptr<OutputTables> output;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudEnvelope)
};
