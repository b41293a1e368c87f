/*
 * Runs the processor's blocks on a thread of its own until destruction, with a repeating note
 * pattern and at most one pending controller per block.
 */
#include "support/RunningAudio.h"
#include "support/TestEnvironment.h"

namespace thud::test
{
RunningAudio::RunningAudio (juce::AudioProcessor& p)
    : processor (p)
{
    thread = std::thread ([this] { run(); });
}

RunningAudio::~RunningAudio()
{
    stopping = true;
    thread.join();
}

bool RunningAudio::waitForBlocks (int count) const
{
    const auto target = blocks.load() + count;
    return TestEnvironment::waitUntil ([&] { return blocks.load() >= target; });
}

void RunningAudio::sendController (int controller, int value) noexcept
{
    // Packs both into one atomic int that run() unpacks: controller 7, value 100 gives 7 << 8 |
    // 100 = 1892.
    pendingController = (controller << 8) | (value & 0x7f);
}

void RunningAudio::run()
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);

    for (int block = 0; ! stopping.load(); ++block)
    {
        midi.clear();

        // Block 0 starts note 36 at sample 0, block 4 ends it at sample 10, block 8 starts 37,
        // wrapping after 47.
        if (block % 8 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (block / 8) % 12, (juce::uint8) 100), 0);
        else if (block % 8 == 4)
            midi.addEvent (juce::MidiMessage::noteOff (1, 36 + (block / 8) % 12), 10);

        // Exchanging with -1 sends each pending value only once.
        if (const auto controller = pendingController.exchange (-1); controller >= 0)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, controller >> 8, controller & 0x7f), 5);

        buffer.clear();
        processor.processBlock (buffer, midi);
        ++blocks;
    }
}
}
