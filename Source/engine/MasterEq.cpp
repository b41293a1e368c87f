#include "engine/MasterEq.h"

namespace
{
    constexpr float defaultBandFrequencies[MasterEq::numBands] = { 50.0f, 200.0f, 1000.0f, 5000.0f };

    template <typename Param>
    Param* registerParameter (juce::AudioProcessor& processor, std::unique_ptr<Param> parameter)
    {
        auto* raw = parameter.get();
        processor.addParameter (parameter.release());
        return raw;
    }
}

MasterEq::MasterEq (juce::AudioProcessor& processor, juce::UndoManager* um)
    : undoManager (um)
{
    for (int b = 0; b < numBands; ++b)
    {
        const auto id = "filter" + juce::String (b + 1);
        const auto name = "Filter " + juce::String (b + 1);

        qParameters[b] = registerParameter (processor, std::make_unique<FloatParameter> (id + "Q", name + " Q", 0.1f, 25.0f, 0.707f));
        freqParameters[b] = registerParameter (processor, std::make_unique<FloatParameter> (id + "Freq", name + " Freq", 20.0f, 24000.0f,
                                                                                             defaultBandFrequencies[b], "Hz"));
        gainParameters[b] = registerParameter (processor, std::make_unique<FloatParameter> (id + "Gain", name + " Gain", -25.0f, 25.0f, 0.0f, "dB"));
        bypassParameters[b] = registerParameter (processor, std::make_unique<BoolParameter> (id + "Bypass", name + " Bypass", false));
        bypassParameters[b]->setTextForValue (0, "active");
        bypassParameters[b]->setTextForValue (1, "bypassed");
    }
}

FloatParameter* MasterEq::getQParameter (int band) const        { return juce::isPositiveAndBelow (band, numBands) ? qParameters[band] : nullptr; }
FloatParameter* MasterEq::getFreqParameter (int band) const     { return juce::isPositiveAndBelow (band, numBands) ? freqParameters[band] : nullptr; }
FloatParameter* MasterEq::getGainParameter (int band) const     { return juce::isPositiveAndBelow (band, numBands) ? gainParameters[band] : nullptr; }
BoolParameter* MasterEq::getBypassParameter (int band) const    { return juce::isPositiveAndBelow (band, numBands) ? bypassParameters[band] : nullptr; }
