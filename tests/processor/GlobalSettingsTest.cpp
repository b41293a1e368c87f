/*
 * Tests the global settings that every processor instance shares: where the data and settings
 * folders sit, that instances share one settings object, and how changes reach the settings file
 * and come back from it. The helpers at the top read the file as XML or through
 * SharedPropertiesFile, write a prepared file, and flatten values into one sorted "key=value" line
 * so that a whole set compares as one string. The later tests start copies of this program in a
 * named role with ChildTestProcess. Each test body branches on ChildTestProcess::role(): a child
 * runs its branch and returns, and the processes move through the scenario together by raising and
 * waiting for named ProcessSignal events. Most tests first delete the settings file or clear its
 * folder, so that nothing an earlier test left behind is read.
 */
#include <gtest/gtest.h>

#include "files/DataFolders.h"
#include "files/FileLock.h"
#include "files/SharedPropertiesFile.h"
#include "processor/GlobalSettings.h"
#include "processor/Thud2AudioProcessor.h"
#include "processor/ThudMidiLearn.h"
#include "support/ChildTestProcess.h"
#include "support/RefusedOpen.h"
#include "support/TestEnvironment.h"
#include "ProductIdentity.h"

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using thud::test::ChildTestProcess;
using thud::test::ProcessSignal;
using thud::test::RefusedOpen;
using thud::test::TestEnvironment;

namespace
{
// Reads one value straight from the XML on disk, bypassing any properties object, and matches the
// key ignoring case, so <VALUE name="Layout" val="Night"/> answers "layout". A missing or
// unparseable file and an absent key all give "", which the tests use to mean "not on disk".
juce::String readSettingFromDisk (const juce::String& key)
{
    // parse gives nullptr when the file is missing or is not XML.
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
    // The values come back as a PropertySet; the first differing key wins the sort below, because
    // keys come first in each line.
    const auto values = file.readNow();
    juce::StringArray lines;

    // Keys are lower-cased because settings keys ignore case, so "Layout" written by one process
    // compares equal to an expected "layout".
    for (int i = 0; i < values.size(); ++i)
        lines.add (values.getAllKeys()[i].toLowerCase() + "=" + values.getAllValues()[i]);

    // Sorts so that the order of saving does not matter: "snap=0 layout=Night" becomes
    // "layout=Night snap=0". An empty set gives "".
    lines.sort (false);
    return lines.joinIntoString (" ");
}

// The same one-line form as valuesOnDisk, taken from the values held in memory.
juce::String valuesOf (juce::PropertiesFile& properties)
{
    // Held while reading, because the tests below expect a writer thread to save and take in other
    // processes' values while this thread reads.
    const juce::ScopedLock sl (properties.getLock());
    juce::StringArray lines;
    const auto& values = properties.getAllProperties();

    for (int i = 0; i < values.size(); ++i)
        lines.add (values.getAllKeys()[i].toLowerCase() + "=" + values.getAllValues()[i]);

    lines.sort (false);
    return lines.joinIntoString (" ");
}

// Writes a file in the PROPERTIES/VALUE form that readSettingFromDisk reads, without taking the
// lock, as another program might leave it.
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
    // The folder may have been removed by an earlier test.
    file.getParentDirectory().createDirectory();
    // An ASSERT in a void helper only leaves the helper; the calling test carries on after a
    // failed write.
    ASSERT_TRUE (document.writeTo (file));
}

juce::File lockFileOfSettings()
{
    const auto file = PluginProcessor::GlobalSettings::getSettingsFile();
    // The lock file sits next to the settings file: "X.settings" gets "X.settings.lock".
    return file.getSiblingFile (file.getFileName() + ".lock");
}

int numberOfValues (juce::PropertiesFile& properties)
{
    // Counted under the lock for the same reason as in valuesOf.
    const juce::ScopedLock sl (properties.getLock());
    return properties.getAllProperties().size();
}

