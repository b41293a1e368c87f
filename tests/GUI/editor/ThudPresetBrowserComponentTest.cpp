/*
 * Exercises ThudPresetBrowserComponent against a throwaway preset tree on disk. Library writes
 * Factory, User and DLC presets under a content root, plus folders beside it. PresetBrowserTest
 * builds a browser over a ThudPresetsBrowserContentsLists with the browsers' look-and-feel, and
 * open can replace the browser while the same lists stay in place. Every touch of the browser,
 * lists or look-and-feel goes through TestEnvironment's message-thread helpers. Scans finish
 * asynchronously, so tests wait with waitForItem or settle before they assert. Recorder collects
 * each file the browser reports, so tests can check what a selection, key or click reported.
 */
#include "GUI/editor/BrowserPanelTestSupport.h"
#include "GUI/editor/ThudPresetBrowserComponent.h"
#include "GUI/kit/FontSet.h"

#include <gtest/gtest.h>

using thud::test::TestEnvironment;
using thud::test::onMessageThread;
using thud::test::plain;

namespace
{
/** A content root with Factory, User and DLC libraries, and folders outside it. */
struct Library
{
    // Each fixture gets its own nonexistent child of the temp directory, so the destructor can
    // delete the whole tree. Presets go under base/presets, while the "elsewhere" and "nowhere"
    // folders sit beside it, outside the content root.
    juce::File base = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("browser", {}, false);
    juce::File root = base.getChildFile ("presets");

    Library()
    {
        // Factory has two categories (Analog with three presets, Deep with two) and User has one.
        // DLC has two packs whose categories sit one level deeper, which is why the banks list
        // later counts two entries.
        for (auto path : { "Factory/Analog/A1.preset", "Factory/Analog/A2.preset", "Factory/Analog/A3.preset",
                           "Factory/Deep/D1.preset", "Factory/Deep/D2.preset",
                           "User/Mine/U1.preset", "User/Mine/U2.preset",
                           "DLC/PackA/Cat1/X1.preset", "DLC/PackA/Cat1/X2.preset", "DLC/PackB/Cat9/Y1.preset" })
            write (root.getChildFile (path));

        // elsewhere/Loose is reachable through the recent list that open adds. nowhere/N1 is
        // reachable through no tab, so a browser given it selects no item.
        for (auto path : { "elsewhere/Loose/O1.preset", "elsewhere/Loose/O2.preset", "nowhere/N1.preset" })
            write (base.getChildFile (path));
    }

    // Deleting base removes both the content root and the outside folders.
    ~Library() { base.deleteRecursively(); }

    // file resolves inside the content root and outside resolves beside it; callers pick one by
    // whether the browser should find the preset through its library tabs.
    juce::File file (const juce::String& path) const { return root.getChildFile (path); }
    juce::File outside (const juce::String& path) const { return base.getChildFile (path); }

    // The parent folders are created first because replaceWithText writes only the file. Every
    // preset gets the same placeholder text, so the tests depend only on names and locations.
    static void write (const juce::File& f)
    {
        f.getParentDirectory().createDirectory();
        f.replaceWithText ("<Thud2/>");
    }
};

// Keeps every reported file in order, so tests can count reports. An empty chosen means that
// setCurrentFile or a timer step selected something without reporting it.
struct Recorder : ThudPresetBrowserComponent::Listener
{
    juce::Array<juce::File> chosen;
    void presetFileChosen (ThudPresetBrowserComponent*, const juce::File& f) override { chosen.add (f); }
};

/** A browser on its own content lists, with the browsers' look-and-feel and plain backgrounds. */
class PresetBrowserTest : public ::testing::Test
{
protected:
    // library is declared first, so its folders are deleted only after the other members have been
    // destroyed.
    Library library;
    // Shared by successive browsers within one test, so a reopened browser sees the same folders,
    // search text and recent entries. It is assigned from new and released by assigning nullptr.
    ThudPresetsBrowserContentsLists::Ptr lists;
    // The browser only points at this look-and-feel through setLookAndFeel. closeWithLookAndFeel
    // is therefore handed both, so the two go together.
    std::unique_ptr<ThudPresetsComponentsLookAndFeel> lf;
    std::unique_ptr<ThudPresetBrowserComponent> browser;
    Recorder recorder;

    // Builds the lists only when none exist (first call, after TearDown, or never when a test made
    // them itself), setting the factory folder and one recent folder. It closes any previous
    // browser, makes a look-and-feel at the given scale, and gives the browser plain backgrounds
    // sized 395 x 400 and 540 x 400. The layout cases rely on those sizes, and they expect tabs
    // and bounds to differ by name.
    void open (const juce::String& name = "presetsBrowser", float scale = 1.0f)
    {
        TestEnvironment::runOnMessageThread ([&] {
            if (lists == nullptr)
            {
                lists = new ThudPresetsBrowserContentsLists ("*.preset");
                lists->setFactoryFolder (library.root.getChildFile ("Factory"));
                lists->addRecentFile (library.outside ("elsewhere/Loose"));
            }
            // The old browser is closed before lf is replaced, so it never points at a
            // look-and-feel that is already gone.
            thud::test::closeWithLookAndFeel (browser, lf);
            lf = thud::test::makeBrowsersLookAndFeel (scale);
            browser = std::make_unique<ThudPresetBrowserComponent> (lists.get(), library.root, name);
            browser->getBackground().setImage (plain (395, 400), false, scale);
            browser->getBankBackground().setImage (plain (540, 400), false, scale);
            browser->setLookAndFeel (lf.get());
            // The listener is attached only after construction, so anything the constructor might
            // report never reaches the recorder.
            browser->addListener (&recorder);
            browser->setVisible (true);
        });
    }

