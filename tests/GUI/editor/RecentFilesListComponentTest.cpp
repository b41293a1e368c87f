#include <gtest/gtest.h>

#include "GUI/editor/RecentFilesListComponent.h"
#include "support/TestEnvironment.h"

using namespace thud::test;

TEST (RecentFilesListComponent, RowsShowThePlatformsFolderName)
{
    const std::pair<const char*, const char*> rows[] = {
        { "/home/user/Clicks/Loose", "Loose" },
        { "/home/user/Clicks/Loose/", "Loose" },       // a separator at the end names the same folder
        { "/home/user/Kick\\Snare", "Kick\\Snare" },   // a backslash is part of a name here
        { "/home/user/My Folder.old", "My Folder.old" },
        { "/", "/" },   // the root has no name: its path
        { "", "" },
    };

    TestEnvironment::runOnMessageThread ([&] {
        juce::RecentlyOpenedFilesList folders;
        RecentFilesListComponent list (folders);
        RecentFilesListComponent::ItemComponent item (list);

        for (auto [entry, shown] : rows)
        {
            item.update (entry, 0, false);
            EXPECT_EQ (item.getRowText(), juce::String (shown)) << entry;
        }
    });
}

// Two recent folders whose paths differ only in case are two folders here: each selects
// its own row, never the other's.
TEST (RecentFilesListComponent, SelectsTheFolderNotOneSpelledOtherwise)
{
    const auto base = TestEnvironment::getHome().getChildFile ("recent case");
    base.deleteRecursively();
    const juce::File folders[] = { base.getChildFile ("lib/bank/Cat"), base.getChildFile ("lib/Bank/Cat") };

    for (const auto& folder : folders)
        ASSERT_TRUE (folder.createDirectory());

    TestEnvironment::runOnMessageThread ([&] {
        juce::RecentlyOpenedFilesList recent;

        for (const auto& folder : folders)
            recent.addFile (folder);

        RecentFilesListComponent list (recent);
        list.updateContent();

        for (const auto& folder : folders)
        {
            list.selectFile (folder);
            EXPECT_EQ (list.getSelectedFile().getFullPathName(), folder.getFullPathName());
        }

        list.selectFile (base.getChildFile ("lib/BANK/Cat"));
        EXPECT_EQ (list.getSelectedFile(), juce::File()) << "no folder of that name";
    });

    base.deleteRecursively();
}
