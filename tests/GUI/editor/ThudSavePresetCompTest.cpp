/*
 * Tests drive a ThudSavePresetComp save panel on the message thread through its name box, buttons
 * and keys, and check which files its listener reports, which category folder they land in and
 * when the overwrite overlay asks first. The fixture opens the panel with a look-and-feel and
 * plain background images and records each saveFileChosen call in a SaveRecorder. TearDown closes
 * the panel and deletes the user preset folder; tests that loop over cases call it themselves
 * after each case, so every case starts with a fresh panel and no files. Further tests cover the
 * categories browser, the create-category form, bounds at scale 1 and 2, and destroying the panel
 * while its modal boxes are open.
 */
#include "GUI/editor/BrowserPanelTestSupport.h"
#include "GUI/editor/CategoriesBrowserComponent.h"
#include "GUI/editor/EditorLayout.h"
#include "GUI/editor/ThudSavePresetComp.h"
#include "files/DataFolders.h"
#include "ProductIdentity.h"

#include <gtest/gtest.h>

using thud::test::TestEnvironment;
using thud::test::onMessageThread;
using thud::test::plain;

namespace
{
// Keeps every file the panel reports, in order; an empty array after a save means the panel
// reported nothing.
struct SaveRecorder : ThudSavePresetComp::Listener
{
    juce::Array<juce::File> files;
    void saveFileChosen (ThudSavePresetComp*, const juce::File& f) override { files.add (f); }
};

// Keeps every folder the create form reports; the form's cancel reports a default juce::File,
// which lands here too.
struct CreatedRecorder : CreateCategoryComponent::Listener
{
    juce::Array<juce::File> folders;
    void categoryCreated (CreateCategoryComponent*, const juce::File& f) override { folders.add (f); }
};

/** Blocks the message thread until the folder list has scanned. */
void waitForScan (juce::DirectoryContentsList& list)
{
    // waitUntil returns false if the scan never ends; the failure is recorded but the caller goes
    // on with a partial list.
    EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return ! list.isStillLoading(); })) << "the folder list is still scanning";
}

/** A skin state at a scale, from a skin whose layout names nothing. */
struct SkinState
{
    // The random hex suffix gives every instance its own company name, so the two scales of one
    // test never read each other's layout file.
    juce::String company = "SaveTest" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    juce::Component owner;
    // Declared after owner and company because it is built from both; moving it above them would
    // pass unconstructed members.
    EditorLayout layout { owner, company, "Save Test" };

    explicit SkinState (float scale)
    {
        // Writes a thudlayout root with no children, so apply finds a file that places nothing and
        // the bounds checked at scale 1 and 2 are the components' own.
        const auto file = layout.getLayoutFile ("Plain", false);
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("<?xml version=\"1.0\"?>\n<thudlayout version=\"1.0.0\"/>");
        // The second argument is true only above scale 1, so scale 2 takes that path and scale 1
        // does not.
        layout.apply ("Plain", scale > 1.0f, scale, false);
    }
    // Removes the folder two levels above the GUI folder, so nothing written under the random
    // company name remains.
    ~SkinState() { layout.getGuiFolder().getParentDirectory().getParentDirectory().deleteRecursively(); }
};

class SaveDialogTest : public ::testing::Test
{
protected:
    // The folder tests save into: presets/User under the common data folder; TearDown deletes it,
    // so it only exists while a test runs.
    juce::File userFolder = DataFolders::getCommonDataFolder (ProductIdentity::maker, ProductIdentity::name).getChildFile ("presets").getChildFile ("User");
    std::unique_ptr<ThudPresetsComponentsLookAndFeel> lf;
    std::unique_ptr<ThudSavePresetComp> panel;
    SaveRecorder recorder;