    // Loop tests also call this between cases. Because it nulls lists, the next open builds fresh
    // lists. gtest calls it once more after the test body.
    void TearDown() override
    {
        TestEnvironment::runOnMessageThread ([&] {
            thud::test::closeWithLookAndFeel (browser, lf);
            lists = nullptr;
        });
    }

    // Takes a pointer to one of the browser's list getters, such as
    // &ThudPresetBrowserComponent::getItemsList, and reads that list's selected file at index 0 on
    // the message thread.
    juce::File selectedIn (ContentListComponent& (ThudPresetBrowserComponent::*list)())
    {
        return onMessageThread ([&] { return (browser.get()->*list)().getSelectedFile (0); });
    }

    /** Waits for the browser to select the file. Its timer gives up on items that are still
        being scanned when it looks for them (a busy machine can be that slow), so the file
        is given again when the timer stopped without it. */
    bool waitForItem (const juce::File& f)
    {
        // Three rounds at most. Each round waits for the timer to stop and checks the items
        // selection. On a miss it waits for scanning to end and gives the file again. After three
        // misses it returns false.
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            TestEnvironment::waitUntil ([&] { return onMessageThread ([&] { return ! browser->isTimerRunning(); }); });

            if (onMessageThread ([&] { return browser->getItemsList().getSelectedFile (0) == f; }))
                return true;

            // Re-giving the file only after loading has stopped lets the next timer run find the
            // item listed.
            TestEnvironment::waitUntil ([&] { return onMessageThread ([&] { return ! lists->isStillLoading(); }); });
            TestEnvironment::runOnMessageThread ([&] { browser->setCurrentFile (f); });
        }
        return false;
    }

    /** Waits until no list is scanning and the browser's timer has stopped, and works off what
        that queued. Twice: a scan reports its end just after it ends, and the report may start
        the timer again. */
    void settle()
    {
        // EXPECT_TRUE reports a timeout as a failure but carries on. The browser == nullptr case
        // lets this run after the browser has been moved out of the fixture.
        for (int round = 0; round < 2; ++round)
        {
            EXPECT_TRUE (TestEnvironment::waitUntil ([&] {
                return onMessageThread ([&] { return ! lists->isStillLoading() && (browser == nullptr || ! browser->isTimerRunning()); });
            }));
            TestEnvironment::flushMessageThread();
        }
    }
};

// Builds a left-button press at (5, 5) in the target's own coordinates, with the target as both
// event and original component and a click count of 1. Tests feed it only to mouseDown; no mouseUp
// follows.
juce::MouseEvent mouseEventFor (juce::Component& target)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return { source, { 5.0f, 5.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &target, &target, now, { 5.0f, 5.0f }, now, 1, false };
}
}

// Each case opens a fresh clicksBrowser, gives it one file and checks four things: which tab ends
// toggled, the selected category, the recent selection for folders outside the root, and that the
// banks list shows only on the DLC tab. setCurrentFile must report nothing to the listener.
TEST_F (PresetBrowserTest, CurrentFileSelectsItsTabCategoryAndItemAndReportsNothing)
{
    struct Case
    {
        const char* where;
        bool outsideRoot;
        const char* tab;
        const char* category;
    };
    // Factory, User and DLC presets map to their tab and category folder. elsewhere/Loose is found
    // only through the recent entry added in open. nowhere/N1 leaves Factory on and no item
    // selected, so neither outside case checks a category.
    const Case cases[] = {
        { "Factory/Deep/D2.preset", false, "browserFactoryButton", "Factory/Deep" },
        { "User/Mine/U2.preset", false, "browserUserButton", "User/Mine" },
        { "DLC/PackA/Cat1/X2.preset", false, "browserDLCButton", "DLC/PackA/Cat1" },
        { "elsewhere/Loose/O2.preset", true, "browserRecentButton", nullptr },
        { "nowhere/N1.preset", true, "browserFactoryButton", nullptr }
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        // outsideRoot chooses the resolver, so the outside cases name paths relative to base and
        // not to the content root.
        const auto file = c.outsideRoot ? library.outside (c.where) : library.file (c.where);
        open ("clicksBrowser");
        TestEnvironment::runOnMessageThread ([&] { browser->setCurrentFile (file); });

        // N1 is in no listed folder, so waitForItem would use up its three attempts and fail.
        // settle only waits out the scans.
        const auto listed = juce::String (c.where) != "nowhere/N1.preset";
        if (listed)
            EXPECT_TRUE (waitForItem (file));
        else
            settle();

        TestEnvironment::runOnMessageThread ([&] {
            juce::Button* on = nullptr;
            // The casts let one initializer list hold the four tab types. on ends as the last
            // toggled tab in this order.
            for (auto* t : { (juce::Button*) &browser->getFactoryTab(), (juce::Button*) &browser->getUserTab(),
                             (juce::Button*) &browser->getDlcTab(), (juce::Button*) &browser->getRecentTab() })
                if (t->getToggleState())
                    on = t;
            ASSERT_NE (on, nullptr);
            EXPECT_EQ (on->getName(), c.tab);

            if (c.category != nullptr)
                EXPECT_EQ (browser->getCategoriesList().getSelectedFile (0), library.file (c.category));
            if (juce::String (c.tab) == "browserRecentButton")
                EXPECT_EQ (browser->getRecentList().getSelectedFile(), file.getParentDirectory());
            if (! listed)
                EXPECT_EQ (browser->getItemsList().getSelectedFile (0), juce::File());
            // The banks list must be visible exactly when the DLC tab is on, and hidden for the
            // other four cases.
            EXPECT_EQ (browser->getBanksList().isVisible(), juce::String (c.tab) == "browserDLCButton");
        });
        EXPECT_TRUE (recorder.chosen.isEmpty());
        // Dropping the lists here gives each case fresh lists with no selection left from the case
        // before.
        TearDown();
    }
}

