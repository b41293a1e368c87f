/*
 * Tests PluginPresetManager through PresetTestProcessor, whose restore hook records how many
 * restores ran, on which thread, and whether the message-manager lock was held. The tests cover
 * these cases: loads asked for on the message thread run at once; loads asked for elsewhere run on
 * a thread named "presetsManager" that holds the lock; and requests queued behind a blocked
 * message thread collapse to the last one. Each test gets its own folder under the manager's user
 * folder, named after the test. PresetListener records every report in arrival order.
 * MessageThreadBlocker parks the message thread so that a load stays pending while the test acts.
 */
#include "presets/PluginPresetManager.h"
#include "presets/PresetTestProcessor.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

using thud::test::PresetTestProcessor;
using thud::test::TestEnvironment;

namespace
{
/** Records what the manager reports, with the current file as it was at each report. */
struct PresetListener : public PluginPresetManager::Listener
{
    // Stores the manager's current file alongside each reported file, so a test can see that the
    // report arrives before the current file changes.
    void presetFileChanged (PluginPresetManager* manager, const juce::File& file) override
    {
        files.add (file);
        currentAtReport.add (manager->getCurrentPresetFile());
        // The shared order list interleaves "file" and "flag" entries, so
        // HostStateRestoreWinsOverAPendingLoad can check that a flag follows the latest file
        // report.
        order.add ("file");
    }

    void modifiedChanged (PluginPresetManager*, bool modified) override
    {
        flags.add (modified);
        order.add ("flag");
    }

    // Tests call this after their setup loads, so later assertions see only the reports from the
    // step under test.
    void clear()
    {
        files.clear();
        currentAtReport.clear();
        flags.clear();
        order.clear();
    }

    juce::Array<juce::File> files, currentAtReport;
    juce::Array<bool> flags;
    juce::StringArray order;
};

/** Holds the message thread inside a callback until released, so that a load on the
    manager's thread waits for the message-manager lock. */
class MessageThreadBlocker
{
public:
    // The posted callback signals entered and then waits for release. Because the constructor
    // waits for entered, the message thread is inside that callback when construction returns and
    // can run nothing else. Both waits are unbounded, so a message thread that never runs the
    // callback hangs the test.
    MessageThreadBlocker()
    {
        juce::MessageManager::callAsync ([this] { entered.signal(); release.wait (-1); left.signal(); });
        entered.wait (-1);
    }

    // Releasing in the destructor frees the message thread whenever the blocker's scope ends,
    // including on an early ASSERT return.
    ~MessageThreadBlocker() { unblock(); }

    void unblock()
    {
        // The released flag makes a second call do nothing. Waiting for left means the callback
        // has returned before the events it reaches through this are destroyed.
        if (! released)
        {
            released = true;
            release.signal();
            left.wait (-1);
        }
    }

private:
    juce::WaitableEvent entered, release, left;
    bool released = false;
};

class PluginPresetManagerTest : public ::testing::Test
{
public:
    // Deleting the folder before creating it keeps files from an earlier run of the same test out
    // of this one. The listener is added here, so every test starts with it registered.
    void SetUp() override
    {
        folder = processor->getPresetManager().getUserFolder().getChildFile (::testing::UnitTest::GetInstance()->current_test_info()->name());
        folder.deleteRecursively();
        folder.createDirectory();
        manager().addListener (&listener);
    }

    void TearDown() override
    {
        // The listener is removed before the processor, and so the manager, is destroyed, and the
        // folder is deleted last.
        manager().removeListener (&listener);
        processor.reset();
        folder.deleteRecursively();
    }

    PluginPresetManager& manager() { return processor->getPresetManager(); }

    juce::File preset (const juce::String& name, float gain)
    {
        // For example, preset ("A", 0.25f) writes folder/A.preset with root tag "Thud2" and gain
        // 0.25, without going through the manager.
        auto file = folder.getChildFile (name + ".preset");
        PresetTestProcessor::writePreset (file, gain);
        return file;
    }

