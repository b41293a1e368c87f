/*
 * Tests for MIDI learn in the processor: binding controllers to targets, driving parameters and
 * preset actions from the audio path, and keeping the map in the global settings file. Instance
 * builds and deletes the processor on the message thread and pushes MIDI through processBlock,
 * then keeps feeding empty blocks until the learn queue is empty and flushes the message thread so
 * asynchronous saves land. The helpers below render a map as naturally sorted "ccN=a;b"
 * attributes, so live maps, stored maps and exported files compare as plain strings. The fixture
 * deletes the settings file before each test, so every first instance starts from nothing stored.
 */
#include <gtest/gtest.h>

#include "presets/PluginPresetManager.h"
#include "processor/GlobalSettings.h"
#include "parameters/MidiControllableAction.h"
#include "processor/Thud2AudioProcessor.h"
#include "processor/ThudMidiLearn.h"
#include "support/TestEnvironment.h"

#include <atomic>
#include <map>
#include <optional>
#include <thread>

using thud::test::TestEnvironment;
using thud::test::onMessageThread;

namespace
{

/** A plug-in instance created and deleted on the message thread, as hosts do. */
struct Instance
{
    Instance()
    {
        onMessageThread ([this] { processor = std::make_unique<Thud2AudioProcessor>(); });
    }
    ~Instance() { destroy(); }

    // Also called by the destructor; resetting an already empty unique_ptr does nothing, so
    // calling destroy() early and then letting the Instance go out of scope is harmless.
    void destroy()
    {
        onMessageThread ([this] { processor.reset(); });
    }

    // Valid only while the processor exists, that is, before destroy().
    ThudMidiLearn& learn() { return processor->getMidiLearn(); }

    /** One audio block carrying these MIDI events, and more empty ones while the map
        keeps messages for later (the message thread held it); then the message thread
        works off what the blocks left for it (the map's save). */
    void process (const juce::MidiBuffer& midi)
    {
        juce::AudioBuffer<float> buffer (2, 64);
        // processBlock takes a non-const MidiBuffer, so it gets a copy and the caller's buffer
        // stays as it was.
        juce::MidiBuffer copy (midi);
        processor->processBlock (buffer, copy);

        // While controllers are still queued (the map was busy when the block ran), one more empty
        // block goes through processBlock so the audio path can drain the queue; the wait ends
        // once the queue count is zero.
        EXPECT_TRUE (TestEnvironment::waitUntil ([&] {
            if (learn().getNumQueuedControllers() == 0)
                return true;
            juce::MidiBuffer none;
            processor->processBlock (buffer, none);
            return false;
        }));

        // Lets message-thread work left by the blocks, such as the map's save, run before the
        // caller inspects the stored map.
        TestEnvironment::flushMessageThread();
    }

    void controller (int number, int value, int channel = 1)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, number, value), 0);
        process (midi);
    }

    /** Learns through the audio path: the next controller message binds the target. */
    void learnController (const juce::String& target, int number, int channel = 1)
    {
        ASSERT_TRUE (learn().startLearning (target));
        // Value 0 is sent; the first test checks that the learning message itself does not change
        // the target's value.
        controller (number, 0, channel);
    }

    // Looks the parameter up by ID and returns its normalised value. If the ID is missing, a
    // failure is recorded and -1 is returned, which no normalised value equals, so later
    // comparisons fail as well.
    float value (const juce::String& identifier) const
    {
        for (auto* p : processor->getParameters())
            if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
                if (withId->getParameterID() == identifier)
                    return p->getValue();

        ADD_FAILURE() << "no parameter " << identifier;
        return -1.0f;
    }

    std::unique_ptr<Thud2AudioProcessor> processor;
};

/** The attributes of an element as one line, by controller number: cc7=a;b cc30=c */
juce::String attributesOf (const juce::XmlElement& element)
{
    juce::StringArray parts;

    for (int i = 0; i < element.getNumAttributes(); ++i)
        parts.add (element.getAttributeName (i) + "=" + element.getAttributeValue (i));

    // A natural sort orders by controller number: "cc7" comes before "cc30", and "cc0" before
    // "cc127".
    parts.sortNatural();
    return parts.joinIntoString (" ");
}