TEST_F (PresetBrowserTest, ArrowDownAndClicksReportFiles)
{
    open();
    const auto a1 = library.file ("Factory/Analog/A1.preset");
    const auto a2 = library.file ("Factory/Analog/A2.preset");
    TestEnvironment::runOnMessageThread ([&] { browser->setCurrentFile (a1); });
    ASSERT_TRUE (waitForItem (a1));
    ASSERT_TRUE (recorder.chosen.isEmpty());

    // keyPressed is called straight on the items list, so no keyboard focus is needed. Moving from
    // A1 to A2 reports A2 once.
    TestEnvironment::runOnMessageThread ([&] { browser->getItemsList().keyPressed (juce::KeyPress (juce::KeyPress::downKey)); });
    ASSERT_EQ (recorder.chosen.size(), 1);
    EXPECT_EQ (recorder.chosen[0], a2);

    // A click on the selected item reports once; a click on another item once more through the selection.
    auto clickRow = [&] (int row) {
        TestEnvironment::runOnMessageThread ([&] {
            auto& list = browser->getItemsList();
            auto* item = list.getComponentForRowNumber (row);
            ASSERT_NE (item, nullptr);
            item->mouseDown (mouseEventFor (*item));
        });
    };

    recorder.chosen.clear();
    // Rows count from 0 and hold A1, A2, A3, so row 1 is the already selected A2.
    clickRow (1);
    ASSERT_EQ (recorder.chosen.size(), 1);
    EXPECT_EQ (recorder.chosen[0], a2);

    recorder.chosen.clear();
    clickRow (2);
    ASSERT_EQ (recorder.chosen.size(), 2);
    EXPECT_EQ (recorder.chosen[0], library.file ("Factory/Analog/A3.preset"));
    EXPECT_EQ (recorder.chosen[1], library.file ("Factory/Analog/A3.preset"));
}

// The browser's timer walks towards the current file for a while after a tab or a
// file was given; a pick made meanwhile is what it shows then, never the file before.
TEST_F (PresetBrowserTest, APickWhileTheBrowserShowsTheCurrentFileIsKept)
{
    // A tab change or a given file starts the browser's timer walking toward the current file,
    // here A1.
    open();
    const auto a1 = library.file ("Factory/Analog/A1.preset");
    const auto a3 = library.file ("Factory/Analog/A3.preset");
    TestEnvironment::runOnMessageThread ([&] { browser->setCurrentFile (a1); });
    ASSERT_TRUE (waitForItem (a1));

    // The click picks A3 (row 2). Switching to User and back to Factory synchronously then
    // restarts the walk toward A1. After settle the items list must still show A3, and A1 must
    // never have been reported.
    TestEnvironment::runOnMessageThread ([&] {
        auto* item = browser->getItemsList().getComponentForRowNumber (2);
        ASSERT_NE (item, nullptr);
        item->mouseDown (mouseEventFor (*item));
        browser->getUserTab().setToggleState (true, juce::sendNotificationSync);
        browser->getFactoryTab().setToggleState (true, juce::sendNotificationSync);
    });
    settle();

    EXPECT_FALSE (recorder.chosen.contains (a1)) << "the pick was taken back";
    EXPECT_EQ (selectedIn (&ThudPresetBrowserComponent::getItemsList), a3);
}

