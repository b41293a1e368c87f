#pragma once

#include "engine/ThudEnvelope.h"
#include "processor/EnvelopeParameters.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

/** min x exp (ln (max / min) x y), kept within min..max. */
float exponentialMap (float y, float min, float max);

/**
    The breakpoint editor of one envelope: nodes drawn as rings, segments as
    quadratic curves. Drag a node to move it (the ends move only vertically),
    drag between two nodes to bend that segment, double-click to add a node or
    remove an inner one, Alt-click a segment to straighten it; with Ctrl held a
    drag moves a tenth as far.

    Every edit goes through EnvelopeUndo with the undo manager (directly
    without one), one transaction per press; a node drag is framed by the host
    gestures of the node's parameters (first eight nodes), when given.

    Threads: message thread only. The envelope and its parameters outlive the
    component, which listens to the envelope from construction to destruction.
*/
class EnvelopeComponent : public juce::Component,
                          public ThudEnvelope::Listener
{
public:
    EnvelopeComponent (ThudEnvelope& envelope, EnvelopeParameters* parameters, juce::UndoManager* undoManager);
    ~EnvelopeComponent() override;

    ThudEnvelope& getEnvelope() const noexcept { return envelope; }

    void setHighlightColour (juce::Colour);
    juce::Colour getHighlightColour() const noexcept { return highlightColour; }

    /** Values at y = 0 and y = 1, for the value texts (the frame sets them). */
    void setValueRange (float min, float max);
    float getRangeMin() const noexcept { return rangeMin; }
    float getRangeMax() const noexcept { return rangeMax; }

    /** Draws a value label beside every node; repaints when it changed. */
    void setShowNodeLabels (bool);
    bool getShowNodeLabels() const noexcept { return showNodeLabels; }

    int getSelectedNode() const noexcept { return selectedNode; }
    int getHoveredNode() const noexcept { return hoveredNode; }
    int getHoveredSegment() const noexcept { return hoveredSegment; }
    /** A node (and its label) is drawn in the highlight colour while the mouse is over
        it or drags it, never otherwise. */
    bool isNodeHighlighted (int node) const;

    /** Segment i of the nodes, from node i to node i + 1, in component pixels, as it is drawn. */
    juce::Path getSegmentPath (const std::vector<EnvelopeNode>& nodes, int i) const;

    /** The first node whose 20-pixel square holds the point, else -1. */
    int getNodeIndexAt (float x, float y) const;
    /** The segment whose horizontal span holds x, -1 on a node or outside. */
    int getSegmentIndexAt (float x, float y) const;

    /** A node's position in component pixels: the node's ring (radius 10 x scale)
        stays inside the component at every position. */
    juce::Point<float> nodeToPixels (float x, float y) const;
    /** The node position (x, y in 0..1, not limited) at a point in component pixels. */
    juce::Point<float> pixelsToNode (juce::Point<float> position) const;

    /** Where each node's label is drawn, in node order, in the label font: inside the
        component, and clear of the other labels, of the nodes' rings and of the curve
        where the component has room. */
    juce::Array<juce::Rectangle<float>> getNodeLabelBoxes() const;
    juce::Font getNodeLabelFont() const { return juce::Font (15.0f * scale); }
    /** Room on each side of a label's text on its plate. */
    float getNodeLabelPadding() const noexcept { return 3.0f * scale; }
    /** The plate under every node label, near the display's black. */
    static constexpr juce::uint32 labelPlateArgb = 0xf0101316;
    float getNodeRadius() const noexcept { return 10.0f * scale; }

    virtual juce::String getValueText (float y) const;
    virtual juce::String getNodeLabelText (float y) const;
    virtual void paintBackground (juce::Graphics&, juce::Rectangle<int>) {}
    virtual float snapValue (float y) const { return y; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void resized() override;

    void envelopeChanged (ThudEnvelope*) override;

protected:
    float rangeMin = 0.0f, rangeMax = 0.0f;

private:
    void beginGestures (int node);
    void endGestures();
    void takeDragStart (int node);
    void restoreMousePosition();
    void repaintIfChanged (bool changed)
    {
        if (changed) repaint();
    }
    float getNodeMargin() const;
    void paintNodeLabel (juce::Graphics&, const juce::String& text, juce::Rectangle<float> box, bool highlighted) const;

    juce::Point<float> lastMousePosition;
    juce::Point<int> mouseDownPoint;
    juce::Point<float> dragOffset;
    ThudEnvelope& envelope;
    EnvelopeParameters* parameters;
    juce::UndoManager* undoManager;
    int selectedNode = -1, hoveredSegment = -1, hoveredNode = -1;
    bool pressed = false;
    std::optional<EnvelopeNode> dragStart;
    bool showNodeLabels = false;
    juce::Colour highlightColour { 0xff78bcce }, normalColour { 0xffd3d3d3 };
    float scale = 1.0f;

    // The parameters whose host gesture this press began, ended on release.
    juce::Array<juce::AudioProcessorParameter*> openGestures;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeComponent)
};