// Builds a hand-made map element, used to feed loadFromXml or the settings file with chosen
// attributes.
juce::XmlElement makeMap (const juce::String& tag, std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    juce::XmlElement element (tag);

    for (const auto& [name, value] : attributes)
        element.setAttribute (name, value);

    return element;
}

juce::String mapOf (ThudMidiLearn& learn)
{
    // Only the attributes are compared, so the tag of this throwaway element does not matter.
    juce::XmlElement element ("map");
    learn.writeToXml (element);
    return attributesOf (element);
}

juce::String storedMap (Instance& instance)
{
    juce::String result;
    // Returns an empty string when no "midiMap" XML is stored; otherwise the result starts with
    // the root tag, so the stored tag is checked as well.
    onMessageThread ([&] {
        if (const auto xml = instance.processor->getGlobalProperties().getXmlValue ("midiMap"))
            result = xml->getTagName() + ": " + attributesOf (*xml);
    });
    return result;
}

MidiControllableAction& actionOf (Instance& instance, const juce::String& name)
{
    // Used to replace the callback of the preset actions, such as nextPreset, with a counter.
    auto* action = dynamic_cast<MidiControllableAction*> (instance.learn().findControllable (name));
    jassert (action != nullptr);
    return *action;
}

juce::File writeFile (const juce::String& name, const juce::String& content)
{
    const auto file = TestEnvironment::getHome().getChildFile (name);
    // Overwrites any earlier file with the same name, so the import cases can reuse one file name.
    file.replaceWithText (content);
    return file;
}

struct ProcessorListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        // Notifications can arrive from the thread that runs processBlock, so the map is guarded;
        // only the latest value for each index is kept.
        const juce::ScopedLock sl (lock);
        changes[index] = value;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::CriticalSection lock;
    std::map<int, float> changes;
};

int hostIndexOf (Thud2AudioProcessor& processor, const juce::String& identifier)
{
    for (auto* p : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (withId->getParameterID() == identifier)
                return p->getParameterIndex();

    // -1 when no parameter has this ID.
    return -1;
}
}

class ThudMidiLearnTest : public ::testing::Test
{
protected:
    // No instance is alive between tests, so the next one reads the file afresh.
    void SetUp() override { PluginProcessor::GlobalSettings::getSettingsFile().deleteFile(); }
};

//==============================================================================
TEST_F (ThudMidiLearnTest, LearningAgainMovesTheTargetToTheNewController)
{
    Instance a;
    const auto before = a.value ("subGain");

    // Only control changes complete a learn: a note with the same first data byte does not.
    juce::MidiBuffer midi;
    ASSERT_TRUE (a.learn().startLearning ("subGain"));
    // A note-on with key 20 has the same first data byte as controller 20, but it must not
    // complete the learn.
    midi.addEvent (juce::MidiMessage::noteOn (1, 20, (juce::uint8) 100), 0);
    a.process (midi);
    // -1 means that no controller is bound to the target.
    EXPECT_EQ (a.learn().getControllerForTarget ("subGain"), -1);

    a.controller (20, 127);
    EXPECT_EQ (a.learn().getControllerForTarget ("subGain"), 20);
    EXPECT_EQ (a.value ("subGain"), before) << "the learning message sets no value";

    // Learning subGain again on cc30 takes it away from cc20, so the map holds only the new
    // binding.
    a.learnController ("subGain", 30);
    EXPECT_EQ (a.learn().getControllerForTarget ("subGain"), 30);
    EXPECT_EQ (mapOf (a.learn()), "cc30=subGain");

    // A binding from a stored or imported map moves as well.
    a.learn().loadFromXml (makeMap ("PluginMidiMap", { { "cc5", "outGain" } }));
    // The cc5 binding came from loadFromXml, not from learning, and it moves just the same.
    a.learnController ("outGain", 6);
    EXPECT_EQ (mapOf (a.learn()), "cc6=outGain cc30=subGain");
}

