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
