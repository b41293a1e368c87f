#pragma once

#include "engine/ThudEnvelope.h"
#include "parameters/ProductParameters.h"

/**
    One envelope's sixteen node parameters (X then Y for nodes 1..8, created by
    ProductParameters), kept equal to the envelope's first eight nodes both ways:
    a node edit sets its parameters, telling the host, and a parameter change
    (automation, MIDI learn, undo) moves the node.

    Construct it, give it to the envelope as its mirror, then attach() that
    envelope; it must go before the envelope does. Threads: parameter changes on
    whichever thread makes them, the audio thread included (the envelope's
    followMirror() takes only short locks); readNodes() where the envelope's node
    edits may be made.
*/
class EnvelopeParameters : public ThudEnvelope::NodeMirror,
                           private PluginParameter::Listener
{
public:
    static constexpr int numNodes = ThudEnvelope::numNodeParameters;

    /** The parameters of envelope index (host order, see ProductParameters). */
    EnvelopeParameters (const ProductParameters& parameters, int envelopeIndex);
    ~EnvelopeParameters() override;

    /** From here on parameter changes move this envelope's nodes. */
    void attach (ThudEnvelope& envelope);

    /** Null for a node out of range. */
    FloatParameter* getXParameter (int node) const;
    FloatParameter* getYParameter (int node) const;

    /** Reads the nodes of an element (a ".curve" file, or an envelope of a state
        document) into the envelope; the points among the element's first eight
        children become the defaults of the parameters at their positions. */
    void readNodes (const juce::XmlElement* element);

    void mirrorNode (int index, ThudEnvelope::Coordinate coordinate, float value, bool onlyIfDifferent) override;

private:
    void parameterValueChanged (PluginParameter* parameter, double realValue, double normalisedValue) override;

    FloatParameter* xParameters[numNodes] {};
    FloatParameter* yParameters[numNodes] {};
    ThudEnvelope* envelope = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeParameters)
};
