#include "presets/ContentFiles.h"
#include "presets/ContentIndex.h"
#include "support/ChildTestProcess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using thud::test::ChildTestProcess;
using thud::test::TestEnvironment;

namespace
{
/** An index whose scanning thread is never started: the test runs the index's time
    slices itself, one at a time, as the thread would. */
class ContentIndexTest : public ::testing::Test
{
protected:
    using Kind = ContentIndex::Kind;

    void SetUp() override
    {
        base = TestEnvironment::getHome().getChildFile ("index").getChildFile (::testing::UnitTest::GetInstance()->current_test_info()->name());

        // A child process works in the folder its parent made.
        if (ChildTestProcess::role().isEmpty())
            base.deleteRecursively();
    }

    void TearDown() override
    {
        index.reset();

        if (ChildTestProcess::role().isEmpty())
            base.deleteRecursively();
    }

    static void makeFile (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (file.getFileName());
    }

    /** Runs the index's slices until the folder's scan is done; how many it took. */
    int runScan (const juce::File& folder, Kind kind)
    {
        int slices = 0;

        while (index->isScanning (folder, kind) && slices < 1'000'000)
        {
            thread.getClient (0)->useTimeSlice();
            ++slices;
        }

        return slices;
    }

    /** The listing's names, or "(none)" when there is none. */
    static std::string namesOf (const ContentIndex::ListingPtr& listing)
    {
        if (listing == nullptr)
            return "(none)";

        juce::StringArray names;

        for (const auto& name : listing->names)
            names.add (name);

        return names.joinIntoString (" ").toStdString();
    }

    juce::TimeSliceThread thread { "not started" };
    std::unique_ptr<ContentIndex> index = std::make_unique<ContentIndex> ("*.preset", thread);
    juce::File base;
};

/** Leaves this process only the given number of file descriptors above those it holds. */
class ScopedDescriptorLimit
{
public:
    explicit ScopedDescriptorLimit (int spare)
    {
        ::getrlimit (RLIMIT_NOFILE, &previous);

        // New descriptors take the lowest free number: from there on, only `spare` more.
        const auto lowestFree = ::open ("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close (lowestFree);

        auto limit = previous;
        limit.rlim_cur = (rlim_t) (lowestFree + spare);
        ok = lowestFree >= 0 && ::setrlimit (RLIMIT_NOFILE, &limit) == 0;
    }

    ~ScopedDescriptorLimit() { ::setrlimit (RLIMIT_NOFILE, &previous); }

    bool ok = false;

private:
    rlimit previous {};
};
}

// Too many open files (a large session) or a network home that hiccups makes opendir fail.
// That is not an empty folder: nothing is kept of it and the next look-up reads it again;
// a listing read before stands meanwhile.
TEST_F (ContentIndexTest, AFolderThatCannotBeReadIsReadAgainOnTheNextLookUp)
{
    struct Case
    {
        const char* folder;
        Kind kind;
        int spareDescriptors;
        const char* expected;
    };

    const Case cases[] = {
        { "lib/Pack/Cat", Kind::files, 0, "a.preset B.preset c.preset" },   // the folder does not open
        { "lib/Pack", Kind::categories, 0, "Cat" },
        { "lib/Pack", Kind::categories, 1, "Cat" },   // the folder opens, its category does not
        { "lib", Kind::banks, 1, "Pack" },            // nor does the bank below it
    };

    const auto library = base.getChildFile ("lib");

    if (ChildTestProcess::role() == "short of descriptors")
    {
        const auto& c = cases[ChildTestProcess::argument().getIntValue()];
        const auto folder = base.getChildFile (c.folder);

        {
            const ScopedDescriptorLimit limit (c.spareDescriptors);
            ASSERT_TRUE (limit.ok);
            index->lookUp (folder, c.kind);
            runScan (folder, c.kind);
        }

        EXPECT_EQ (namesOf (index->latest (folder, c.kind)), "(none)") << "a failed read was kept";

        index->lookUp (folder, c.kind);
        runScan (folder, c.kind);
        const auto listing = index->latest (folder, c.kind);
        EXPECT_EQ (namesOf (listing), c.expected);

        {
            const ScopedDescriptorLimit limit (c.spareDescriptors);
            ASSERT_TRUE (limit.ok);
            index->rescan (folder, c.kind);
            runScan (folder, c.kind);
        }

        EXPECT_EQ (namesOf (index->latest (folder, c.kind)), c.expected) << "the listing read before stands";
        EXPECT_EQ (namesOf (index->lookUp (folder, c.kind)), c.expected);
        EXPECT_TRUE (index->isScanning (folder, c.kind)) << "the look-up reads the folder again";
        return;
    }

    for (auto* path : { "Pack/Cat/c.preset", "Pack/Cat/a.preset", "Pack/Cat/B.preset", "Pack/Cat/notes.txt" })
        makeFile (library.getChildFile (path));

    // Left alone for a while, as a library is: its listings are trusted while the folders stay as they are.
    for (auto* path : { "", "Pack", "Pack/Cat" })
        ASSERT_TRUE (library.getChildFile (path).setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1)));

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        SCOPED_TRACE (juce::String (cases[i].folder) + " with " + juce::String (cases[i].spareDescriptors) + " spare descriptors");
        ChildTestProcess child ("short of descriptors", juce::String (i));
        EXPECT_EQ (child.waitForExit(), 0) << child.getLog();
    }
}

