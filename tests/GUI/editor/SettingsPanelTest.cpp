/*
 * Checks the settings panel and the skin chooser, and how both read and write the processor's
 * global properties file. The fixture owns a processor and the panels it makes, and removes the
 * settings keys the tests touch before and after each test. Component work runs on the message
 * thread. flushMessageThread lets change messages queued by the properties file reach listening
 * panels before the next check. Two helpers build a temporary skins folder and record the skins a
 * chooser announces. The tests cover placement in design pixels and under a scaled look-and-feel,
 * the stereo toggles, the size box and scale menu, snap and tags, clearing rendered hits, and skin
 * listing and selection.
 */
#include <gtest/gtest.h>

#include "GUI/editor/EditorMenus.h"
#include "GUI/editor/LayoutsComboBox.h"
#include "ProductIdentity.h"
#include "GUI/editor/SkinLayout.h"
#include "GUI/editor/ThudSettingsComponent.h"
#include "GUI/kit/ThudLookAndFeel.h"
#include "files/DataFolders.h"
#include "processor/Thud2AudioProcessor.h"
#include "support/ChangeCounter.h"
#include "support/TestEnvironment.h"

#include <sys/stat.h>

using namespace thud::test;

namespace
{

/** A processor with its settings panel; the shared settings keys this touches are removed afterwards. */
struct SettingsPanelTest : public ::testing::Test
{
    void SetUp() override
    {
        processor = std::make_unique<Thud2AudioProcessor>();
        clearKeys();
    }

    void TearDown() override
    {
        // The panels are destroyed on the message thread and before the processor each was built
        // from.
        onMessageThread ([this] { panels.clear(); });
        clearKeys();
        processor.reset();
    }

    void clearKeys()
    {
        onMessageThread ([this] {
            // These are the keys the panels write. Removing them before a test makes it start from
            // missing keys, which the stereo-by-default check relies on.
            for (auto key : { "processingStereo", "layout", "defaultUIscaleOption", "snap", "tags" })
                settings().removeValue (key);
        });
        // Any change message the removals queued is delivered now, so it cannot reach a panel of a
        // later test.
        TestEnvironment::flushMessageThread();
    }

    juce::PropertiesFile& settings() { return processor->getGlobalProperties(); }

    ThudSettingsComponent& makePanel (Thud2AudioProcessor& p)
    {
        ThudSettingsComponent* panel = nullptr;
        // Created on the message thread and owned by panels; the reference returned stays valid
        // until TearDown clears the array or a test removes that panel.
        onMessageThread ([&] { panel = panels.add (new ThudSettingsComponent (p)); });
        return *panel;
    }

    std::unique_ptr<Thud2AudioProcessor> processor;
    juce::OwnedArray<ThudSettingsComponent> panels;
};

struct Folder
{
    // createTempFile only picks an unused name; createDirectory turns that name into a folder,
    // which the destructor deletes with everything in it.
    Folder() : root (juce::File::createTempFile ("skins")) { root.createDirectory(); }
    ~Folder() { root.deleteRecursively(); }

    void addSkin (const juce::String& name, const juce::String& layoutName = "layout.xml")
    {
        auto folder = root.getChildFile (name);
        folder.createDirectory();
        // A layout document carrying only its version, enough for the chooser to count the folder
        // as a skin.
        folder.getChildFile (layoutName).replaceWithText ("<thudlayout version=\"1.0.0\"/>");
    }

    juce::File root;
};

struct SkinListener : public LayoutsComboBox::Listener
{
    // Appends each announced name, so a test can check both which skins were announced and how
    // many times.
    void layoutChosen (LayoutsComboBox*, const juce::String& name) override { chosen.add (name); }
    juce::StringArray chosen;
};
}

