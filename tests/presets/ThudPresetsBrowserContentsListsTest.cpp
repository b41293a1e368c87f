#include "presets/ThudPresetsBrowserContentsLists.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

using thud::test::TestEnvironment;
using thud::test::onMessageThread;

namespace
{
/** A content library in a temporary folder:

    content/Factory/Analog: A1, A2, A10        content/User/Mine: U1, U2
    content/Factory/Bass: B1, Deep BASS 01     content/User/Loose (no category)
    content/Factory/Empty: notes.txt only      content/DLC/Pack1/Cat1: D1, D2
    content/Factory/Nested/Sub: n              content/DLC/Pack1/Cat2: D3
    elsewhere: X1, X2, X3                      content/DLC/Deep/a/b: x
                                               content/DLC/NoPresets/Cat: notes.txt
*/
class ThudPresetsBrowserContentsListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        base = TestEnvironment::getHome().getChildFile ("lists").getChildFile (::testing::UnitTest::GetInstance()->current_test_info()->name());
        base.deleteRecursively();
        content = base.getChildFile ("content");

        for (auto* path : { "Factory/Analog/A1.preset", "Factory/Analog/A2.preset", "Factory/Analog/A10.preset",
                            "Factory/Bass/B1.preset", "Factory/Bass/Deep BASS 01.preset",
                            "Factory/Empty/notes.txt", "Factory/Nested/Sub/n.preset",
                            "User/Mine/U1.preset", "User/Mine/U2.preset", "User/Loose.preset",
                            "DLC/Pack1/Cat1/D1.preset", "DLC/Pack1/Cat1/D2.preset", "DLC/Pack1/Cat2/D3.preset",
                            "DLC/Deep/a/b/x.preset", "DLC/NoPresets/Cat/notes.txt" })
            make (content.getChildFile (path));

        for (auto* name : { "X1.preset", "X2.preset", "X3.preset" })
            make (base.getChildFile ("elsewhere").getChildFile (name));

        onMessageThread ([this] {
            lists = new ThudPresetsBrowserContentsLists ("*.preset");
            lists->setFactoryFolder (content.getChildFile ("Factory"));
        });
    }

    void TearDown() override
    {
        onMessageThread ([this] { lists = nullptr; });
        base.deleteRecursively();
    }

    static void make (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (file.getFileName());
    }

    juce::File file (const juce::String& path) const
    {
        return path.startsWith ("elsewhere") ? base.getChildFile (path) : content.getChildFile (path);
    }

    /** The names a list shows once it has finished scanning. */
    juce::StringArray names (ContentFolderList& list)
    {
        EXPECT_TRUE (TestEnvironment::waitUntil ([this] { return ! lists->isStillLoading(); }));
        juce::StringArray result;

        for (int i = 0; i < list.getNumFiles(); ++i)
            result.add (list.getFile (i).getFileName());

        return result;
    }

    void show (const juce::File& f)
    {
        onMessageThread ([&] { lists->showFile (f); });
    }

    /** The file a step reaches: at once, or once the folders it needs are scanned. */
    juce::File adjacent (const juce::File& current, int step)
    {
        auto result = std::make_shared<std::optional<juce::File>>();
        onMessageThread ([&] { lists->stepFrom (current, step, [result] (const juce::File& f) { *result = f; }); });
        EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return onMessageThread ([&] { return result->has_value(); }); }));
        return result->value_or (juce::File());
    }

    juce::File base, content;
    ThudPresetsBrowserContentsLists::Ptr lists;
};

/** Keeps the lists' scanning thread busy until let go: a scan asked for meanwhile waits. */
class ScanningThreadHold : private juce::TimeSliceClient
{
public:
    explicit ScanningThreadHold (juce::TimeSliceThread& threadToHold) : thread (threadToHold) { thread.addTimeSliceClient (this); }

    ~ScanningThreadHold() override
    {
        letGo();
        thread.removeTimeSliceClient (this);
    }

    /** True once the thread is held. */
    bool isHolding() { return holding.wait (TestEnvironment::generousTimeoutMs); }
    void letGo() { released.signal(); }

private:
    int useTimeSlice() override
    {
        holding.signal();
        released.wait (TestEnvironment::generousTimeoutMs);
        return -1;
    }