    // Every argument has a default, so open() gives a .preset panel on the "User Presets" category
    // at scale 1 with no skin; each call replaces lf and panel.
    void open (const juce::String& extension = ".preset", const juce::String& category = "User Presets",
               float scale = 1.0f, const EditorLayout* skin = nullptr)
    {
        TestEnvironment::runOnMessageThread ([&] {
            lf = thud::test::makeBrowsersLookAndFeel (scale);
            panel = std::make_unique<ThudSavePresetComp> (userFolder, extension, category, skin);
            panel->setName ("savePresetBackground");
            panel->setLookAndFeel (lf.get());
            panel->setSize (800, 600);
            panel->setBackgroundImage (plain (320, 195), false);
            // The overlay's background gets the same scale as the look-and-feel, so its buttons
            // are laid out at that scale.
            panel->getOverwriteOverlay().getBackground().setImage (plain (320, 140), false, scale);
            panel->addListener (&recorder);
            panel->setVisible (true);
        });
    }

    void TearDown() override
    {
        // Panel and look-and-feel are closed together; the flush runs messages posted while
        // closing before the folder under them is deleted.
        TestEnvironment::runOnMessageThread ([&] { thud::test::closeWithLookAndFeel (panel, lf); });
        TestEnvironment::flushMessageThread();
        userFolder.deleteRecursively();
    }

    void save (const juce::String& name)
    {
        TestEnvironment::runOnMessageThread ([&] {
            // false sends no text-change message, so a refusal shown from an earlier save is not
            // cleared before this one.
            panel->getNameBox().setText (name, false);
            panel->getSaveButton().triggerClick();
        });
        // Lets any message posted by the click run, so the recorder and overlay are settled before
        // the test reads them.
        TestEnvironment::flushMessageThread();
    }
};
}

TEST_F (SaveDialogTest, NamesBecomeFilesInTheCategory)
{
    struct Case
    {
        const char* extension;
        const char* name;
        const char* expected;
    };
    // A null expected name means the save is refused. Worked cases: "Kick: <deep>?" loses :, <, >
    // and ? to give "Kick deep.preset"; "Mix.old" has its extension replaced; an extension without
    // a dot, such as "curve", still gives "Slow.curve"; "a/b" drops the slash.
    const Case cases[] = {
        { ".preset", "My Kit", "My Kit.preset" },
        { ".preset", "Kick: <deep>?", "Kick deep.preset" },
        { ".preset", "Mix.old", "Mix.preset" },
        { "curve", "Slow", "Slow.curve" },
        { "eq", "Air", "Air.eq" },
        { ".preset", "", nullptr },
        { ".preset", ".", nullptr },
        { ".preset", "..", nullptr },
        { ".preset", "...", nullptr },
        { ".preset", ".hidden", nullptr },
        { ".preset", "..x", nullptr },
        { ".preset", "a/b", "ab.preset" }
    };

    // Each case opens its own panel and ends with TearDown, which deletes userFolder, so no case
    // sees a file an earlier case saved.
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.extension) + " '" + c.name + "'");
        recorder.files.clear();
        open (c.extension);
        save (c.name);

        if (c.expected == nullptr)
        {
            EXPECT_TRUE (recorder.files.isEmpty());
            // A refused name leaves the panel open and does not raise the overwrite question.
            EXPECT_TRUE (onMessageThread ([&] { return panel->isVisible() && ! panel->getOverwriteOverlay().isVisible(); }));
        }
        else
        {
            ASSERT_EQ (recorder.files.size(), 1);
            EXPECT_EQ (recorder.files[0], userFolder.getChildFile ("User Presets").getChildFile (c.expected));
        }
        // Called by hand to close this case's panel; gtest calls TearDown again after the body,
        // for the panel opened below.
        TearDown();
    }

    // The default category folder is made when it is missing, and again at a save when it went since.
    open();
    // Opening the panel has already made the default category folder.
    const auto category = userFolder.getChildFile ("User Presets");
    EXPECT_TRUE (category.isDirectory());
    EXPECT_EQ (onMessageThread ([&] { return panel->getCategoryButton().getButtonText(); }), "User Presets");

    // Deleting the folder after open checks that the save itself makes it again rather than
    // relying on open.
    ASSERT_TRUE (category.deleteRecursively());
    recorder.files.clear();
    save ("My Kit");
    EXPECT_TRUE (category.isDirectory());
    ASSERT_EQ (recorder.files.size(), 1);
    EXPECT_EQ (recorder.files[0], category.getChildFile ("My Kit.preset"));
}

