/*
 * Tests the content-file handler over a real processor, with no editor, through a FakeWindow that
 * records each change notice and the last rendered hit. SetUp builds the processor, then the
 * layout, overlays and handler on the message thread, each from the one before it, and TearDown
 * destroys them in reverse before deleting the folders the tests write to. Every handler call runs
 * inside onMessageThread. The tests cover loading and refusing clicks, collecting user clicks into
 * the library, loading curves into the selected source, a sub file that fails to parse, clearing
 * the render cache, and the wording of the cleared-cache message.
 */
#include <gtest/gtest.h>

#include "GUI/editor/ContentFileHandler.h"
#include "GUI/editor/EditorTestSupport.h"
#include "GUI/editor/EditorLayout.h"
#include "GUI/editor/OverlayManager.h"
#include "GUI/editor/ThudPresetsComponentsLookAndFeel.h"
#include "ProductIdentity.h"
#include "presets/PluginPresetManager.h"
#include "processor/Thud2AudioProcessor.h"
#include "support/HostileFiles.h"
#include "support/TestEnvironment.h"

using namespace thud::test;
using Kind = ContentFileHandler::Kind;

namespace
{

// Writes a short WAV built by HostileFiles::wav from the samples and their byte count, creating
// the parent folder first. An ASSERT here ends only this helper, not the calling test.
void writeClick (const juce::File& file)
{
    // 1000 samples of the constant 4000 make a click that is not silent; bytes = 1000 * 2 = 2000.
    std::vector<juce::int16> samples (1000, 4000);
    const auto bytes = samples.size() * sizeof (juce::int16);
    const auto wav = HostileFiles::wav (44100, 1, 16, 1, (juce::uint32) bytes, samples.data(), bytes);
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (wav.getData(), wav.getSize()));
}

/** The window the handler serves, reduced to what it asks: a selected source and a log of what it was told. */
struct FakeWindow : ContentFileHandler::Window
{
    // The source index the handler reads as selected; the curve test sets it from -1 to 5, so
    // values outside 0..4 are reached.
    int selectedSource = 0;
    // Every kind passed to contentFilesChanged, in order, so a test can compare the whole
    // sequence, including the case of no notices.
    juce::Array<Kind> changes;
    // The last file passed to hitRendered; the cache test expects it to be set back to an empty
    // file once the hit's file is removed.
    juce::File renderedHit;

    int getSelectedSource() const override { return selectedSource; }
    // No envelope is offered, so the handler always gets null here.
    ThudEnvelope* getSelectedEnvelope() const override { return nullptr; }
    void contentFilesChanged (Kind kind) override { changes.add (kind); }
    void hitRendered (const juce::File& hit) override { renderedHit = hit; }
    void hitRendering (bool) override {}
};

/** The handler over a real processor, without an editor: nothing but the handler reads or writes the files. */
struct ContentFileHandlerTest : public ::testing::Test
{
    void SetUp() override
    {
        // The processor is built on the test thread; only the GUI objects below need the message
        // thread.
        processor = std::make_unique<Thud2AudioProcessor>();
        onMessageThread ([this] {
            // The order matters: the overlays are built over the layout and the handler over the
            // overlays, each taking the one before it by reference.
            layout = std::make_unique<EditorLayout> (component, processor->getCompanyName(), processor->getName());
            overlays = std::make_unique<OverlayManager> (*processor, *layout, lookAndFeel);
            handler = std::make_unique<ContentFileHandler> (*processor, component, window, *overlays);
        });
    }

    void TearDown() override
    {
        // Destroyed on the message thread where they were built, handler first and layout last,
        // the reverse of construction.
        onMessageThread ([this] { handler.reset(); overlays.reset(); layout.reset(); });
        // The outside samples, the user-click copies and the curve test's Factory/Test folder;
        // these paths come from the processor, so they are deleted before it is reset.
        for (auto folder : { outside, processor->getClicksFolder().getChildFile ("User/User Clicks"),
                             processor->getCurvesFolder().getChildFile ("Factory/Test") })
            folder.deleteRecursively();
        processor.reset();
    }

