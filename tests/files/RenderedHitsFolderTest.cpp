/*
 * Checks RenderedHitsFolder, which gives each instance its own folder inside a per-user product
 * folder under a temporary folder. The folders are made only when first asked for. If the product
 * folder's place holds a file, a link or a folder others may write into, getInstanceFolder()
 * returns an empty juce::File and clearing removes nothing. Each instance folder holds a ".lock"
 * file. removeHitsOfClosedInstances() deletes folders of instances that have closed, counts other
 * open instances as inUse, and leaves a folder whose lock cannot be asked, counting it as failed.
 */
#include "files/RenderedHitsFolder.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using thud::test::TestEnvironment;

namespace
{
/** A temporary folder of its own per test, and hits written the way the renderer leaves them. */
struct RenderedHitsFolderTest : public ::testing::Test
{
    void SetUp() override
    {
        temp = TestEnvironment::getHome().getChildFile ("hits temp");
        temp.deleteRecursively();
        ASSERT_TRUE (temp.createDirectory());
    }

    void TearDown() override { temp.deleteRecursively(); }

    // Every instance shares the fixture's temporary folder and product name, so all of them meet
    // in one product folder.
    std::unique_ptr<RenderedHitsFolder> instance() const { return std::make_unique<RenderedHitsFolder> (temp, "Thud 2"); }

    // getInstanceFolder() makes the folder if needed, so the file can be written straight into it.
    static juce::File writeHit (RenderedHitsFolder& hits, const juce::String& name)
    {
        const auto file = hits.getInstanceFolder().getChildFile (name);
        EXPECT_TRUE (file.replaceWithText ("RIFF"));
        return file;
    }

    juce::File temp;
};
}

TEST_F (RenderedHitsFolderTest, EachInstanceHasAFolderOfItsOwnInTheProductsFolder)
{
    auto first = instance();
    auto second = instance();
    // The product folder's name joins the product name, "rendered hits" and the user id; neither
    // instance has asked for a folder yet.
    EXPECT_FALSE (temp.getChildFile ("Thud 2 rendered hits " + juce::String ((int) ::getuid())).exists()) << "nothing made before it is needed";

    const auto a = first->getInstanceFolder();
    const auto b = second->getInstanceFolder();

    EXPECT_TRUE (a.isDirectory());
    EXPECT_TRUE (b.isDirectory());
    EXPECT_NE (a, b);
    EXPECT_EQ (a.getParentDirectory(), first->getProductFolder());
    EXPECT_EQ (b.getParentDirectory(), first->getProductFolder());
    EXPECT_EQ (first->getInstanceFolder(), a) << "the same folder for the instance's life";

    struct stat info;
    ASSERT_EQ (::stat (first->getProductFolder().getFullPathName().toRawUTF8(), &info), 0);
    // Only the permission bits are compared: read, write and search for the owner alone.
    EXPECT_EQ (info.st_mode & 0777, 0700u) << "the user's alone";

    // A folder that cannot be reached for now is no folder to write into, and stays the instance's.
    const auto aside = temp.getSiblingFile ("hits temp aside");
    ASSERT_TRUE (temp.moveFileTo (aside));
    // A plain file where the temporary folder was, so the instance folder cannot be reached.
    ASSERT_TRUE (temp.replaceWithText ("not a folder"));
    EXPECT_EQ (first->getInstanceFolder(), juce::File());
    ASSERT_TRUE (temp.deleteFile());
    ASSERT_TRUE (aside.moveFileTo (temp));
    // With the folder put back, the instance gets the same path again, as nothing was forgotten
    // while it was gone.
    EXPECT_EQ (first->getInstanceFolder(), a);
    EXPECT_EQ (second->removeHitsOfClosedInstances().inUse, 0);
    EXPECT_TRUE (a.isDirectory()) << "still locked: not taken for a closed instance's";

    // A folder removed under the instance (a cleaner of the temporary folder) is made again.
    a.deleteRecursively();
    // Asking again re-creates the folder.
    EXPECT_TRUE (first->getInstanceFolder().isDirectory());

    // An instance that wrote nothing leaves nothing behind.
    const auto unused = second->getInstanceFolder();
    // Destroying the instance takes its unused folder with it.
    second.reset();
    EXPECT_FALSE (unused.exists());
}