TEST_F (SaveDialogTest, OverwriteAsksFirst)
{
    open();
    // Goes straight into the default category, which open just made.
    const auto existing = userFolder.getChildFile ("User Presets/Old.preset");
    existing.replaceWithText ("<Thud2/>");

    // Both rounds ask, because the file is still there when the second round starts.
    for (auto confirm : { true, false })
    {
        SCOPED_TRACE (confirm ? "confirm" : "cancel");
        recorder.files.clear();
        save ("Old");
        // Nothing is reported while the question is open.
        EXPECT_TRUE (recorder.files.isEmpty());
        ASSERT_TRUE (onMessageThread ([&] { return panel->getOverwriteOverlay().isVisible(); }));

        TestEnvironment::runOnMessageThread ([&] {
            auto& overlay = panel->getOverwriteOverlay();
            (confirm ? overlay.getConfirmButton() : overlay.getCancelButton()).triggerClick();
        });
        TestEnvironment::flushMessageThread();
        // A second flush, so a message posted while the first pass ran has also been handled
        // before the overlay is checked.
        TestEnvironment::flushMessageThread();

        EXPECT_FALSE (onMessageThread ([&] { return panel->getOverwriteOverlay().isVisible(); }));
        if (confirm)
        {
            ASSERT_EQ (recorder.files.size(), 1);
            EXPECT_EQ (recorder.files[0], existing);
        }
        else
        {
            EXPECT_TRUE (recorder.files.isEmpty());
        }
    }
    // The text is unchanged after the confirmed overwrite: the panel only reports the file, and
    // writing it is left to the listener.
    EXPECT_EQ (existing.loadFileAsString(), "<Thud2/>");

    // Cancel hides the panel and reports nothing.
    recorder.files.clear();
    // The panel's own cancel button, not the overlay's.
    TestEnvironment::runOnMessageThread ([&] { panel->getCancelButton().triggerClick(); });
    TestEnvironment::flushMessageThread();
    EXPECT_FALSE (onMessageThread ([&] { return panel->isVisible(); }));
    EXPECT_TRUE (recorder.files.isEmpty());
}

TEST_F (SaveDialogTest, RefusedNamesSayWhyAndKeysAnswerThePanelAndTheQuestion)
{
    open();

    // Each refusal says why, under the category; typing clears it.
    for (auto* name : { "", "   ", "../../Factory/Analog/Round", "...", ".hidden", "/:*?" })
    {
        // Names cover empty, spaces only, a path climbing out of the folder, dots only, a leading
        // dot and nothing but illegal characters.
        SCOPED_TRACE (juce::String ("'") + name + "'");
        recorder.files.clear();
        save (name);
        EXPECT_TRUE (recorder.files.isEmpty());
        EXPECT_TRUE (onMessageThread ([&] { return panel->isVisible(); }));
        EXPECT_TRUE (onMessageThread ([&] { return panel->getRefusal(); }).isNotEmpty());
    }
    // true sends the change message, and that change is what clears the refusal.
    TestEnvironment::runOnMessageThread ([&] { panel->getNameBox().setText ("x", true); });
    EXPECT_EQ (onMessageThread ([&] { return panel->getRefusal(); }), "");
    // refusalFor is static and gives an empty string for a name it accepts.
    EXPECT_EQ (ThudSavePresetComp::refusalFor ("My Kit"), "");

    // Return in the name box saves, Escape cancels.
    recorder.files.clear();
    TestEnvironment::runOnMessageThread ([&] {
        panel->getNameBox().setText ("Old", false);
        // "Old" does not exist yet (every earlier save was refused), so Return saves without
        // asking.
        panel->getNameBox().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    });
    TestEnvironment::flushMessageThread();   // the name box tells of its keys by a message
    ASSERT_EQ (recorder.files.size(), 1);
    EXPECT_EQ (recorder.files[0], userFolder.getChildFile ("User Presets/Old.preset"));
    // Writing the reported file makes the next Return on "Old" find it and ask.
    recorder.files[0].replaceWithText ("<Thud2/>");

    // The question names the file; Escape answers no, Return yes.
    for (auto key : { juce::KeyPress::escapeKey, juce::KeyPress::returnKey })
    {
        recorder.files.clear();
        TestEnvironment::runOnMessageThread ([&] { panel->getNameBox().keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); });
        TestEnvironment::flushMessageThread();
        ASSERT_TRUE (onMessageThread ([&] { return panel->getOverwriteOverlay().isVisible(); }));
        // The question shows the name without its extension and the place as userFolder's name
        // then the category.
        EXPECT_EQ (onMessageThread ([&] { return panel->getOverwriteOverlay().getQuestion(); }), "Replace \"Old\" in User/User Presets?");
        TestEnvironment::runOnMessageThread ([&] { panel->getOverwriteOverlay().keyPressed (juce::KeyPress (key)); });
        TestEnvironment::flushMessageThread();
        EXPECT_FALSE (onMessageThread ([&] { return panel->getOverwriteOverlay().isVisible(); }));
        // Escape comes first in the loop, so the file is reported once, in the Return round.
        EXPECT_EQ (recorder.files.size(), key == juce::KeyPress::returnKey ? 1 : 0);
    }

    // With no question open, Escape in the name box closes the panel.
    TestEnvironment::runOnMessageThread ([&] { panel->getNameBox().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); });
    TestEnvironment::flushMessageThread();
    EXPECT_FALSE (onMessageThread ([&] { return panel->isVisible(); }));
}