TEST_F (ThudMidiLearnTest, ControllerOnAnyChannelDrivesEveryBoundTargetAndTellsTheHost)
{
    // The bindings are learned on channels 3 and 16, while the driving message comes on 1, 10 or
    // 16, so a binding does not depend on the channel.
    for (const auto channel : { 1, 10, 16 })
    {
        SCOPED_TRACE (channel);
        Instance a;
        ProcessorListener host;
        a.processor->addListener (&host);

        a.learnController ("subGain", 7, 3);
        a.learnController ("outGain", 7, 16);
        // Two targets on one controller share a single attribute, joined by ';'.
        EXPECT_EQ (mapOf (a.learn()), "cc7=subGain;outGain");

        // Value 127 is normalised to 127/127 = 1.0.
        a.controller (7, 127, channel);

        EXPECT_EQ (a.value ("subGain"), 1.0f);
        EXPECT_EQ (a.value ("outGain"), 1.0f);
        {
            const juce::ScopedLock sl (host.lock);
            EXPECT_EQ (host.changes[hostIndexOf (*a.processor, "subGain")], 1.0f);
            EXPECT_EQ (host.changes[hostIndexOf (*a.processor, "outGain")], 1.0f);
        }

        // A block without samples still carries its controllers.
        juce::AudioBuffer<float> empty (2, 0);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, 7, 0), 0);
        // A buffer with zero samples; value 0 must still reach subGain as 0.0.
        a.processor->processBlock (empty, midi);
        EXPECT_EQ (a.value ("subGain"), 0.0f);
        // host is declared after a and is destroyed first, so it is unregistered before it goes.
        a.processor->removeListener (&host);
    }
}

TEST_F (ThudMidiLearnTest, OtherMessagesAndTheBufferAreLeftAlone)
{
    Instance a;
    a.learnController ("subGain", 64);
    const auto before = a.value ("subGain");

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 127), 0);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 1);
    midi.addEvent (juce::MidiMessage::aftertouchChange (1, 64, 127), 2);
    // Of these four events on key or controller 64, only the control change may drive subGain.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 3);

    auto copy = midi;
    a.learn().processMidi (copy);

    // processMidi leaves every event in the buffer.
    EXPECT_EQ (copy.getNumEvents(), 4);
    EXPECT_EQ (a.value ("subGain"), 1.0f);

    copy.clear();
    // A note-on with velocity 0 must not set the bound controller's target either.
    copy.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 0), 0);
    a.learn().processMidi (copy);
    EXPECT_EQ (a.value ("subGain"), 1.0f);
    // Shows that the 1.0 seen above came from the control change.
    EXPECT_NE (before, 1.0f);
}

TEST_F (ThudMidiLearnTest, ControllerMessagesWaitOutABusyMapInsteadOfBeingLost)
{
    struct Recorder : MidiControllable
    {
        // Keeps every value it receives in arrival order, so both lost and duplicated messages
        // show up.
        void setMidiValue (float value) override { values.push_back (value); }
        juce::String getControllableName() const override { return "recorder"; }
        std::vector<float> values;
    };

    Instance a;
    Recorder recorder;
    a.learn().addControllable (&recorder);
    a.learnController ("recorder", 1);

    // Another thread keeps taking the map's lock while the blocks run.
    std::atomic<bool> started { false }, stop { false };
    // getControllerForTarget takes the map's lock, so blocks running meanwhile may find the map
    // busy and have to queue their messages.
    std::thread reader ([&] {
        while (! stop)
        {
            a.learn().getControllerForTarget ("recorder");
            started = true;
        }
    });

    // Blocks start only once the reader has taken the lock at least once.
    while (! started)
        std::this_thread::yield();

    // Fewer messages than the queue holds, so none may be lost however the lock falls.
    constexpr int numBlocks = 500;
    juce::AudioBuffer<float> buffer (2, 16);
    juce::MidiBuffer midi;

    for (int block = 0; block < numBlocks; ++block)
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, block % 128), 0);
        a.processor->processBlock (buffer, midi);
    }

    stop = true;
    reader.join();
    midi.clear();
    // A last empty block lets the audio path deliver whatever the busy map left queued.
    a.processor->processBlock (buffer, midi);

    ASSERT_EQ ((int) recorder.values.size(), numBlocks);

    for (int block = 0; block < numBlocks; ++block)
        ASSERT_EQ (recorder.values[(size_t) block], (float) (block % 128) / 127.0f) << block;

    // recorder was declared after a and would be destroyed first; destroying the processor here
    // means the map never outlives the controllable it holds.
    a.destroy();
}

