#pragma once

#include "processor/FloatParameter.h"

/**
    A breakpoint envelope that the user draws. Its first eight nodes are
    mirrored into sixteen host parameters (X then Y for nodes 1..8).
*/
class ThudEnvelope
{
public:
    static constexpr int numNodeParameters = 8;

    ThudEnvelope (juce::AudioProcessor& processor, const juce::String& name);

    const juce::String& getName() const noexcept        { return name; }
    FloatParameter* getXParameter (int node) const;
    FloatParameter* getYParameter (int node) const;

private:
    const juce::String name;
    FloatParameter* xParameters[numNodeParameters] {};
    FloatParameter* yParameters[numNodeParameters] {};
};
