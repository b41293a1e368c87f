#include <gtest/gtest.h>

#include "files/DataFolders.h"
#include "files/FileLock.h"
#include "files/SharedPropertiesFile.h"
#include "processor/GlobalSettings.h"
#include "processor/Thud2AudioProcessor.h"
#include "processor/ThudMidiLearn.h"
#include "support/ChildTestProcess.h"
#include "support/TestEnvironment.h"
#include "ProductIdentity.h"

#include <csignal>
#include <unistd.h>

using thud::test::ChildTestProcess;
using thud::test::ProcessSignal;
using thud::test::TestEnvironment;

namespace
{
juce::String readSettingFromDisk (const juce::String& key)
{
    const auto xml = juce::XmlDocument::parse (PluginProcessor::GlobalSettings::getSettingsFile());

    if (xml == nullptr)
        return {};

    for (auto* value : xml->getChildIterator())
        if (value->getStringAttribute ("name").equalsIgnoreCase (key))
            return value->getStringAttribute ("val");

    return {};
}

/** The values the settings file holds now, as one line: key=value, sorted, keys in lower case. */
juce::String valuesOnDisk()
{
    SharedPropertiesFile file (PluginProcessor::GlobalSettings::getSettingsFile());
    const auto values = file.readNow (0);
    juce::StringArray lines;

    for (int i = 0; i < values.size(); ++i)
        lines.add (values.getAllKeys()[i].toLowerCase() + "=" + values.getAllValues()[i]);

    lines.sort (false);
    return lines.joinIntoString (" ");
}

juce::String valuesOf (juce::PropertiesFile& properties)
{
    const juce::ScopedLock sl (properties.getLock());
    juce::StringArray lines;
    const auto& values = properties.getAllProperties();

    for (int i = 0; i < values.size(); ++i)
        lines.add (values.getAllKeys()[i].toLowerCase() + "=" + values.getAllValues()[i]);

    lines.sort (false);
    return lines.joinIntoString (" ");
}

void writeSettingsFile (std::initializer_list<std::pair<const char*, const char*>> values)
{
    juce::XmlElement document ("PROPERTIES");

    for (const auto& [key, value] : values)
    {
        auto* e = document.createNewChildElement ("VALUE");
        e->setAttribute ("name", key);
        e->setAttribute ("val", value);
    }

    const auto file = PluginProcessor::GlobalSettings::getSettingsFile();
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (document.writeTo (file));
}

juce::File lockFileOfSettings()
{
    const auto file = PluginProcessor::GlobalSettings::getSettingsFile();
    return file.getSiblingFile (file.getFileName() + ".lock");
}
}

TEST (GlobalSettings, FoldersFollowTheXdgVariables)
{
    const auto home = TestEnvironment::getHome();
    EXPECT_EQ (DataFolders::getCommonAppDataDirectory(), home.getChildFile (".local/share"));
    EXPECT_EQ (DataFolders::getUserAppDataDirectory(), home.getChildFile (".config"));
    EXPECT_EQ (PluginProcessor::GlobalSettings::getSettingsFile(),
               home.getChildFile (".config").getChildFile (ProductIdentity::maker).getChildFile (ProductIdentity::name).getChildFile (juce::String (ProductIdentity::name) + ".settings"));
}

TEST (GlobalSettings, ProcessorCreatesOnlyTheDataFolder)
{
    const auto data = TestEnvironment::getHome().getChildFile (".local/share").getChildFile (ProductIdentity::maker).getChildFile (ProductIdentity::name);
    data.getParentDirectory().deleteRecursively();

    Thud2AudioProcessor processor;
    EXPECT_TRUE (data.isDirectory());
    EXPECT_EQ (processor.getDataFolder(), data);

    for (auto& folder : { processor.getClicksFolder(), processor.getCurvesFolder(), processor.getEqsFolder(),
                          processor.getSubsFolder(), processor.getGuiFolder() })
    {
        EXPECT_EQ (folder.getParentDirectory(), data);
        EXPECT_FALSE (folder.exists()) << folder.getFullPathName();
    }

    EXPECT_EQ (processor.getClicksFolder().getFileName(), "Clicks");
    EXPECT_EQ (processor.getGuiFolder().getFileName(), "GUI");
}

TEST (GlobalSettings, SharedBetweenInstancesAndWrittenOnLastRelease)
{
    PluginProcessor::GlobalSettings::getSettingsFile().deleteFile();

    auto first = std::make_unique<Thud2AudioProcessor>();
    auto second = std::make_unique<Thud2AudioProcessor>();
    EXPECT_EQ (&first->getGlobalSettings(), &second->getGlobalSettings());

    first->getGlobalProperties().setValue ("Layout", "Night");
    EXPECT_EQ (second->getGlobalProperties().getValue ("layout"), "Night");   // keys ignore case

    first.reset();
    EXPECT_EQ (second->getGlobalProperties().getValue ("LAYOUT"), "Night");

    second->getGlobalProperties().setValue ("snap", false);
    second.reset();   // straight away, before the delayed save could run

    EXPECT_EQ (readSettingFromDisk ("layout"), "Night");
    EXPECT_EQ (readSettingFromDisk ("snap"), "0");

    Thud2AudioProcessor third;
    EXPECT_EQ (third.getGlobalProperties().getValue ("layout"), "Night");
    EXPECT_FALSE (third.getGlobalProperties().getBoolValue ("snap", true));
}

