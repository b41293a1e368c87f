#include "engine/ThudEnvelope.h"

ThudEnvelope::ThudEnvelope (juce::AudioProcessor& processor, const juce::String& envelopeName)
    : name (envelopeName)
{
    for (int i = 0; i < numNodeParameters; ++i)
    {
        const auto node = "node" + juce::String (i + 1);
        const auto xDefault = i == 0 ? 0.0f : 1.0f;

        auto x = std::make_unique<FloatParameter> (name + node + "X", name + " " + node + " X", 0.0f, 1.0f, xDefault);
        auto y = std::make_unique<FloatParameter> (name + node + "Y", name + " " + node + " Y", 0.0f, 1.0f, 0.0f);
        xParameters[i] = x.get();
        yParameters[i] = y.get();
        processor.addParameter (x.release());
        processor.addParameter (y.release());
    }

    xParameters[0]->setAutomatable (false);
}

FloatParameter* ThudEnvelope::getXParameter (int node) const
{
    return juce::isPositiveAndBelow (node, numNodeParameters) ? xParameters[node] : nullptr;
}

FloatParameter* ThudEnvelope::getYParameter (int node) const
{
    return juce::isPositiveAndBelow (node, numNodeParameters) ? yParameters[node] : nullptr;
}