//==============================================================================
TEST_F (SettingsPanelTest, ChildrenAreNamedAndPlacedInDesignPixels)
{
    auto& panel = makePanel (*processor);

    onMessageThread ([&] {
        // 744 x 376 is the panel's design size, so the expected rectangles below are in design
        // pixels.
        panel.setSize (744, 376);

        struct Row
        {
            const char* name;
            juce::Rectangle<int> bounds;
            // 0 for a child in no radio group; the buttons sharing a non-zero id light one at a
            // time.
            int radioGroup;
        };
        const Row rows[] = {
            { "skinsComboBox", { 262, 14, 134, 16 }, 0 },
            { "settingsCloseButton", { 661, 11, 59, 22 }, 0 },
            { "settingsProcessingMonoButton", { 107, 104, 12, 12 }, 1 },
            { "settingsProcessingStereoButton", { 107, 124, 12, 12 }, 1 },
            { "settingsLimiterReleaseTimeFastButton", { 240, 127, 12, 12 }, 3 },
            { "settingsLimiterReleaseTimeMediumButton", { 240, 148, 12, 12 }, 3 },
            { "settingsLimiterReleaseTimeSlowButton", { 240, 169, 12, 12 }, 3 },
            { "settingsLimiterLookaheadHighButton", { 371, 127, 12, 12 }, 4 },
            { "settingsLimiterLookaheadMediumButton", { 371, 148, 12, 12 }, 4 },
            { "settingsLimiterLookaheadNoneButton", { 371, 169, 12, 12 }, 4 },
            { "settingsCurveNewAlgoButton", { 591, 104, 12, 12 }, 5 },
            { "settingsCurveLegacyButton", { 591, 124, 12, 12 }, 5 },
            { "settingsClearCacheButton", { 25, 291, 80, 16 }, 0 },
        };

        for (const auto& row : rows)
        {
            juce::Component* child = nullptr;
            // The last child with a matching name is taken; the assert below stops the row at once
            // if none carries the name.
            for (auto* c : panel.getChildren())
                if (c->getName() == row.name)
                    child = c;

            ASSERT_NE (child, nullptr) << row.name;
            EXPECT_TRUE (child->isVisible()) << row.name;
            EXPECT_EQ (child->getBounds(), row.bounds) << row.name;

            // Only buttons have a radio group, so for any other child the row's radioGroup is not
            // checked.
            if (auto* b = dynamic_cast<juce::Button*> (child))
                EXPECT_EQ (b->getRadioGroupId(), row.radioGroup) << row.name;
        }

        EXPECT_EQ (panel.getSizeBox().getName(), "sizeOptionComboBox");
        // Without the product's look-and-feel the size box is never given bounds, so its rectangle
        // stays empty.
        EXPECT_TRUE (panel.getSizeBox().getBounds().isEmpty()) << "placed only under the product's look-and-feel";
        // The toggle picture is twice as tall as its 12 x 12 button, and the clear-cache picture
        // twice as tall as its 80 x 16 button.
        EXPECT_EQ (panel.getToggle (0).getImage().getWidth(), 12);
        EXPECT_EQ (panel.getToggle (0).getImage().getHeight(), 24);
        EXPECT_EQ (panel.getClearCacheButton().getImage().getWidth(), 80);
        EXPECT_EQ (panel.getClearCacheButton().getImage().getHeight(), 32);
    });
}

TEST_F (SettingsPanelTest, SizeBoxFollowsTheLookAndFeelsScale)
{
    auto& panel = makePanel (*processor);

    onMessageThread ([&] {
        ThudLookAndFeel lf;
        // Each row gives the look-and-feel's scale and the size box's expected bounds. At 2.0
        // every number is exactly twice the 1.0 row's, 77, 168, 60 and 14 becoming 154, 336, 120
        // and 28.
        const std::pair<float, juce::Rectangle<int>> table[] = {
            { 1.0f, { 77, 168, 60, 14 } },
            { 1.25f, { 96, 210, 76, 18 } },
            { 2.0f, { 154, 336, 120, 28 } },
            { 0.75f, { 57, 126, 46, 11 } },
        };

        for (auto [scale, bounds] : table)
        {
            lf.scale = scale;
            panel.setLookAndFeel (&lf);
            // resized() is also called by hand, because setSize with the size already set in an
            // earlier row would not call it again.
            panel.setSize (744, 376);
            panel.resized();
            EXPECT_EQ (panel.getSizeBox().getBounds(), bounds) << scale;
        }

        // Detached before lf goes out of scope, so the panel keeps no pointer to a destroyed
        // look-and-feel.
        panel.setLookAndFeel (nullptr);
    });
}

