#include <gtest/gtest.h>

#include "engine/AudioThreadMarker.h"
#include "processor/Thud2AudioProcessor.h"
#include "support/AudioThreadWrites.h"
#include "support/TestEnvironment.h"

#include <optional>
#include <thread>

using thud::test::AudioThreadWrites;
using thud::test::onMessageThread;

// The sub's shape follows its parameters with no audio running: a Standalone app
// without an audio device never prepares the processor nor calls its audio callback,
// and the editor's previews read the sub. Whichever thread sets a value (the message
// thread, a host's thread, the audio thread for MIDI learn), the sub has it at once,
// and the audio thread posts nothing for it.
TEST (SubShapeFollower, TheSubFollowsItsParametersWithoutAudio)
{
    Thud2AudioProcessor processor;
    auto& params = processor.getProductParameters();
    const auto& sub = processor.getSynth().getSound().getSub();
    ASSERT_FALSE (processor.isPrepared());

    // As built: the parameters' defaults, a single partial at full level.
    for (int k = 0; k < ProductParameters::numPartials; ++k)
    {
        EXPECT_EQ (sub.getPartialLevel (k), k == 0 ? 1.0f : 0.0f) << k;
        EXPECT_NEAR (sub.getPartialRatio (k), (float) (k + 1), 1.0e-4f) << k;
    }
    EXPECT_NEAR (sub.getLengthMs(), params.maxEnvTime->getRealValue(), 1.0e-3f);

    enum Thread
    {
        message,
        host,
        audio
    };

    const struct
    {
        const char* what;
        Thread thread;
        PluginParameter* parameter;
        float value;
        std::function<float()> read;
        float expected;
    } cases[] = {
        { "a partial's level", host, params.subHarmo[0], 0.6f, [&] { return sub.getPartialLevel (0); }, 0.6f },
        { "the harmonics master", message, params.subHarmoMaster, 0.5f, [&] { return sub.getPartialLevel (2); }, 0.0f },
        { "a harmonic, scaled by the master", host, params.subHarmo[2], 0.8f, [&] { return sub.getPartialLevel (2); }, 0.4f },
        { "a ratio", audio, params.subFreqRatio[3], 2.5f, [&] { return sub.getPartialRatio (3); }, 2.5f },
        { "the tune", message, params.subPitch, -5.0f, [&] { return sub.getTune(); }, -5.0f },
        { "the length", audio, params.maxEnvTime, 700.0f, [&] { return sub.getLengthMs(); }, 700.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto set = [&c] { c.parameter->setValueNotifyingHost (c.parameter->convertTo0to1 (c.value)); };
        AudioThreadWrites::reset();

        if (c.thread == message)
        {
            onMessageThread (set);
        }
        else
        {
            std::thread other ([&] {
                std::optional<AudioThreadMarker::Scope> marker;
                if (c.thread == audio)
                    marker.emplace();
                set();
            });
            other.join();
        }

        // Values pass through the parameters' 0..1 form: a few parts in a million.
        EXPECT_NEAR (c.read(), c.expected, 1.0e-5f * std::max (1.0f, std::abs (c.expected)));
        EXPECT_EQ (AudioThreadWrites::count(), 0);
    }
}