/** An empty settings folder, with nothing at the lock file's place. */
void clearSettingsFolder()
{
    const auto folder = PluginProcessor::GlobalSettings::getSettingsFile().getParentDirectory();
    ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
    folder.deleteRecursively();
    // ASSERT here ends only this helper, as in writeSettingsFile.
    ASSERT_TRUE (folder.createDirectory());
}
}

TEST (GlobalSettings, FoldersFollowTheXdgVariables)
{
    // The test expects the XDG layout under the test home: shared data in .local/share, user
    // settings in .config, and the settings file at .config/maker/name/name.settings.
    const auto home = TestEnvironment::getHome();
    EXPECT_EQ (DataFolders::getCommonAppDataDirectory(), home.getChildFile (".local/share"));
    EXPECT_EQ (DataFolders::getUserAppDataDirectory(), home.getChildFile (".config"));
    EXPECT_EQ (PluginProcessor::GlobalSettings::getSettingsFile(),
               home.getChildFile (".config").getChildFile (ProductIdentity::maker).getChildFile (ProductIdentity::name).getChildFile (juce::String (ProductIdentity::name) + ".settings"));
}

TEST (GlobalSettings, ProcessorCreatesOnlyTheDataFolder)
{
    const auto data = TestEnvironment::getHome().getChildFile (".local/share").getChildFile (ProductIdentity::maker).getChildFile (ProductIdentity::name);
    // Removes the maker folder so that whatever exists afterwards was made by constructing the
    // processor.
    data.getParentDirectory().deleteRecursively();

    Thud2AudioProcessor processor;
    EXPECT_TRUE (data.isDirectory());
    EXPECT_EQ (processor.getDataFolder(), data);

    // The subfolders are only named under the data folder: none is created until something needs
    // it.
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
    // Deleted so that no earlier value can be loaded.
    PluginProcessor::GlobalSettings::getSettingsFile().deleteFile();

    auto first = std::make_unique<Thud2AudioProcessor>();
    auto second = std::make_unique<Thud2AudioProcessor>();
    // Both instances must hand out the very same settings object.
    EXPECT_EQ (&first->getGlobalSettings(), &second->getGlobalSettings());

    first->getGlobalProperties().setValue ("Layout", "Night");
    EXPECT_EQ (second->getGlobalProperties().getValue ("layout"), "Night");   // keys ignore case

    // Releasing one instance must not drop the values the other still uses.
    first.reset();
    EXPECT_EQ (second->getGlobalProperties().getValue ("LAYOUT"), "Night");

    second->getGlobalProperties().setValue ("snap", false);
    second.reset();   // straight away, before the delayed save could run

    // The last release must write the file itself, since the delayed save had no time to run.
    EXPECT_EQ (readSettingFromDisk ("layout"), "Night");
    // A bool false is stored as "0".
    EXPECT_EQ (readSettingFromDisk ("snap"), "0");

    // A fresh instance after all were released must load the values again from the file.
    Thud2AudioProcessor third;
    EXPECT_EQ (third.getGlobalProperties().getValue ("layout"), "Night");
    EXPECT_FALSE (third.getGlobalProperties().getBoolValue ("snap", true));
}