TEST_F (SettingsPanelTest, StereoByDefaultAndMonoReachesEveryOpenWindowAndProcessor)
{
    // A second processor with its own panel; both read the same global settings, so a toggle set
    // in one panel reaches the other panel and processor.
    Thud2AudioProcessor other;
    auto& first = makePanel (*processor);
    auto& second = makePanel (other);

    onMessageThread ([&] {
        EXPECT_TRUE (first.getToggle (1).getToggleState()) << "stereo lit without the key";
        EXPECT_FALSE (first.getToggle (0).getToggleState());
        EXPECT_TRUE (processor->isProcessingStereo());
        // With no stored key the stereo toggle is lit, and lighting it writes true into the
        // settings.
        EXPECT_TRUE (settings().getBoolValue ("processingStereo", false)) << "the lit toggle writes its value back";

        // A click on a toggle switches it on and tells its listeners.
        first.getToggle (0).setToggleState (true, juce::sendNotificationSync);
        // The synchronous notification writes mono at once, before any flush.
        EXPECT_FALSE (settings().getBoolValue ("processingStereo", true));
        EXPECT_FALSE (first.getToggle (1).getToggleState()) << "radio group";
    });

    // The second panel hears of the change only through the settings' asynchronous change message,
    // so it is delivered here before the checks.
    TestEnvironment::flushMessageThread();

    onMessageThread ([&] {
        EXPECT_TRUE (second.getToggle (0).getToggleState()) << "the other window follows the settings file";
        EXPECT_FALSE (second.getToggle (1).getToggleState());
        EXPECT_FALSE (processor->isProcessingStereo());
        EXPECT_FALSE (other.isProcessingStereo());

        second.getToggle (1).setToggleState (true, juce::sendNotificationSync);
    });

    TestEnvironment::flushMessageThread();

    onMessageThread ([&] {
        EXPECT_TRUE (first.getToggle (1).getToggleState());
        EXPECT_TRUE (processor->isProcessingStereo());
        EXPECT_TRUE (other.isProcessingStereo());
        // Removed here because other is local and is destroyed when the test ends, before TearDown
        // would delete the panel made for it.
        panels.removeObject (&second);
    });
}

TEST_F (SettingsPanelTest, SizeBoxShowsAndWritesTheInterfaceSize)
{
    // Stored before the panel exists, so the panel reads 150 while it is built.
    onMessageThread ([this] { settings().setValue ("defaultUIscaleOption", 150); });
    auto& panel = makePanel (*processor);
    // Delivers any change messages the panel's construction queued before the box is read.
    TestEnvironment::flushMessageThread();

    onMessageThread ([&] {
        EXPECT_EQ (panel.getSizeBox().getText(), "150%");
        // Nine sizes, from 75 % as item text 0 to 400 % as item text 8.
        EXPECT_EQ (panel.getSizeBox().getNumItems(), 9);
        EXPECT_EQ (panel.getSizeBox().getItemText (0), "75%");
        EXPECT_EQ (panel.getSizeBox().getItemText (8), "400%");

        // Item ids start at 1, so id 5 is the fifth size; the check shows that is 200.
        panel.getSizeBox().setSelectedId (5, juce::sendNotificationSync);
        EXPECT_EQ (settings().getIntValue ("defaultUIscaleOption"), 200) << "written at once";

        // A value that is no size empties the box; its notification writes 0 (read as 100 %).
        settings().setValue ("defaultUIscaleOption", 123);
        // Called directly, as the settings' change message would call it, so the box reacts to 123
        // at once.
        panel.changeListenerCallback (&settings());
        EXPECT_EQ (panel.getSizeBox().getSelectedId(), 0);
    });

    // Flushed twice, so a message queued while the first batch is delivered is delivered too
    // before the value is read.
    TestEnvironment::flushMessageThread();
    TestEnvironment::flushMessageThread();

    onMessageThread ([&] { EXPECT_EQ (settings().getIntValue ("defaultUIscaleOption", -1), 0); });
}