    juce::TimeSliceThread& thread;
    juce::WaitableEvent holding, released;
};

juce::StringArray strings (std::initializer_list<const char*> items)
{
    juce::StringArray result;

    for (auto* item : items)
        result.add (item);

    return result;
}
}

TEST_F (ThudPresetsBrowserContentsListsTest, AFactoryFileShowsTheLibrariesItsCategoriesAndItsFolder)
{
    show (file ("Factory/Analog/A2.preset"));

    EXPECT_FALSE (lists->isLocked());
    EXPECT_EQ (lists->getBanksList().getDirectory(), content);
    EXPECT_EQ (names (lists->getBanksList()), strings ({ "DLC", "Factory", "User" }));
    EXPECT_EQ (names (lists->getCategoriesList()), strings ({ "Analog", "Bass" }));
    EXPECT_EQ (names (lists->getItemsList()), strings ({ "A1.preset", "A2.preset", "A10.preset" }));
}

TEST_F (ThudPresetsBrowserContentsListsTest, AnAddOnFileShowsThePacksAndThePacksCategories)
{
    show (file ("DLC/Pack1/Cat1/D1.preset"));

    EXPECT_FALSE (lists->isLocked());
    // A pack whose only preset lies three levels down is listed; one without presets is not.
    EXPECT_EQ (names (lists->getBanksList()), strings ({ "Deep", "Pack1" }));
    EXPECT_EQ (names (lists->getCategoriesList()), strings ({ "Cat1", "Cat2" }));
    EXPECT_EQ (names (lists->getItemsList()), strings ({ "D1.preset", "D2.preset" }));
}

TEST_F (ThudPresetsBrowserContentsListsTest, FilesOutsideTheLibraryLockTheBanksAndCategories)
{
    show (file ("Factory/Bass/B1.preset"));
    const auto categories = names (lists->getCategoriesList());

    for (auto* path : { "elsewhere/X2.preset", "User/Loose.preset" })
    {
        SCOPED_TRACE (path);
        show (file (path));

        EXPECT_TRUE (lists->isLocked());
        EXPECT_EQ (lists->getItemsList().getDirectory(), file (path).getParentDirectory());
        EXPECT_EQ (names (lists->getCategoriesList()), categories);

        onMessageThread ([&] {
            lists->setBanksDirectory (content.getChildFile ("DLC"));
            lists->setCategoriesDirectory (content.getChildFile ("User"));
            lists->showFile ({});
        });
        EXPECT_EQ (lists->getBanksList().getDirectory(), content);
        EXPECT_EQ (names (lists->getCategoriesList()), categories);
    }

    show (file ("User/Mine/U1.preset"));
    EXPECT_FALSE (lists->isLocked());
    EXPECT_EQ (names (lists->getCategoriesList()), strings ({ "Mine" }));
}

TEST_F (ThudPresetsBrowserContentsListsTest, NoFileShowsTheFactoryCategories)
{
    show (file ("DLC/Pack1/Cat1/D1.preset"));
    show ({});

    EXPECT_EQ (lists->getBanksList().getDirectory(), content.getChildFile ("DLC"));
    EXPECT_EQ (names (lists->getCategoriesList()), strings ({ "Analog", "Bass" }));
    EXPECT_TRUE (names (lists->getItemsList()).isEmpty());
}

TEST_F (ThudPresetsBrowserContentsListsTest, ShowingTheSameFolderAgainFindsNewFiles)
{
    show (file ("Factory/Analog/A1.preset"));
    EXPECT_EQ (names (lists->getItemsList()).size(), 3);

    make (file ("Factory/Analog/A3.preset"));
    make (file ("Factory/Drums/K1.preset"));
    show (file ("Factory/Analog/A1.preset"));

    EXPECT_EQ (names (lists->getItemsList()), strings ({ "A1.preset", "A2.preset", "A3.preset", "A10.preset" }));
    EXPECT_EQ (names (lists->getCategoriesList()), strings ({ "Analog", "Bass", "Drums" }));
}