    void loadOnMessageThread (const juce::File& file)
    {
        // The body runs on the message thread, and the tests below expect the load to have
        // finished when this returns.
        TestEnvironment::runOnMessageThread ([&] { manager().loadPreset (file); });
    }

    // The processor is built with the fixture, before SetUp. Tests that replace it must add the
    // listener again to the new manager.
    std::unique_ptr<PresetTestProcessor> processor = std::make_unique<PresetTestProcessor>();
    PresetListener listener;
    juce::File folder;
};
}

TEST_F (PluginPresetManagerTest, ConstructionMakesThePresetsFolderAndStartsEmpty)
{
    EXPECT_TRUE (manager().getPresetsFolder().isDirectory());
    EXPECT_EQ (manager().getPresetsFolder().getFileName(), "presets");
    EXPECT_EQ (manager().getPresetsFolder().getParentDirectory().getFileName(), "Thud 2");
    EXPECT_EQ (manager().getFactoryFolder(), manager().getPresetsFolder().getChildFile ("Factory"));
    EXPECT_EQ (manager().getFileExtension(), ".preset");
    EXPECT_EQ (manager().getCurrentPresetFile(), juce::File());
    EXPECT_FALSE (manager().isModified());
}

TEST_F (PluginPresetManagerTest, LoadOnTheMessageThreadRunsAtOnce)
{
    // A is loaded first, so B differs from the current file and has to be restored.
    const auto a = preset ("A", 0.25f), b = preset ("B", 0.75f);
    loadOnMessageThread (a);
    listener.clear();
    // The flag is set after clear(), so the recorded flags are this true and then the false from
    // the load: {true, false}.
    manager().setModified (true);

    loadOnMessageThread (b);

    // Two restores are counted, one for A and one for B. The thread name is "message" because
    // readExtraStateFromXml finds no juce::Thread on the message thread.
    EXPECT_EQ (processor->restores.load(), 2);
    EXPECT_EQ (processor->lastThreadName, "message");
    EXPECT_FLOAT_EQ (processor->getGain(), 0.75f);
    EXPECT_EQ (manager().getCurrentPresetFile(), b);
    EXPECT_FALSE (manager().isModified());

    // Listeners hear of the new file while the previous one is still current.
    ASSERT_EQ (listener.files.size(), 1);
    EXPECT_EQ (listener.files[0], b);
    EXPECT_EQ (listener.currentAtReport[0], a);
    EXPECT_EQ (listener.flags, (juce::Array<bool> { true, false }));
}

TEST_F (PluginPresetManagerTest, LoadFromAnotherThreadRunsOnTheManagersThreadHoldingTheMessageThread)
{
    const auto a = preset ("A", 0.25f);
    manager().setModified (true);

    manager().loadPreset (a);   // the tests run on a worker thread

    // The load is asynchronous here, so the test polls until B's path becomes current.
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return manager().getCurrentPresetFile() == a; }));
    EXPECT_EQ (processor->restores.load(), 1);
    EXPECT_EQ (processor->lastThreadName, "presetsManager");
    // The restore ran while its thread held the message-manager lock.
    EXPECT_TRUE (processor->heldMessageThread.load());
    EXPECT_FLOAT_EQ (processor->getGain(), 0.25f);
    EXPECT_FALSE (manager().isModified());

    // The thread ends after its load and starts again for the next one.
    const auto b = preset ("B", 0.5f);
    // The manager's thread finished after A, so a count of 2 shows that a second request started a
    // new load.
    manager().loadPreset (b);
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return manager().getCurrentPresetFile() == b; }));
    EXPECT_EQ (processor->restores.load(), 2);
}

