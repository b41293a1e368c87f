#include <gtest/gtest.h>

#include "files/SharedPropertiesFile.h"
#include "support/TestEnvironment.h"

using thud::test::TestEnvironment;

namespace
{
juce::String linesOf (const SharedPropertiesFile::Values& values)
{
    juce::StringArray lines;

    for (int i = 0; i < values.size(); ++i)
        lines.add (values.getAllKeys()[i] + "=" + values.getAllValues()[i]);

    lines.sort (false);
    return lines.joinIntoString (" ");
}

SharedPropertiesFile::Changes setting (const char* key, const juce::String& value)
{
    SharedPropertiesFile::Changes changes;
    changes.set.set (key, value);
    return changes;
}
}

TEST (SharedPropertiesFile, AWriteMergesIntoTheFileAsItIsThen)
{
    const auto folder = TestEnvironment::getHome().getChildFile ("shared");
    const auto map = juce::String ("<PluginMidiMap cc7=\"outGain\"/>");

    struct Case
    {
        const char* name;
        juce::String before;   // the file's text; "-" for no file
        const char* expected;
        bool movedAside;
    };
    const Case cases[] = {
        { "no file", "-", "b=2", false },
        { "empty file", "", "b=2", false },
        { "values and a stored element",
          "<PROPERTIES><VALUE name=\"A\" val=\"1\"/><VALUE name=\"midiMap\">" + map + "</VALUE></PROPERTIES>",
          "A=1 b=2 midiMap=<PluginMidiMap cc7=\"outGain\"/>", false },
        { "a key in another case is the same key", "<PROPERTIES><VALUE name=\"B\" val=\"1\"/></PROPERTIES>", "B=2", false },
        { "not XML", "<<<", "b=2", true },
        { "another root", "<SETTINGS><VALUE name=\"a\" val=\"1\"/></SETTINGS>", "b=2", true },
        { "too many values",
          "<PROPERTIES>" + juce::String::repeatedString ("<VALUE name=\"x\" val=\"1\"/>", SharedPropertiesFile::maxValues + 1) + "</PROPERTIES>",
          "b=2", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        const auto path = folder.getChildFile ("x.settings");

        if (c.before != "-")
            ASSERT_TRUE (path.replaceWithText (c.before));

        SharedPropertiesFile file (path);
        SharedPropertiesFile::Values written;
        ASSERT_EQ (file.writeChanges (setting ("b", "2"), 0, SharedPropertiesFile::WhenBusy::retryLater, written),
                   SharedPropertiesFile::Result::written);
        EXPECT_EQ (linesOf (written), c.expected);

        // Read afresh, as another process does.
        SharedPropertiesFile reader (path);
        EXPECT_EQ (linesOf (reader.readNow (0)), c.expected);

        const auto aside = folder.getChildFile ("x.settings.unreadable");
        EXPECT_EQ (aside.existsAsFile(), c.movedAside);

        if (c.movedAside)
            EXPECT_EQ (aside.loadFileAsString(), c.before);
    }
}

TEST (SharedPropertiesFile, AReaderNoticesEveryOtherWriteButNotItsOwn)
{
    const auto path = TestEnvironment::getHome().getChildFile ("shared/notice.settings");
    ASSERT_TRUE (path.getParentDirectory().createDirectory());
    path.deleteFile();

    SharedPropertiesFile mine (path), other (path);
    SharedPropertiesFile::Values values, written;
    EXPECT_TRUE (mine.readNow (0).getAllKeys().isEmpty());
    EXPECT_FALSE (mine.readIfChanged (values));

    ASSERT_EQ (mine.writeChanges (setting ("a", "1"), 0, SharedPropertiesFile::WhenBusy::retryLater, written),
               SharedPropertiesFile::Result::written);
    EXPECT_FALSE (mine.readIfChanged (values)) << "its own write";

    ASSERT_EQ (other.writeChanges (setting ("b", "2"), 0, SharedPropertiesFile::WhenBusy::retryLater, written),
               SharedPropertiesFile::Result::written);
    ASSERT_TRUE (mine.readIfChanged (values));
    EXPECT_EQ (linesOf (values), "a=1 b=2");

    // Garbage in its place is left alone by a reader (until the next write moves it aside).
    ASSERT_TRUE (path.replaceWithText ("garbage"));
    EXPECT_FALSE (mine.readIfChanged (values));
    EXPECT_TRUE (path.existsAsFile());

    path.deleteFile();
    ASSERT_TRUE (mine.readIfChanged (values));
    EXPECT_TRUE (values.getAllKeys().isEmpty()) << "a removed file holds no values";
}
