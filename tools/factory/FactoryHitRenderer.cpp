/*
 * Drives a processor offline the way a host would. A preset file goes through the processor's
 * preset manager, then the code polls until the background worker is idle and each of the five
 * envelope tables equals one drawn here from its nodes. Only then does render play a note in
 * 512-sample blocks, copied into one stereo buffer; render expects a sound already settled this
 * way.
 */
#include "FactoryHitRenderer.h"
#include "engine/EnvelopeRenderer.h"
#include "presets/PluginPresetManager.h"

#include <cstring>

namespace
{
// One limit for every wait here, 20 s, both for the worker's idle wait and for each polled
// condition.
constexpr int timeoutMs = 20000;

bool waitUntil (const std::function<bool()>& condition)
{
    // Polls every 2 ms; the unsigned subtraction still gives the elapsed time when the millisecond
    // counter wraps past its maximum.
    for (auto start = juce::Time::getMillisecondCounter(); ! condition();)
    {
        if (juce::Time::getMillisecondCounter() - start > (juce::uint32) timeoutMs)
            return false;

        juce::Thread::sleep (2);
    }

    return true;
}
}

bool FactoryHitRenderer::loadPreset (Thud2AudioProcessor& processor, const juce::File& presetFile)
{
    auto& manager = processor.getPresetManager();
    manager.loadPreset (presetFile);

    // The sound is awaited only after the manager reports this very file as current; a load that
    // never registers ends in false after the time-out.
    return waitUntil ([&] { return manager.getCurrentPresetFile() == presetFile; })
        && waitForSound (processor);
}

bool FactoryHitRenderer::waitForSound (Thud2AudioProcessor& processor)
{
    // The click files are loaded by the worker, as soon as the preset asked for them.
    if (! processor.getWorker().waitUntilIdle (timeoutMs))
        return false;

    // The table each envelope should show, drawn here from its nodes as the worker draws it.
    EnvelopeRenderer renderer;
    std::vector<float> expected ((size_t) ThudEnvelope::tableSize);

    for (auto* envelope : { &processor.getSubPitchEnvelope(), &processor.getSubAmpEnvelope(), processor.getClickAmpEnvelope (0),
                            processor.getClickAmpEnvelope (1), processor.getClickAmpEnvelope (2) })
    {
        // Curve algorithm 1 is drawn with a scale of 1, any other with
        // ThudEnvelope::newCurveScale; if this drawing differs from the worker's, the tables never
        // match and the wait times out.
        renderer.drawSegments (envelope->getNodes(), envelope->getCurveAlgorithm() == 1 ? 1.0f : ThudEnvelope::newCurveScale);
        renderer.warpInto (expected.data());

        const auto shown = [&] {
            const auto table = envelope->getTable();
            // Compared bit for bit, so a table counts as shown only when it holds exactly the
            // expected floats.
            return std::memcmp (table.data(), expected.data(), expected.size() * sizeof (float)) == 0;
        };

        if (! waitUntil (shown))
            return false;
    }

    return true;
}

juce::AudioBuffer<float> FactoryHitRenderer::render (Thud2AudioProcessor& processor, int note, int velocity)
{
    processor.prepareToPlay (sampleRate, blockSize);

    const auto lengthMs = processor.getProductParameters().maxEnvTime->getRealValue() + 100.0f;
    // If maxEnvTime reads 760 ms: 860 ms at 48 kHz is 41280 samples, 80.6 blocks, rounded up to
    // 81; the cap is 3 * 48000 / 512 = 281 blocks.
    const auto numBlocks = juce::jmin ((int) (3.0 * sampleRate) / blockSize,
                                       (int) std::ceil (lengthMs * 0.001 * sampleRate / blockSize));
    juce::AudioBuffer<float> hit (2, numBlocks * blockSize);
    juce::AudioBuffer<float> block (2, blockSize);

    // The gain and drive ramps reach their targets before the note.
    for (int b = 0; b < 20; ++b)
    {
        juce::MidiBuffer none;
        block.clear();
        processor.processBlock (block, none);
    }

    for (int b = 0; b < numBlocks; ++b)
    {
        juce::MidiBuffer midi;

        // The note-on sits at sample 0 of block 0, so the hit starts at the buffer's first sample.
        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), 0);

        block.clear();
        processor.processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            hit.copyFrom (ch, b * blockSize, block, ch, 0, blockSize);
    }

    // The voice ends with its sound; a note-off leaves nothing held for the next hit.
    juce::MidiBuffer off;
    off.addEvent (juce::MidiMessage::noteOff (1, note), 0);
    block.clear();
    // This block is rendered only to pass the note-off; its output is dropped.
    processor.processBlock (block, off);
    return hit;
}
