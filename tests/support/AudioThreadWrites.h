#pragma once

namespace thud::test
{
/**
    The test program's own write(): every call made on a thread that
    AudioThreadMarker marks is counted before it is passed on. JUCE posts a
    message by writing to its queue's socket, so this counts messages posted
    from the audio thread as well as files and pipes written there.
*/
struct AudioThreadWrites
{
    static int count() noexcept;
    static void reset() noexcept;
};
}