TEST_F (PluginPresetManagerTest, RequestsWaitingForTheMessageThreadLoadOnlyTheLast)
{
    const auto a = preset ("A", 0.1f), b = preset ("B", 0.2f), c = preset ("C", 0.3f);

    {
        // With the message thread parked, the manager's thread cannot take the lock, so A and B
        // are still waiting when C arrives and C replaces them.
        MessageThreadBlocker blocker;
        manager().loadPreset (a);
        manager().loadPreset (b);
        manager().loadPreset (c);
        EXPECT_FALSE (manager().isIdle());
        EXPECT_EQ (processor->restores.load(), 0);   // none ran on this thread
    }

    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return manager().getCurrentPresetFile() == c; }));
    // The queue is flushed before counting, so a late restore of A or B would appear in the count
    // of 1.
    TestEnvironment::flushMessageThread();
    EXPECT_EQ (processor->restores.load(), 1);
    EXPECT_FLOAT_EQ (processor->getGain(), 0.3f);
}

TEST_F (PluginPresetManagerTest, ReloadsOnlyWhatIsNotAlreadyLoadedAndUnchanged)
{
    struct Case
    {
        const char* name;
        std::function<void (PluginPresetManagerTest&, const juce::File& a, const juce::File& b)> before;
        bool pickA;   // else pick B
        bool expectReload;
        float expectedGain;   // A holds 0.25, B 0.75 until A's state is saved over it
    };

    // Writes the current state, A's 0.25, into B's file. In both "saved over" cases the pick
    // therefore restores 0.25, and picking B after this save still counts as a reload.
    const auto saveB = [] (PluginPresetManagerTest& t, const juce::File&, const juce::File& b) { ASSERT_TRUE (t.manager().savePreset (b)); };

    const Case cases[] = {
        { "same file, unchanged", [] (auto&, auto&, auto&) {}, true, false, 0.5f },
        { "same file, modified", [] (auto& t, auto&, auto&) { t.manager().setModified (true); }, true, true, 0.25f },
        { "other file", [] (auto&, auto&, auto&) {}, false, true, 0.75f },
        { "saved over by B, pick A", saveB, true, true, 0.25f },
        { "saved over by B, pick B", saveB, false, true, 0.25f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The files are written again for every case, so B holds 0.75 again after the previous
        // case saved over it.
        const auto a = preset ("A", 0.25f), b = preset ("B", 0.75f);
        loadOnMessageThread (a);
        // before runs on the message thread, where setModified and savePreset are called in the
        // other tests.
        TestEnvironment::runOnMessageThread ([&] { c.before (*this, a, b); });
        processor->setGain (0.5f);
        // The count is taken relative to this point, because earlier loads in the loop have
        // already raised it.
        const auto restoresBefore = processor->restores.load();
        listener.clear();

        const auto picked = c.pickA ? a : b;
        loadOnMessageThread (picked);

        EXPECT_EQ (processor->restores.load() - restoresBefore, c.expectReload ? 1 : 0);
        EXPECT_EQ (manager().getCurrentPresetFile(), picked);
        EXPECT_FALSE (manager().isModified());
        // Each pick reports "not modified" exactly once, whether it reloads or not.
        EXPECT_EQ (listener.flags, juce::Array<bool> { false });
        EXPECT_EQ (listener.files.size(), c.expectReload ? 1 : 0);

        EXPECT_FLOAT_EQ (processor->getGain(), c.expectedGain);

        // The browser reports one pick twice: the second report reloads nothing.
        loadOnMessageThread (picked);
        EXPECT_EQ (processor->restores.load() - restoresBefore, c.expectReload ? 1 : 0);
    }
}

TEST_F (PluginPresetManagerTest, PathsThatNameNoFileBecomeCurrentWithoutLoading)
{
    // The three paths are an empty File, a file that does not exist, and a folder. None of them
    // can be parsed as a preset.
    const juce::File paths[] = { juce::File(), folder.getChildFile ("missing.preset"), folder };

    manager().setModified (true);

    for (const auto& path : paths)
    {
        SCOPED_TRACE (path.getFullPathName());
        listener.clear();

        manager().loadPreset (path);

        // For each path, the path becomes current and is reported, but nothing is restored, no
        // flag is reported, and the modified mark set before the loop stays.
        EXPECT_EQ (manager().getCurrentPresetFile(), path);
        EXPECT_EQ (listener.files, juce::Array<juce::File> { path });
        EXPECT_TRUE (listener.flags.isEmpty());
        EXPECT_TRUE (manager().isModified());
        EXPECT_EQ (processor->restores.load(), 0);
    }
}

TEST_F (PluginPresetManagerTest, APresetThatDoesNotParseChangesNothing)
{
    const auto a = preset ("A", 0.25f);
    const auto corrupt = folder.getChildFile ("Corrupt.preset");
    // The document is unclosed XML, so parsing fails even though the root tag and attribute look
    // right.
    ASSERT_TRUE (corrupt.replaceWithText ("<Thud2 gain=\"0.9\"><unclosed"));

    // Runs the same check through both routes: a direct load on the message thread and a hand-off
    // from the test's worker thread.
    for (const auto onMessageThread : { true, false })
    {
        SCOPED_TRACE (onMessageThread ? "message thread" : "worker thread");
        loadOnMessageThread (a);
        manager().setModified (true);
        listener.clear();

        if (onMessageThread)
            loadOnMessageThread (corrupt);
        else
            manager().loadPreset (corrupt);

        // Only the worker route is asynchronous. Waiting for idle and then flushing lets any late
        // report land before the checks.
        ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return manager().isIdle(); }));
        TestEnvironment::flushMessageThread();

        // The unsaved edits keep their mark, and the file that is still loaded stays current.
        EXPECT_TRUE (manager().isModified());
        EXPECT_EQ (manager().getCurrentPresetFile(), a);
        EXPECT_TRUE (listener.files.isEmpty());
        EXPECT_TRUE (listener.flags.isEmpty());
    }

    // Once the file is mended, picking it again loads it.
    PresetTestProcessor::writePreset (corrupt, 0.9f);
    loadOnMessageThread (corrupt);
    EXPECT_EQ (manager().getCurrentPresetFile(), corrupt);
    EXPECT_FLOAT_EQ (processor->getGain(), 0.9f);
}

