#include "FuzzEnvironment.h"
#include "processor/Thud2AudioProcessor.h"
#include "support/TestEnvironment.h"

#include <juce_events/juce_events.h>
#include <cstdlib>

namespace thud::fuzz
{
void FuzzEnvironment::initialise()
{
    static const bool started = [] {
        thud::test::TestEnvironment::redirectUserFolders();
        juce::initialiseJuce_GUI();
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        return true;
    }();

    juce::ignoreUnused (started);
}

Thud2AudioProcessor& FuzzEnvironment::getProcessor()
{
    initialise();

    // libFuzzer ends the process with exit(): the processor goes first, so that its threads
    // have stopped before the statics they read are destroyed.
    static Thud2AudioProcessor* processor = [] {
        auto* p = new Thud2AudioProcessor();
        std::atexit ([] { delete processor; });
        return p;
    }();

    return *processor;
}

juce::File FuzzEnvironment::writeInput (const uint8_t* data, size_t size, const juce::String& fileName)
{
    initialise();
    const auto file = thud::test::TestEnvironment::getHome().getChildFile ("fuzz").getChildFile (fileName);
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data, size);
    return file;
}
}