TEST_F (PresetBrowserTest, DlcAndFactoryTabsSwapBackgroundsBanksAndSize)
{
    open();
    settle();
    TestEnvironment::runOnMessageThread ([&] {
        // The Factory tab is on by default, and the width matches the 395-wide background.
        EXPECT_EQ (browser->getBounds().getWidth(), 395);
        browser->getDlcTab().setToggleState (true, juce::sendNotificationSync);
        EXPECT_FALSE (browser->getBackground().isVisible());
        EXPECT_TRUE (browser->getBankBackground().isVisible());
        EXPECT_TRUE (browser->getBanksList().isVisible());
        EXPECT_EQ (browser->getWidth(), 540);
        // The banks list starts at (28, 90) with height 400 - 130 = 270, the same height the
        // category and item lists get at scale 1.
        EXPECT_EQ (browser->getBanksList().getBounds(), juce::Rectangle<int> (28, 90, 130, 400 - 130));
    });
    settle();
    TestEnvironment::runOnMessageThread ([&] {
        // The banks are counted only after settle, because the DLC scan fills them asynchronously.
        EXPECT_EQ (lists->getBanksList().getNumFiles(), 2);   // PackA, PackB
        browser->getFactoryTab().setToggleState (true, juce::sendNotificationSync);
        EXPECT_TRUE (browser->getBackground().isVisible());
        EXPECT_FALSE (browser->getBankBackground().isVisible());
        EXPECT_FALSE (browser->getBanksList().isVisible());
        EXPECT_EQ (browser->getWidth(), 395);
        // Back on Factory the banks list collapses to empty bounds, and the categories list points
        // at the Factory folder again.
        EXPECT_EQ (browser->getBanksList().getBounds(), juce::Rectangle<int>());
        EXPECT_EQ (lists->getCategoriesList().getDirectory(), library.file ("Factory"));
    });
}

TEST_F (PresetBrowserTest, SearchFiltersAsYouTypeAndClearingRestores)
{
    open();
    TestEnvironment::runOnMessageThread ([&] { browser->setCurrentFile (library.file ("Factory/Analog/A1.preset")); });
    ASSERT_TRUE (waitForItem (library.file ("Factory/Analog/A1.preset")));

    // Settles before counting, because each search change rescans the items asynchronously.
    auto count = [&] { settle(); return onMessageThread ([&] { return lists->getItemsList().getNumFiles(); }); };
    EXPECT_EQ (count(), 3);
    TestEnvironment::runOnMessageThread ([&] { browser->getSearchBox().setText ("a2", true); });
    // The lower-case "a2" still leaves A2.preset as the only one of the three Analog items, so
    // matching ignores case.
    EXPECT_EQ (count(), 1);

    // The lists keep the search: a browser opened on them shows it.
    open();
    EXPECT_EQ (onMessageThread ([&] { return browser->getSearchBox().getText(); }), "a2");
    // Clearing the text restores all three Analog items.
    TestEnvironment::runOnMessageThread ([&] { browser->getSearchBox().setText ("", true); });
    EXPECT_EQ (count(), 3);
}

TEST_F (PresetBrowserTest, SubsHaveNoUserOrDlcTabsAndPresetsNoRecent)
{
    // A subsBrowser hides the User and DLC tabs and gives the recent tab empty bounds.
    open ("subsBrowser");
    TestEnvironment::runOnMessageThread ([&] {
        EXPECT_FALSE (browser->getUserTab().isVisible());
        EXPECT_FALSE (browser->getDlcTab().isVisible());
        EXPECT_TRUE (browser->getRecentTab().getBounds().isEmpty());
    });
    TearDown();

    // A presetsBrowser keeps User and DLC but has no recent tab or list: both have empty bounds
    // and the list is hidden.
    open ("presetsBrowser");
    TestEnvironment::runOnMessageThread ([&] {
        EXPECT_TRUE (browser->getRecentTab().getBounds().isEmpty());
        EXPECT_TRUE (browser->getRecentList().getBounds().isEmpty());
        EXPECT_FALSE (browser->getRecentList().isVisible());
    });
}

