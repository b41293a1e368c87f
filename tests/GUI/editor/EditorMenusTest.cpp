/*
 * Tests the editor's menu handler against a plain component that holds only the named buttons the
 * menus click, with the editor's callbacks and the external opener replaced by recorders. Each
 * test drives the handler on the message thread and then checks the recorders: button clicks, load
 * and about requests, messages shown, and command lines launched. Clicks that arrive
 * asynchronously are checked only after the message queue is flushed. Host settings and the scale
 * value live in the processor's global properties. TearDown removes those keys so one test's hosts
 * never reach the next.
 */
#include <gtest/gtest.h>

#include "GUI/editor/EditorMenus.h"
#include "online/WebService.h"
#include "presets/PluginPresetManager.h"
#include "processor/Thud2AudioProcessor.h"
#include "support/TestEnvironment.h"

using namespace thud::test;

namespace
{

// Records the name of every button whose click reaches it, in order. Comparing the list checks
// both which buttons were clicked and the order of the clicks.
struct ClickCounter : public juce::Button::Listener
{
    void buttonClicked (juce::Button* b) override { names.add (b->getName()); }
    juce::StringArray names;
};

/** An editor stand-in with the buttons the menu clicks, a fake opener and the editor's two actions. */
struct EditorMenusTest : public ::testing::Test
{
    // The processor is made on the test thread. The buttons, the handler and its callbacks are
    // made on the message thread, where the component code runs.
    void SetUp() override
    {
        processor = std::make_unique<Thud2AudioProcessor>();

        onMessageThread ([this] {
            for (auto name : { "savePresetButton2018", "saveAsPresetButton2018", "resetButton2018", "helpButton2018",
                               "newsFeedButton" })
            {
                auto* b = buttons.add (new juce::TextButton (name));
                b->setName (name);
                b->addListener (&clicks);
                editor.addAndMakeVisible (b);
            }

            EditorMenus::EditorActions actions;
            actions.loadPresetFromFile = [this] { ++loadRequests; };
            actions.clickAboutOpener = [this] { ++aboutRequests; };
            actions.showMessage = [this] (const juce::String& text) { messages.add (text); };
            // The fake opener joins each argument list with spaces, so {"xdg-open", "/path"} is
            // recorded as "xdg-open /path". It returns programStarts, which lets a test make the
            // launch fail.
            menus = std::make_unique<EditorMenus> (*processor, editor, actions,
                                                   ExternalOpener ([this] (const juce::StringArray& args) {
                                                       launched.add (args.joinIntoString (" "));
                                                       return programStarts;
                                                   }));
        });
    }

    // The settings keys are removed and the handler is destroyed before the buttons and the
    // processor. The handler was built over the processor and the editor's buttons, so they must
    // outlive it.
    void TearDown() override
    {
        onMessageThread ([this] {
            for (auto key : { "defaultUIscaleOption", WebService::siteHostKey, WebService::serviceHostKey, EditorMenus::forumHostKey,
                              EditorMenus::supportSiteHostKey })
                settings().removeValue (key);
            menus.reset();
            buttons.clear();
        });
        processor.reset();
    }

    // The processor's global properties, where the handler reads the web hosts and writes the
    // interface scale.
    juce::PropertiesFile& settings() { return processor->getGlobalProperties(); }

    std::unique_ptr<Thud2AudioProcessor> processor;
    juce::Component editor;
    juce::OwnedArray<juce::TextButton> buttons;
    ClickCounter clicks;
    std::unique_ptr<EditorMenus> menus;
    juce::StringArray launched, messages;
    int loadRequests = 0, aboutRequests = 0;
    // What the fake opener reports. False stands for a program that could not be started.
    bool programStarts = true;
};
}