    // A folder under the test home, outside every content folder, so files here count as the
    // user's own.
    juce::File outside { TestEnvironment::getHome().getChildFile ("Samples") };
    std::unique_ptr<Thud2AudioProcessor> processor;
    juce::Component component;
    FakeWindow window;
    // Declared before the overlays that use it, so it outlives them even without the explicit
    // resets.
    ThudPresetsComponentsLookAndFeel lookAndFeel;
    std::unique_ptr<EditorLayout> layout;
    std::unique_ptr<OverlayManager> overlays;
    std::unique_ptr<ContentFileHandler> handler;
};
}

TEST_F (ContentFileHandlerTest, AClickLoadGoesToTheProcessorAndAnInvalidOneKeepsThePreviousPath)
{
    const auto sample = outside.getChildFile ("kick tap.wav");
    writeClick (sample);

    onMessageThread ([&] {
        // A snapshot of all slots, to show that only slot 1 changes.
        const auto before = processor->getClickFiles();
        handler->setClickFileIfValid (1, sample.getFullPathName());

        EXPECT_EQ (processor->getClickFile (1), sample.getFullPathName());
        EXPECT_EQ (processor->getClickFile (0), before[0]);
        EXPECT_EQ (processor->getClickFile (2), before[2]);
        // Exactly one notice, of kind clicks; a second notice or another kind fails the
        // comparison.
        EXPECT_EQ (window.changes, juce::Array<Kind> { Kind::clicks });
        EXPECT_TRUE (processor->getPresetManager().isModified());

        struct Case
        {
            const char* what;
            juce::String path;
        };
        // Two inputs that must be refused: an empty path and a path that names a folder, not a
        // file.
        const Case cases[] { { "an empty path", {} }, { "a folder", outside.getFullPathName() } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            // Cleared for each case, so a notice from an earlier step cannot hide a notice sent by
            // this one.
            window.changes.clear();
            handler->setClickFileIfValid (1, c.path);
            EXPECT_EQ (processor->getClickFile (1), sample.getFullPathName());
            EXPECT_TRUE (window.changes.isEmpty());
        }

        // the slot menu's "Remove click" empties the slot; other results leave it
        handler->clickSlotMenuItemChosen (1, 0);
        // A result of 0 is what a JUCE popup menu returns when it is dismissed without a choice,
        // so slot 1 keeps its sample.
        EXPECT_EQ (processor->getClickFile (1), sample.getFullPathName());
        handler->clickSlotMenuItemChosen (1, 1);
        EXPECT_EQ (processor->getClickFile (1), juce::String());
    });
}

TEST_F (ContentFileHandlerTest, UserClicksAreCollectedFromTheProcessorsPathsEvenWhenTheWindowWasNotTold)
{
    const auto sample = outside.getChildFile ("restored.wav");
    writeClick (sample);

    onMessageThread ([&] {
        // A host's state sets the click behind the window's back: the next save must still collect it.
        processor->setClickFile (2, sample.getFullPathName());
        // The processor's paths are read directly: the FakeWindow's log holds no clicks change
        // here, yet the copy is made.
        handler->collectUserClicks();

        // The copy keeps the file name and goes under User/User Clicks in the clicks folder; the
        // slot is then pointed at the copy.
        const auto copy = processor->getClicksFolder().getChildFile ("User/User Clicks/restored.wav");
        EXPECT_TRUE (copy.existsAsFile());
        EXPECT_EQ (processor->getClickFile (2), copy.getFullPathName());
        EXPECT_TRUE (sample.existsAsFile());   // the user's own file stays where it was
    });
}

TEST_F (ContentFileHandlerTest, CurveFilesLoadIntoTheSelectedSourceOnly)
{
    // The curve is written under Factory/Test, which TearDown deletes.
    const auto curve = processor->getCurvesFolder().getChildFile ("Factory/Test/low.curve");
    writeCurve (curve, 0.2f);

    // From -1 to 5: one index below and one above the five valid sources 0..4.
    for (int source = -1; source <= 5; ++source)
    {
        SCOPED_TRACE (source);
        onMessageThread ([&] {
            // All five slots are emptied first, so a curve loaded in an earlier pass cannot pass
            // for this one.
            for (int slot = 0; slot < 5; ++slot)
                processor->setCurveFilePath (slot, {});
            window.changes.clear();
            window.selectedSource = source;

            handler->loadCurvePreset (curve);

            // isPositiveAndBelow (source, 5) holds for 0..4 only; for -1 and 5 no slot may change
            // and no notice may be sent.
            const bool valid = juce::isPositiveAndBelow (source, 5);
            for (int slot = 0; slot < 5; ++slot)
                EXPECT_EQ (processor->getCurveFilePath (slot), slot == source ? curve : juce::File()) << "slot " << slot;
            EXPECT_EQ (window.changes, valid ? juce::Array<Kind> { Kind::curves } : juce::Array<Kind>());

            if (valid)
            {
                // A curve just loaded from its file counts as unmodified.
                EXPECT_FALSE (processor->isCurveModified (source));
                // The slot's envelope holds the three nodes read back from the file written above.
                EXPECT_EQ (processor->getCurveSlotEnvelope (source)->getNumNodes(), 3);
            }
        });
    }
}