// Checks the bounds of each part for a browser name, DLC state and scale. At scale 2 every scale-1
// value doubles; for example, the presetsBrowser factory tab goes from (26, 23, 47, 17) to (52,
// 46, 94, 34). An empty rectangle marks a list that takes no room in that case.
TEST_F (PresetBrowserTest, LayoutByNameDlcStateAndScale)
{
    using R = juce::Rectangle<int>;
    struct Case
    {
        const char* name;
        bool dlc;
        float s;
        R factory, search, banks, categories, items, recent;
    };
    // Backgrounds 395 x 400 (540 x 400 with banks) at scale 1, twice that at scale 2.
    const Case cases[] = {
        { "presetsBrowser", false, 1.0f, { 26, 23, 47, 17 }, { 249, 24, 115, 17 }, {}, { 25, 90, 145, 270 }, { 185, 90, 185, 270 }, {} },
        { "presetsBrowser", true, 1.0f, { 26, 23, 47, 17 }, { 394, 24, 115, 17 }, { 28, 90, 130, 270 }, { 172, 90, 145, 270 }, { 330, 90, 185, 270 }, {} },
        { "presetsBrowser", false, 2.0f, { 52, 46, 94, 34 }, { 498, 48, 230, 34 }, {}, { 50, 180, 290, 540 }, { 370, 180, 370, 540 }, {} },
        // 40 and 90 truncated on their own: 49 + 111, not 161.
        { "presetsBrowser", false, 1.24f, { 32, 28, 58, 21 }, { 309, 29, 142, 21 }, {}, { 31, 111, 179, 336 }, { 229, 111, 229, 336 }, {} },
        { "subsBrowser", false, 1.0f, { 20, 17, 47, 17 }, { 265, 18, 115, 17 }, {}, { 20, 81, 130, 150 }, { 166, 81, 145, 150 }, {} },
        { "subsBrowser", true, 2.0f, { 40, 34, 94, 34 }, { 820, 36, 230, 34 }, {}, { 40, 162, 260, 300 }, { 332, 162, 290, 300 }, {} },
        // The clicks' search box from beside the recent tab to the right margin.
        { "clicksBrowser", false, 1.0f, { 20, 17, 47, 17 }, { 232, 18, 148, 17 }, {}, { 20, 81, 130, 150 }, { 166, 81, 145, 150 }, { 20, 81, 130, 150 } },
        { "clicksBrowser", true, 2.0f, { 40, 34, 94, 34 }, { 464, 36, 586, 34 }, { 32, 162, 260, 300 }, { 320, 162, 260, 300 }, { 610, 162, 290, 300 }, {} },
        { "curvesBrowser", false, 1.0f, { 20, 17, 47, 17 }, { 302, 18, 78, 17 }, {}, { 20, 81, 130, 150 }, { 166, 81, 145, 150 }, {} },
        { "eqsBrowser", true, 1.0f, { 20, 17, 47, 17 }, { 447, 18, 78, 17 }, { 16, 81, 130, 150 }, { 160, 81, 130, 150 }, { 305, 81, 145, 150 }, {} },
        { "eqsBrowser", false, 2.0f, { 40, 34, 94, 34 }, { 604, 36, 156, 34 }, {}, { 40, 162, 260, 300 }, { 332, 162, 290, 300 }, {} }
    };

    for (auto& c : cases)
    {
        // Labels each failure, for example "eqsBrowser DLC 1".
        SCOPED_TRACE (juce::String (c.name) + (c.dlc ? " DLC " : " ") + juce::String (c.s));
        open (c.name, c.s);
        TestEnvironment::runOnMessageThread ([&] {
            if (c.dlc)
                browser->getDlcTab().setToggleState (true, juce::sendNotificationSync);
            // resized is called directly, so the bounds are read from a fresh layout in the DLC
            // state just set.
            browser->resized();
            EXPECT_EQ (browser->getFactoryTab().getBounds(), c.factory);
            EXPECT_EQ (browser->getSearchBox().getBounds(), c.search);
            EXPECT_EQ (browser->getBanksList().getBounds(), c.banks);
            EXPECT_EQ (browser->getCategoriesList().getBounds(), c.categories);
            EXPECT_EQ (browser->getItemsList().getBounds(), c.items);
            EXPECT_EQ (browser->getRecentList().getBounds(), c.recent);
            // Row height scales from 22: 22 at 1, 44 at 2, and roundToInt (27.28) = 27 at 1.24.
            EXPECT_EQ (browser->getItemsList().getRowHeight(), juce::roundToInt (22.0f * c.s));
        });
        TearDown();
    }
}

TEST_F (PresetBrowserTest, AnItemStillScanningStaysUnselected)
{
    open();
    const auto a1 = library.file ("Factory/Analog/A1.preset");
    TestEnvironment::runOnMessageThread ([&] { browser->setCurrentFile (a1); });
    ASSERT_TRUE (waitForItem (a1));

    // Hold the scanning thread so that the rescan below cannot finish before the tick.
    struct Blocker : juce::TimeSliceClient
    {
        juce::WaitableEvent entered, release;
        int useTimeSlice() override
        {
            entered.signal();
            release.wait (5000);
            return -1;
        }
    } blocker;
    auto& thread = lists->getItemsList().getTimeSliceThread();
    thread.addTimeSliceClient (&blocker);
    // Once entered is signalled, the thread is inside the blocker, so the refresh queued next
    // cannot run until release.
    ASSERT_TRUE (blocker.entered.wait (TestEnvironment::generousTimeoutMs));

    // With the scan held, the tick meets items that are not listed yet. It must stop the timer
    // without selecting. After release and settle, no item is selected and nothing is reported.
    TestEnvironment::runOnMessageThread ([&] {
        browser->getItemsList().deselectAllRows();
        lists->getItemsList().refresh();
        // Starting the timer before calling the tick directly means the tick runs at once while
        // the timer counts as running.
        browser->startTimer (20);
        browser->timerCallback();
        EXPECT_FALSE (browser->isTimerRunning());
    });
    blocker.release.signal();
    // The client is removed before settle, so the thread is not held again.
    thread.removeTimeSliceClient (&blocker);
    settle();
    EXPECT_EQ (selectedIn (&ThudPresetBrowserComponent::getItemsList), juce::File());
    EXPECT_TRUE (recorder.chosen.isEmpty());
}