// A size chosen on a larger screen stays in the settings; the size box and the scale menu
// show the size the window has, explain the kept one and grey out what does not fit.
TEST_F (SettingsPanelTest, SizeBoxAndScaleMenuShowTheWindowsSizeAndExplainAKeptChoice)
{
    // A 1920 x 1150 room fits 150 % (1620 x 960) but not 200 % (2160 x 1280); 1400 x 900 fits 125
    // % (1350 x 800) but not 150 %; the empty rectangle sets no limit.
    const juce::Rectangle<int> fullHd (0, 0, 1920, 1150), small (0, 0, 1400, 900), unlimited;
    const struct
    {
        int option;
        juce::Rectangle<int> room;
        const char* shown;
        // 5 is the 200 % item and 9 the 400 % item: only the stored size that does not fit is
        // explained.
        int keptId;   // the item that explains the kept choice, 0 for none
        // The highest item id that fits the room and so stays enabled: 4 for 150 %, 3 for 125 %, 9
        // when there is no limit.
        int largestFitting;
    } table[] = {
        { 200, fullHd, "150%", 5, 4 },
        { 150, fullHd, "150%", 0, 4 },
        { 200, unlimited, "200%", 0, 9 },
        { 400, small, "125%", 9, 3 },
    };

    auto& panel = makePanel (*processor);

    for (const auto& row : table)
    {
        SCOPED_TRACE (juce::String (row.option) + " in " + row.room.toString());
        onMessageThread ([&] {
            settings().setValue ("defaultUIscaleOption", row.option);
            panel.updateSizeBox (row.room);
            // The menu is built from the same option and room as the box, so the two are compared
            // item by item.
            const auto menu = EditorMenus::makeScaleMenu (row.option, row.room);
            auto& box = panel.getSizeBox();

            EXPECT_EQ (box.getText(), row.shown);
            juce::StringArray ticked;
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            {
                const auto& item = it.getItem();
                SCOPED_TRACE (item.itemID);
                const auto explained = item.text.contains ("too large for this screen");
                EXPECT_EQ (explained, item.itemID == row.keptId);
                // Menu item ids are the box's item ids, while getItemText takes a zero-based
                // index, hence the minus one.
                EXPECT_EQ (box.getItemText (item.itemID - 1), item.text);
                EXPECT_EQ (item.isEnabled, item.itemID <= row.largestFitting);
                EXPECT_EQ (box.isItemEnabled (item.itemID), item.isEnabled);
                if (item.isTicked)
                    ticked.add (item.text);
            }
            // Only the size the window actually has is ticked, never the stored one that does not
            // fit.
            EXPECT_EQ (ticked, juce::StringArray (row.shown)) << "the menu ticks the size the window has";
        });
        TestEnvironment::flushMessageThread();
        // After the flush the stored option is still the row's own: showing a smaller size never
        // rewrites the choice.
        onMessageThread ([&] { EXPECT_EQ (settings().getIntValue ("defaultUIscaleOption"), row.option) << "the choice is kept"; });
    }
}

TEST_F (SettingsPanelTest, PanelPassesSnapAndTagsToTheSynthesiser)
{
    // Stored before the panel exists, so building the panel passes snap off to the synthesiser.
    onMessageThread ([this] { settings().setValue ("snap", false); });
    auto& panel = makePanel (*processor);

    onMessageThread ([&] {
        EXPECT_FALSE (processor->getSynth().getSnap());
        EXPECT_TRUE (processor->getSynth().getTags()) << "missing key reads true";
        settings().setValue ("tags", false);
        // Called directly, as the settings' change message would call it, so the tags value
        // reaches the synthesiser at once.
        panel.changeListenerCallback (&settings());
        EXPECT_FALSE (processor->getSynth().getTags());
    });
}