// A slice reads a bounded number of entries, also where deciding whether a bank or a
// category holds content means reading the folders below it: the thread gives the
// message thread (which may wait for the slice to end) its turn often.
TEST_F (ContentIndexTest, ASliceReadsABoundedNumberOfEntriesWhereverTheyLie)
{
    constexpr int entries = 4 * ContentIndex::entriesPerSlice;

    struct Case
    {
        const char* name;
        Kind kind;
        std::function<juce::String (int)> notePath;   // of note i, below the scanned folder
        const char* expected;
    };

    const Case cases[] = {
        { "files", Kind::files, [] (int i) { return "note" + juce::String (i) + ".txt"; }, "deep.preset" },
        { "categories", Kind::categories, [] (int i) { return "Plain/note" + juce::String (i) + ".txt"; }, "Deep" },
        { "banks", Kind::banks, [] (int i) { return "Plain/" + juce::String (i % 8) + "/note" + juce::String (i) + ".txt"; }, "Deep" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto folder = base.getChildFile (c.name);

        for (int i = 0; i < entries; ++i)
            makeFile (folder.getChildFile (c.notePath (i)));

        makeFile (folder.getChildFile (c.kind == Kind::files ? "deep.preset" : c.kind == Kind::categories ? "Deep/deep.preset"
                                                                                                          : "Deep/a/b/c/deep.preset"));

        index->lookUp (folder, c.kind);
        const auto slices = runScan (folder, c.kind);

        EXPECT_GE (slices, entries / ContentIndex::entriesPerSlice);
        EXPECT_EQ (namesOf (index->latest (folder, c.kind)), c.expected);
    }
}

// The user's library is named while a scan of it by the other rule is under way (the
// lists are set up as the scanning thread reads the folder): what that scan read is
// dropped and the folder read again, so that the empty categories are listed although
// the folder, left alone for a while, never changes again.
TEST_F (ContentIndexTest, NamingTheUsersLibraryOvertakesAScanAlreadyUnderWay)
{
    const auto user = base.getChildFile ("User");
    makeFile (user.getChildFile ("Kicks/k.preset"));
    ASSERT_TRUE (user.getChildFile ("Empty").createDirectory());

    // More entries than one slice reads: the scan is still under way after its first slice.
    for (int i = 0; i < 2 * ContentIndex::entriesPerSlice; ++i)
        makeFile (user.getChildFile (".note" + juce::String (i)));

    ASSERT_TRUE (user.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1)));

    index->lookUp (user, Kind::categories);
    thread.getClient (0)->useTimeSlice();
    ASSERT_TRUE (index->isScanning (user, Kind::categories));

    index->setUserLibrary (user);
    runScan (user, Kind::categories);
    index->lookUp (user, Kind::categories);
    runScan (user, Kind::categories);

    EXPECT_EQ (namesOf (index->latest (user, Kind::categories)), "Empty Kicks");
}

// A name that is not text (a file copied from an old archive in another encoding, a
// control character) names no file a juce::File can reach: the listings leave it out as
// the walks that decide whether a folder holds content do, so a category listed holds a
// file listed, and a file listed makes its folder a category.
TEST_F (ContentIndexTest, ListingsAndWalksPassOverTheSameNames)
{
    const auto bank = base.getChildFile ("Bank");
    const auto makeRaw = [] (const juce::File& folder, const std::string& name) {
        ASSERT_TRUE (folder.createDirectory());
        const auto path = folder.getFullPathName().toStdString() + "/" + name;
        const auto fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE (fd, 0) << path;
        ASSERT_EQ (::write (fd, "<Thud2/>", 8), 8);
        ::close (fd);
    };

    makeRaw (bank.getChildFile ("Text"), "Caf\xc3\xa9.preset");
    makeRaw (bank.getChildFile ("Text"), "ok.preset");

    const char* notText[] = { "Caf\xe9.preset", "\x80.preset", "\xc3.preset", "Tab\t.preset", "Bell\x07.preset",
                              "\xed\xa0\x80.preset" };

    for (int i = 0; i < (int) std::size (notText); ++i)
    {
        SCOPED_TRACE (i);
        const auto only = bank.getChildFile ("Only" + juce::String (i));
        makeRaw (only, notText[i]);
        makeRaw (bank.getChildFile ("Text"), notText[i]);

        index->lookUp (only, Kind::files);
        runScan (only, Kind::files);
        EXPECT_EQ (namesOf (index->latest (only, Kind::files)), "");
        EXPECT_TRUE (ContentFiles::find (only, "*.preset", false).isEmpty());
    }

    index->lookUp (bank.getChildFile ("Text"), Kind::files);
    runScan (bank.getChildFile ("Text"), Kind::files);
    EXPECT_EQ (namesOf (index->latest (bank.getChildFile ("Text"), Kind::files)), "Caf\xc3\xa9.preset ok.preset");
    EXPECT_EQ (ContentFiles::find (bank.getChildFile ("Text"), "*.preset", false).size(), 2);

    index->lookUp (bank, Kind::categories);
    runScan (bank, Kind::categories);
    EXPECT_EQ (namesOf (index->latest (bank, Kind::categories)), "Text");
}
