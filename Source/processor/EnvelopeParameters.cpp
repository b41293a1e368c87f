/*
 * Keeps an envelope's node X and Y parameters and its first nodes equal in both directions.
 * mirrorNode pushes a node edit into its parameter, telling the host, and parameterValueChanged
 * sends a parameter change back through followMirror. Until attach() gives it an envelope,
 * parameter changes and readNodes do nothing.
 */
#include "processor/EnvelopeParameters.h"
#include "presets/CurveFile.h"

EnvelopeParameters::EnvelopeParameters (const ProductParameters& parameters, int envelopeIndex)
{
    jassert (juce::isPositiveAndBelow (envelopeIndex, ProductParameters::numEnvelopes));

    for (int i = 0; i < numNodes; ++i)
    {
        xParameters[i] = parameters.envelopeNodeX[envelopeIndex][i];
        yParameters[i] = parameters.envelopeNodeY[envelopeIndex][i];
        // Each parameter has this object as a listener, so a change from any source reaches
        // parameterValueChanged.
        xParameters[i]->addListener (this);
        yParameters[i]->addListener (this);
    }
}

EnvelopeParameters::~EnvelopeParameters()
{
    for (int i = 0; i < numNodes; ++i)
    {
        xParameters[i]->removeListener (this);
        yParameters[i]->removeListener (this);
    }
}

void EnvelopeParameters::attach (ThudEnvelope& e)
{
    envelope = &e;
}

FloatParameter* EnvelopeParameters::getXParameter (int node) const
{
    return juce::isPositiveAndBelow (node, numNodes) ? xParameters[node] : nullptr;
}

FloatParameter* EnvelopeParameters::getYParameter (int node) const
{
    return juce::isPositiveAndBelow (node, numNodes) ? yParameters[node] : nullptr;
}

void EnvelopeParameters::mirrorNode (int index, ThudEnvelope::Coordinate coordinate, float value, bool onlyIfDifferent)
{
    auto* parameter = coordinate == ThudEnvelope::Coordinate::x ? getXParameter (index) : getYParameter (index);

    // With onlyIfDifferent, a parameter that already holds exactly this value is left alone and
    // the host is not told.
    if (parameter != nullptr && ! (onlyIfDifferent && parameter->getValue() == value))
        parameter->setValueNotifyingHost (value);
}

void EnvelopeParameters::parameterValueChanged (PluginParameter* parameter, double realValue, double)
{
    if (envelope == nullptr)
        return;

    // Parameters are matched by pointer over the eight nodes; one of neither array is ignored.
    for (int i = 0; i < numNodes; ++i)
    {
        if (parameter == xParameters[i])
        {
            envelope->followMirror (i, ThudEnvelope::Coordinate::x, (float) realValue);
            return;
        }

        if (parameter == yParameters[i])
        {
            envelope->followMirror (i, ThudEnvelope::Coordinate::y, (float) realValue);
            return;
        }
    }
}

void EnvelopeParameters::readNodes (const juce::XmlElement* element)
{
    const auto contents = CurveFile::read (element);

    // An element that does not read, or a missing envelope, changes neither defaults nor nodes.
    if (! contents.has_value() || envelope == nullptr)
        return;

    for (const auto& point : contents->points)
    {
        // Only points at positions below numNodes become parameter defaults; every point still
        // reaches the envelope through getNodes().
        if (point.position < numNodes)
        {
            xParameters[point.position]->setDefaultValue (point.node.x);
            yParameters[point.position]->setDefaultValue (point.node.y);
        }
    }

    // The defaults are set before the nodes load.
    envelope->loadNodes (contents->getNodes(), contents->replacesNodes);
}