TEST_F (ThudPresetsBrowserContentsListsTest, SearchFiltersItemsByNameIgnoringCase)
{
    show (file ("Factory/Bass/B1.preset"));
    make (file ("Factory/Bass/Snare.preset"));

    onMessageThread ([this] { lists->setSearchText ("bass"); });
    EXPECT_EQ (names (lists->getItemsList()), strings ({ "Deep BASS 01.preset" }));

    // The extension is not part of the searched name.
    onMessageThread ([this] { lists->setSearchText ("preset"); });
    EXPECT_TRUE (names (lists->getItemsList()).isEmpty());

    onMessageThread ([this] { lists->setSearchText ({}); });
    EXPECT_EQ (names (lists->getItemsList()), strings ({ "B1.preset", "Deep BASS 01.preset", "Snare.preset" }));
}

// The categories list follows the search too: it keeps the categories holding a match, a
// file added to another category brings it back, and clearing the search shows them all.
TEST_F (ThudPresetsBrowserContentsListsTest, SearchKeepsTheCategoriesHoldingAMatch)
{
    show (file ("Factory/Bass/B1.preset"));
    EXPECT_EQ (names (lists->getCategoriesList()), strings ({ "Analog", "Bass" }));

    const struct
    {
        const char* search;
        juce::StringArray categories;
    } table[] = {
        { "a1", { "Analog" } },
        { "BASS", { "Bass" } },
        { "nothing", {} },
        { "", { "Analog", "Bass" } },
    };

    for (const auto& row : table)
    {
        SCOPED_TRACE (row.search);
        onMessageThread ([&] { lists->setSearchText (row.search); });
        ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return names (lists->getCategoriesList()) == row.categories; }))
            << names (lists->getCategoriesList()).joinIntoString (", ");
    }

    onMessageThread ([this] { lists->setSearchText ("kick"); });
    make (file ("Factory/Analog/Kick 1.preset"));
    onMessageThread ([this] { lists->getCategoriesList().refresh(); });
    EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return names (lists->getCategoriesList()) == strings ({ "Analog" }); }))
        << names (lists->getCategoriesList()).joinIntoString (", ");
    onMessageThread ([this] { lists->setSearchText ({}); });
}