TEST_F (ContentFileHandlerTest, ASubThatDoesNotLoadShowsSineAndKeepsTheProcessorsSub)
{
    onMessageThread ([&] {
        const auto subBefore = processor->getSubFilePath();
        const auto broken = outside.getChildFile ("broken.subs");
        outside.createDirectory();
        // Cut-off XML that cannot parse as a sub file.
        broken.replaceWithText ("<subs><partial gain=");

        handler->setSubFile (broken.getFullPathName());

        // The display falls back to "Sine", while the processor keeps its earlier sub path and the
        // window is told nothing.
        EXPECT_EQ (handler->getSubName(), "Sine");
        EXPECT_EQ (processor->getSubFilePath(), subBefore);
        EXPECT_TRUE (window.changes.isEmpty());
    });
}

TEST_F (ContentFileHandlerTest, ClearingTheCacheForgetsTheHitWhoseFileWentAndSaysWhatItDid)
{
    // Prepared at 48 kHz, so the render below has a working rate.
    processor->prepareToPlay (48000.0, 512);

    onMessageThread ([&] {
        auto& panel = overlays->getSettingsPanel();
        panel.buttonClicked (&panel.getClearCacheButton());   // what closed instances of earlier tests left
        // Starts a render that ends later; waitUntil below polls, each time on the message thread,
        // until the handler no longer reports rendering.
        handler->renderWholeHit();
    });
    ASSERT_TRUE (TestEnvironment::waitUntil ([this] { return ! onMessageThread ([this] { return handler->isRenderingHit(); }); }));

    onMessageThread ([&] {
        auto& panel = overlays->getSettingsPanel();
        const auto hit = handler->getExportFile();
        ASSERT_TRUE (hit.existsAsFile());
        // The window was told of the same file that the handler now offers for export.
        ASSERT_EQ (window.renderedHit, hit);

        // This second clear finds just the one hit rendered above, hence the count of 1 in the
        // message.
        panel.buttonClicked (&panel.getClearCacheButton());

        EXPECT_FALSE (hit.exists());
        EXPECT_EQ (window.renderedHit, juce::File()) << "the display lets go of a hit whose file is gone";
        EXPECT_EQ (handler->getExportFile(), juce::File()) << "and nothing offers it to drag or export";
        EXPECT_TRUE (overlays->getInfoBox().isVisible());
        EXPECT_EQ (overlays->getInfoBox().getMessage(), "Removed 1 rendered hit.");
    });
}

TEST_F (ContentFileHandlerTest, TheClearedCacheIsDescribedInPlainWords)
{
    struct Case
    {
        RenderedHitsFolder::Cleared cleared;
        const char* expected;
    };

    // By the expected texts, the three numbers count the hits removed, the hits kept because other
    // instances hold them, and the hits that could not be removed; a count of 1 takes the singular
    // "hit" and any other count "hits".
    const Case cases[] {
        { { 0, 0, 0 }, "There were no rendered hits to remove." },
        { { 1, 0, 0 }, "Removed 1 rendered hit." },
        { { 3, 2, 0 }, "Removed 3 rendered hits. Kept 2 rendered hits that other open Thud 2 instances still hold." },
        { { 0, 1, 1 }, "No rendered hit was removed. Kept 1 rendered hit that other open Thud 2 instances still hold. 1 rendered hit could not be removed." },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ContentFileHandler::describeCleared (c.cleared), juce::String (c.expected).replace ("Thud 2", ProductIdentity::name));
}