TEST (GlobalSettings, CorruptOrUnwritableFileIsQuiet)
{
    const auto file = PluginProcessor::GlobalSettings::getSettingsFile();
    const auto folder = file.getParentDirectory();
    const auto keptAside = file.getSiblingFile (file.getFileName() + ".unreadable");
    // A copy left by an earlier run would let the check at the end of the block pass without a new
    // one being made.
    keptAside.deleteFile();
    file.replaceWithText ("<<< not xml");

    {
        Thud2AudioProcessor processor;
        auto& properties = processor.getGlobalProperties();
        // A corrupt file loads as no values, so every getter falls back to its default.
        EXPECT_EQ (properties.getAllProperties().size(), 0);
        EXPECT_TRUE (properties.getBoolValue ("processingStereo", true));

        // The first save replaces the corrupt file and keeps it aside, as it was.
        properties.setValue ("layout", "Night");
        // Saves happen later, in the background, so the test polls the file instead of reading it
        // once.
        EXPECT_TRUE (TestEnvironment::waitUntil ([] { return readSettingFromDisk ("layout") == "Night"; }));
        EXPECT_EQ (keptAside.loadFileAsString(), "<<< not xml");

        // The folder turns into a file: saving fails, nothing crashes, the file in the
        // folder's place is left alone and the change waits in memory ...
        folder.deleteRecursively();
        // A plain file where the folder was makes every write into the folder fail.
        folder.replaceWithText ("blocking");
        properties.setValue ("tags", true);
        EXPECT_TRUE (properties.getBoolValue ("tags", false));
        // The failed save leaves the change marked unsaved, which is what lets it reach the disk
        // later.
        EXPECT_TRUE (properties.needsToBeSaved());
        EXPECT_EQ (folder.loadFileAsString(), "blocking");

        // ... until the folder is back, when it reaches the disk.
        folder.deleteFile();
        folder.createDirectory();
        // No call is made here: the change is expected to be written by itself once the folder can
        // be written again.
        EXPECT_TRUE (TestEnvironment::waitUntil ([] { return readSettingFromDisk ("tags") == "1"; }));
    }

    // Removed so that the later tests start without this file.
    file.deleteFile();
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

    // Nothing in the test saves again, so the value can only reach the disk through the settings'
    // own delayed save.
    EXPECT_TRUE (TestEnvironment::waitUntil ([] { return readSettingFromDisk ("layout") == "Night"; }));
    // Once written, the change is no longer marked unsaved.
    EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return ! properties.needsToBeSaved(); }));
}

TEST (GlobalSettings, AStuckLockDelaysTheSaveButLosesNothing)
{
    PluginProcessor::GlobalSettings::getSettingsFile().deleteFile();
    // Built without a processor so that saveIfNeeded can be called directly with a lock timeout.
    auto settings = std::make_unique<PluginProcessor::GlobalSettings>();
    auto& properties = settings->getProperties();

    // Another process holds the lock and does not let go.
    auto stuck = std::make_unique<FileLock> (lockFileOfSettings());
    // A timeout of 0 tries once without waiting; the rest of the test relies on holding the lock.
    ASSERT_EQ (stuck->tryLockFor (0), FileLock::State::locked);

    properties.setValue ("layout", "Night");
    // With the lock held elsewhere and no time to wait, the save reports failure and keeps the
    // change.
    EXPECT_FALSE (settings->saveIfNeeded (0));
    EXPECT_TRUE (properties.needsToBeSaved());
    // "" means the value is not on disk, since the file was deleted at the start.
    EXPECT_EQ (readSettingFromDisk ("layout"), "");

    // The writer tries again once the lock is free.
    stuck.reset();
    // No call is made after the release; the retry is expected to come from the settings by
    // themselves.
    EXPECT_TRUE (TestEnvironment::waitUntil ([] { return readSettingFromDisk ("layout") == "Night"; }));
}