TEST_F (ThudPresetsBrowserContentsListsTest, AdjacentFiles)
{
    struct Case
    {
        const char* current;
        int step;
        const char* search;
        const char* expected;   // empty: no file
        bool locked;
    };

    const Case cases[] = {
        { "Factory/Analog/A1.preset", +1, "", "Factory/Analog/A2.preset", false },
        { "Factory/Analog/A2.preset", +1, "", "Factory/Analog/A10.preset", false },          // natural order
        { "Factory/Analog/A10.preset", +1, "", "Factory/Bass/B1.preset", false },            // next category
        { "Factory/Bass/Deep BASS 01.preset", +1, "", "Factory/Analog/A1.preset", false },   // after the last, the first
        { "Factory/Analog/A1.preset", -1, "", "Factory/Bass/Deep BASS 01.preset", false },   // previous category, its last
        { "Factory/Bass/B1.preset", -1, "", "Factory/Analog/A10.preset", false },
        { "DLC/Pack1/Cat1/D2.preset", +1, "", "DLC/Pack1/Cat2/D3.preset", false },
        { "DLC/Pack1/Cat2/D3.preset", +1, "", "DLC/Pack1/Cat1/D1.preset", false },   // stays in its pack
        { "User/Mine/U2.preset", +1, "", "User/Mine/U1.preset", false },
        { "", +1, "", "Factory/Analog/A1.preset", false },                // no preset yet: the first factory one
        { "elsewhere/X3.preset", +1, "", "elsewhere/X1.preset", true },   // locked: wraps in the folder
        { "elsewhere/X1.preset", -1, "", "elsewhere/X3.preset", true },
        { "elsewhere/X1.preset", +1, "", "elsewhere/X2.preset", true },
        { "User/Loose.preset", +1, "", "User/Loose.preset", true },
        { "Factory/Analog/A2.preset", +1, "a1", "Factory/Analog/A10.preset", false },   // hidden current counts as the first
        { "Factory/Analog/A2.preset", -1, "a1", "Factory/Bass/Deep BASS 01.preset", false },
        { "Factory/Empty/notes.txt", +1, "", "Factory/Bass/B1.preset", false },   // unlisted category counts as the first
        // A missing file (a preset's click this machine lacks) steps from its category's place:
        // forward into its category, backward to the one before; a category that is not there
        // counts where its name would sort; a file of no library here starts from the library's start.
        { "Factory/Bass/Gone.preset", +1, "", "Factory/Bass/B1.preset", false },
        { "Factory/Bass/Gone.preset", -1, "", "Factory/Analog/A10.preset", false },
        { "Factory/Brass/Gone.preset", +1, "", "Factory/Analog/A1.preset", false },
        { "Factory/Brass/Gone.preset", -1, "", "Factory/Bass/Deep BASS 01.preset", false },
        { "Factory/Acoustic/Gone.preset", +1, "", "Factory/Analog/A1.preset", false },
        { "Factory/Acoustic/Gone.preset", -1, "", "Factory/Bass/Deep BASS 01.preset", false },
        { "User/Bass/Low01.preset", +1, "", "User/Mine/U1.preset", false },
        { "User/Bass/Low01.preset", -1, "", "User/Mine/U2.preset", false },
        { "DLC/Pack1/Zeta/x.preset", +1, "", "DLC/Pack1/Cat1/D1.preset", false },
        { "DLC/Lost/Cat/x.preset", +1, "", "Factory/Analog/A1.preset", false },
        { "elsewhere/Gone.preset", -1, "", "Factory/Analog/A1.preset", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.current) + " step " + juce::String (c.step) + " search '" + c.search + "'");
        onMessageThread ([&] { lists->setSearchText (c.search); });

        const auto current = juce::String (c.current).isEmpty() ? juce::File() : file (c.current);
        const auto result = adjacent (current, c.step);
        const auto expected = juce::String (c.expected).isEmpty() ? juce::File() : file (c.expected);

        EXPECT_EQ (result.getFullPathName(), expected.getFullPathName());
        EXPECT_EQ (lists->isLocked(), c.locked);
        // The items list shows the result's folder, or nothing.
        if (result == juce::File())
            EXPECT_TRUE (names (lists->getItemsList()).isEmpty());
        else
            EXPECT_EQ (lists->getItemsList().getDirectory(), result.getParentDirectory());
    }
}

// The user's own folders are categories from the moment they are made (the save panel's default
// one before anything is saved in it); those of the factory and of add-on packs only while they
// hold content. A step passes over empty categories and never stops at one.
TEST_F (ThudPresetsBrowserContentsListsTest, TheUsersEmptyCategoriesAreListedAndSteppedOver)
{
    const auto root = base.getChildFile ("own");

    for (auto* path : { "Factory/Analog/A1.preset", "User/Kicks/K1.preset", "User/Mine/U1.preset", "User/Mine/U2.preset",
                        "DLC/Pack/Cat/D1.preset", "User/Notes/readme.txt" })
        make (root.getChildFile (path));

    for (auto* path : { "Factory/Hollow", "DLC/Pack/Hollow", "User/A Sketches", "User/Loose Ends", "User/User Presets" })
        ASSERT_TRUE (root.getChildFile (path).createDirectory());

    onMessageThread ([&] {
        lists = new ThudPresetsBrowserContentsLists ("*.preset");
        lists->setFactoryFolder (root.getChildFile ("Factory"));
    });

    const auto own = [&] (const char* path) { return root.getChildFile (path); };

    const struct
    {
        const char* shown;
        juce::StringArray categories;
    } libraries[] = {
        { "Factory/Analog/A1.preset", { "Analog" } },
        { "User/Mine/U1.preset", { "A Sketches", "Kicks", "Loose Ends", "Mine", "Notes", "User Presets" } },
        { "DLC/Pack/Cat/D1.preset", { "Cat" } },
    };

    for (const auto& library : libraries)
    {
        SCOPED_TRACE (library.shown);
        show (own (library.shown));
        EXPECT_EQ (names (lists->getCategoriesList()), library.categories) << names (lists->getCategoriesList()).joinIntoString (", ");
    }

    const struct
    {
        const char* current;
        int step;
        const char* expected;
    } steps[] = {
        { "User/Kicks/K1.preset", +1, "User/Mine/U1.preset" },   // over Loose Ends
        { "User/Mine/U1.preset", -1, "User/Kicks/K1.preset" },
        { "User/Mine/U2.preset", +1, "User/Kicks/K1.preset" },   // over Notes, User Presets and A Sketches, round
        { "User/Kicks/K1.preset", -1, "User/Mine/U2.preset" },
        { "User/Loose Ends/Gone.preset", +1, "User/Mine/U1.preset" },   // a missing file in an empty category
        { "User/Loose Ends/Gone.preset", -1, "User/Kicks/K1.preset" },
        { "User/User Presets/Gone.preset", +1, "User/Kicks/K1.preset" },
        { "User/A Sketches/Gone.preset", -1, "User/Mine/U2.preset" },
    };

    for (const auto& c : steps)
    {
        SCOPED_TRACE (juce::String (c.current) + " step " + juce::String (c.step));
        EXPECT_EQ (adjacent (own (c.current), c.step).getFullPathName(), own (c.expected).getFullPathName());
    }

    // A library whose only content is the current file's category comes back round to it.
    ASSERT_TRUE (own ("User/Kicks").deleteRecursively());
    onMessageThread ([&] {
        lists = new ThudPresetsBrowserContentsLists ("*.preset");
        lists->setFactoryFolder (root.getChildFile ("Factory"));
    });
    EXPECT_EQ (adjacent (own ("User/Mine/U2.preset"), +1), own ("User/Mine/U1.preset"));
    EXPECT_EQ (adjacent (own ("User/Mine/U1.preset"), -1), own ("User/Mine/U2.preset"));
}