// A stale item is added first, so the test also proves that filling replaces the menu's old
// contents. Separators are written as "-" so their places in the order are compared too.
TEST_F (EditorMenusTest, MainMenuHasItsItemsAndSeparatorsInOrder)
{
    onMessageThread ([] {
        juce::PopupMenu menu;
        menu.addItem (99, "stale");
        EditorMenus::fillMainMenu (menu);

        const juce::StringArray expected { "1 Load Preset", "2 Save Preset", "3 Save As Preset...", "4 Init Preset", "-",
                                           "5 Open User Preset Folder", "6 Open User Click Folder", "-",
                                           "7 Load MIDI Learn Mapping", "8 Save MIDI Learn Mapping", "-",
                                           "9 About / Credits", "10 Video Tutorials", "11 Manual PDF", "12 THUD 2 Forum", "-",
                                           "13 Help", "-",
                                           "14 Check for Updates", "15 Check Notifications" };
        juce::StringArray items;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            items.add (item.isSeparator ? juce::String ("-") : juce::String (item.itemID) + " " + item.text);
            EXPECT_TRUE (item.isSeparator || item.isEnabled);
            EXPECT_FALSE (item.isTicked);
        }

        EXPECT_EQ (items, expected);
    });
}

// The four button items post their clicks. So right after the calls no click has arrived, and they
// show up only after the flush, in the order chosen. Id 0 is a dismissed menu, and 16 and -3 are
// outside the menu. None of them may do anything.
TEST_F (EditorMenusTest, ButtonItemsClickTheirButtonsAndEditorItemsReachTheEditor)
{
    onMessageThread ([this] {
        for (auto id : { EditorMenus::savePresetItem, EditorMenus::saveAsPresetItem, EditorMenus::initPresetItem, EditorMenus::helpItem })
            menus->mainMenuItemChosen (id);

        EXPECT_TRUE (clicks.names.isEmpty()) << "a click arrives later, through the button's own path";

        menus->mainMenuItemChosen (EditorMenus::loadPresetItem);
        menus->mainMenuItemChosen (EditorMenus::aboutItem);
        menus->mainMenuItemChosen (0);
        menus->mainMenuItemChosen (16);
        menus->mainMenuItemChosen (-3);
    });

    TestEnvironment::flushMessageThread();

    onMessageThread ([this] {
        EXPECT_EQ (clicks.names, juce::StringArray ({ "savePresetButton2018", "saveAsPresetButton2018", "resetButton2018", "helpButton2018" }));
        EXPECT_EQ (loadRequests, 1);
        EXPECT_EQ (aboutRequests, 1);
        EXPECT_TRUE (launched.isEmpty()) << "dismissal and unknown ids do nothing";
    });
}

// Even with a service host set, the two online items ask nothing while no online actions are
// installed. After setOnlineActions, each item calls its own action once. The notifications item
// also clicks the news button, and that click arrives only after the flush.
TEST_F (EditorMenusTest, UpdateAndNotificationItemsAskTheEditorAndNotificationsClickTheNewsButton)
{
    juce::StringArray asked;

    onMessageThread ([&] {
        // without the editor's actions the items only click what they click
        settings().setValue (WebService::serviceHostKey, "api.example.org");
        menus->mainMenuItemChosen (EditorMenus::checkForUpdatesItem);

        menus->setOnlineActions ({ [&] { asked.add ("updates"); }, [&] { asked.add ("notifications"); } });
        menus->mainMenuItemChosen (EditorMenus::checkForUpdatesItem);
        menus->mainMenuItemChosen (EditorMenus::checkNotificationsItem);
        EXPECT_EQ (asked, juce::StringArray ({ "updates", "notifications" }));
        EXPECT_TRUE (clicks.names.isEmpty());
    });

    TestEnvironment::flushMessageThread();
    onMessageThread ([&] { EXPECT_EQ (clicks.names, juce::StringArray ({ "newsFeedButton" })); });
}