TEST_F (PluginPresetManagerTest, APresetWithAnotherRootTagLoads)
{
    const auto file = folder.getChildFile ("lower.preset");
    // The root tag is "thud2", which differs from "Thud2" only in case.
    PresetTestProcessor::writePreset (file, 0.125f, "thud2");

    loadOnMessageThread (file);

    EXPECT_EQ (manager().getCurrentPresetFile(), file);
    EXPECT_FLOAT_EQ (processor->getGain(), 0.125f);
}

TEST_F (PluginPresetManagerTest, SaveWritesTheStateAndMakesTheFileCurrent)
{
    processor->setGain (0.375f);
    manager().setModified (true);
    listener.clear();
    const auto file = folder.getChildFile ("Saved.preset");

    EXPECT_TRUE (manager().savePreset (file));

    EXPECT_EQ (manager().getCurrentPresetFile(), file);
    EXPECT_EQ (listener.files, juce::Array<juce::File> { file });
    // savePreset makes the file current but leaves clearing the modified flag to its caller.
    EXPECT_TRUE (manager().isModified()) << "the caller clears the flag";

    const auto document = juce::XmlDocument::parse (file);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "Thud2");
    const auto* parameters = document->getChildByName ("pluginParameters");
    ASSERT_NE (parameters, nullptr);
    // The state is written under a "pluginParameters" child of a "Thud2" root, with the gain as
    // its real value: 0.375, not a normalised one.
    EXPECT_EQ (parameters->getStringAttribute ("gain"), "0.375");
}

