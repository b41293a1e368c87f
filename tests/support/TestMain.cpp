#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "support/RendererWaitTestSeam.h"
#include "support/TestEnvironment.h"

#include <atomic>
#include <thread>

// The main thread is JUCE's message thread and runs its dispatch loop; the
// tests themselves run on a worker thread. Tests that need the message thread
// hand work to it with runOnMessageThread().
int main (int argc, char** argv)
{
    thud::test::TestEnvironment::redirectUserFolders();
    ::testing::InitGoogleTest (&argc, argv);

    juce::ScopedJuceInitialiser_GUI juceInit;
    const RendererWaitTestSeam generousRenderWait { thud::test::TestEnvironment::generousTimeoutMs };
    auto* mm = juce::MessageManager::getInstance();

    std::atomic<int> result { 0 };
    std::thread runner ([&] {
        result = RUN_ALL_TESTS();
        juce::MessageManager::callAsync ([mm] { mm->stopDispatchLoop(); });
    });

    mm->runDispatchLoop();
    runner.join();
    return result;
}
