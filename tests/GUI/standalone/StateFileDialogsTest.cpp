/*
 * Tests the standalone app's save and load dialogs for state files without ever showing a real
 * file chooser. The fixture builds a processor, then builds the dialogs on the message thread. It
 * swaps the chooser's launcher for a lambda that records each request and keeps its answer
 * callback. A test can then inspect where a dialog would open and finish it by calling answer with
 * a file. Messages meant for the user collect in told. TearDown destroys the dialogs on the
 * message thread before the processor they were given.
 */
#include <gtest/gtest.h>

#include "GUI/standalone/StateFileDialogs.h"
#include "processor/Thud2AudioProcessor.h"
#include "support/TestEnvironment.h"

using namespace thud::test;

namespace
{
struct StateFileDialogsTest : public ::testing::Test
{
    void SetUp() override
    {
        // Wiping the folder first means no file left from an earlier run can make a save find an
        // existing file.
        folder = TestEnvironment::getHome().getChildFile ("state-files");
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        processor = std::make_unique<Thud2AudioProcessor>();
        TestEnvironment::runOnMessageThread ([this] {
            // Every message the dialogs would show the user is appended here, and the tests read
            // the last one or join them all.
            dialogs = std::make_unique<StateFileDialogs> (*processor, &settings, [this] (const juce::String& m) { told.add (m); });
            // Nothing opens. The request is kept and its answer stored, so calling answer(file)
            // later completes that dialog as if the user had picked the file. Only the latest
            // answer is kept, because each launch overwrites it.
            dialogs->getChooser().setLauncher ([this] (const AsyncFileChooser::Request& r, AsyncFileChooser::Answer a) {
                requests.add (r);
                answer = std::move (a);
            });
        });
    }

    void TearDown() override
    {
        TestEnvironment::runOnMessageThread ([this] { dialogs.reset(); });
        processor.reset();
        folder.deleteRecursively();
    }

    juce::AudioProcessorParameter& gain() { return *processor->getProductParameters().outGain; }

    juce::File folder;
    juce::PropertySet settings;
    std::unique_ptr<Thud2AudioProcessor> processor;
    std::unique_ptr<StateFileDialogs> dialogs;
    juce::StringArray told;
    juce::Array<AsyncFileChooser::Request> requests;
    AsyncFileChooser::Answer answer;
};
}   // namespace

TEST_F (StateFileDialogsTest, BothDialogsOfferStateFilesFromAFolderThatExistsThenTheLastFile)
{
    onMessageThread ([&] {
        // A home without Documents: the nearest folder that exists, with a state file's name.
        juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).deleteRecursively();
        // Neither dialog is answered here, so requests holds exactly two entries, the save first
        // and the load second.
        dialogs->save();
        dialogs->load();
        ASSERT_EQ (requests.size(), 2);

        for (const auto& r : requests)
        {
            EXPECT_EQ (r.patterns, "*.thudstate") << r.title;
            // Documents was just deleted, yet the starting folder must still exist.
            EXPECT_TRUE (r.initialFileOrDirectory.getParentDirectory().isDirectory()) << r.title;
            EXPECT_EQ (r.initialFileOrDirectory.getFileName(), "Thud 2.thudstate") << r.title;
        }
        EXPECT_EQ (requests[0].title, "Save current state");
        EXPECT_NE (requests[0].flags & juce::FileBrowserComponent::saveMode, 0);
        EXPECT_NE (requests[0].flags & juce::FileBrowserComponent::warnAboutOverwriting, 0);
        EXPECT_EQ (requests[1].title, "Load a saved state");
        EXPECT_NE (requests[1].flags & juce::FileBrowserComponent::openMode, 0);

        // The file used last is where both start next time.
        const auto saved = folder.getChildFile ("Session.thudstate");
        dialogs->save();
        // Calling the stored answer finishes the save and writes the file, and the next load
        // request must start at that file.
        answer (saved);
        ASSERT_TRUE (saved.existsAsFile());
        dialogs->load();
        EXPECT_EQ (requests.getLast().initialFileOrDirectory, saved);
    });
}

TEST_F (StateFileDialogsTest, ASavedStateLoadsBackAndAnythingElseIsRefusedWithAWord)
{
    onMessageThread ([&] {
        // The value is normalised to 0..1. Saving at 0.25 and changing to 0.75 later shows whether
        // a load really restored the state.
        gain().setValueNotifyingHost (0.25f);
        const auto saved = folder.getChildFile ("Loud");
        // The name has no extension, so saveTo adds ".thudstate" and writes Loud.thudstate.
        ASSERT_TRUE (dialogs->saveTo (saved));
        const auto stateFile = folder.getChildFile ("Loud.thudstate");
        ASSERT_TRUE (stateFile.existsAsFile()) << "the extension is added";

        // A name without the extension never replaces the file that has it unasked.
        const auto before = stateFile.loadFileAsString();
        gain().setValueNotifyingHost (0.75f);
        // Loud.thudstate now exists, so the same extensionless name is refused. saveTo returns
        // false and leaves the file's text unchanged.
        EXPECT_FALSE (dialogs->saveTo (saved));
        EXPECT_EQ (stateFile.loadFileAsString(), before);
        EXPECT_TRUE (told[told.size() - 1].contains ("exists already")) << told[told.size() - 1];

        ASSERT_TRUE (dialogs->loadFrom (stateFile));
        EXPECT_NEAR (gain().getValue(), 0.25f, 1.0e-4f);

        struct Row
        {
            const char* what;
            juce::File file;
            const char* says;
        };
        const auto preset = folder.getChildFile ("Round.thudstate");
        preset.replaceWithText ("<?xml version=\"1.0\"?><ThudPreset/>");
        const auto noise = folder.getChildFile ("Noise.thudstate");
        // Two hundred bytes that are not XML at all.
        noise.replaceWithText (juce::String::repeatedString ("\x01\xff", 100));
        const auto sub = folder.getChildFile ("Folder.thudstate");
        sub.createDirectory();
        // The parsing failures must say "is not a saved state", while a folder or a missing path
        // must say "could not be read".
        const Row rows[] {
            { "a preset's XML", preset, "is not a saved state" },
            { "bytes that are no state", noise, "is not a saved state" },
            { "a folder", sub, "could not be read" },
            { "a file that is gone", folder.getChildFile ("Gone.thudstate"), "could not be read" },
        };

        for (const auto& row : rows)
        {
            // Resetting the gain and the messages for each row means a row is judged only on its
            // own load attempt.
            gain().setValueNotifyingHost (0.75f);
            told.clear();
            EXPECT_FALSE (dialogs->loadFrom (row.file)) << row.what;
            EXPECT_NEAR (gain().getValue(), 0.75f, 1.0e-4f) << row.what << ": nothing changes";
            EXPECT_TRUE (told.joinIntoString ("").contains (row.says)) << row.what << ": " << told.joinIntoString ("|");
        }
    });
}