TEST_F (PluginPresetManagerTest, AFailedSaveIsReportedAndChangesNothing)
{
    // Permissions do not bind the superuser, for whom /proc stands in as a folder nobody can write.
    const auto readOnly = ::geteuid() == 0 ? juce::File ("/proc") : folder.getChildFile ("read-only");
    // A plain file stands where a folder should be, so no file can be created inside it.
    const auto blocker = folder.getChildFile ("not-a-folder");
    ASSERT_TRUE (blocker.replaceWithText ("a file where a folder should be"));

    const auto a = preset ("A", 0.25f);
    loadOnMessageThread (a);

    // When the test is not run as the superuser, it builds a read-only folder holding an existing
    // preset, so both overwriting and creating a file are tried.
    if (readOnly.isAChildOf (folder))
    {
        ASSERT_TRUE (readOnly.createDirectory());
        PresetTestProcessor::writePreset (readOnly.getChildFile ("Existing.preset"), 0.5f);
        ASSERT_TRUE (readOnly.setReadOnly (true));
    }

    const juce::File targets[] = {
        readOnly.getChildFile ("Existing.preset"),
        readOnly.getChildFile ("New.preset"),
        blocker.getChildFile ("Inside.preset"),
        folder.getChildFile ("missing/Deeper.preset"),
        juce::File(),
    };

    processor->setGain (0.875f);
    manager().setModified (true);

    for (const auto& target : targets)
    {
        SCOPED_TRACE (target.getFullPathName());
        // The previous contents are kept, so the test can check that a failed save left an
        // existing file untouched.
        const auto before = target.existsAsFile() ? target.loadFileAsString() : juce::String();
        listener.clear();

        EXPECT_FALSE (manager().savePreset (target));

        // Each failure leaves A current, keeps the modified mark and reports nothing.
        EXPECT_EQ (manager().getCurrentPresetFile(), a);
        EXPECT_TRUE (manager().isModified());
        EXPECT_TRUE (listener.files.isEmpty());
        EXPECT_EQ (target.existsAsFile() ? target.loadFileAsString() : juce::String(), before);
    }

    // The folder is made writable again so TearDown can delete it.
    if (readOnly.isAChildOf (folder))
        readOnly.setReadOnly (false);
}

TEST_F (PluginPresetManagerTest, SaveAndLoadWorkOffTheMessageThreadToo)
{
    processor->setGain (0.625f);
    const auto file = folder.getChildFile ("FromWorker.preset");

    // The save runs on the calling thread and has finished by the time this returns.
    ASSERT_TRUE (manager().savePreset (file));   // the calling thread: the test's worker
    processor->setGain (0.0f);
    manager().setModified (true);

    manager().loadPreset (file);   // the same file, but modified: it is loaded again

    // The cleared modified flag signals that the load on the manager's thread is done, because the
    // load clears it.
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return ! manager().isModified(); }));
    EXPECT_FLOAT_EQ (processor->getGain(), 0.625f);
    EXPECT_EQ (processor->lastThreadName, "presetsManager");
}

TEST_F (PluginPresetManagerTest, HostStateRestoreWinsOverAPendingLoad)
{
    // A host that builds the plug-in off the message thread and restores its session at once.
    const auto defaultPreset = preset ("Default", 0.25f), sessionPreset = preset ("Session", 0.5f);

    processor->setGain (0.75f);
    // The session being recorded has Session.preset current, marked modified, with gain 0.75.
    ASSERT_TRUE (manager().savePreset (sessionPreset));
    manager().setModified (true);
    juce::MemoryBlock session;
    processor->getStateInformation (session);

    // The fresh processor has a new manager, which the fixture's listener is not yet registered
    // with.
    processor = std::make_unique<PresetTestProcessor>();
    manager().addListener (&listener);

    {
        MessageThreadBlocker blocker;
        manager().loadPreset (defaultPreset);   // waits for the message thread
        // The message thread is parked, so the Default load is still waiting.
        ASSERT_TRUE (manager().hasPendingLoad());

        // The host's thread drops the waiting load and restores without the message thread.
        std::thread host ([&] { processor->setStateInformation (session.getData(), (int) session.getSize()); });
        // The message thread is still parked while this waits, so the restore on the host thread
        // must drop the pending load without it.
        EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return ! manager().hasPendingLoad(); }));
        blocker.unblock();
        host.join();
    }

    // Nothing is left to land late: the manager's thread is done, and so is the queue.
    EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return manager().isIdle(); }));
    TestEnvironment::flushMessageThread();

    EXPECT_FLOAT_EQ (processor->getGain(), 0.75f);
    EXPECT_EQ (processor->restores.load(), 1);
    EXPECT_EQ (manager().getCurrentPresetFile(), sessionPreset);
    // Both the session's preset path and its modified mark are restored.
    EXPECT_TRUE (manager().isModified());

    // The listeners hear of the restored file from the message thread, and of its flag after it.
    bool heard = false;
    EXPECT_TRUE (TestEnvironment::waitUntil ([&] {
        // The listener's arrays are read on the message thread, where its reports arrive. The poll
        // repeats until the file report shows up.
        TestEnvironment::runOnMessageThread ([&] { heard = listener.files.contains (sessionPreset); });
        return heard;
    }));
    TestEnvironment::runOnMessageThread ([&] {
        EXPECT_EQ (listener.files.getLast(), sessionPreset);
        // The text from the last "file" onwards must be exactly "file flag": one flag report after
        // the final file report.
        EXPECT_EQ (listener.order.joinIntoString (" ").fromLastOccurrenceOf ("file", true, false), "file flag");
        EXPECT_TRUE (listener.flags.getLast());
    });

    // The dropped request does not stop a later pick of the same file.
    loadOnMessageThread (defaultPreset);
    EXPECT_FLOAT_EQ (processor->getGain(), 0.25f);
}