TEST_F (RenderedHitsFolderTest, ClearingRemovesTheHitsOfClosedInstancesOnlyAndNeverAnyOtherFile)
{
    auto clearing = instance();
    auto open = instance();
    auto closed = instance();

    const auto own = writeHit (*clearing, "Kick_C1_1.wav");
    const auto openHit = writeHit (*open, "Kick_C1_2.wav");
    const auto closedHits = juce::Array<juce::File> { writeHit (*closed, "Deep Glide_C1_3.wav"), writeHit (*closed, "Deep Glide_C1_4.wav") };
    const auto closedFolder = closed->getInstanceFolder();
    closed.reset();   // as when its process ends: the lock goes, the hits stay
    ASSERT_TRUE (closedFolder.isDirectory());

    // Files in the temporary folder and the product's folder that no instance wrote.
    const auto loose = temp.getChildFile ("default_C1_1234567890.wav");
    ASSERT_TRUE (loose.replaceWithText ("RIFF"));

    // Clearing runs from an instance that has its own hit, beside one open and one closed
    // instance.
    const auto cleared = clearing->removeHitsOfClosedInstances();

    // removed counts hit files deleted (two from the closed folder); inUse counts the other open
    // instance; the clearing instance's own folder counts in neither.
    EXPECT_EQ (cleared.removed, 2);
    EXPECT_EQ (cleared.inUse, 1);
    EXPECT_EQ (cleared.failed, 0);
    EXPECT_FALSE (closedFolder.exists());
    EXPECT_TRUE (openHit.existsAsFile()) << "another open instance's hit stays";
    EXPECT_TRUE (own.existsAsFile()) << "the instance's own hits are the renderer's to delete";
    // The loose file lies outside any instance folder, so it stays even though its name looks like
    // a hit's.
    EXPECT_TRUE (loose.existsAsFile());

    // Once the other instance has closed, its hits go too.
    const auto openFolder = open->getInstanceFolder();
    open.reset();
    EXPECT_EQ (clearing->removeHitsOfClosedInstances().removed, 1);
    EXPECT_FALSE (openFolder.exists());
}

TEST_F (RenderedHitsFolderTest, AFolderWhoseInstanceCannotBeAskedIsLeftWhole)
{
    auto clearing = instance();
    auto closed = instance();
    const auto hit = writeHit (*closed, "Kick_C1_1.wav");
    const auto folder = closed->getInstanceFolder();
    closed.reset();

    struct Case
    {
        const char* what;
        std::function<void()> breakLock;
    };

    // The cases run in turn on the same folder, each breaking the lock file in its own way.
    const auto lock = folder.getChildFile (".lock");
    const Case cases[] {
        { "its lock file gone (a folder on its way out)", [&] { lock.deleteFile(); } },
        { "a folder in the lock file's place", [&] { lock.deleteFile(); lock.createDirectory(); } },
        { "a link in the lock file's place", [&] { lock.deleteRecursively(); hit.createSymbolicLink (lock, true); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.breakLock();

        const auto cleared = clearing->removeHitsOfClosedInstances();
        EXPECT_EQ (cleared.removed, 0);
        // A lock that cannot be asked counts as a failure, not as a closed instance, so the folder
        // and its hit stay.
        EXPECT_EQ (cleared.failed, 1);
        EXPECT_TRUE (hit.existsAsFile());
    }
}

TEST_F (RenderedHitsFolderTest, AProductFolderThatIsNotTheUsersAloneIsNeverUsed)
{
    // Only the path is kept; the instance is destroyed at the end of this statement.
    const auto product = instance()->getProductFolder();

    struct Case
    {
        const char* what;
        std::function<void()> make;
    };

    const auto elsewhere = temp.getChildFile ("elsewhere");
    const Case cases[] {
        { "a file in its place", [&] { product.replaceWithText ("a user's file"); } },
        { "a folder others may write into", [&] { product.createDirectory(); product.setExecutePermission (true); ::chmod (product.getFullPathName().toRawUTF8(), 0777); } },
        { "a link to another folder", [&] { elsewhere.createDirectory(); elsewhere.createSymbolicLink (product, true); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Both calls clear whatever the previous case left, whether a folder, a file or a link.
        product.deleteRecursively();
        product.deleteFile();
        c.make();

        auto hits = instance();
        EXPECT_EQ (hits->getInstanceFolder(), juce::File());
        EXPECT_EQ (hits->removeHitsOfClosedInstances().removed, 0);
        EXPECT_TRUE (elsewhere.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
    }

    // Removes the last case's link or file, then any folder.
    product.deleteFile();
    product.deleteRecursively();
}