// Packs whose names differ only in case are two packs where the file system tells them
// apart: each shows and steps through its own categories, never the other's.
TEST_F (ThudPresetsBrowserContentsListsTest, PacksSpelledOtherwiseInCaseKeepTheirOwnCategories)
{
    const auto root = base.getChildFile ("cased");

    for (auto* path : { "Factory/Analog/A1.preset", "DLC/Bank/Alpha/a1.preset", "DLC/Bank/Alpha/a2.preset",
                        "DLC/Bank/Beta/b1.preset", "DLC/bank/Gamma/g1.preset", "DLC/bank/Gamma/g2.preset" })
        make (root.getChildFile (path));

    onMessageThread ([&] {
        lists = new ThudPresetsBrowserContentsLists ("*.preset");
        lists->setFactoryFolder (root.getChildFile ("Factory"));
    });

    const auto at = [&] (const char* path) { return root.getChildFile (path); };

    const struct
    {
        const char* shown;
        juce::StringArray categories;
    } packs[] = {
        { "DLC/Bank/Beta/b1.preset", { "Alpha", "Beta" } },
        { "DLC/bank/Gamma/g1.preset", { "Gamma" } },
    };

    for (const auto& pack : packs)
    {
        SCOPED_TRACE (pack.shown);
        show (at (pack.shown));
        EXPECT_EQ (names (lists->getBanksList()), strings ({ "Bank", "bank" }));
        EXPECT_EQ (names (lists->getCategoriesList()), pack.categories) << names (lists->getCategoriesList()).joinIntoString (", ");
    }

    const struct
    {
        const char* current;
        int step;
        const char* expected;
    } steps[] = {
        { "DLC/Bank/Alpha/a2.preset", +1, "DLC/Bank/Beta/b1.preset" },
        { "DLC/Bank/Beta/b1.preset", +1, "DLC/Bank/Alpha/a1.preset" },
        { "DLC/Bank/Alpha/a1.preset", -1, "DLC/Bank/Beta/b1.preset" },
        { "DLC/bank/Gamma/g2.preset", +1, "DLC/bank/Gamma/g1.preset" },
        { "DLC/bank/Gamma/g1.preset", -1, "DLC/bank/Gamma/g2.preset" },
        { "DLC/bank/Delta/gone.preset", +1, "DLC/bank/Gamma/g1.preset" },
        { "DLC/Bank/Delta/gone.preset", +1, "DLC/Bank/Alpha/a1.preset" },
    };

    for (const auto& c : steps)
    {
        SCOPED_TRACE (juce::String (c.current) + " step " + juce::String (c.step));
        EXPECT_EQ (adjacent (at (c.current), c.step).getFullPathName(), at (c.expected).getFullPathName());
    }
}

