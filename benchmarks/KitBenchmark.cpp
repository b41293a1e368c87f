// The interface kit's recurring costs on the message thread:
// - one 40 ms follow tick of 200 ParamSliders whose parameters did not change
//   (target under 50 us per tick);
// - painting 40 film-strip knobs (48 x 48 design pixels) at interface scale 1 and 2
//   (targets under 1 ms and 3 ms), measured in a Release tree.

#include <benchmark/benchmark.h>

#include "GUI/kit/ParamSlider.h"
#include "GUI/kit/ThudLookAndFeel.h"
#include "parameters/FloatParameter.h"
#include "../tests/support/ParameterOwnerProcessor.h"

namespace
{
void KitFollowTick200SteadySliders (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    thud::test::ParameterOwnerProcessor processor;
    juce::OwnedArray<ParamSlider> sliders;

    for (int i = 0; i < 200; ++i)
    {
        auto* p = PluginParameter::createFor<FloatParameter> (processor, "p" + juce::String (i), "P", -60.0f, 6.0f, 0.0f, "dB");
        sliders.add (new ParamSlider (*p, juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox, nullptr));
        sliders.getLast()->syncFromParameter();
    }

    for (auto _ : state)
        for (auto* s : sliders)
            s->syncFromParameter();

    state.SetLabel ("one tick of 200 sliders");
}
BENCHMARK (KitFollowTick200SteadySliders)->Unit (benchmark::kMicrosecond);

void KitPaint40StripKnobs (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    const auto scale = (float) state.range (0);
    const auto side = juce::roundToInt (48.0f * scale);

    thud::test::ParameterOwnerProcessor processor;
    auto* p = PluginParameter::createFor<FloatParameter> (processor, "knob", "Knob", 0.0f, 1.0f, 0.3f);

    ThudLookAndFeel lf;
    lf.scale = scale;

    // A film strip of 64 frames at the knob's pixel size (double resolution at scale 2).
    juce::Image strip (juce::Image::ARGB, side, side * 64, true);
    {
        juce::Graphics g (strip);
        for (int k = 0; k < 64; ++k)
        {
            g.setColour (juce::Colour::fromHSV ((float) k / 64.0f, 0.5f, 0.8f, 1.0f));
            g.fillEllipse (juce::Rectangle<float> (0.0f, (float) (k * side), (float) side, (float) side).reduced (2.0f));
        }
    }

    juce::Component panel;
    panel.setLookAndFeel (&lf);
    juce::OwnedArray<ParamSlider> knobs;

    for (int i = 0; i < 40; ++i)
    {
        auto* knob = knobs.add (new ParamSlider (*p, juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox, nullptr));
        knob->image = strip;
        knob->doubleResolution = scale > 1.0f;
        knob->setValue (knob->proportionOfLengthToValue ((double) i / 40.0), juce::dontSendNotification);
        panel.addAndMakeVisible (knob);
        knob->setBounds ((i % 8) * side, (i / 8) * side, side, side);
    }

    panel.setSize (8 * side, 5 * side);
    juce::Image target (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (target);
        panel.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (target.getPixelAt (1, 1));
    }

    knobs.clear();
    panel.setLookAndFeel (nullptr);
    state.SetLabel ("40 knobs at scale " + std::to_string ((int) scale));
}
BENCHMARK (KitPaint40StripKnobs)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
}
