#include "processor/Thud2AudioProcessor.h"
#include "presets/PluginPresetManager.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <thread>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

using thud::test::TestEnvironment;

namespace
{
/** Factory presets in the test data folder, each with its own output gain:
    Analog/default (-1), Analog/P2 (-2), Bass/P3 (-3), and names that differ from
    others only in case: Bass/p3 (-4), bass/P5 (-5). */
class Thud2AudioProcessorPresetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Thud2AudioProcessor writer;
        factory = writer.getPresetManager().getFactoryFolder();
        factory.deleteRecursively();

        for (const auto& [path, gain] : { std::pair { "Analog/default.preset", -1.0f },
                                          std::pair { "Analog/P2.preset", -2.0f },
                                          std::pair { "Bass/P3.preset", -3.0f },
                                          std::pair { "Bass/p3.preset", -4.0f },
                                          std::pair { "bass/P5.preset", -5.0f } })
        {
            const auto file = factory.getChildFile (path);
            file.getParentDirectory().createDirectory();
            setGain (writer, gain);
            // The manager tells its listeners where it saves: on the message thread.
            bool saved = false;
            TestEnvironment::runOnMessageThread ([&] { saved = writer.getPresetManager().savePreset (file); });
            ASSERT_TRUE (saved);
        }

        ASSERT_EQ (factory.getChildFile ("Bass").getNumberOfChildFiles (juce::File::findFiles), 2)
            << "the test folder's file system ignores case";
    }

    void TearDown() override
    {
        factory.deleteRecursively();
    }

    static void setGain (Thud2AudioProcessor& p, float dB)
    {
        auto* gain = p.getProductParameters().outGain;
        gain->setValueNotifyingHost (gain->convertTo0to1 (dB));
    }

    static float gainOf (const Thud2AudioProcessor& p)
    {
        return p.getProductParameters().outGain->getRealValue();
    }

    juce::File factory;
};
}

TEST_F (Thud2AudioProcessorPresetsTest, TheEntryPointLoadsTheDefaultPresetAndTheStepsWalkTheFactoryPresets)
{
    std::unique_ptr<Thud2AudioProcessor> processor;

    TestEnvironment::runOnMessageThread ([&] {
        processor.reset (dynamic_cast<Thud2AudioProcessor*> (createPluginFilter()));
    });

    ASSERT_NE (processor, nullptr);
    auto& manager = processor->getPresetManager();
    EXPECT_EQ (manager.getCurrentPresetFile(), factory.getChildFile ("Analog/default.preset"));
    EXPECT_FLOAT_EQ (gainOf (*processor), -1.0f);

    struct Step
    {
        bool forward;
        const char* expected;
        float gain;
    };

    // Names that differ only in case are other files on this file system: upper case first.
    const Step steps[] = {
        { true, "Analog/P2.preset", -2.0f },
        { true, "Bass/P3.preset", -3.0f },
        { true, "Bass/p3.preset", -4.0f },
        { true, "bass/P5.preset", -5.0f },
        { true, "Analog/default.preset", -1.0f },   // after the last category, the first
        { false, "bass/P5.preset", -5.0f },
        { false, "Bass/p3.preset", -4.0f },
        { false, "Bass/P3.preset", -3.0f },
        { false, "Analog/P2.preset", -2.0f },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.expected);

        TestEnvironment::runOnMessageThread ([&] {
            if (step.forward)
                processor->stepToNextPreset();
            else
                processor->stepToPreviousPreset();
        });

        // At once, or as soon as the lists have scanned the folders (just after the start):
        // a step found by the scan loads on the manager's thread.
        EXPECT_TRUE (TestEnvironment::waitUntil ([&] {
            return ! processor->getPresetsContentsLists().isStillLoading() && manager.isIdle();
        }));
        EXPECT_EQ (manager.getCurrentPresetFile().getFullPathName(), factory.getChildFile (step.expected).getFullPathName());
        EXPECT_FLOAT_EQ (gainOf (*processor), step.gain);
    }

    TestEnvironment::runOnMessageThread ([&] { processor.reset(); });
}

TEST_F (Thud2AudioProcessorPresetsTest, ASessionRestoredRightAfterConstructionOffTheMessageThreadIsKept)
{
    juce::MemoryBlock session;

    {
        Thud2AudioProcessor original;
        setGain (original, -30.0f);
        original.getStateInformation (session);
    }

    // As a host that builds the plug-in on a worker thread (VST3 and LV2 on Linux) does,
    // with the message thread busy meanwhile: the default preset is in place when its load
    // returns, nothing is left to land later, and the session restored next stays.
    std::unique_ptr<Thud2AudioProcessor> processor;
    juce::WaitableEvent entered, release, left;
    juce::MessageManager::callAsync ([&] { entered.signal(); release.wait (-1); left.signal(); });
    entered.wait (-1);

    {
        const juce::ScopeGuard unblock { [&] { release.signal(); left.wait (-1); } };

        processor = std::make_unique<Thud2AudioProcessor>();
        processor->loadDefaultPreset();
        EXPECT_FLOAT_EQ (gainOf (*processor), -1.0f);
        EXPECT_EQ (processor->getPresetManager().getCurrentPresetFile(), factory.getChildFile ("Analog/default.preset"));
        EXPECT_FALSE (processor->getPresetManager().hasPendingLoad());

        processor->setStateInformation (session.getData(), (int) session.getSize());
    }

    // Nothing is left to land late: the manager's thread is done, and so is the queue.
    EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return processor->getPresetManager().isIdle(); }));
    TestEnvironment::flushMessageThread();
    EXPECT_FLOAT_EQ (gainOf (*processor), -30.0f);
    EXPECT_EQ (processor->getPresetManager().getCurrentPresetFile(), juce::File());
}