//==============================================================================
// Two processes that share the settings file: this test program and a copy of it
// started in a role (ChildTestProcess).
TEST (GlobalSettingsProcesses, EachSaveKeepsTheOtherProcesssChanges)
{
    // One merge scenario: the file as written before either process reads it, each process's
    // change, and the merged result flattened as valuesOf and valuesOnDisk give it.
    struct Case
    {
        const char* name;
        std::initializer_list<std::pair<const char*, const char*>> before;
        std::function<void (juce::PropertiesFile&)> parentChange, childChange;
        const char* expected;
    };
    // In "a removal and a new key" the child read "tags" before the parent removed it, yet its
    // later save must not bring it back, so only defaultuiscaleoption=150 and skip=2.1.0 remain.
    // In the last case "Layout" and "layout" are one key, and the child's later save wins with
    // "Day".
    const Case cases[] = {
        { "different keys", {}, [] (auto& p) { p.setValue ("layout", "Night"); }, [] (auto& p) { p.setValue ("snap", false); }, "layout=Night snap=0" },
        { "a removal and a new key", { { "tags", "1" }, { "skip", "2.1.0" } }, [] (auto& p) { p.removeValue ("tags"); }, [] (auto& p) { p.setValue ("defaultUIscaleOption", 150); }, "defaultuiscaleoption=150 skip=2.1.0" },
        { "one key: the later save wins", { { "layout", "Default" } }, [] (auto& p) { p.setValue ("layout", "Night"); }, [] (auto& p) { p.setValue ("Layout", "Day"); }, "layout=Day" },
    };

    // The child runs this same loop and skips every case but the one named by its argument.
    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        const auto& c = cases[i];
        // The case index goes into every signal name, so the events of one case never answer
        // another.
        const juce::String step (i);

        if (ChildTestProcess::role() == "merge")
        {
            if (ChildTestProcess::argument() != step)
                continue;

            // Both processes have read the file before either saves.
            PluginProcessor::GlobalSettings settings;
            // Raised only after constructing the settings, so that the child has read the file
            // before the parent changes it.
            ProcessSignal::raise ("child read " + step);
            ASSERT_TRUE (ProcessSignal::waitFor ("parent saved " + step));

            c.childChange (settings.getProperties());
            // The child saves last, so its save has to merge the parent's saved change with its
            // own.
            ASSERT_TRUE (settings.saveIfNeeded());
            // After its save the child's values in memory must already include the parent's
            // change.
            EXPECT_EQ (valuesOf (settings.getProperties()), c.expected) << "the parent's change is taken in by the save";
            return;
        }

        SCOPED_TRACE (c.name);
        // Written before either process reads, so both start from the same values.
        writeSettingsFile (c.before);
        PluginProcessor::GlobalSettings settings;
        // Started after the parent's settings have read the file.
        ChildTestProcess child ("merge", step);
        ASSERT_TRUE (ProcessSignal::waitFor ("child read " + step)) << child.getLog();

        c.parentChange (settings.getProperties());
        ASSERT_TRUE (settings.saveIfNeeded());
        ProcessSignal::raise ("parent saved " + step);

        // Exit status 0 means every assertion in the child's branch passed; the log shows why when
        // it did not.
        ASSERT_EQ (child.waitForExit(), 0) << child.getLog();
        EXPECT_EQ (valuesOnDisk(), c.expected);

        // This process sees the child's saved change without saving again.
        EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return valuesOf (settings.getProperties()) == c.expected; }))
            << valuesOf (settings.getProperties());
    }
}