TEST_F (SettingsPanelTest, ClearCacheDeletesTheRenderedHitsOfThisAndOfClosedInstancesOnly)
{
    // Prepared at 48 kHz with 512-sample blocks so the renderer can write a hit to disk.
    processor->prepareToPlay (48000.0, 512);
    const juce::File rendered (processor->getRenderer().renderToFile());
    ASSERT_TRUE (rendered.existsAsFile());
    // Two levels up from the hit: the instance folder, then the product folder that holds every
    // instance's folder.
    EXPECT_EQ (rendered.getParentDirectory().getParentDirectory(), processor->getRenderedHitsFolder().getProductFolder())
        << "the hits lie in the product's own folder, one folder per instance";

    // Another instance still open, and one whose process has ended, with a hit each.
    Thud2AudioProcessor other;
    other.prepareToPlay (48000.0, 512);
    const juce::File othersHit (other.getRenderer().renderToFile());
    ASSERT_TRUE (othersHit.existsAsFile());
    // Each instance writes into a folder of its own.
    ASSERT_NE (othersHit.getParentDirectory(), rendered.getParentDirectory());

    juce::File closedHit;
    {
        // Its folder outlives this scope with a file in it and no open instance behind it.
        RenderedHitsFolder closed (DataFolders::getTemporaryFolder(), ProductIdentity::name);
        closedHit = closed.getInstanceFolder().getChildFile ("default_C1_1234567890.wav");
        // Only the file's name and folder matter here; the four characters written are not checked
        // by anything.
        ASSERT_TRUE (closedHit.replaceWithText ("RIFF"));
    }

    // Files of the same shape that no instance wrote: a user's files in the temporary folder.
    const auto temp = DataFolders::getTemporaryFolder();
    const auto lookalike = temp.getChildFile ("default_C1_1234567890.wav");
    const auto userFile = temp.getChildFile ("mine.wav");
    lookalike.replaceWithText ("RIFF");
    userFile.replaceWithText ("RIFF");

    auto& panel = makePanel (*processor);
    std::vector<RenderedHitsFolder::Cleared> told;

    onMessageThread ([&] {
        panel.onCacheCleared = [&] (const RenderedHitsFolder::Cleared& cleared) { told.push_back (cleared); };
        // Called directly, as a click would call it; onCacheCleared runs once per clearing, before
        // buttonClicked returns.
        panel.buttonClicked (&panel.getClearCacheButton());

        EXPECT_FALSE (rendered.exists());
        EXPECT_FALSE (closedHit.exists());
        EXPECT_TRUE (othersHit.existsAsFile()) << "an open instance's hit is never taken from it";
        EXPECT_TRUE (lookalike.existsAsFile()) << "never matched by pattern";
        EXPECT_TRUE (userFile.existsAsFile());
        EXPECT_TRUE (processor->getRenderer().getWrittenFiles().isEmpty());

        ASSERT_EQ (told.size(), 1u);
        // Two removed, this instance's hit and the closed instance's, and one left because its
        // instance is still open.
        EXPECT_EQ (told[0].removed, 2);
        EXPECT_EQ (told[0].inUse, 1);
        EXPECT_EQ (told[0].failed, 0);

        panel.buttonClicked (&panel.getClearCacheButton());   // nothing of its own left
        ASSERT_EQ (told.size(), 2u);
        // A second clearing finds nothing to remove and still counts the open instance's hit as in
        // use.
        EXPECT_EQ (told[1].removed, 0);
        EXPECT_EQ (told[1].inUse, 1);
        // Cleared before told goes out of scope, so the panel keeps no callback into this test's
        // locals.
        panel.onCacheCleared = nullptr;
    });

    lookalike.deleteFile();
    userFile.deleteFile();
}

TEST_F (SettingsPanelTest, CloseButtonHidesThePanel)
{
    auto& panel = makePanel (*processor);

    onMessageThread ([&] {
        panel.setVisible (true);
        // Called with the close button as a click would call it; the panel hides itself.
        panel.buttonClicked (&panel.getCloseButton());
        EXPECT_FALSE (panel.isVisible());
    });
}