TEST_F (Thud2AudioProcessorPresetsTest, WithoutTheFactoryDefaultPresetNothingIsLoaded)
{
    factory.getChildFile ("Analog/default.preset").deleteFile();
    Thud2AudioProcessor processor;

    TestEnvironment::runOnMessageThread ([&] { processor.loadDefaultPreset(); });

    EXPECT_EQ (processor.getPresetManager().getCurrentPresetFile(), factory.getChildFile ("Analog/default.preset"));
    EXPECT_FLOAT_EQ (gainOf (processor), processor.getProductParameters().outGain->convertFrom0to1 (processor.getProductParameters().outGain->getDefaultValue()));
}

TEST_F (Thud2AudioProcessorPresetsTest, EveryContentKindHasItsLists)
{
    const juce::String recent = "/tmp/one\n/tmp/two";
    {
        Thud2AudioProcessor settingsWriter;
        settingsWriter.getGlobalProperties().setValue ("lastLoadedClicksFolders", recent);
    }

    Thud2AudioProcessor processor;
    const auto data = processor.getDataFolder();

    struct Kind
    {
        ThudPresetsBrowserContentsLists& lists;
        const char* wildcard;
        juce::File factoryFolder;
    };
    const Kind kinds[] = {
        { processor.getPresetsContentsLists(), "*.preset", data.getChildFile ("presets/Factory") },
        { processor.getClicksContentsLists (0), "*.wav;*.aif;*.wave;*.aiff", data.getChildFile ("Clicks/Factory") },
        { processor.getClicksContentsLists (1), "*.wav;*.aif;*.wave;*.aiff", data.getChildFile ("Clicks/Factory") },
        { processor.getClicksContentsLists (2), "*.wav;*.aif;*.wave;*.aiff", data.getChildFile ("Clicks/Factory") },
        { processor.getSubsContentsLists(), "*.subs", data.getChildFile ("Subs/Factory") },
        { processor.getCurvesContentsLists(), "*.curve", data.getChildFile ("Curves/Factory") },
        { processor.getEqsContentsLists(), "*.eq", data.getChildFile ("EQs/Factory") },
    };

    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.factoryFolder.getFullPathName());
        EXPECT_EQ (kind.lists.getWildcard(), kind.wildcard);
        EXPECT_EQ (kind.lists.getFactoryFolder(), kind.factoryFolder);
    }

    for (int layer = 0; layer < 3; ++layer)
    {
        const auto& folders = processor.getClicksContentsLists (layer).getRecentFiles();
        ASSERT_EQ (folders.getNumFiles(), 2);
        EXPECT_EQ (folders.getFile (0), juce::File ("/tmp/one"));
    }

    processor.getGlobalProperties().removeValue ("lastLoadedClicksFolders");
}

TEST_F (Thud2AudioProcessorPresetsTest, StateReadAndWrittenOffTheMessageThreadWhileItStepsPresets)
{
    // As an LV2 host does: built, restored, saved and destroyed on a worker thread
    // (this one), while the message thread steps through the presets (a learned
    // "nextPreset" does so there) and a MIDI-learned step is flagged by the audio thread.
    auto processor = std::make_unique<Thud2AudioProcessor>();
    processor->loadDefaultPreset();
    processor->prepareToPlay (48000.0, 64);
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return gainOf (*processor) == -1.0f; }));   // the default preset
    setGain (*processor, -7.0f);

    juce::MemoryBlock session;
    processor->getStateInformation (session);

    std::atomic<bool> stepping { true };
    std::atomic<int> steps { 0 };
    juce::WaitableEvent stopped;

    std::function<void()> step = [&] {
        if (! stepping.load())
        {
            stopped.signal();
            return;
        }

        processor->stepToNextPreset();
        ++steps;
        juce::MessageManager::callAsync (step);
    };

    juce::MessageManager::callAsync (step);

    for (int i = 0; i < 24; ++i)
    {
        juce::MemoryBlock saved;
        processor->getStateInformation (saved);
        EXPECT_GT (saved.getSize(), 0u);
        processor->setStateInformation (session.getData(), (int) session.getSize());
    }

    EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return steps.load() > 0; }));
    stepping = false;
    stopped.wait (-1);

    // The session restored last holds, whatever the steps did before it.
    processor->setStateInformation (session.getData(), (int) session.getSize());
    EXPECT_FLOAT_EQ (gainOf (*processor), -7.0f);

    // Destroyed on this thread with a step still flagged for the message thread.
    processor->getMidiLearn().assignController ("nextPreset", 5);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 5, 127), 0);
    processor->processBlock (buffer, midi);
    processor.reset();
    TestEnvironment::flushMessageThread();
}
