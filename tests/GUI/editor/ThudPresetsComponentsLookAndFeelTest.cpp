/*
 * Tests check that ThudPresetsComponentsLookAndFeel sets the file browser and text editor colours,
 * paints text boxes transparent, and draws a thin, square scrollbar whose thumb turns opaque on
 * hover. They also check that file rows and recent-folder rows keep their highlight and text short
 * of the right edge. Each test paints on the message thread through TestEnvironment and compares
 * pixels in ARGB images against expected colours, or against a row drawn by hand with the same
 * font. TempFolder makes real files on disk, and ListRig scans them into a sized
 * FileListComponent, so row drawing can be tested with or without a visible scrollbar.
 */
#include "GUI/editor/ThudPresetsComponentsLookAndFeel.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using thud::test::TestEnvironment;

namespace
{
/** A folder of its own holding the given empty files. */
struct TempFolder
{
    // getNonexistentChildFile picks a name starting with "lnf" that is not yet taken in the temp
    // directory, so runs do not share a folder.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("lnf", {}, false);

    explicit TempFolder (const juce::StringArray& names)
    {
        folder.createDirectory();
        // Each file gets a single character of text; only the names matter to the scans.
        for (auto& n : names)
            folder.getChildFile (n).replaceWithText ("x");
    }
    // Removes the folder and everything in it when the test scope ends, even after an ASSERT has
    // returned early.
    ~TempFolder() { folder.deleteRecursively(); }
};

/** A file list over a scanned folder, sized and using the look-and-feel. */
struct ListRig
{
    // The background thread on which DirectoryContentsList scans; it is started before
    // setDirectory is called.
    juce::TimeSliceThread thread { "lnf test" };
    juce::WildcardFileFilter filter { "*", "*", "all" };
    std::unique_ptr<juce::DirectoryContentsList> contents;
    std::unique_ptr<juce::FileListComponent> list;

    ListRig (const juce::File& folder, juce::LookAndFeel& lf, int w, int h, int rowHeight)
    {
        thread.startThread();
        contents = std::make_unique<juce::DirectoryContentsList> (&filter, thread);
        // Both flags ask for folders and files. The scan runs asynchronously, so the list is built
        // only after waitUntil sees it finish; EXPECT rather than ASSERT reports a timeout and
        // still lets construction go on.
        contents->setDirectory (folder, true, true);
        EXPECT_TRUE (TestEnvironment::waitUntil ([this] { return ! contents->isStillLoading(); })) << "the folder is still being scanned";
        list = std::make_unique<juce::FileListComponent> (*contents);
        list->setLookAndFeel (&lf);
        // Row height, size, updateContent and resized are applied in this order, so the list has
        // laid out its rows and decided on its vertical scrollbar before a test reads it.
        list->setRowHeight (rowHeight);
        list->setSize (w, h);
        list->updateContent();
        list->resized();
    }
    ~ListRig()
    {
        // The list reads from contents, and contents uses the thread, so they are destroyed in
        // that order and the thread is stopped last, with a wait of up to 2000 ms.
        list.reset();
        contents.reset();
        thread.stopThread (2000);
    }
};

juce::Image drawRow (ThudPresetsComponentsLookAndFeel& lf, juce::FileListComponent& list, const juce::String& name,
                     bool folder, bool selected, int w, int h)
{
    // The image is cleared to transparent, so any pixel the look-and-feel leaves alone has alpha
    // 0.
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    // The path under "/x/" need not exist. The call passes no icon, empty size and date strings
    // and row index 0, so only the name, the folder flag and the selection shape the drawing.
    lf.drawFileBrowserRow (g, w, h, juce::File ("/x/" + name), name, nullptr, {}, {}, folder, selected, 0, list);
    return image;
}

/** Columns in which any pixel differs from the row's highlight or is text. */
int firstInkColumn (const juce::Image& image, juce::Colour background)
{
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y) != background)
                return x;
    // -1 means every pixel matched the background, so the range checks on the result fail for a
    // row with no text.
    return -1;
}
}