// Each row puts the target into one state, chooses the item, and compares the launched commands
// and the single message, if any, with what the row expects.
TEST_F (EditorMenusTest, FolderAndManualItemsOpenTheirTargetOrSayWhyNot)
{
    const auto presetsUser = processor->getPresetManager().getUserFolder();
    const auto clicksUser = processor->getClicksFolder().getChildFile ("User");
    const auto manual = processor->getDataFolder().getChildFile ("manual.pdf");

    enum class State
    {
        missing,
        there,
        fileInItsPlace,
        executable,
        programMissing
    };

    struct Row
    {
        const char* what;
        EditorMenus::MainMenuItem item;
        juce::File target;
        State state;
        bool opens;
        juce::String message;
    };

    const auto cannotMake = [] (const juce::File& f) { return "The folder \"" + f.getFullPathName() + "\" could not be made: "; };
    const Row rows[] {
        { "a fresh install: the user presets folder is made", EditorMenus::openUserPresetFolderItem, presetsUser, State::missing, true, {} },
        { "a fresh install: the user clicks folder is made", EditorMenus::openUserClickFolderItem, clicksUser, State::missing, true, {} },
        { "the clicks folder there", EditorMenus::openUserClickFolderItem, clicksUser, State::there, true, {} },
        { "a file where the presets folder goes", EditorMenus::openUserPresetFolderItem, presetsUser, State::fileInItsPlace, false, cannotMake (presetsUser) },
        { "a file where the clicks folder goes", EditorMenus::openUserClickFolderItem, clicksUser, State::fileInItsPlace, false, cannotMake (clicksUser) },
        { "no xdg-open", EditorMenus::openUserClickFolderItem, clicksUser, State::programMissing, true,
          "Could not show the folder \"" + clicksUser.getFullPathName() + "\": \"xdg-open\" could not be started." },
        { "no manual installed", EditorMenus::manualItem, manual, State::missing, false, EditorMenus::noManualMessage },
        { "an executable manual.pdf is never run", EditorMenus::manualItem, manual, State::executable, false,
          "\"" + manual.getFullPathName() + "\" is not a document that can be opened." },
        { "the manual there", EditorMenus::manualItem, manual, State::there, true, {} },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // Every item in these rows except the manual opens a folder. This decides whether a
        // present target is made as a directory or as a file.
        const auto isFolder = row.item != EditorMenus::manualItem;
        row.target.deleteRecursively();
        // Only the programMissing row makes the fake opener fail. The launch is still recorded, so
        // that row expects both the command and the message.
        programStarts = row.state != State::programMissing;

        // fileInItsPlace puts a plain file where the folder or manual goes. The "there" and
        // executable states make a real folder, or a file that starts with a PDF header.
        if (row.state == State::fileInItsPlace)
            ASSERT_TRUE (row.target.replaceWithText ("a user's file"));
        else if (row.state != State::missing)
            ASSERT_TRUE (isFolder ? row.target.createDirectory().wasOk() : row.target.replaceWithText ("%PDF-1.4\n"));

        // The executable row is the "there" manual with the execute bit added. So it is refused
        // for being runnable, not for its content.
        if (row.state == State::executable)
            ASSERT_TRUE (row.target.setExecutePermission (true));

        onMessageThread ([&] {
            launched.clear();
            messages.clear();
            menus->mainMenuItemChosen (row.item);

            // A row that opens expects exactly one command, "xdg-open" followed by the target's
            // full path. Any other row expects none.
            EXPECT_EQ (launched, row.opens ? juce::StringArray ("xdg-open " + row.target.getFullPathName()) : juce::StringArray());
            // ASSERT rather than EXPECT, so messages[0] below is read only when a message is
            // really there.
            ASSERT_EQ (messages.size(), row.message.isEmpty() ? 0 : 1) << messages.joinIntoString ("\n");

            // The comparison uses a prefix, because the message for a folder that cannot be made
            // ends with a reason after the colon.
            if (row.message.isNotEmpty())
                EXPECT_TRUE (messages[0].startsWith (row.message)) << messages[0];
        });

        // A user's file in the folder's place must survive unchanged. Every other folder row must
        // leave a directory behind, whether it existed before or was just made.
        if (row.state == State::fileInItsPlace)
            EXPECT_EQ (row.target.loadFileAsString(), "a user's file") << "the user's file is kept";
        else if (isFolder)
            EXPECT_TRUE (row.target.isDirectory());

        row.target.deleteRecursively();
    }
}