//==============================================================================
TEST (LayoutsComboBox, ListsTheSubFoldersThatHoldALayoutFile)
{
    Folder gui;
    gui.addSkin ("Alpha");
    gui.addSkin ("Beta");
    // Holds only the double-resolution layout, and is left out of the list.
    gui.addSkin ("OnlyDouble", "layout@2.xml");
    // A folder whose name starts with a dot, left out of the list.
    gui.addSkin (".Hidden");
    // A layout file directly in the skins folder is not a skin: only subfolders are listed.
    gui.root.getChildFile ("layout.xml").replaceWithText ("<thudlayout/>");   // a file, not a skin
    // Skins the editor would not load: a layout that is a FIFO, a name with a line break.
    gui.root.getChildFile ("Fifo").createDirectory();
    // A FIFO stands where a layout.xml would be; opening it for reading would wait for a writer,
    // so the chooser must skip that folder.
    ASSERT_EQ (::mkfifo (gui.root.getChildFile ("Fifo").getChildFile ("layout.xml").getFullPathName().toRawUTF8(), 0600), 0);
    gui.addSkin ("Line\nBreak");

    onMessageThread ([&] {
        LayoutsComboBox box (gui.root);
        auto names = box.getSkinNames();
        // Sorted case-sensitively so the comparison does not depend on the order the folders were
        // read in.
        names.sort (false);
        EXPECT_EQ (names, juce::StringArray ({ "Alpha", "Beta" }));
        EXPECT_EQ (box.getMenu().getNumItems(), 2);
        // With nothing chosen yet, the chooser names and shows Default.
        EXPECT_EQ (box.getCurrentName(), "Default");
        EXPECT_EQ (box.getButton().getButtonText(), "Default");

        // A skins folder that does not exist gives an empty list and still shows Default.
        LayoutsComboBox none (gui.root.getChildFile ("missing"));
        EXPECT_TRUE (none.getSkinNames().isEmpty());
        EXPECT_EQ (none.getButton().getButtonText(), "Default");
    });
}

TEST (LayoutsComboBox, SelectionTellsListenersOnlyOfListedNewSkins)
{
    Folder gui;
    gui.addSkin ("Alpha");
    gui.addSkin ("Beta");

    onMessageThread ([&] {
        LayoutsComboBox box (gui.root);
        SkinListener a, b;
        box.addListener (&a);
        // A null listener is accepted and skipped; a and b still hear each choice.
        box.addListener (nullptr);
        box.addListener (&b);

        box.setSelectedLayout ("Beta");
        EXPECT_EQ (box.getButton().getButtonText(), "Beta");
        EXPECT_EQ (a.chosen, juce::StringArray ("Beta"));
        EXPECT_EQ (b.chosen, juce::StringArray ("Beta"));

        box.setSelectedLayout ("Beta");
        EXPECT_EQ (a.chosen.size(), 1) << "the current skin again does nothing";

        // The lower-case spelling is not listed, so the current skin falls back to Default and
        // nobody is told.
        box.setSelectedLayout ("beta");
        EXPECT_EQ (box.getCurrentName(), "Default") << "names compare exactly";
        EXPECT_EQ (a.chosen.size(), 1) << "an unlisted name tells no one";

        const auto first = box.getSkinNames()[0];
        // menuItemChosen takes one-based menu ids, so 1 is the first listed skin; 0 stands for a
        // dismissed menu and 3 is past the two skins.
        box.menuItemChosen (1);
        EXPECT_EQ (box.getCurrentName(), first);
        box.menuItemChosen (0);
        box.menuItemChosen (3);
        // setSelectedIndex is zero-based: -1 and 2 both fall outside the two skins.
        box.setSelectedIndex (-1);
        box.setSelectedIndex (2);
        EXPECT_EQ (box.getCurrentName(), first) << "dismissal and out-of-range results do nothing";

        box.setColour (juce::TextButton::textColourOffId, juce::Colours::red);
        // A colour set on the chooser is passed on to its button.
        EXPECT_EQ (box.getButton().findColour (juce::TextButton::textColourOffId), juce::Colours::red);
    });
}