TEST (ThudPresetsComponentsLookAndFeel, SetsTheBrowserColours)
{
    TestEnvironment::runOnMessageThread ([] {
        ThudPresetsComponentsLookAndFeel lf;
        // Each colour id is paired with the ARGB value the look-and-feel is expected to register
        // for it.
        const std::pair<int, juce::uint32> table[] = {
            { juce::ScrollBar::thumbColourId, 0xff323232 },
            { juce::ListBox::backgroundColourId, 0x00000000 },
            { juce::DirectoryContentsDisplayComponent::textColourId, 0xffffffff },
            { juce::DirectoryContentsDisplayComponent::highlightColourId, 0xff407382 },
            { juce::TextEditor::textColourId, 0xffd3d3d3 },
            { juce::CaretComponent::caretColourId, 0xffd3d3d3 },
            { juce::TextEditor::backgroundColourId, 0x00000000 },
            { juce::TextEditor::highlightColourId, 0xff407382 },
            { juce::TextEditor::highlightedTextColourId, 0xffd3d3d3 },
            { juce::TextEditor::outlineColourId, 0x00000000 },
            { juce::TextEditor::focusedOutlineColourId, 0x00000000 }
        };

        // On failure the id is printed in hex.
        for (auto& [id, argb] : table)
            EXPECT_EQ (lf.findColour (id).getARGB(), argb) << std::hex << id;

        // The kit's colours are still there.
        EXPECT_EQ (lf.findColour (ThudLookAndFeel::blueColourId).getARGB(), 0xff58aecc);
    });
}

TEST (ThudPresetsComponentsLookAndFeel, TextBoxesDrawNoBackgroundOrOutline)
{
    TestEnvironment::runOnMessageThread ([] {
        ThudPresetsComponentsLookAndFeel lf;
        juce::Component parent;
        parent.setSize (100, 30);
        juce::TextEditor box;
        box.setLookAndFeel (&lf);
        // Non-opaque, so paintEntireComponent does not fill the box itself; any colour in the
        // image comes from the look-and-feel.
        box.setOpaque (false);
        parent.addAndMakeVisible (box);
        box.setBounds (parent.getLocalBounds());

        juce::Image image (juce::Image::ARGB, 100, 30, true);
        {
            juce::Graphics g (image);
            box.paintEntireComponent (g, true);
        }
        // Both corners and the centre stay fully transparent, which rules out both a fill and an
        // outline along the edges.
        for (auto p : { juce::Point<int> (0, 0), juce::Point<int> (50, 15), juce::Point<int> (99, 29) })
            EXPECT_EQ (image.getPixelAt (p.x, p.y).getAlpha(), 0) << p.toString();

        EXPECT_EQ (box.findColour (juce::TextEditor::textColourId).getARGB(), 0xffd3d3d3);
        EXPECT_EQ (box.findColour (juce::TextEditor::highlightColourId).getARGB(), 0xff407382);
        box.setLookAndFeel (nullptr);
    });
}