TEST (GlobalSettingsProcesses, ManyChangesSavedAtOnceByTwoProcessesAreAllKept)
{
    // 40 keys for each of the two processes: 80 in all.
    constexpr int keysPerProcess = 40;
    // The child runs this same body in the role "writer", so both processes use the same code
    // under a different key prefix.
    const auto side = ChildTestProcess::role() == "writer" ? juce::String ("child") : juce::String ("parent");

    std::unique_ptr<ChildTestProcess> child;

    if (side == "parent")
    {
        // Only the parent clears the file and starts the child; the child's branch must not delete
        // what the parent may already have written.
        PluginProcessor::GlobalSettings::getSettingsFile().deleteFile();
        child = std::make_unique<ChildTestProcess> ("writer");
    }

    PluginProcessor::GlobalSettings settings;
    auto& properties = settings.getProperties();
    ProcessSignal::raise (side + " ready");
    // Both wait until the other's settings exist, so that their saves overlap.
    ASSERT_TRUE (ProcessSignal::waitFor (side == "parent" ? "child ready" : "parent ready"));

    // Each value set is saved by the writer thread while the next ones are set.
    for (int i = 0; i < keysPerProcess; ++i)
    {
        // Keys "parent0".."parent39" and "child0".."child39" never clash, so all 80 must survive.
        properties.setValue (side + juce::String (i), i);

        // At keys 0, 8, 16, 24 and 32 this waits for the pending save to finish, so saves and new
        // values interleave.
        if (i % 8 == 0)
            ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return ! properties.needsToBeSaved(); }));
    }

    // A long timeout lets this last save wait out the other process's lock.
    EXPECT_TRUE (settings.saveIfNeeded (TestEnvironment::generousTimeoutMs));

    // Each sees the other's keys in the end.
    EXPECT_TRUE (TestEnvironment::waitUntil ([&] {
        const juce::ScopedLock sl (properties.getLock());
        return properties.getAllProperties().size() == 2 * keysPerProcess;
    })) << valuesOf (properties);

    // Only the parent holds a child, so only the parent checks the file after both have finished.
    if (child != nullptr)
    {
        ASSERT_EQ (child->waitForExit(), 0) << child->getLog();
        SharedPropertiesFile file (PluginProcessor::GlobalSettings::getSettingsFile());
        const auto onDisk = file.readNow();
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
        // The processor is created and stored on the message thread, as in a host.
        TestEnvironment::runOnMessageThread ([&] { processor = std::make_unique<Thud2AudioProcessor>(); });
        ASSERT_TRUE (processor->getMidiLearn().startLearning ("subGain"));

        const auto started = juce::Time::getMillisecondCounterHiRes();
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        // Controller 74 with value 0 on channel 1 at the first sample.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 0), 0);
        processor->processBlock (buffer, midi);

        auto& properties = processor->getGlobalProperties();
        // Blocks keep running with no MIDI, as in a host, until the map naming cc74 is in the
        // properties and no longer marked unsaved.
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
    // The child's status must be 128 + SIGKILL, that is 137, which shows it died from the signal
    // and not by failing an assertion first.
    ASSERT_EQ (child.waitForExit(), 128 + SIGKILL) << child.getLog();
    // Copies the child's timing line into this process's output.
    std::cout << child.getLog().fromFirstOccurrenceOf ("settings on disk", true, false).upToFirstOccurrenceOf ("\n", false, false) << "\n";

    std::unique_ptr<Thud2AudioProcessor> reloaded;
    TestEnvironment::runOnMessageThread ([&] { reloaded = std::make_unique<Thud2AudioProcessor>(); });
    // Controller 74 can only come back from the file that the killed child wrote.
    EXPECT_EQ (reloaded->getMidiLearn().getControllerForTarget ("subGain"), 74);
    // Destroyed on the message thread, where it was created.
    TestEnvironment::runOnMessageThread ([&] { reloaded.reset(); });
}

