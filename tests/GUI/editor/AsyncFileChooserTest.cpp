#include <gtest/gtest.h>

#include "GUI/editor/AsyncFileChooser.h"
#include "support/TestEnvironment.h"

using thud::test::TestEnvironment;

TEST (AsyncFileChooserTest, ARequestStartsInAFolderThatExists)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto base = TestEnvironment::getHome().getChildFile ("chooser-starts");
    const auto folder = base.getChildFile ("Kicks");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("old.wav").replaceWithText ("x"));

    struct Row
    {
        const char* what;
        juce::File wanted, start;
    };
    const Row rows[] {
        { "a folder that exists", folder, folder },
        { "a file in one", folder.getChildFile ("old.wav"), folder.getChildFile ("old.wav") },
        { "a new name in one", folder.getChildFile ("New.wav"), folder.getChildFile ("New.wav") },
        { "a name in a folder that is gone", base.getChildFile ("Documents/Export/Kick_C1.wav"), base.getChildFile ("Kick_C1.wav") },
        { "a folder that is gone", base.getChildFile ("Samples/Deleted"), base },
        { "nothing", juce::File(), home },
    };

    for (const auto& row : rows)
        EXPECT_EQ (AsyncFileChooser::existingStart (row.wanted), row.start) << row.what;

    base.deleteRecursively();
}

TEST (AsyncFileChooserTest, TheStandInHearsTheCorrectedStartAndOneAnswerCounts)
{
    const auto gone = TestEnvironment::getHome().getChildFile ("no-such-folder/Export.wav");
    int answers = 0;
    juce::File heard;

    TestEnvironment::runOnMessageThread ([&] {
        AsyncFileChooser chooser;
        AsyncFileChooser::Answer answer;
        chooser.setLauncher ([&] (const AsyncFileChooser::Request& r, AsyncFileChooser::Answer a) {
            heard = r.initialFileOrDirectory;
            answer = std::move (a);
        });

        chooser.launch ({ "Export", gone, "*.wav", juce::FileBrowserComponent::saveMode }, [&] (const juce::File&) { ++answers; });
        EXPECT_EQ (chooser.getLastRequest().initialFileOrDirectory, heard);
        EXPECT_TRUE (chooser.isOpen());
        answer (heard);
        answer (heard);
        EXPECT_FALSE (chooser.isOpen());
    });

    EXPECT_EQ (heard, TestEnvironment::getHome().getChildFile ("Export.wav"));
    EXPECT_EQ (answers, 1);
}