TEST (ThudPresetsComponentsLookAndFeel, ScrollbarIsThinAndFlatAndBrightensOnHover)
{
    TestEnvironment::runOnMessageThread ([] {
        ThudPresetsComponentsLookAndFeel lf;
        // The default width follows scale: the test expects 10 at 2.0 and 8 at 1.5.
        lf.scale = 2.0f;
        EXPECT_EQ (lf.getDefaultScrollbarWidth(), 10);
        lf.scale = 1.5f;
        EXPECT_EQ (lf.getDefaultScrollbarWidth(), 8);

        juce::ScrollBar bar (true);
        bar.setSize (10, 100);

        auto thumbPixel = [&] (juce::Colour thumb, bool over) {
            bar.setColour (juce::ScrollBar::thumbColourId, thumb);
            juce::Image image (juce::Image::ARGB, 10, 100, true);
            juce::Graphics g (image);
            // A vertical bar with the thumb from y 20 to y 50 and the mouse not down; over selects
            // the hover state.
            lf.drawScrollbar (g, bar, 0, 0, 10, 100, true, 20, 30, over, false);
            // Square corners, no inset, no track.
            EXPECT_EQ (image.getPixelAt (0, 20), image.getPixelAt (5, 35));
            // The rows above the thumb are empty, so no track is painted.
            EXPECT_EQ (image.getPixelAt (5, 10).getAlpha(), 0);
            // The bottom-right pixel of the thumb, which a rounded corner would leave clear.
            return image.getPixelAt (9, 49);
        };

        // A half-transparent thumb colour is drawn at full alpha on hover and at its own alpha
        // otherwise; an opaque colour is drawn unchanged in both states.
        EXPECT_EQ (thumbPixel (juce::Colour (0x80ff0000), true).getAlpha(), 0xff);
        EXPECT_EQ (thumbPixel (juce::Colour (0x80ff0000), false).getAlpha(), 0x80);
        EXPECT_EQ (thumbPixel (juce::Colour (0xff323232), true), juce::Colour (0xff323232));
        EXPECT_EQ (thumbPixel (juce::Colour (0xff323232), false), juce::Colour (0xff323232));

        juce::Image image (juce::Image::ARGB, 10, 100, true);
        juce::Graphics g (image);
        // A thumb size of 0 draws nothing at the thumb start, even while hovered.
        lf.drawScrollbar (g, bar, 0, 0, 10, 100, true, 20, 0, true, false);
        EXPECT_EQ (image.getPixelAt (5, 20).getAlpha(), 0);
    });
}

TEST (ThudPresetsComponentsLookAndFeel, FileRowsShowNamesAndStopShortOfTheRightEdge)
{
    // One file leaves the list without a scrollbar; thirty rows of 44 pixels overflow a 100 pixel
    // list, so that list shows one.
    TempFolder few ({ "a.preset" });
    juce::StringArray many;
    for (int i = 0; i < 30; ++i)
        many.add ("p" + juce::String (i) + ".preset");
    TempFolder lots (many);

    TestEnvironment::runOnMessageThread ([&] {
        ThudPresetsComponentsLookAndFeel lf;
        // At scale 2 the selected row's highlight ends 32 pixels before the row's right edge:
        // column 167 is filled and column 168 is clear.
        lf.scale = 2.0f;
        const juce::Colour highlight (0xff407382);
        const int w = 200, h = 44;

        {
            ListRig rig (few.folder, lf, w, 200, h);
            ASSERT_FALSE (rig.list->getVerticalScrollBar().isVisible());

            const auto row = drawRow (lf, *rig.list, "Deep 01.preset", false, true, w, h);
            EXPECT_EQ (row.getPixelAt (w - 33, 2), highlight);
            EXPECT_EQ (row.getPixelAt (w - 32, 2).getAlpha(), 0);

            // Text from x 8 (4 design pixels), without the extension.
            const auto ink = firstInkColumn (row.getClippedImage ({ 0, 0, w - 32, h }), highlight);
            // The text starts at x 8; up to 11 is allowed for the blank leading edge of the first
            // glyph.
            EXPECT_GE (ink, 8);
            EXPECT_LE (ink, 11);

            // The reference row fills the highlight up to w - 32, then writes the white name
            // without ".preset" in the popup menu font from x 8, across 160 pixels, centred
            // vertically, with an ellipsis if it is too long.
            juce::Image expected (juce::Image::ARGB, w, h, true);
            {
                juce::Graphics g (expected);
                g.setColour (highlight);
                g.fillRect (0, 0, w - 32, h);
                g.setColour (juce::Colours::white);
                g.setFont (lf.getPopupMenuFont());
                g.drawText ("Deep 01", 8, 0, w - 8 - 32, h, juce::Justification::centredLeft, true);
            }
            // Every third pixel row is checked across all columns; the first mismatch stops the
            // test and prints its coordinates.
            for (int y = 0; y < h; y += 3)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ (row.getPixelAt (x, y), expected.getPixelAt (x, y)) << x << "," << y;

            // A folder keeps its whole name; an unselected row has no highlight.
            const auto folderRow = drawRow (lf, *rig.list, "Analog.v2", true, false, w, h);
            // The same layout with no fill, and "Analog.v2" kept whole although it contains a dot.
            juce::Image folderExpected (juce::Image::ARGB, w, h, true);
            {
                juce::Graphics g (folderExpected);
                g.setColour (juce::Colours::white);
                g.setFont (lf.getPopupMenuFont());
                g.drawText ("Analog.v2", 8, 0, w - 8 - 32, h, juce::Justification::centredLeft, true);
            }
            for (int y = 0; y < h; y += 3)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ (folderRow.getPixelAt (x, y), folderExpected.getPixelAt (x, y)) << x << "," << y;
        }

        {
            ListRig rig (lots.folder, lf, w, 100, h);
            ASSERT_TRUE (rig.list->getVerticalScrollBar().isVisible());
            const auto bar = rig.list->getVerticalScrollBar().getWidth();
            // This matches getDefaultScrollbarWidth at scale 2.
            EXPECT_EQ (bar, 10);

            // The row is narrower by the scrollbar, and the gap shrinks by the same width. With w
            // 200 and bar 10, the row is 190 wide and the highlight ends at 190 - 22 = 168, the
            // same column as in a list without a scrollbar.
            const auto row = drawRow (lf, *rig.list, "x.preset", false, true, w - bar, h);
            EXPECT_EQ (row.getPixelAt (w - bar - (32 - bar) - 1, 2), highlight);
            EXPECT_EQ (row.getPixelAt (w - bar - (32 - bar), 2).getAlpha(), 0);
        }
    });
}

