#include <benchmark/benchmark.h>

#include "engine/ThudSynth.h"
#include "../tests/support/EngineTestProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <chrono>
#include <thread>

// One voice with three clicks and eight partials at 48 kHz, rendered in blocks of
// 256 samples the way the audio callback drives the synthesiser. The counter
// "realtime" is seconds of audio per second of work: the target is at least 400.
namespace
{
constexpr double rate = 48000.0;
constexpr int benchBlockSize = 256;

/** The synthesiser on a bare processor that owns what its voices read. */
struct BenchProcessor : public thud::test::EngineTestProcessor
{
    BenchProcessor()
    {
        synth->prepare (rate, benchBlockSize);

        for (auto& capture : captures)
            capture.prepare (rate, benchBlockSize);
    }

    std::unique_ptr<ThudSynth> synth { std::make_unique<ThudSynth> (worker, makeVoiceContext()) };
};

/** Three seconds of noise in a temporary WAV file. */
juce::File writeNoiseFile (int seed)
{
    const auto file = juce::File::createTempFile (".wav");
    juce::AudioBuffer<float> noise (2, (int) rate * 3);
    juce::Random random (seed);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (c, i, random.nextFloat() - 0.5f);

    juce::WavAudioFormat wav;

    if (auto stream = file.createOutputStream())
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 24, {}, 0));

        if (writer != nullptr)
        {
            stream.release();
            writer->writeFromAudioSampleBuffer (noise, 0, noise.getNumSamples());
        }
    }

    return file;
}

/** Polls a condition until it holds; the bound only ends a failing run. */
template <typename Condition>
bool waitFor (Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes (1);

    while (! condition() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    return condition();
}
}

static void BM_VoiceThreeClicksEightPartials (benchmark::State& state)
{
    BenchProcessor processor;
    auto& synth = *processor.synth;
    auto& sound = synth.getSound();
    juce::File files[3];

    for (int i = 0; i < 3; ++i)
    {
        files[i] = writeNoiseFile (i + 1);
        synth.setClickFile (i, files[i].getFullPathName());
        auto* click = sound.getClick (i);
        click->setStart (0.0f);
        click->setTone (0.2f + 0.3f * (float) i);
        click->setKeytrack (i != 1);

        if (! waitFor ([click] { return click->getSample() != nullptr; }))
        {
            state.SkipWithError ("click did not load");
            return;
        }
    }

    for (int k = 0; k < 8; ++k)
        sound.getSub().setPartialLevel (k, 1.0f / (float) (k + 1));

    sound.getSub().setKeytrack (true);

    // Let the worker publish the envelopes' first tables.
    waitFor ([&] { return processor.subAmp->getTable()[0] != 0.0f && processor.clickAmp[2]->getTable()[0] != 0.0f; });

    const juce::MidiBuffer noMidi;
    auto& subBus = synth.getSubBus();
    auto& clickBus = synth.getClickBus();
    int64_t samples = 0;

    for (auto _ : state)
    {
        if (synth.getVoice (0)->isVoiceActive() == false && synth.getVoice (1)->isVoiceActive() == false)
            synth.noteOn (1, 36, 1.0f);

        subBus.clear();
        clickBus.clear();
        synth.renderNextBlock (subBus, noMidi, 0, benchBlockSize);

        for (auto& capture : processor.captures)
            capture.updateLevel();

        samples += benchBlockSize;
        benchmark::DoNotOptimize (subBus.getReadPointer (0));
        benchmark::DoNotOptimize (clickBus.getReadPointer (0));
    }

    state.counters["realtime"] = benchmark::Counter ((double) samples / rate, benchmark::Counter::kIsRate);

    for (auto& file : files)
        file.deleteFile();
}

BENCHMARK (BM_VoiceThreeClicksEightPartials);
