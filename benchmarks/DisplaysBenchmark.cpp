// The editor's displays, on the message thread while the user edits:
// - ThudSubWaveDisplay render of a 3 s sub at 48 kHz with eight partials (target under 5 ms);
// - ClickThumbnail rebuild of a 3 s click (target under 3 ms);
// - EqGraph paint at interface scale 1 (target under 3 ms);
// - an envelope editor paint with eight nodes and their labels (target under 1 ms);
// measured in a Release tree.

#include <benchmark/benchmark.h>

#include "GUI/editor/EqGraph.h"
#include "GUI/editor/displays/ClickThumbnail.h"
#include "GUI/editor/displays/PitchEnvelopeComponent.h"
#include "GUI/editor/displays/ThudSubWaveDisplay.h"
#include "engine/MasterEq.h"
#include "engine/ThudClick.h"
#include "engine/ThudSub.h"
#include "engine/ThudSynth.h"
#include "processor/Thud2AudioProcessor.h"

namespace
{
/** Polls a condition until it holds; the bound only ends a failing run. */
bool waitFor (std::function<bool()> condition)
{
    // The deadline is 60 s from now on the millisecond counter, so a condition that never holds
    // ends the run after about a minute instead of hanging.
    const auto end = juce::Time::getMillisecondCounter() + 60000;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        // Polls at most every 5 ms or so, which keeps the wait from spinning a core.
        juce::Thread::sleep (5);
    }

    return true;
}

void DisplaysSubWaveRender3s (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    Thud2AudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    auto& sub = processor.getSynth().getSound().getSub();
    // Each partial's level is 1/(k+1), so partial 0 plays at 1.0, partial 1 at 0.5 and partial 3
    // at 0.25.
    for (int k = 0; k < ThudSub::numPartials; ++k)
        sub.setPartialLevel (k, 1.0f / (float) (k + 1));
    sub.setLengthMs (3000.0f);
    processor.getSubPitchEnvelope().resetNodes (0.8f, 0.1f);
    // Rendering starts only once the envelope's table begins at the reset value 0.8 (within 1e-4),
    // so the timed renders draw the new envelope.
    waitFor ([&] { return std::abs (processor.getSubPitchEnvelope().getTable()[0] - 0.8f) < 1e-4f; });

    ThudSubWaveDisplay display (processor);
    display.setSize (674, 317);

    // Each iteration renders the whole wave, so the time per iteration is one full render.
    for (auto _ : state)
        display.renderWave();

    state.SetLabel ((juce::String (display.getNumRenderedSamples()) + " samples, 8 partials").toStdString());
}
BENCHMARK (DisplaysSubWaveRender3s)->Unit (benchmark::kMillisecond);

void DisplaysClickThumbnailRebuild3s (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    // 144000 samples at 48 kHz make 3 s; the decay exp(-i/30000) falls to about e^-4.8, under 1 %,
    // by the last sample.
    const auto file = juce::File::createTempFile (".wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 2, 24, {}, 0));
        juce::AudioBuffer<float> buffer (2, 144000);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, std::sin ((float) i * 0.01f) * std::exp ((float) -i / 30000.0f));
        // The right channel is a copy of the left, so both channels hold the same click.
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
        // Leaving this block destroys the writer, which finishes the file before the click is
        // given it below.
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    {
        // The processor lives in its own block so that it is destroyed before the file is deleted
        // at the end.
        Thud2AudioProcessor processor;
        auto& click = *processor.getClick (0);
        click.setStart (0.0f);
        click.setLengthFraction (1.0f);
        click.setLengthMs (3000.0f);
        click.setFile (file.getFullPathName());
        // The thumbnail is built only after the sample has finished loading; before that there
        // would be nothing to draw.
        waitFor ([&] { return click.getSample() != nullptr && ! click.isLoading(); });

        juce::AudioThumbnailCache cache (10);
        ClickThumbnail thumb (cache, click, *processor.getClickAmpEnvelope (0));

        for (auto _ : state)
            thumb.rebuild();

        state.SetLabel ((juce::String (thumb.getThumbnail().getNumSamplesFinished()) + " thumbnail samples").toStdString());
    }

    file.deleteFile();
}
BENCHMARK (DisplaysClickThumbnailRebuild3s)->Unit (benchmark::kMillisecond);

void DisplaysEqGraphPaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    Thud2AudioProcessor processor;
    auto& eq = processor.getEq();
    processor.getOutputChain().getEq().prepare (48000.0f);
    // Bands 0 and 2 get gain 2.0 and bands 1 and 3 get 0.5, so the drawn curve alternates up and
    // down.
    for (int b = 0; b < 4; ++b)
        eq.setBandGain (b, b % 2 == 0 ? 2.0f : 0.5f);

    EqGraph graph (eq, nullptr);
    graph.setSize (687, 251);
    graph.update();
    juce::Image image (juce::Image::ARGB, 687, 251, true);

    for (auto _ : state)
    {
        // Each iteration paints over the same image without clearing it, so only the paint itself
        // is timed.
        juce::Graphics g (image);
        graph.paintEntireComponent (g, false);
    }
}
BENCHMARK (DisplaysEqGraphPaint)->Unit (benchmark::kMillisecond);

void DisplaysEnvelopeEditorPaintEightNodesWithLabels (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    Thud2AudioProcessor processor;
    auto& envelope = processor.getSubPitchEnvelope();
    envelope.resetNodes (0.9f, 0.1f);
    // This adds six nodes at x = 1/7 through 6/7, with y from 0.8 down to 0.3 and the third
    // argument alternating -0.5 and 0.5; the label reports the resulting count.
    for (int i = 1; i < 7; ++i)
        envelope.addNode ((float) i / 7.0f, 0.9f - 0.1f * (float) i, i % 2 == 0 ? 0.5f : -0.5f);

    PitchEnvelopeComponent editor (envelope, nullptr, nullptr);
    editor.setValueRange (20.0f, 20000.0f);
    editor.setShowNodeLabels (true);
    editor.setSize (674, 317);
    juce::Image image (juce::Image::ARGB, 674, 317, true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);
    }

    state.SetLabel ((juce::String (envelope.getNumNodes()) + " nodes").toStdString());
}
// The unit is microseconds because one paint is meant to take under a millisecond.
BENCHMARK (DisplaysEnvelopeEditorPaintEightNodesWithLabels)->Unit (benchmark::kMicrosecond);
}
