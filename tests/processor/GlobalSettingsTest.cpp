#include <gtest/gtest.h>

#include "files/DataFolders.h"
#include "processor/GlobalSettings.h"
#include "processor/Thud2AudioProcessor.h"
#include "support/TestEnvironment.h"
#include "ProductIdentity.h"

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