TEST (GlobalSettings, CorruptOrUnwritableFileIsQuiet)
{
    const auto file = PluginProcessor::GlobalSettings::getSettingsFile();
    file.replaceWithText ("<<< not xml");

    {
        Thud2AudioProcessor processor;
        EXPECT_EQ (processor.getGlobalProperties().getAllProperties().size(), 0);
        EXPECT_TRUE (processor.getGlobalProperties().getBoolValue ("processingStereo", true));

        // The folder turns into a file: saving fails, nothing crashes.
        file.getParentDirectory().deleteRecursively();
        file.getParentDirectory().replaceWithText ("blocking");
        processor.getGlobalProperties().setValue ("tags", true);
    }

    file.getParentDirectory().deleteFile();
    file.getParentDirectory().createDirectory();
}

TEST (GlobalSettings, AChangeReachesTheDiskWithoutASaveOrTheLastRelease)
{
    PluginProcessor::GlobalSettings::getSettingsFile().deleteFile();
    Thud2AudioProcessor processor;
    auto& properties = processor.getGlobalProperties();

    // As the panels did: a value set, then the properties' own save, which writes nothing.
    TestEnvironment::runOnMessageThread ([&] {
        properties.setValue ("layout", "Night");
        properties.saveIfNeeded();
    });

    EXPECT_TRUE (TestEnvironment::waitUntil ([] { return readSettingFromDisk ("layout") == "Night"; }));
    EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return ! properties.needsToBeSaved(); }));
}

TEST (GlobalSettings, AStuckLockDelaysTheSaveButLosesNothing)
{
    PluginProcessor::GlobalSettings::getSettingsFile().deleteFile();
    auto settings = std::make_unique<PluginProcessor::GlobalSettings>();
    auto& properties = settings->getProperties();

    // Another process holds the lock and does not let go.
    auto stuck = std::make_unique<FileLock> (lockFileOfSettings());
    ASSERT_EQ (stuck->tryLockFor (0), FileLock::State::locked);

    properties.setValue ("layout", "Night");
    EXPECT_FALSE (settings->saveIfNeeded (0));
    EXPECT_TRUE (properties.needsToBeSaved());
    EXPECT_EQ (readSettingFromDisk ("layout"), "");

    // The writer tries again once the lock is free.
    stuck.reset();
    EXPECT_TRUE (TestEnvironment::waitUntil ([] { return readSettingFromDisk ("layout") == "Night"; }));

    // The last release cannot wait for ever: after its bounded wait it writes without the lock.
    // (The writer may still hold the lock for the moment it takes to finish its save.)
    stuck = std::make_unique<FileLock> (lockFileOfSettings());
    ASSERT_EQ (stuck->tryLockFor (TestEnvironment::generousTimeoutMs), FileLock::State::locked);
    properties.setValue ("snap", false);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    settings.reset();
    std::cout << "release with the lock held took " << juce::Time::getMillisecondCounterHiRes() - started << " ms\n";

    EXPECT_EQ (readSettingFromDisk ("layout"), "Night");
    EXPECT_EQ (readSettingFromDisk ("snap"), "0");
}

//==============================================================================
// Two processes that share the settings file: this test program and a copy of it
// started in a role (ChildTestProcess).
TEST (GlobalSettingsProcesses, EachSaveKeepsTheOtherProcesssChanges)
{
    struct Case
    {
        const char* name;
        std::initializer_list<std::pair<const char*, const char*>> before;
        std::function<void (juce::PropertiesFile&)> parentChange, childChange;
        const char* expected;
    };
    const Case cases[] = {
        { "different keys", {}, [] (auto& p) { p.setValue ("layout", "Night"); }, [] (auto& p) { p.setValue ("snap", false); }, "layout=Night snap=0" },
        { "a removal and a new key", { { "tags", "1" }, { "skip", "2.1.0" } }, [] (auto& p) { p.removeValue ("tags"); }, [] (auto& p) { p.setValue ("defaultUIscaleOption", 150); }, "defaultuiscaleoption=150 skip=2.1.0" },
        { "one key: the later save wins", { { "layout", "Default" } }, [] (auto& p) { p.setValue ("layout", "Night"); }, [] (auto& p) { p.setValue ("Layout", "Day"); }, "layout=Day" },
    };

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        const auto& c = cases[i];
        const juce::String step (i);

        if (ChildTestProcess::role() == "merge")
        {
            if (ChildTestProcess::argument() != step)
                continue;

            // Both processes have read the file before either saves.
            PluginProcessor::GlobalSettings settings;
            ProcessSignal::raise ("child read " + step);
            ASSERT_TRUE (ProcessSignal::waitFor ("parent saved " + step));

            c.childChange (settings.getProperties());
            ASSERT_TRUE (settings.saveIfNeeded());
            EXPECT_EQ (valuesOf (settings.getProperties()), c.expected) << "the parent's change is taken in by the save";
            return;
        }

        SCOPED_TRACE (c.name);
        writeSettingsFile (c.before);
        PluginProcessor::GlobalSettings settings;
        ChildTestProcess child ("merge", step);
        ASSERT_TRUE (ProcessSignal::waitFor ("child read " + step)) << child.getLog();

        c.parentChange (settings.getProperties());
        ASSERT_TRUE (settings.saveIfNeeded());
        ProcessSignal::raise ("parent saved " + step);

        ASSERT_EQ (child.waitForExit(), 0) << child.getLog();
        EXPECT_EQ (valuesOnDisk(), c.expected);

        // This process sees the child's saved change without saving again.
        EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return valuesOf (settings.getProperties()) == c.expected; }))
            << valuesOf (settings.getProperties());
    }
}