TEST (GlobalSettingsProcesses, FourProcessesKeepEveryKeyWhateverIsInTheLockFilesPlace)
{
    // Four processes with 200 keys each: 800 keys must be in the file.
    constexpr int processes = 4, keysPerProcess = 200;

    // What a crashed tool, a sync program or a run with sudo left where the lock file goes.
    struct Case
    {
        const char* name;
        // Puts the obstacle at the lock file's path and reports whether that worked.
        std::function<bool (const juce::File&)> make;
    };
    const Case cases[] = {
        { "a folder", [] (const juce::File& f) { return f.createDirectory().wasOk(); } },
        { "a link", [] (const juce::File& f) { return f.getSiblingFile ("elsewhere").replaceWithText ("x") && f.getSiblingFile ("elsewhere").createSymbolicLink (f, true); } },
        { "a FIFO", [] (const juce::File& f) { return ::mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; } },
        // Made after the folders are shared: root's when run as root, read-only otherwise.
        { "a file the user cannot write", [] (const juce::File& f) { return f.replaceWithText ("") && ::chmod (f.getFullPathName().toRawUTF8(), 0444) == 0; } },
        { "a file the user cannot open", [] (const juce::File& f) { return f.replaceWithText ("") && ::chmod (f.getFullPathName().toRawUTF8(), 0) == 0; } },
    };

    // keyName (2, 17) gives "p2k17".
    const auto keyName = [] (int process, int key) { return "p" + juce::String (process) + "k" + juce::String (key); };

    if (ChildTestProcess::role() == "keys")
    {
        // An argument such as "a FIFO/2" gives the case "a FIFO" and the process index 2.
        const auto caseName = ChildTestProcess::argument().upToFirstOccurrenceOf ("/", false, false);
        const auto index = ChildTestProcess::argument().fromFirstOccurrenceOf ("/", false, false).getIntValue();
        // Children run as the unprivileged user the folders were shared with, so that a root-owned
        // obstacle stays out of reach for them too.
        ASSERT_TRUE (ChildTestProcess::dropPrivileges());

        PluginProcessor::GlobalSettings settings;
        auto& properties = settings.getProperties();
        // Every process waits for all four "ready" signals, its own included, before setting keys,
        // so the saves contend.
        ProcessSignal::raise (caseName + " ready " + juce::String (index));

        for (int i = 0; i < processes; ++i)
            ASSERT_TRUE (ProcessSignal::waitFor (caseName + " ready " + juce::String (i)));

        // The writer thread saves while the next keys are set.
        for (int key = 0; key < keysPerProcess; ++key)
        {
            properties.setValue (keyName (index, key), key);

            // After keys 49, 99, 149 and 199 this waits until the writer thread has saved.
            if (key % 50 == 49)
                EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return ! properties.needsToBeSaved(); }));
        }

        EXPECT_TRUE (settings.saveIfNeeded (TestEnvironment::generousTimeoutMs));
        // Raised after the final save; the check below waits for all four, so no process leaves
        // before the others have written.
        ProcessSignal::raise (caseName + " saved " + juce::String (index));

        for (int i = 0; i < processes; ++i)
            ASSERT_TRUE (ProcessSignal::waitFor (caseName + " saved " + juce::String (i)));

        // Every process's keys reach every process.
        TestEnvironment::waitUntil ([&] { return numberOfValues (properties) == processes * keysPerProcess; });
        std::cout << "process " << index << " holds " << numberOfValues (properties) << " of " << processes * keysPerProcess << std::endl;
        EXPECT_EQ (numberOfValues (properties), processes * keysPerProcess);
        return;
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        clearSettingsFolder();
        // Shared before the obstacle is made, so that a file made now stays owned by this
        // process's user, and by root when run as root.
        ASSERT_TRUE (ChildTestProcess::shareUserFoldersWithUnprivilegedUser());
        ASSERT_TRUE (c.make (lockFileOfSettings()));

        std::vector<std::unique_ptr<ChildTestProcess>> children;

        for (int i = 0; i < processes; ++i)
            children.push_back (std::make_unique<ChildTestProcess> ("keys", juce::String (c.name) + "/" + juce::String (i)));

        for (auto& child : children)
            EXPECT_EQ (child->waitForExit(), 0) << child->getLog();

        SharedPropertiesFile file (PluginProcessor::GlobalSettings::getSettingsFile());
        const auto onDisk = file.readNow();
        int kept = 0;

        for (int i = 0; i < processes; ++i)
            for (int key = 0; key < keysPerProcess; ++key)
                kept += onDisk[keyName (i, key)] == juce::String (key) ? 1 : 0;

        std::cout << c.name << ": the file keeps " << kept << " of " << processes * keysPerProcess << " keys\n";
        EXPECT_EQ (kept, processes * keysPerProcess);
    }

    // Clears the FIFO and the locked-down files so that later tests find a plain folder.
    clearSettingsFolder();
}