TEST_F (PresetBrowserTest, RecentRowsShowTheFolderName)
{
    open ("clicksBrowser");
    TestEnvironment::runOnMessageThread ([&] {
        browser->getRecentTab().setToggleState (true, juce::sendNotificationSync);
        auto& recent = browser->getRecentList();
        // The only entry is the Loose folder added in open. getEntry holds its full path, but the
        // row shows only the folder name.
        ASSERT_EQ (recent.getNumRows(), 1);
        auto* row = dynamic_cast<RecentFilesListComponent::ItemComponent*> (recent.getComponentForRowNumber (0));
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (row->getEntry(), library.outside ("elsewhere/Loose").getFullPathName());

        // Both images start cleared, so only the text's pixels can differ. The pixel-for-pixel
        // match ties the row to white text in the popup font at a 4 px indent, vertically centred.
        juce::Image shot (juce::Image::ARGB, row->getWidth(), row->getHeight(), true);
        juce::Graphics g (shot);
        row->paintEntireComponent (g, true);
        juce::Image expected (juce::Image::ARGB, row->getWidth(), row->getHeight(), true);
        juce::Graphics e (expected);
        e.setColour (juce::Colours::white);
        e.setFont (lf->getPopupMenuFont());
        e.drawFittedText ("Loose", 4, 0, row->getWidth() - 4, row->getHeight(), juce::Justification::centredLeft, 1, 0.0f);
        for (int y = 0; y < shot.getHeight(); ++y)
            for (int x = 0; x < shot.getWidth(); ++x)
                ASSERT_EQ (shot.getPixelAt (x, y), expected.getPixelAt (x, y)) << x << "," << y;
    });
}

TEST_F (PresetBrowserTest, TheSearchHintReadsWholeInEveryBrowser)
{
    // Twenty combinations, five names by four scales. Each one opens a fresh browser and tears it
    // down again.
    for (auto name : { "presetsBrowser", "subsBrowser", "clicksBrowser", "curvesBrowser", "eqsBrowser" })
        for (auto scale : { 0.75f, 1.0f, 1.24f, 2.0f })
        {
            open (name, scale);
            TestEnvironment::runOnMessageThread ([&] {
                SCOPED_TRACE (juce::String (name) + " at " + juce::String (scale));
                // The skin's popup font, at the scale, as the editor hands it over.
                FontSet fonts;
                // The popup font is set before resized, so the box is measured with the font the
                // editor would supply.
                lf->setPopupMenuFont (fonts.getFont (EmbeddedTypefaces::condensedObliqueFont));
                browser->resized();
                auto& box = browser->getSearchBox();
                ASSERT_EQ (box.getTotalNumChars(), 0);
                // The room is what the box leaves for text: its width minus the left and right
                // borders and the left indent. The empty box's hint, measured in the box's own
                // font, must fit inside it.
                const auto room = box.getWidth() - box.getBorder().getLeftAndRight() - box.getLeftIndent();
                EXPECT_LE (box.getFont().getStringWidthFloat (box.getTextToShowWhenEmpty()), (float) room) << box.getTextToShowWhenEmpty();
            });
            TearDown();
        }
}

TEST_F (PresetBrowserTest, ALongRecentFolderNameIsCutShortNotSqueezed)
{
    const juce::String longName ("A Very Long Folder Name Of Field Recordings From The Attic");
    open ("clicksBrowser");
    TestEnvironment::runOnMessageThread ([&] {
        // The new folder becomes row 0, above the Loose entry added in open, which is why row 0 is
        // read below.
        lists->addRecentFile (library.outside (longName));
        browser->getRecentTab().setToggleState (true, juce::sendNotificationSync);
        auto* row = dynamic_cast<RecentFilesListComponent::ItemComponent*> (browser->getRecentList().getComponentForRowNumber (0));
        ASSERT_NE (row, nullptr);
        ASSERT_EQ (row->getRowText(), longName);

        const auto font = lf->getPopupMenuFont();
        const auto right = row->getWidth() - lf->rightMargin (&browser->getRecentList());   // where a highlight would end
        // The 4 px matches the text indent that the row's painting uses.
        const auto room = (float) (right - 4);
        const auto shown = ThudPresetsComponentsLookAndFeel::elideText (font, longName, room);
        EXPECT_TRUE (shown.endsWith (juce::String::charToString ((juce::juce_wchar) 0x2026))) << shown;
        EXPECT_TRUE (longName.startsWith (shown.dropLastCharacters (1))) << shown;
        EXPECT_LE (font.getStringWidthFloat (shown), room);
        // The "MM" check bounds the cut: the shortened text plus two wide characters must no
        // longer fit, so elision removes no more than needed.
        EXPECT_GT (font.getStringWidthFloat (shown + "MM"), room) << "no more cut than needed";

        // Painted at the font's full width: exactly the shortened text.
        juce::Image shot (juce::Image::ARGB, row->getWidth(), row->getHeight(), true), expected = shot.createCopy();
        juce::Graphics g (shot);
        row->paintEntireComponent (g, true);
        juce::Graphics e (expected);
        e.setColour (juce::Colours::white);
        e.setFont (font);
        // drawText with useEllipses false draws the already-shortened string at full width. A row
        // that squeezed the text horizontally instead would differ in pixels.
        e.drawText (shown, 4, 0, right - 4, row->getHeight(), juce::Justification::centredLeft, false);
        for (int y = 0; y < shot.getHeight(); ++y)
            for (int x = 0; x < shot.getWidth(); ++x)
                ASSERT_EQ (shot.getPixelAt (x, y), expected.getPixelAt (x, y)) << x << "," << y;
    });
}