TEST_F (ThudMidiLearnTest, MapSurvivesSaveAndReloadThroughTheSettingsFile)
{
    {
        Instance a;
        a.learnController ("subGain", 127);
        a.learnController ("nextPreset", 0);
        a.learnController ("outGain", 127);
        // Lets the asynchronous save write the map before it is read back.
        TestEnvironment::flushMessageThread();
        EXPECT_EQ (storedMap (a), "PluginMidiMap: cc0=nextPreset cc127=subGain;outGain");
    }

    // The map must be on disk after the instance is gone, not only in memory.
    ASSERT_TRUE (PluginProcessor::GlobalSettings::getSettingsFile().loadFileAsString().contains ("cc127"));

    Instance reloaded;
    EXPECT_EQ (mapOf (reloaded.learn()), "cc0=nextPreset cc127=subGain;outGain");

    // The reloaded binding drives the parameter, not just the map's text.
    reloaded.controller (127, 127);
    EXPECT_EQ (reloaded.value ("subGain"), 1.0f);
}

TEST_F (ThudMidiLearnTest, ChangesPendingAtDestructionAreWritten)
{
    {
        Instance a;
        // Everything runs in a single message-thread call, so a save queued by the learns cannot
        // run before the processor is deleted; the destructor has to write what is pending.
        onMessageThread ([&] {
            // Learn, remove and learn again, and go before the asynchronous save can run.
            a.learn().startLearning ("subPan");
            a.controller (11, 5);
            // Removing subPan drops the cc11 binding, so only cc12 may reach the file.
            a.learn().removeTarget ("subPan");
            a.learn().startLearning ("outGain");
            a.controller (12, 5);
            a.processor.reset();
        });
    }

    Instance reloaded;
    EXPECT_EQ (mapOf (reloaded.learn()), "cc12=outGain");
}

TEST_F (ThudMidiLearnTest, TwoInstancesKeepEachOthersBindings)
{
    {
        // Both instances share one settings file; each save has to keep the other instance's
        // bindings.
        Instance a, b;
        a.learnController ("subGain", 20);
        TestEnvironment::flushMessageThread();
        b.learnController ("outGain", 30);
        TestEnvironment::flushMessageThread();
        a.learnController ("subPan", 40);
        // subPan moves from cc40 to cc41, so cc40 must not appear in the reloaded map.
        a.learnController ("subPan", 41);

        b.destroy();
        a.destroy();
    }

    Instance reloaded;
    EXPECT_EQ (mapOf (reloaded.learn()), "cc20=subGain cc30=outGain cc41=subPan");
}

TEST_F (ThudMidiLearnTest, RemoveTargetUnbindsItFromEveryController)
{
    Instance a;
    // subGain is on both cc5 and cc6; here the lookup reports 5.
    a.learn().loadFromXml (makeMap ("PluginMidiMap", { { "cc5", "subGain" }, { "cc6", "subGain;outGain" } }));
    EXPECT_EQ (a.learn().getControllerForTarget ("subGain"), 5);
    // Loading a map must not write it to the settings.
    EXPECT_EQ (storedMap (a), "") << "loading saves nothing";

    onMessageThread ([&] { a.learn().removeTarget ("subGain"); });
    TestEnvironment::flushMessageThread();

    EXPECT_EQ (a.learn().getControllerForTarget ("subGain"), -1);
    // cc5 loses its only target and disappears; cc6 keeps outGain.
    EXPECT_EQ (mapOf (a.learn()), "cc6=outGain");
    EXPECT_EQ (storedMap (a), "PluginMidiMap: cc6=outGain");
}

