#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <thread>

namespace thud::test
{
/**
    A host's audio thread: plays a prepared processor's blocks one after the other,
    as fast as it can, until destroyed. Every eighth block starts a note and the
    fourth after it ends it; controllers added with sendController() go with the
    next block. Everything the thread needs is made before it starts, so what
    processBlock() does is all that runs inside it (the processor marks its thread
    there: AudioThreadRules counts what it does).

    Threads: the constructor, the destructor and the accessors on any one thread.
*/
class RunningAudio
{
public:
    static constexpr int blockSize = 256;

    explicit RunningAudio (juce::AudioProcessor& processor);
    ~RunningAudio();

    /** Blocks finished so far. */
    int getBlocks() const noexcept { return blocks.load(); }

    /** Waits until the thread has finished `count` more blocks; false when it did not within
        the generous bound. */
    bool waitForBlocks (int count) const;

    /** A controller value to send with the next block (the last one set wins). */
    void sendController (int controller, int value) noexcept;

private:
    void run();

    juce::AudioProcessor& processor;
    std::atomic<bool> stopping { false };
    std::atomic<int> blocks { 0 };
    std::atomic<int> pendingController { -1 };
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (RunningAudio)
};
}