TEST_F (ThudPresetsBrowserContentsListsTest, NoCategoriesOfTheKindGiveNoNeighbour)
{
    // The categories list of the library is empty: the step must not divide by its size.
    const auto current = base.getChildFile ("bare/Factory/Cat/notes.txt");
    make (current);
    onMessageThread ([&] { lists->setFactoryFolder (base.getChildFile ("bare/Factory")); });

    for (const auto step : { -1, +1 })
    {
        EXPECT_EQ (adjacent (current, step), juce::File());
        EXPECT_EQ (lists->getCategoriesList().getNumFiles(), 0);
        EXPECT_EQ (lists->getItemsList().getNumFiles(), 0);
    }
}

TEST_F (ThudPresetsBrowserContentsListsTest, ExtensionsMatchWhateverTheirCase)
{
    const auto root = base.getChildFile ("clicks");

    for (auto* path : { "Factory/Acoustic/Kick.WAV", "Factory/Acoustic/Snare.Aif", "Factory/Acoustic/readme.TXT",
                        "Factory/Electronic/tick.wav", "Factory/Electronic/Zap.AIFF", "Factory/Other/notes.txt" })
        make (root.getChildFile (path));

    onMessageThread ([&] {
        lists = new ThudPresetsBrowserContentsLists ("*.wav;*.aif;*.wave;*.aiff");
        lists->setFactoryFolder (root.getChildFile ("Factory"));
    });

    const auto clip = [&] (const char* path) { return root.getChildFile (path); };

    show (clip ("Factory/Acoustic/Kick.WAV"));
    EXPECT_EQ (names (lists->getCategoriesList()), strings ({ "Acoustic", "Electronic" }));
    EXPECT_EQ (names (lists->getItemsList()), strings ({ "Kick.WAV", "Snare.Aif" }));

    EXPECT_EQ (adjacent (clip ("Factory/Acoustic/Snare.Aif"), +1), clip ("Factory/Electronic/tick.wav"));
    EXPECT_EQ (adjacent (clip ("Factory/Electronic/Zap.AIFF"), +1), clip ("Factory/Acoustic/Kick.WAV"));
    EXPECT_EQ (adjacent (clip ("Factory/Acoustic/Kick.WAV"), -1), clip ("Factory/Electronic/Zap.AIFF"));
    EXPECT_EQ (adjacent ({}, +1), clip ("Factory/Acoustic/Kick.WAV"));
}

TEST_F (ThudPresetsBrowserContentsListsTest, ReleasingTheListsWhileTheyScanIsSafe)
{
    // The scanning thread runs beside the message thread and may have read the folders a
    // step needs before the step is asked for: the step then answers at once. Held until
    // the step is asked for, it makes the step wait; the lists then go while their scans
    // run, after one has landed (its news reaches the message thread once they are gone),
    // and the waiting step goes with them: it is never answered.
    std::atomic<int> answers { 0 };

    for (int i = 0; i < 20; ++i)
    {
        ScanningThreadHold hold (lists->getIndex().getThread());
        ASSERT_TRUE (hold.isHolding());

        onMessageThread ([&] {
            ThudPresetsBrowserContentsLists::Ptr scanning (new ThudPresetsBrowserContentsLists ("*.preset"));
            scanning->setFactoryFolder (content.getChildFile ("Factory"));
            scanning->showFile (file ("DLC/Pack1/Cat1/D1.preset"));
            scanning->setSearchText ("d");
            scanning->stepFrom (file ("DLC/Pack1/Cat1/D1.preset"), 1, [&answers] (const juce::File&) { ++answers; });
            EXPECT_TRUE (scanning->isStillLoading());
            hold.letGo();
            EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return scanning->getIndex().getNumScans() > 0; }));
        });
    }

    TestEnvironment::flushMessageThread();
    EXPECT_EQ (answers.load(), 0);
}

/** A library of one User category of a few thousand presets, left alone for a while as a user's library is. */
class LargeCategoryTest : public ThudPresetsBrowserContentsListsTest
{
protected:
    static constexpr int count = 3000;