TEST_F (ThudMidiLearnTest, ExportThenImportRoundTripsAndImportIsSavedAtOnce)
{
    const auto file = TestEnvironment::getHome().getChildFile ("map.xml");

    {
        Instance a;
        a.learnController ("subGain", 3);
        a.learnController ("outGain", 3);
        a.learnController ("previousPreset", 127);
        a.learnController ("subPan", 9);
        // subPan is removed before the export, so the exported map does not contain it.
        onMessageThread ([&] { a.learn().removeTarget ("subPan"); });
        ASSERT_TRUE (a.learn().exportToFile (file));
    }

    const auto exported = juce::parseXML (file);
    ASSERT_NE (exported, nullptr);
    // The export's root tag differs from the stored PluginMidiMap; the import cases check that
    // only this tag is accepted.
    EXPECT_EQ (exported->getTagName(), "ThudMidiMap");
    EXPECT_EQ (attributesOf (*exported), "cc3=subGain;outGain cc127=previousPreset");

    // Starts b without a stored map, so its map holds only what it learns below.
    PluginProcessor::GlobalSettings::getSettingsFile().deleteFile();
    Instance b;
    b.learnController ("subPan", 3);   // replaced by the file's controller 3
    b.learnController ("gate", 50);    // not in the file: kept

    auto imported = false;
    // The stored map is read in the same message-thread call as the import, which shows the import
    // is saved at once rather than later.
    onMessageThread ([&] {
        imported = b.learn().importFromFile (file);
        EXPECT_EQ (storedMap (b), "PluginMidiMap: cc3=subGain;outGain cc50=gate cc127=previousPreset");
    });

    EXPECT_TRUE (imported);
    EXPECT_EQ (mapOf (b.learn()), "cc3=subGain;outGain cc50=gate cc127=previousPreset");
}

TEST_F (ThudMidiLearnTest, ImportSkipsWhatIsNotAControllerOrATarget)
{
    // content is written to the file; accepted is what importFromFile must return, and expected is
    // the map afterwards.
    struct Case
    {
        const char* name;
        juce::String content;
        bool accepted;
        const char* expected;
    };
    // Only lowercase "cc" followed by a number from 0 to 127 is a controller. Unknown targets and
    // repeated or empty entries are dropped; an attribute left with no known target, and an empty
    // one such as cc50="", leaves the existing gate binding alone. A rejected file changes
    // nothing.
    const Case cases[] = {
        { "malformed controllers",
          R"(<ThudMidiMap x="subGain" cc200="subGain" cc-1="subGain" foo="subGain" cc="subGain" cc1x="subGain" CC2="subGain" cc4="outGain"/>)",
          true, "cc4=outGain cc50=gate" },
        { "unknown and repeated targets",
          R"(<ThudMidiMap cc4="nope;outGain;;outGain;subPan" cc5="nope" cc50=""/>)",
          true, "cc4=outGain;subPan cc50=gate" },
        { "settings root", R"(<PluginMidiMap cc4="outGain"/>)", false, "cc50=gate" },
        { "not XML", "cc4=outGain", false, "cc50=gate" },
        { "empty file", "", false, "cc50=gate" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from an empty stored map, with only gate learned.
        PluginProcessor::GlobalSettings::getSettingsFile().deleteFile();
        Instance a;
        a.learnController ("gate", 50);

        auto imported = false;
        onMessageThread ([&] { imported = a.learn().importFromFile (writeFile ("import.xml", c.content)); });

        EXPECT_EQ (imported, c.accepted);
        EXPECT_EQ (mapOf (a.learn()), c.expected);
    }

    Instance a;
    // A missing file is rejected.
    EXPECT_FALSE (a.learn().importFromFile (TestEnvironment::getHome().getChildFile ("missing.xml")));
}

TEST_F (ThudMidiLearnTest, StoredMapIsReadWithTheSameRules)
{
    PluginProcessor::GlobalSettings::getSettingsFile().deleteFile();
    {
        Instance a;
        onMessageThread ([&] {
            // A value that does not parse as XML is stored.
            a.processor->getGlobalProperties().setValue ("midiMap", "not xml at all");
        });
    }
    {
        Instance empty;
        // An unreadable stored value loads as an empty map.
        EXPECT_EQ (mapOf (empty.learn()), "");

        onMessageThread ([&] {
            const auto stored = makeMap ("PluginMidiMap", { { "foo", "subGain" }, { "cc9", "subGain;nope" } });
            empty.processor->getGlobalProperties().setValue ("midiMap", &stored);
        });
    }

    Instance reloaded;
    // The stored map goes through the same filtering as an import: foo and the unknown target are
    // dropped.
    EXPECT_EQ (mapOf (reloaded.learn()), "cc9=subGain");
}

TEST_F (ThudMidiLearnTest, PresetActionsStepThroughTheFactoryPresetsAboveValue63)
{
    Instance a;
    auto& manager = a.processor->getPresetManager();
    const auto factory = manager.getFactoryFolder();
    const auto first = factory.getChildFile ("MidiLearn/A.preset");
    const auto second = factory.getChildFile ("MidiLearn/B.preset");
    // Clears the folder first, so the MidiLearn category holds exactly these two presets.
    factory.deleteRecursively();
    first.getParentDirectory().createDirectory();

    onMessageThread ([&] {
        ASSERT_TRUE (manager.savePreset (first));
        ASSERT_TRUE (manager.savePreset (second));
        manager.loadPreset (first);
    });
    ASSERT_EQ (manager.getCurrentPresetFile(), first);

    // The lists take in the new category in the background, as they do when a user adds one.
    auto& lists = a.processor->getPresetsContentsLists();
    // Waits until the lists report second as the file after first, since stepping moves through
    // them.
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] {
        return onMessageThread ([&] { return lists.getAdjacentFile (first, 1); }) == std::optional<juce::File> (second);
    }));

    a.learnController ("nextPreset", 40);
    a.learnController ("previousPreset", 41);

    struct Case
    {
        int controller, value;
        juce::File expected;
    };
    // Starting at first: 63 does not step and 64 does. Traced: cc40=63 stays on first, cc40=64
    // goes to second, cc41=63 stays on second, cc41=64 goes back to first, and cc40=127 goes to
    // second.
    const Case cases[] = { { 40, 63, first }, { 40, 64, second }, { 41, 63, second }, { 41, 64, first }, { 40, 127, second } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("cc" + juce::String (c.controller) + " = " + juce::String (c.value));
        a.controller (c.controller, c.value);
        // The step itself runs on the message thread, so it is flushed before the current preset
        // is checked.
        TestEnvironment::flushMessageThread();
        EXPECT_EQ (manager.getCurrentPresetFile(), c.expected);
    }

    a.destroy();
    factory.deleteRecursively();
}