TEST_F (PluginPresetManagerTest, HostStateKeepsThePresetFileAndItsFlag)
{
    const auto a = preset ("A", 0.25f);
    loadOnMessageThread (a);
    manager().setModified (true);

    juce::MemoryBlock chunk;
    processor->getStateInformation (chunk);
    const auto state = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (state, nullptr);
    // The chunk records the preset's full path and the flag as "1".
    EXPECT_EQ (state->getStringAttribute ("PresetFile"), a.getFullPathName());
    EXPECT_EQ (state->getStringAttribute ("HasBeenModified"), "1");

    // A preset file that is gone is not recorded.
    manager().loadPreset (folder.getChildFile ("gone.preset"));
    processor->getStateInformation (chunk);
    const auto withoutPreset = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (withoutPreset->getStringAttribute ("PresetFile"), "");
    EXPECT_EQ (withoutPreset->getStringAttribute ("HasBeenModified"), "0");

    // A relative path in a hostile chunk is not taken as a file.
    juce::XmlElement hostile ("Thud2");
    // A relative path in the chunk is not turned into a file: after the restore there is no
    // current file and nothing is marked.
    hostile.setAttribute ("PresetFile", "../../etc/passwd");
    juce::AudioProcessor::copyXmlToBinary (hostile, chunk);
    processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (manager().getCurrentPresetFile(), juce::File());
    EXPECT_FALSE (manager().isModified());
}

TEST_F (PluginPresetManagerTest, DestroyingTheProcessorStopsAPendingLoad)
{
    const auto a = preset ("A", 0.25f);

    {
        // The processor and its manager are destroyed while A's load waits for the parked message
        // thread. The listener is removed first.
        MessageThreadBlocker blocker;
        manager().loadPreset (a);
        manager().removeListener (&listener);
        processor.reset();
    }

    // After the blocker lets the message thread go, flushing runs anything the dead manager had
    // queued. The new processor gives TearDown a manager to call.
    TestEnvironment::flushMessageThread();
    processor = std::make_unique<PresetTestProcessor>();
}

TEST_F (PluginPresetManagerTest, ListenersAreAddedOnceAndNullIsIgnored)
{
    manager().addListener (&listener);
    manager().addListener (nullptr);

    // Setting the flag to its current value false still reports once. A single entry shows the
    // listener was added once and the null one was ignored.
    manager().setModified (false);
    EXPECT_EQ (listener.flags.size(), 1);

    manager().removeListener (&listener);
    manager().setModified (true);
    // Nothing further arrives after removal.
    EXPECT_EQ (listener.flags.size(), 1);
}