    void SetUp() override
    {
        ThudPresetsBrowserContentsListsTest::SetUp();
        library = base.getChildFile ("large");
        category = library.getChildFile ("User/Kicks");
        category.createDirectory();
        library.getChildFile ("Factory").createDirectory();

        // Written backwards: the order the lists keep is their own, not the disk's.
        for (int i = count; --i >= 0;)
            ASSERT_TRUE (preset (i).replaceWithText ("<Thud2/>"));

        for (auto folder : { library, library.getChildFile ("User"), category })
            ASSERT_TRUE (folder.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1)));

        onMessageThread ([this] {
            lists = new ThudPresetsBrowserContentsLists ("*.preset");
            lists->setFactoryFolder (library.getChildFile ("Factory"));
            lists->showFile (preset (0));
        });
        settle();
    }

    juce::File preset (int i) const { return category.getChildFile ("Kick " + juce::String (i) + ".preset"); }

    void settle()
    {
        EXPECT_TRUE (TestEnvironment::waitUntil ([this] { return ! lists->isStillLoading() && ! lists->getIndex().isScanning(); }));
    }

    /** Steps on the message thread; false when the step did not come back at once. */
    bool stepAtOnce (juce::File& current, int step)
    {
        bool atOnce = false;
        onMessageThread ([&] {
            lists->stepFrom (current, step, [&] (const juce::File& next) { current = next; atOnce = true; });
        });
        return atOnce;
    }

    juce::File library, category;
};

TEST_F (LargeCategoryTest, StepsAreLookUpsInTheListsOrderAndWrapBothWays)
{
    juce::StringArray expected;

    for (int i = 0; i < count; ++i)
        expected.add (preset (i).getFileName());   // natural order: "Kick 2" before "Kick 10"

    EXPECT_EQ (names (lists->getItemsList()), expected);

    const auto scans = lists->getIndex().getNumScans();
    auto current = preset (0);
    struct Walk
    {
        int step, steps;
    };

    for (const auto walk : { Walk { +1, count + 2 }, Walk { -1, count + 4 } })
    {
        const auto from = expected.indexOf (current.getFileName());

        for (int i = 1; i <= walk.steps; ++i)
        {
            ASSERT_TRUE (stepAtOnce (current, walk.step)) << "step " << i << " waited";
            const auto at = ((from + i * walk.step) % count + count) % count;
            ASSERT_EQ (current, preset (at)) << "step " << i << " by " << walk.step;
        }
    }

    EXPECT_EQ (lists->getIndex().getNumScans(), scans) << "a step read a folder";
    EXPECT_FALSE (lists->getIndex().isScanning());
    EXPECT_EQ (lists->getItemsList().getDirectory(), category);
}

TEST_F (LargeCategoryTest, AFileAddedToTheFolderIsSteppedToAfterTheRescan)
{
    const auto added = preset (count);
    auto current = preset (count - 1);
    ASSERT_TRUE (added.replaceWithText ("<Thud2/>"));

    // The step that notices the change answers from the listing it has and asks for a new one.
    ASSERT_TRUE (stepAtOnce (current, +1));
    EXPECT_TRUE (current == preset (0) || current == added);
    settle();

    current = preset (count - 1);
    ASSERT_TRUE (stepAtOnce (current, +1));
    EXPECT_EQ (current, added);
    ASSERT_TRUE (stepAtOnce (current, +1));
    EXPECT_EQ (current, preset (0));
    ASSERT_TRUE (stepAtOnce (current, -1));
    EXPECT_EQ (current, added);
    EXPECT_EQ (names (lists->getItemsList()).size(), count + 1);
}

TEST_F (ThudPresetsBrowserContentsListsTest, RecentFoldersKeepTheLastTen)
{
    for (int i = 0; i < 12; ++i)
        lists->addRecentFile (base.getChildFile ("folder" + juce::String (i)));

    const auto& recent = lists->getRecentFiles();
    ASSERT_EQ (recent.getNumFiles(), 10);
    EXPECT_EQ (recent.getFile (0), base.getChildFile ("folder11"));
    EXPECT_EQ (recent.getFile (9), base.getChildFile ("folder2"));
}