TEST_F (ThudMidiLearnTest, DeletingTheProcessorDropsAPendingStep)
{
    Instance a;
    auto* processor = a.processor.get();
    std::atomic<int> steps { 0 };
    onMessageThread ([&] {
        // Reads the processor, as the real step does.
        actionOf (a, "nextPreset").setCallback ([&steps, processor] { steps += processor->getParameters().size(); });
    });
    a.learnController ("nextPreset", 40);

    onMessageThread ([&] {
        // The block's request is still waiting for the message thread when the processor goes.
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 40, 127), 0);
        // The block queues the step request and the processor is deleted in the same
        // message-thread call, so the request cannot run first.
        a.processor->processBlock (buffer, midi);
        a.processor.reset();
    });
    TestEnvironment::flushMessageThread();

    // Zero means the pending step was dropped along with the processor.
    EXPECT_EQ (steps.load(), 0);
}

TEST_F (ThudMidiLearnTest, LearningWhileControllersStream)
{
    Instance a;
    auto& learn = a.learn();
    std::atomic<bool> stop { false };
    std::atomic<int> steps { 0 };
    onMessageThread ([&] { actionOf (a, "nextPreset").setCallback ([&] { ++steps; }); });

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 32);
        juce::MidiBuffer midi;

        for (int block = 0; ! stop; ++block)
        {
            midi.clear();

            for (int i = 0; i < 8; ++i)
                midi.addEvent (juce::MidiMessage::controllerEvent (1 + (block + i) % 16, (block * 8 + i) % 128, (block * 31 + i) % 128), i);

            a.processor->processBlock (buffer, midi);
        }
    });

    const juce::StringArray targets { "subGain", "outGain", "nextPreset", "subPan" };

    for (int round = 0; round < 200; ++round)
    {
        const auto& target = targets[round % targets.size()];
        onMessageThread ([&] { EXPECT_TRUE (learn.startLearning (target)); });
        // Waits until whatever controller arrives next has bound the target.
        ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return learn.getControllerForTarget (target) >= 0; }));

        // Every third round removes the target again, so saves from learning and removal
        // interleave with the stream.
        if (round % 3 == 0)
            onMessageThread ([&] { learn.removeTarget (target); });
    }

    stop = true;
    audio.join();
    TestEnvironment::flushMessageThread();

    // Whatever the timing, the stored map and the live one agree.
    juce::XmlElement live ("PluginMidiMap");
    learn.writeToXml (live);
    EXPECT_EQ (storedMap (a), "PluginMidiMap: " + attributesOf (live));
}