TEST_F (SaveDialogTest, CategoriesBrowserOkCancelAndNoSelection)
{
    // Two folders besides the default one, so the browser has rows to choose from.
    userFolder.getChildFile ("Bright").createDirectory();
    userFolder.getChildFile ("Dark").createDirectory();
    open();

    enum class Action
    {
        okWithSelection,
        cancelWithSelection,
        okWithoutSelection
    };
    struct Case
    {
        Action action;
        const char* expected;
    };
    // Order matters: cancel and OK without a choice both leave the default, then the last OK picks
    // "Dark", which the save after the loop depends on.
    const Case cases[] = { { Action::cancelWithSelection, "User Presets" },
                           { Action::okWithoutSelection, "User Presets" },
                           { Action::okWithSelection, "Dark" } };

    for (auto& c : cases)
    {
        TestEnvironment::runOnMessageThread ([&] {
            // Calling buttonClicked directly opens the categories box without a real click.
            panel->buttonClicked (&panel->getCategoryButton());
            auto* browser = panel->getCategoriesBrowser();
            ASSERT_NE (browser, nullptr);
            ASSERT_NE (panel->getCategoriesBox(), nullptr);
            EXPECT_EQ (browser->getName(), "categoriesBrowser");
            waitForScan (browser->getFolderList());
            // Rebuilds the list rows from the finished scan so row indices match folder-list
            // indices.
            browser->getList().updateContent();

            if (c.action != Action::okWithoutSelection)
            {
                // Row i is selected by matching the name at index i of the folder list, which
                // relies on the rows following that list's order.
                for (int i = 0; i < browser->getFolderList().getNumFiles(); ++i)
                    if (browser->getFolderList().getFile (i).getFileName() == "Dark")
                        browser->getList().selectRow (i);
                EXPECT_EQ (browser->getSelectedCategory(), userFolder.getChildFile ("Dark"));
            }

            browser->buttonClicked (c.action == Action::cancelWithSelection ? &browser->getCancelButton() : &browser->getOkButton());
        });
        // The box goes away on a later message; the result of waitUntil is not checked, the button
        // text check below catches a box that stayed.
        TestEnvironment::waitUntil ([&] { return onMessageThread ([&] { return panel->getCategoriesBox() == nullptr; }); });
        EXPECT_EQ (onMessageThread ([&] { return panel->getCategoryButton().getButtonText(); }), c.expected);
    }

    save ("Night");
    ASSERT_EQ (recorder.files.size(), 1);
    // The last case picked "Dark", so the name lands there instead of the default category.
    EXPECT_EQ (recorder.files[0], userFolder.getChildFile ("Dark/Night.preset"));
}