TEST_F (EditorMenusTest, WebPagesOpenOnlyOnAConfiguredHost)
{
    onMessageThread ([this] {
        menus->mainMenuItemChosen (EditorMenus::videoTutorialsItem);
        menus->mainMenuItemChosen (EditorMenus::forumItem);
        menus->openSupportSite();
        EXPECT_TRUE (launched.isEmpty()) << "no host set: nothing is contacted";

        settings().setValue (WebService::siteHostKey, "www.example.org");
        settings().setValue (EditorMenus::forumHostKey, "forum.example.org:8443");
        settings().setValue (EditorMenus::supportSiteHostKey, "support.example.org; rm -rf ~");

        menus->mainMenuItemChosen (EditorMenus::videoTutorialsItem);
        menus->mainMenuItemChosen (EditorMenus::forumItem);
        menus->openSupportSite();
        EXPECT_EQ (launched, juce::StringArray ({ "xdg-open https://www.example.org/courses/thud-2", "xdg-open https://forum.example.org:8443/c/plugins/thud-synth" }))
            << "a setting that is not a host opens nothing";

        // The same key with a clean host then opens the support root. The command is the third one
        // recorded.
        settings().setValue (EditorMenus::supportSiteHostKey, "support.example.org");
        menus->openSupportSite();
        EXPECT_EQ (launched[2], "xdg-open https://support.example.org/");
    });
}

// Each row names an item, the settings key it depends on, a valid host for that key, and the
// message shown when the key is empty or not a host.
TEST_F (EditorMenusTest, ItemsWithNowhereToGoSaySoInsteadOfDoingNothing)
{
    int updateChecks = 0;
    onMessageThread ([&] { menus->setOnlineActions ({ [&] { ++updateChecks; }, [&] { ++updateChecks; } }); });

    struct Row
    {
        std::function<void()> choose;
        const char* hostKey;
        const char* host;
        const char* message;
    };
    const Row rows[] {
        { [&] { menus->mainMenuItemChosen (EditorMenus::videoTutorialsItem); }, WebService::siteHostKey, "www.example.org", EditorMenus::noTutorialsMessage },
        { [&] { menus->mainMenuItemChosen (EditorMenus::forumItem); }, EditorMenus::forumHostKey, "forum.example.org", EditorMenus::noForumMessage },
        { [&] { menus->openSupportSite(); }, EditorMenus::supportSiteHostKey, "support.example.org", EditorMenus::noSupportMessage },
        { [&] { menus->mainMenuItemChosen (EditorMenus::checkForUpdatesItem); }, WebService::serviceHostKey, "api.example.org", EditorMenus::noUpdateServiceMessage },
        { [&] { menus->mainMenuItemChosen (EditorMenus::checkNotificationsItem); }, WebService::serviceHostKey, "api.example.org", EditorMenus::noNotificationServiceMessage },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.message);
        onMessageThread ([&] {
            // The empty value and the value with a shell command appended must each give exactly
            // the row's message. Neither may launch anything or call an online action.
            for (const auto* host : { "", "not a host; rm -rf ~" })
            {
                settings().setValue (row.hostKey, host);
                messages.clear();
                row.choose();
                EXPECT_EQ (messages, juce::StringArray (row.message)) << host;
            }
            EXPECT_TRUE (launched.isEmpty());
            EXPECT_EQ (updateChecks, 0);

            settings().setValue (row.hostKey, row.host);
            messages.clear();
            row.choose();
            EXPECT_TRUE (messages.isEmpty());
            // A web row launches one page and an online row calls one action, so their total must
            // be exactly 1, with no message.
            EXPECT_EQ (launched.size() + updateChecks, 1);
            launched.clear();
            updateChecks = 0;
            settings().removeValue (row.hostKey);
        });
    }
}