// Widths are built from the font's own measurements, so the expectations hold whatever the font's
// metrics are. The exact whole width keeps the text unchanged, "Field R" plus an ellipsis gives
// "Field R" with an ellipsis, and a 1 px width gives an empty string.
TEST (ElideText, CutsAtTheLastStartThatFitsWithAnEllipsis)
{
    TestEnvironment::runOnMessageThread ([] {
        const juce::Font font (14.0f);
        const auto ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
        const auto whole = font.getStringWidthFloat ("Field Recordings");
        const struct
        {
            float width;
            const char* expected;
        } cases[] = {
            { whole, "Field Recordings" },
            { whole + 50.0f, "Field Recordings" },
            { font.getStringWidthFloat ("Field R") + font.getStringWidthFloat (ellipsis), "Field R" },
            { font.getStringWidthFloat ("Field ") + font.getStringWidthFloat (ellipsis), "Field" },   // no space before the dots
            { font.getStringWidthFloat (ellipsis), "" },
            { 1.0f, nullptr },
        };

        for (auto c : cases)
        {
            const auto shown = ThudPresetsComponentsLookAndFeel::elideText (font, "Field Recordings", c.width);
            // A nullptr expectation means an empty result. The "Field Recordings" cases expect the
            // text unchanged. Every other case expects the prefix with the ellipsis appended.
            if (c.expected == nullptr)
                EXPECT_EQ (shown, juce::String()) << "too narrow even for the ellipsis";
            else if (juce::String (c.expected) == "Field Recordings")
                EXPECT_EQ (shown, "Field Recordings");
            else
                EXPECT_EQ (shown, juce::String (c.expected) + ellipsis) << c.width;
        }
    });
}

TEST_F (PresetBrowserTest, ABrowserInsideItsCallOutBoxGoesCleanly)
{
    open();
    // SafePointers track the box and the browser after ownership has moved, and they become null
    // when either one is deleted.
    juce::Component::SafePointer<juce::CallOutBox> box;
    juce::Component::SafePointer<ThudPresetBrowserComponent> inside;
    auto parent = std::make_unique<juce::Component>();

    TestEnvironment::runOnMessageThread ([&] {
        parent->setSize (800, 600);
        // The browser gives up lf before the move, so it can reach lf only through the box, which
        // is set to lf next and cleared before lf is reset.
        browser->setLookAndFeel (nullptr);
        browser->setCurrentFile (library.file ("Factory/Analog/A2.preset"));
        inside = browser.get();
        // The box takes ownership, so browser is empty from here on; inside is how the test keeps
        // watching the component.
        auto& b = juce::CallOutBox::launchAsynchronously (std::move (browser), { 300, 10, 40, 20 }, parent.get());
        b.setArrowSize (0.0f);
        b.setLookAndFeel (lf.get());
        box = &b;
    });
    TestEnvironment::flushMessageThread();
    // Waits until the browser inside the box has finished walking to A2 and no scan is still
    // running.
    EXPECT_TRUE (TestEnvironment::waitUntil ([&] {
        return onMessageThread ([&] { return inside != nullptr && ! inside->isTimerRunning() && ! lists->isStillLoading(); });
    }));

    // The editor goes while the box is open: the box lets go of the look-and-feel and is dismissed.
    TestEnvironment::runOnMessageThread ([&] {
        ASSERT_NE (box.getComponent(), nullptr);
        box->setLookAndFeel (nullptr);
        box->dismiss();
        // The parent and lf go straight after dismiss, as when the editor closes with the box
        // still open.
        parent.reset();
        lf.reset();
    });
    // Both pointers clearing shows that the dismissed box and the browser it owns were deleted,
    // with no report on the way.
    EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return onMessageThread ([&] { return inside == nullptr && box == nullptr; }); }));
    EXPECT_TRUE (recorder.chosen.isEmpty());
}

TEST_F (PresetBrowserTest, RecentTabListsTheChosenFolderAndLeavesTheLibraryListsAlone)
{
    open ("clicksBrowser");
    TestEnvironment::runOnMessageThread ([&] { browser->setCurrentFile (library.file ("Factory/Deep/D1.preset")); });
    ASSERT_TRUE (waitForItem (library.file ("Factory/Deep/D1.preset")));
    // Captured once D1 is selected, so a later change to the categories directory can be detected.
    const auto categoriesFolder = onMessageThread ([&] { return lists->getCategoriesList().getDirectory(); });

    TestEnvironment::runOnMessageThread ([&] {
        browser->getRecentTab().setToggleState (true, juce::sendNotificationSync);
        // The recent tab locks the lists, swaps the category list for the recent list, and
        // selecting Loose points the items list at that folder.
        EXPECT_TRUE (lists->isLocked());
        EXPECT_TRUE (browser->getRecentList().isVisible());
        EXPECT_FALSE (browser->getCategoriesList().isVisible());
        browser->getRecentList().selectFile (library.outside ("elsewhere/Loose"));
    });
    settle();
    TestEnvironment::runOnMessageThread ([&] {
        EXPECT_EQ (browser->getRecentList().getSelectedFile(), library.outside ("elsewhere/Loose"));
        // The items list follows the recent folder and holds O1 and O2, while the categories list
        // stays on the folder it showed before.
        EXPECT_EQ (lists->getItemsList().getDirectory(), library.outside ("elsewhere/Loose"));
        EXPECT_EQ (lists->getCategoriesList().getDirectory(), categoriesFolder);
        EXPECT_EQ (lists->getItemsList().getNumFiles(), 2);

        // A rescan that empties the hidden categories list's selection does not bring it back.
        browser->getCategoriesList().deselectAllRows();
        // Runs one tick synchronously with the timer marked running. A hidden category list that
        // has lost its selection must stay empty, and the items list must stay on the recent
        // folder.
        browser->startTimer (20);
        browser->timerCallback();
        EXPECT_EQ (browser->getCategoriesList().getNumSelectedRows(), 0);
        EXPECT_EQ (lists->getItemsList().getDirectory(), library.outside ("elsewhere/Loose"));
    });
}