TEST (GlobalSettingsProcesses, ManyChangesSavedAtOnceByTwoProcessesAreAllKept)
{
    constexpr int keysPerProcess = 40;
    const auto side = ChildTestProcess::role() == "writer" ? juce::String ("child") : juce::String ("parent");

    std::unique_ptr<ChildTestProcess> child;

    if (side == "parent")
    {
        PluginProcessor::GlobalSettings::getSettingsFile().deleteFile();
        child = std::make_unique<ChildTestProcess> ("writer");
    }

    PluginProcessor::GlobalSettings settings;
    auto& properties = settings.getProperties();
    ProcessSignal::raise (side + " ready");
    ASSERT_TRUE (ProcessSignal::waitFor (side == "parent" ? "child ready" : "parent ready"));

    // Each value set is saved by the writer thread while the next ones are set.
    for (int i = 0; i < keysPerProcess; ++i)
    {
        properties.setValue (side + juce::String (i), i);

        if (i % 8 == 0)
            ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return ! properties.needsToBeSaved(); }));
    }

    EXPECT_TRUE (settings.saveIfNeeded (TestEnvironment::generousTimeoutMs));

    // Each sees the other's keys in the end.
    EXPECT_TRUE (TestEnvironment::waitUntil ([&] {
        const juce::ScopedLock sl (properties.getLock());
        return properties.getAllProperties().size() == 2 * keysPerProcess;
    })) << valuesOf (properties);

    if (child != nullptr)
    {
        ASSERT_EQ (child->waitForExit(), 0) << child->getLog();
        SharedPropertiesFile file (PluginProcessor::GlobalSettings::getSettingsFile());
        const auto onDisk = file.readNow (0);
        EXPECT_EQ (onDisk.size(), 2 * keysPerProcess);

        for (const auto* name : { "parent", "child" })
            for (int i = 0; i < keysPerProcess; ++i)
                EXPECT_EQ (onDisk[name + juce::String (i)], juce::String (i)) << name << i;
    }
}

TEST (GlobalSettingsProcesses, AChangeIsOnTheDiskWhenTheHostDiesRightAfter)
{
    if (ChildTestProcess::role() == "crash")
    {
        // A MIDI controller learned, as a user does: the map is stored on the message thread.
        std::unique_ptr<Thud2AudioProcessor> processor;
        TestEnvironment::runOnMessageThread ([&] { processor = std::make_unique<Thud2AudioProcessor>(); });
        ASSERT_TRUE (processor->getMidiLearn().startLearning ("subGain"));

        const auto started = juce::Time::getMillisecondCounterHiRes();
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 0), 0);
        processor->processBlock (buffer, midi);

        auto& properties = processor->getGlobalProperties();
        ASSERT_TRUE (TestEnvironment::waitUntil ([&] {
            juce::MidiBuffer none;
            processor->processBlock (buffer, none);
            return properties.getValue ("midiMap").contains ("cc74") && ! properties.needsToBeSaved();
        }));
        std::cout << "settings on disk " << juce::Time::getMillisecondCounterHiRes() - started << " ms after the controller" << std::endl;

        // The host dies: nothing is destroyed, no handler runs.
        ::kill (::getpid(), SIGKILL);
    }

    PluginProcessor::GlobalSettings::getSettingsFile().deleteFile();
    ChildTestProcess child ("crash");
    ASSERT_EQ (child.waitForExit(), 128 + SIGKILL) << child.getLog();
    std::cout << child.getLog().fromFirstOccurrenceOf ("settings on disk", true, false).upToFirstOccurrenceOf ("\n", false, false) << "\n";

    std::unique_ptr<Thud2AudioProcessor> reloaded;
    TestEnvironment::runOnMessageThread ([&] { reloaded = std::make_unique<Thud2AudioProcessor>(); });
    EXPECT_EQ (reloaded->getMidiLearn().getControllerForTarget ("subGain"), 74);
    TestEnvironment::runOnMessageThread ([&] { reloaded.reset(); });
}