TEST (GlobalSettingsProcesses, TwoProcessesThatCanEachOpenADifferentLockKeepEveryKey)
{
    constexpr int keysPerProcess = 200;
    const juce::StringArray sides { "folder", "lockfile" };

    if (ChildTestProcess::role() == "one lock")
    {
        // This process can open only the folder, or only the lock file (no single user's
        // permissions give that, but another user's, a sandbox's or a file system's may).
        const auto side = ChildTestProcess::argument();
        // indexOf gives 0 or 1, so "folder" pairs with "lockfile" and back.
        const auto other = sides[1 - sides.indexOf (side)];
        // The "folder" process is refused the lock file, and the "lockfile" process is refused the
        // folder, both with EACCES.
        RefusedOpen::refuse (side == "folder" ? lockFileOfSettings().getFullPathName()
                                              : PluginProcessor::GlobalSettings::getSettingsFile().getParentDirectory().getFullPathName(),
                             EACCES);

        PluginProcessor::GlobalSettings settings;
        auto& properties = settings.getProperties();
        ProcessSignal::raise ("ready " + side);
        ASSERT_TRUE (ProcessSignal::waitFor ("ready " + other));

        // Saved by the writer thread and here while the next keys are set; a save that
        // gets no lock keeps its change for later.
        for (int key = 0; key < keysPerProcess; ++key)
        {
            properties.setValue (side + juce::String (key), key);

            // Every tenth key tries a save; its result is ignored because a save may get no lock.
            if (key % 10 == 9)
                settings.saveIfNeeded();
        }

        ProcessSignal::raise ("set " + side);
        ASSERT_TRUE (ProcessSignal::waitFor ("set " + other));
        settings.saveIfNeeded();

        // No save took this process's own values from it.
        const juce::ScopedLock sl (properties.getLock());
        int own = 0;

        for (int key = 0; key < keysPerProcess; ++key)
            own += properties.getAllProperties()[side + juce::String (key)] == juce::String (key) ? 1 : 0;

        EXPECT_EQ (own, keysPerProcess) << side;
        // Unsaved values are lost when this process ends; the parent's next settings must still
        // find every key.
        return;   // what could not be saved is left for the next process that holds the lock
    }

    clearSettingsFolder();
    std::vector<std::unique_ptr<ChildTestProcess>> children;

    for (const auto& side : sides)
        children.push_back (std::make_unique<ChildTestProcess> ("one lock", side));

    for (auto& child : children)
        EXPECT_EQ (child->waitForExit(), 0) << child->getLog();

    // The next process to hold the lock merges what was left.
    const auto kept = [&] {
        // Counts the keys of both sides whose exact value is on disk.
        const auto onDisk = SharedPropertiesFile (PluginProcessor::GlobalSettings::getSettingsFile()).readNow();
        int count = 0;

        for (const auto& side : sides)
            for (int key = 0; key < keysPerProcess; ++key)
                count += onDisk[side + juce::String (key)] == juce::String (key) ? 1 : 0;

        return count;
    };

    {
        // A fresh settings object must do the merging; it is destroyed at the end of the block,
        // before the final check.
        PluginProcessor::GlobalSettings next;
        TestEnvironment::waitUntil ([&] { return kept() == 2 * keysPerProcess; });
    }

    std::cout << "the file keeps " << kept() << " of " << 2 * keysPerProcess << " keys\n";
    EXPECT_EQ (kept(), 2 * keysPerProcess);
    clearSettingsFolder();
}