TEST_F (SettingsPanelTest, StoredSkinIsShownAndRewrittenWithoutAChangeMessage)
{
    const auto gui = processor->getGuiFolder();
    const auto skin = gui.getChildFile ("Panel Test Skin");
    // The skin goes into the processor's own skins folder, where the panel's chooser looks, and is
    // deleted at the end.
    skin.createDirectory();
    skin.getChildFile ("layout.xml").replaceWithText ("<thudlayout/>");

    onMessageThread ([this] {
        // What a panel writes back at construction, already stored: no key changes.
        settings().setValue ("processingStereo", true);
        settings().setValue ("defaultUIscaleOption", 100);
        settings().setValue ("layout", "Panel Test Skin");
    });
    TestEnvironment::flushMessageThread();

    {
        // Counts the change messages the settings deliver while it lives, including those the
        // panel's construction causes.
        ChangeCounter changes (settings());
        auto& panel = makePanel (*processor);

        onMessageThread ([&] { EXPECT_EQ (panel.getSkinChooser().getButton().getButtonText(), "Panel Test Skin"); });
        // Read after makePanel has returned; the panel wrote back values equal to those stored, so
        // no change message arrives.
        EXPECT_EQ (changes.delivered(), 0) << "the same name written again is no change";

        onMessageThread ([&] {
            settings().setValue ("layout", "No Such Skin");
            // Called directly, as the change message would call it, so the chooser reacts to the
            // unknown name at once.
            panel.changeListenerCallback (&settings());
            EXPECT_EQ (panel.getSkinChooser().getCurrentName(), "Default");
            EXPECT_EQ (settings().getValue ("layout"), "No Such Skin") << "an unknown stored skin is left alone";

            // Called as the chooser's listener callback; a listed skin is written into the
            // settings.
            panel.layoutChosen (&panel.getSkinChooser(), "Panel Test Skin");
            EXPECT_EQ (settings().getValue ("layout"), "Panel Test Skin");
        });
    }

    skin.deleteRecursively();
}

TEST_F (SettingsPanelTest, DefaultSkinPlacesAndPaintsEveryNamedChild)
{
    auto& panel = makePanel (*processor);
    // The Default skin's folder as the build passes it in.
    const juce::File skin (THUD_DEFAULT_SKIN_DIR);

    onMessageThread ([&] {
        for (auto scale : { 1.0f, 1.25f, 2.0f })
        {
            ThudLookAndFeel lf;
            lf.scale = scale;
            juce::Component editor;
            editor.setLookAndFeel (&lf);
            // Named as the skin's layout names the settings panel, so applySkinLayout finds and
            // places it.
            panel.setName ("settingsPanel2018");
            editor.addAndMakeVisible (panel);
            panel.setBounds (0, 0, 900, 500);

            // Any scale above 1 uses the double-resolution layout and pictures.
            const auto useDouble = scale > 1.0f;
            applySkinLayout (editor, skin.getChildFile (useDouble ? "layout@2.xml" : "layout.xml"), useDouble, scale, false);

            // A design rectangle scaled into window pixels, each number rounded on its own: at
            // 1.25 the toggle's x of 107 becomes 133.75, rounded to 134.
            const auto at = [scale] (int x, int y, int w, int h) {
                return juce::Rectangle<int> (juce::roundToInt ((float) x * scale), juce::roundToInt ((float) y * scale),
                                             juce::roundToInt ((float) w * scale), juce::roundToInt ((float) h * scale));
            };

            EXPECT_EQ (panel.getSkinChooser().getBounds(), at (262, 14, 134, 16)) << scale;
            EXPECT_EQ (panel.getCloseButton().getBounds(), at (661, 11, 59, 22)) << scale;
            EXPECT_EQ (panel.getToggle (0).getBounds(), at (107, 104, 12, 12)) << scale;
            EXPECT_EQ (panel.getToggle (9).getBounds(), at (591, 124, 12, 12)) << scale;
            EXPECT_EQ (panel.getClearCacheButton().getBounds(), at (25, 291, 80, 16)) << scale;

            for (int i = 0; i < panel.getNumToggles(); ++i)
            {
                EXPECT_TRUE (panel.getToggle (i).getImage().isValid()) << i;
                // Each toggle's picture is loaded, and it is double-resolution exactly when the @2
                // layout was used.
                EXPECT_EQ (panel.getToggle (i).isDoubleResolution(), useDouble) << i;
            }

            EXPECT_EQ (panel.getClearCacheButton().isDoubleResolution(), useDouble);
            // The panel is detached from the local editor before it goes out of scope, and its
            // look-and-feel reset, so the next scale starts fresh.
            editor.removeChildComponent (&panel);
            panel.setLookAndFeel (nullptr);
        }
    });
}