// The handler's menu is built for a 100% window, so only item 2 (100%) is ticked. Items 1 to 9 map
// in order to 75 through 400.
TEST_F (EditorMenusTest, ScaleMenuWritesThePercentOfTheChosenItem)
{
    onMessageThread ([this] {
        juce::StringArray texts;
        const auto scaleMenu = EditorMenus::makeScaleMenu (100);
        for (juce::PopupMenu::MenuItemIterator it (scaleMenu); it.next();)
        {
            texts.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
            EXPECT_EQ (it.getItem().isTicked, it.getItem().itemID == 2) << "the window's size";
        }
        EXPECT_EQ (texts, juce::StringArray ({ "1 75%", "2 100%", "3 125%", "4 150%", "5 200%", "6 250%", "7 300%", "8 350%", "9 400%" }));

        // Ids past the last item, such as 10 and 1000, write 100, the same as item 2.
        const std::pair<int, int> table[] = { { 1, 75 }, { 2, 100 }, { 3, 125 }, { 4, 150 }, { 5, 200 }, { 6, 250 }, { 7, 300 }, { 8, 350 }, { 9, 400 }, { 10, 100 }, { 1000, 100 } };
        for (auto [result, percent] : table)
        {
            menus->scaleMenuItemChosen (result);
            EXPECT_EQ (settings().getIntValue ("defaultUIscaleOption"), percent) << result;
        }

        // 250 is written first, so it is plain that 0 (dismissed) and -1 write nothing: the value
        // stays 250.
        settings().setValue ("defaultUIscaleOption", 250);
        menus->scaleMenuItemChosen (0);
        menus->scaleMenuItemChosen (-1);
        EXPECT_EQ (settings().getIntValue ("defaultUIscaleOption"), 250) << "a dismissed menu writes nothing";
    });
}

TEST_F (EditorMenusTest, MidiLearnMenuOffersLearnOrRemoval)
{
    const juce::String target ("outGain");

    // Builds the learn menu for the target on the message thread. It returns its first item as "id
    // text", for example "1001 Remove CC: 7", or an empty string if the menu has no items.
    auto itemOf = [this, target] {
        juce::String text;
        onMessageThread ([&] {
            const auto menu = menus->makeMidiLearnMenu (target);
            juce::PopupMenu::MenuItemIterator it (menu);
            if (it.next())
                text = juce::String (it.getItem().itemID) + " " + it.getItem().text;
        });
        return text;
    };

    EXPECT_EQ (itemOf(), "1000 Set Midi Learn");

    onMessageThread ([&] { processor->getMidiLearn().assignController (target, 7); });
    EXPECT_EQ (itemOf(), "1001 Remove CC: 7");

    onMessageThread ([&] { menus->midiLearnMenuItemChosen (EditorMenus::removeMidiLearnItem, target); });
    EXPECT_EQ (processor->getMidiLearn().getControllerForTarget (target), -1);
    EXPECT_EQ (itemOf(), "1000 Set Midi Learn");

    onMessageThread ([&] {
        // Ids 0 and 5 are not learn items and change nothing. Only the third call arms learning
        // for the target, which turns the item into "Cancel Midi Learn".
        menus->midiLearnMenuItemChosen (0, target);
        menus->midiLearnMenuItemChosen (5, target);
        menus->midiLearnMenuItemChosen (EditorMenus::setMidiLearnItem, target);
    });

    EXPECT_EQ (itemOf(), "1002 Cancel Midi Learn") << "while armed";
    onMessageThread ([&] {
        // Cancelling from another control's menu must leave this target armed. A cancel only ends
        // a learn when its target matches.
        menus->midiLearnMenuItemChosen (EditorMenus::cancelMidiLearnItem, "subGain");
        EXPECT_EQ (processor->getMidiLearn().getLearningTarget(), target) << "another control's menu cancels nothing";
    });

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, 64), 0);
    // The MIDI is fed from the test thread. The first controller after arming, CC 21, binds the
    // target and ends the learn.
    processor->getMidiLearn().processMidi (midi);
    EXPECT_EQ (processor->getMidiLearn().getControllerForTarget (target), 21) << "the next controller binds the target";
    EXPECT_EQ (itemOf(), "1001 Remove CC: 21");

    onMessageThread ([&] {
        // Arming and then cancelling clears the learning target. So the later CC 33 does not
        // replace the binding to 21.
        menus->midiLearnMenuItemChosen (EditorMenus::setMidiLearnItem, target);
        menus->midiLearnMenuItemChosen (EditorMenus::cancelMidiLearnItem, target);
    });
    EXPECT_EQ (processor->getMidiLearn().getLearningTarget(), juce::String());
    juce::MidiBuffer another;
    another.addEvent (juce::MidiMessage::controllerEvent (1, 33, 64), 0);
    processor->getMidiLearn().processMidi (another);
    EXPECT_EQ (itemOf(), "1001 Remove CC: 21") << "a cancelled learn binds nothing";
}