TEST_F (PresetBrowserTest, UserTabListsOnlyTheUserLibraryWhateverComesAfter)
{
    // The lists as the processor leaves them (pointed at the current preset), a browser opened on
    // them showing a factory preset, then the USER tab: at once or once the browser has settled,
    // and followed by what rescans the lists.
    struct Case
    {
        const char* name;
        bool settleFirst;
        std::function<void()> then;
    };

    // The lambdas capture by reference and read browser and lists when they run, so each acts on
    // its own case's fresh browser and lists.
    const Case cases[] {
        { "at once", false, [] {} },
        { "settled", true, [] {} },
        { "then a search", true, [&] { browser->getSearchBox().setText ("1", true); } },
        { "then a search cleared", true, [&] { browser->getSearchBox().setText ("x", true); browser->getSearchBox().setText ("", true); } },
        { "then a rescan", true, [&] { lists->refreshAll(); } },
    };

    const auto current = library.file ("Factory/Analog/A1.preset");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestEnvironment::runOnMessageThread ([&] {
            // Making the lists before open makes open skip its own setup, so these lists get no
            // recent folder. showFile points them at A1 first, as the processor leaves them.
            lists = new ThudPresetsBrowserContentsLists ("*.preset");
            lists->setFactoryFolder (library.root.getChildFile ("Factory"));
            lists->showFile (current);
        });
        open();
        TestEnvironment::runOnMessageThread ([&] { browser->setCurrentFile (current); });

        if (c.settleFirst)
            ASSERT_TRUE (waitForItem (current));

        // The flush lets the click finish being handled before settle starts waiting on the scans.
        TestEnvironment::runOnMessageThread ([&] { browser->getUserTab().triggerClick(); });
        TestEnvironment::flushMessageThread();
        settle();
        TestEnvironment::runOnMessageThread (c.then);
        settle();

        TestEnvironment::runOnMessageThread ([&] {
            EXPECT_TRUE (browser->getUserTab().getToggleState());
            EXPECT_EQ (lists->getCategoriesList().getDirectory(), library.file ("User"));

            // Every file listed, whatever the case did after the click, must lie under User.
            for (int i = 0; i < lists->getItemsList().getNumFiles(); ++i)
                EXPECT_TRUE (lists->getItemsList().getFile (i).isAChildOf (library.file ("User"))) << lists->getItemsList().getFile (i).getFullPathName();
        });

        // Picking the user category lists its presets.
        TestEnvironment::runOnMessageThread ([&] { browser->getCategoriesList().selectRow (0); });
        settle();
        TestEnvironment::runOnMessageThread ([&] {
            EXPECT_EQ (lists->getItemsList().getDirectory(), library.file ("User/Mine"));
            EXPECT_GT (lists->getItemsList().getNumFiles(), 0);
        });
        // Dropping the lists here lets the next case build its own.
        TearDown();
    }
}

// On a fresh install the user library holds only the category the save panel made to offer as
// its default: the USER tab lists it, and a preset saved into it (the editor then rescans the
// lists) is selected in it when the browser opens next.
TEST_F (PresetBrowserTest, UserTabListsTheEmptyDefaultCategoryAndThenWhatIsSavedInIt)
{
    // The empty category is created before the browser opens. The expected names list it after
    // Mine, in the order the lists give.
    const auto category = library.file ("User/User Presets");
    ASSERT_TRUE (category.createDirectory());
    open();
    TestEnvironment::runOnMessageThread ([&] { browser->getUserTab().triggerClick(); });
    settle();

    const auto categoryNames = [&] {
        return onMessageThread ([&] {
            juce::StringArray result;
            for (int i = 0; i < lists->getCategoriesList().getNumFiles(); ++i)
                result.add (lists->getCategoriesList().getFile (i).getFileName());
            return result;
        });
    };
    EXPECT_EQ (categoryNames(), juce::StringArray ({ "Mine", "User Presets" })) << categoryNames().joinIntoString (", ");

    const auto saved = category.getChildFile ("My Kit.preset");
    // The preset is written straight to disk. refreshAll rescans, and reopening on the same lists
    // must find it on the User tab with its category selected.
    Library::write (saved);
    TestEnvironment::runOnMessageThread ([&] { lists->refreshAll(); });
    open();
    TestEnvironment::runOnMessageThread ([&] { browser->setCurrentFile (saved); });
    EXPECT_TRUE (waitForItem (saved));
    EXPECT_TRUE (onMessageThread ([&] { return browser->getUserTab().getToggleState(); }));
    EXPECT_EQ (selectedIn (&ThudPresetBrowserComponent::getCategoriesList), category);
}
