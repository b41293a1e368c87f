/*
 * Builds a preset tree with symbolic links that loop, leave the root, or point at a file outside
 * it. It checks that ContentFiles::find returns each file inside the root once and nothing reached
 * only through an outside link. The same tree is used to check the non-recursive form and a
 * pattern that matches nothing, and it is removed at the end.
 */
#include "presets/ContentFiles.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using thud::test::TestEnvironment;

namespace
{
void touch (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText ("<Thud2/>"));
}
}

TEST (ContentFilesTest, ScansNeitherLoopNorLeaveTheirRoot)
{
    const auto home = TestEnvironment::getHome();
    const auto root = home.getChildFile ("scan-root");
    const auto elsewhere = home.getChildFile ("scan-elsewhere");
    root.deleteRecursively();
    elsewhere.deleteRecursively();

    touch (root.getChildFile ("Junk/Kick.preset"));
    touch (root.getChildFile ("Junk/Loop/Inner.preset"));
    touch (elsewhere.getChildFile ("Secret.preset"));
    const auto loop = root.getChildFile ("Junk/Loop");
    // Links a and b inside Loop both point back at its parent, so a walk that followed links
    // without checking would cycle.
    ASSERT_TRUE (loop.getParentDirectory().createSymbolicLink (loop.getChildFile ("a"), true));
    ASSERT_TRUE (loop.getParentDirectory().createSymbolicLink (loop.getChildFile ("b"), true));
    // Out and Linked.preset lead from the root to elsewhere; neither the outside folder's file nor
    // the linked file may be listed.
    ASSERT_TRUE (elsewhere.createSymbolicLink (root.getChildFile ("Out"), true));
    ASSERT_TRUE (elsewhere.getChildFile ("Secret.preset").createSymbolicLink (root.getChildFile ("Junk/Linked.preset"), true));

    // A link inside the root that stays inside is followed, once.
    ASSERT_TRUE (root.getChildFile ("Junk/Loop").createSymbolicLink (root.getChildFile ("Alias"), true));

    const auto found = ContentFiles::find (root, "*.preset", true);
    juce::StringArray names;
    for (const auto& f : found)
        names.add (f.getRelativePathFrom (root));

    // Kick once, Inner once (through the folder or its alias), nothing from outside.
    ASSERT_EQ (names.size(), 2) << names.joinIntoString (", ");
    EXPECT_TRUE (names.contains ("Junk/Kick.preset"));
    EXPECT_TRUE (names[0].endsWith ("/Inner.preset") || names[1].endsWith ("/Inner.preset"));

    // Without recursion only Kick counts: Linked.preset sits directly in Junk but points outside
    // the root.
    EXPECT_EQ (ContentFiles::find (root.getChildFile ("Junk"), "*.preset", false), juce::Array<juce::File> { root.getChildFile ("Junk/Kick.preset") });
    EXPECT_TRUE (ContentFiles::find (root.getChildFile ("Junk"), "*.secret", true).isEmpty());

    root.deleteRecursively();
    elsewhere.deleteRecursively();
}