TEST_F (SaveDialogTest, CreatedCategoryIsSelectedAfterTheRescan)
{
    userFolder.getChildFile ("Bright").createDirectory();
    std::unique_ptr<CategoriesBrowserComponent> browser;
    TestEnvironment::runOnMessageThread ([&] {
        // Built on its own with no layout, to test the browser apart from a panel.
        browser = std::make_unique<CategoriesBrowserComponent> (userFolder, nullptr);
        browser->setSize (202, 215);
        waitForScan (browser->getFolderList());

        CreateCategoryComponent form (userFolder);
        // The browser listens to the form, so it learns of the folder the form creates.
        form.addListener (browser.get());
        form.getNameBox().setText ("New Category", false);
        form.buttonClicked (&form.getSaveButton());
    });
    const auto made = userFolder.getChildFile ("New Category");
    EXPECT_TRUE (made.isDirectory());

    // The browser's timer selects it once the rescan lists it: within one tick of at most 100 ms.
    EXPECT_LE (onMessageThread ([&] { return browser->getTimerInterval(); }), 100);
    EXPECT_TRUE (TestEnvironment::waitUntil ([&] {
        // getSelectedFile (0) is the first selected row's file, which turns into the new folder
        // once the rescan lists it.
        return onMessageThread ([&] { return browser->getList().getSelectedFile (0) == made; });
    }));
    EXPECT_EQ (onMessageThread ([&] { return browser->getSelectedCategory(); }), made);

    // Destroyed on the message thread, where it was built.
    TestEnvironment::runOnMessageThread ([&] { browser.reset(); });
}

TEST_F (SaveDialogTest, CreateFormRefusesNamesThatMakeNoCategory)
{
    TestEnvironment::runOnMessageThread ([&] {
        // The form needs an existing parent to create a category in.
        userFolder.createDirectory();
        CreateCategoryComponent form (userFolder);
        CreatedRecorder created;
        form.addListener (&created);
        EXPECT_EQ (form.getNameBox().getText(), "New Category");

        for (auto name : { "", ".", "..", "...", "/" })
        {
            // Each of these names is refused: nothing reported, and no folder made.
            form.getNameBox().setText (name, false);
            form.buttonClicked (&form.getSaveButton());
            EXPECT_TRUE (created.folders.isEmpty()) << name;
        }
        // The refused names made no folder inside User and did not remove User itself.
        EXPECT_TRUE (userFolder.getParentDirectory().getChildFile ("User").isDirectory());
        EXPECT_EQ (userFolder.findChildFiles (juce::File::findDirectories, false).size(), 0);

        // Illegal characters are dropped: "Sub: Low" becomes the folder "Sub Low".
        form.getNameBox().setText ("Sub: Low", false);
        form.buttonClicked (&form.getSaveButton());
        ASSERT_EQ (created.folders.size(), 1);
        EXPECT_EQ (created.folders[0], userFolder.getChildFile ("Sub Low"));
        EXPECT_TRUE (created.folders[0].isDirectory());

        // Cancel also reports, with an empty file, so the listener sees two calls in all.
        form.buttonClicked (&form.getCancelButton());
        ASSERT_EQ (created.folders.size(), 2);
        EXPECT_EQ (created.folders[1], juce::File());
    });
}