// A name longer than its list is shortened inside the highlight of its row, in the
// content lists and in the recent folders alike.
TEST (ThudPresetsComponentsLookAndFeel, ALongNameEndsInsideItsRowsHighlight)
{
    TempFolder few ({ "a.preset" });

    TestEnvironment::runOnMessageThread ([&] {
        ThudPresetsComponentsLookAndFeel lf;
        lf.scale = 2.0f;
        const juce::Colour highlight (0xff407382);
        // highlightRight is 168 at this width.
        const int w = 200, h = 44, highlightRight = w - 32;
        const juce::String longName ("Field Recordings From The Harbour At Night");
        ListRig rig (few.folder, lf, w, 200, h);

        // Each entry pairs a trace label with a drawer, so the same checks run on a content row
        // and on a recent-folder row.
        const std::pair<const char*, std::function<juce::Image()>> rows[] = {
            { "content row", [&] { return drawRow (lf, *rig.list, longName + ".preset", false, true, w, h); } },
            { "recent row", [&] {
                 juce::Image image (juce::Image::ARGB, w, h, true);
                 juce::Graphics g (image);
                 // No list is passed, and the row is drawn selected.
                 lf.drawRecentFileRow (nullptr, g, w, h, longName, true);
                 return image;
             } },
        };

        for (auto& [what, draw] : rows)
        {
            SCOPED_TRACE (what);
            const auto row = draw();
            EXPECT_EQ (row.getPixelAt (highlightRight - 1, 2), highlight);
            EXPECT_EQ (row.getPixelAt (highlightRight, 2).getAlpha(), 0);

            // Every column from the highlight's end to the row edge stays transparent, so the
            // shortened name ends inside the highlight.
            for (int x = highlightRight; x < w; ++x)
                for (int y = 0; y < h; ++y)
                    ASSERT_EQ (row.getPixelAt (x, y).getAlpha(), 0) << "text beyond the highlight at " << x << ", " << y;
        }
    });
}
