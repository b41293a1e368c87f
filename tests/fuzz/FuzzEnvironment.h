#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

class Thud2AudioProcessor;

namespace thud::fuzz
{
/** What every fuzz target shares: user folders in a fresh temporary folder (as the unit tests
    have), JUCE started with the fuzzing thread as its message thread, and one processor that
    lives for the whole run. Called from the fuzzing thread only. */
struct FuzzEnvironment
{
    /** Starts JUCE and redirects the folders, once. */
    static void initialise();

    /** The run's processor, built at the first call. */
    static Thud2AudioProcessor& getProcessor();

    /** Writes the input to a file of the temporary folder with the given name and returns it. */
    static juce::File writeInput (const uint8_t* data, size_t size, const juce::String& fileName);
};
}