TEST_F (SaveDialogTest, LayoutsAtScaleOneAndTwo)
{
    using R = juce::Rectangle<int>;
    // s below is the integer scale; every expected rectangle is its scale-1 value times s.
    for (auto scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        SkinState skin (scale);
        open (".preset", "User Presets", scale, &skin.layout);
        TestEnvironment::runOnMessageThread ([&] {
            const auto s = (int) scale;
            // Set again after open so the background is placed with this panel's scale.
            panel->setBackgroundImage (plain (320, 195), false);
            auto& bg = panel->getBackground();
            // The background is centred in the 800 x 600 panel: at s = 2, x = 400 - 320 = 80 and y
            // = 300 - 390 / 2 = 105; at s = 1, y = 300 - 97 = 203, by integer division.
            EXPECT_EQ (bg.getBounds(), R (400 - 160 * s, 300 - (195 * s) / 2, 320 * s, 195 * s));
            const auto bx = bg.getX(), by = bg.getY();
            EXPECT_EQ (panel->getSaveButton().getBounds(), R (bx + 85 * s, by + 157 * s, 72 * s, 18 * s));
            EXPECT_EQ (panel->getCancelButton().getBounds(), R (bx + 175 * s, by + 157 * s, 72 * s, 18 * s));
            EXPECT_EQ (panel->getNameBox().getBounds(), R (bx + 137 * s, by + 65 * s, 151 * s, 22 * s));
            EXPECT_EQ (panel->getCategoryButton().getBounds(), R (bx + 142 * s, by + 103 * s, 151 * s, 22 * s));

            // A double-resolution picture is shown at half its pixel size.
            panel->setBackgroundImage (plain (640, 390), true);
            // Passing true halves the 640 x 390 picture, so the width matches the 320 x 195 one
            // above.
            EXPECT_EQ (bg.getWidth(), 320 * s);

            auto& overlay = panel->getOverwriteOverlay();
            overlay.setVisible (true);
            EXPECT_EQ (overlay.getBounds(), R (0, 0, 800, 600));
            const auto ob = overlay.getBackground().getBounds();
            // The overlay covers the whole panel and its background is centred at (400, 306).
            EXPECT_EQ (ob.getCentre(), juce::Point<int> (400, 306));
            EXPECT_EQ (overlay.getConfirmButton().getBounds(), R (ob.getX() + 85 * s, ob.getY() + 107 * s, 72 * s, 18 * s));
            EXPECT_EQ (overlay.getCancelButton().getBounds(), R (ob.getX() + 175 * s, ob.getY() + 107 * s, 72 * s, 18 * s));

            // Built with the same skin and sized at the scale, so its inner bounds scale with s.
            CategoriesBrowserComponent browser (userFolder, &skin.layout);
            browser.setSize (202 * s, 215 * s);
            EXPECT_EQ (browser.getList().getBounds(), R (24 * s, 47 * s, 154 * s, 130 * s));
            EXPECT_EQ (browser.getOkButton().getBounds(), R (22 * s, 187 * s, 72 * s, 18 * s));
            EXPECT_EQ (browser.getCancelButton().getBounds(), R (107 * s, 187 * s, 72 * s, 18 * s));
            EXPECT_EQ (browser.getPlusButton().getBounds(), R (168 * s, 15 * s, 11 * s, 11 * s));
            EXPECT_EQ (browser.getList().getRowHeight(), 22 * s);

            CreateCategoryComponent form (userFolder);
            form.setLookAndFeel (lf.get());
            form.setSize (320 * s, 140 * s);
            EXPECT_EQ (form.getNameBox().getBounds(), R (137 * s, 65 * s, 151 * s, 22 * s));
            EXPECT_EQ (form.getSaveButton().getBounds(), R (85 * s, 107 * s, 72 * s, 18 * s));
            EXPECT_EQ (form.getCancelButton().getBounds(), R (175 * s, 107 * s, 72 * s, 18 * s));
            // Expects light grey text in the name box from this look-and-feel.
            EXPECT_EQ (form.getNameBox().findColour (juce::TextEditor::textColourId).getARGB(), 0xffd3d3d3);
            // Cleared before the form goes out of scope and before TearDown resets lf.
            form.setLookAndFeel (nullptr);
        });
        // Closes this scale's panel and deletes the folder before the next scale opens a new one;
        // skin is destroyed at the end of the iteration.
        TearDown();
    }
}

TEST_F (SaveDialogTest, DestroyingAPanelWithItsBoxesOpenIsClean)
{
    userFolder.getChildFile ("Bright").createDirectory();
    open();
    TestEnvironment::runOnMessageThread ([&] {
        // Opens the categories box, and from it the create-category box, so both are up when the
        // panel goes.
        panel->buttonClicked (&panel->getCategoryButton());
        auto* browser = panel->getCategoriesBrowser();
        ASSERT_NE (browser, nullptr);
        browser->buttonClicked (&browser->getPlusButton());
        ASSERT_NE (browser->getCreateCategoryBox(), nullptr);

        // The look-and-feel is detached from the panel and the panel destroyed before lf is reset,
        // so no component points at a freed look-and-feel.
        panel->setLookAndFeel (nullptr);
        panel.reset();
        lf.reset();
    });
    // The modal manager lets go of both boxes on later messages.
    for (int i = 0; i < 5; ++i)
        TestEnvironment::flushMessageThread();
    // Zero modal components shows neither box was left registered after the panel was destroyed.
    EXPECT_EQ (onMessageThread ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }), 0);
}