TEST (GlobalSettingsProcesses, WithNoLockAtAllAChangeIsKeptToldAndSavedLater)
{
    const auto folder = PluginProcessor::GlobalSettings::getSettingsFile().getParentDirectory();

    if (ChildTestProcess::role() == "unlocked")
    {
        ASSERT_TRUE (ChildTestProcess::dropPrivileges());
        PluginProcessor::GlobalSettings settings;
        auto& properties = settings.getProperties();
        properties.setValue ("layout", "Night");

        // Neither the lock file (a folder in its place) nor the folder (no read permission) can
        // be locked: every save fails (the writer thread's too), and the user is told once.
        auto told = 0;

        // Twice the number of failures before the notice, so the test would see a notice given a
        // second time.
        for (int i = 0; i < 2 * PluginProcessor::GlobalSettings::failedSavesBeforeNotice; ++i)
        {
            EXPECT_FALSE (settings.saveIfNeeded (0));
            // takeCannotSaveNotice counts as told only when it returns true; over all the attempts
            // it must return true exactly once.
            told += settings.takeCannotSaveNotice() ? 1 : 0;
        }

        EXPECT_EQ (told, 1);
        EXPECT_TRUE (properties.needsToBeSaved());
        ProcessSignal::raise ("unsaved");

        // Another process saves meanwhile: its key is taken in, this one's kept.
        ASSERT_TRUE (ProcessSignal::waitFor ("other saved"));
        EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return properties.getValue ("snap") == "0"; }));
        EXPECT_EQ (properties.getValue ("layout"), "Night");

        // The lock can be had again: the writer saves the kept change by itself.
        ASSERT_TRUE (ProcessSignal::waitFor ("lock usable"));
        EXPECT_TRUE (TestEnvironment::waitUntil ([] { return valuesOnDisk() == "layout=Night snap=0"; })) << valuesOnDisk();
        return;
    }

    clearSettingsFolder();
    // A folder where the lock file goes cannot be used as the lock file.
    ASSERT_TRUE (lockFileOfSettings().createDirectory());
    ASSERT_TRUE (ChildTestProcess::shareUserFoldersWithUnprivilegedUser());
    // 0333 leaves write and search but removes read, so the child cannot open the folder for
    // reading.
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0333), 0);

    ChildTestProcess child ("unlocked");
    ASSERT_TRUE (ProcessSignal::waitFor ("unsaved")) << child.getLog();
    // The child saved nothing, so the file holds no values.
    EXPECT_EQ (valuesOnDisk(), "");

    {
        // This process locks the folder for a moment, while it can read it.
        SharedPropertiesFile other (PluginProcessor::GlobalSettings::getSettingsFile());
        SharedPropertiesFile::Changes changes;
        changes.set.set ("snap", "0");
        SharedPropertiesFile::Values written;
        // Read permission is given back only for this write and taken away right after, so the
        // child keeps failing meanwhile.
        ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0755), 0);
        ASSERT_EQ (other.writeChanges (changes, TestEnvironment::generousTimeoutMs, SharedPropertiesFile::WhenBusy::retryLater, written),
                   SharedPropertiesFile::Result::written);
        ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0333), 0);
    }

    ProcessSignal::raise ("other saved");
    // From here the folder is readable, so the child's writer thread can take the lock and save by
    // itself.
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0755), 0);
    ProcessSignal::raise ("lock usable");
    EXPECT_EQ (child.waitForExit(), 0) << child.getLog();
    clearSettingsFolder();
}

TEST (GlobalSettingsProcesses, TheLastWriteWithTheLockHeldElsewhereKeepsBothProcessesKeys)
{
    if (ChildTestProcess::role() == "holder")
    {
        // Another process's save that takes long: it holds the lock, has read the file,
        // and writes what it read and its own key once this process's settings are gone.
        FileLock lock (lockFileOfSettings());
        ASSERT_EQ (lock.tryLockFor (TestEnvironment::generousTimeoutMs), FileLock::State::locked);
        // The file as it is now, holding only tags=1, is kept to be written back later.
        const auto before = juce::parseXML (PluginProcessor::GlobalSettings::getSettingsFile());
        ASSERT_NE (before, nullptr);
        ProcessSignal::raise ("holding");
        // Waits until the parent's settings are destroyed, so that the write below lands after
        // their last try.
        ASSERT_TRUE (ProcessSignal::waitFor ("released"));

        auto* value = before->createNewChildElement ("VALUE");
        value->setAttribute ("name", "skip");
        value->setAttribute ("val", "2.1.0");
        // This write has neither "layout" nor anything else the parent changed; only the next
        // holder of the lock can bring it back.
        ASSERT_TRUE (before->writeTo (PluginProcessor::GlobalSettings::getSettingsFile()));
        return;
    }

    // Every process starts with tags=1 in the file.
    writeSettingsFile ({ { "tags", "1" } });
    auto settings = std::make_unique<PluginProcessor::GlobalSettings>();
    ChildTestProcess child ("holder");
    ASSERT_TRUE (ProcessSignal::waitFor ("holding")) << child.getLog();

    settings->getProperties().setValue ("layout", "Night");
    settings.reset();   // waits finalLockWaitMs for the lock, then leaves its change for the next holder
    ProcessSignal::raise ("released");
    ASSERT_EQ (child.waitForExit(), 0) << child.getLog();

    // The next process to hold the lock merges what the last write left.
    PluginProcessor::GlobalSettings next;
    EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return valuesOf (next.getProperties()) == "layout=Night skip=2.1.0 tags=1"; }))
        << valuesOf (next.getProperties());
    // The merged values must also be on disk, not only in memory.
    EXPECT_EQ (valuesOnDisk(), "layout=Night skip=2.1.0 tags=1");
}
