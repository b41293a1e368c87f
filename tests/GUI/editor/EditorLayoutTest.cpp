/*
 * Checks how skins are read and applied to a tree of named components: a skin folder's layout.xml,
 * its pictures with optional "@2" twins, its fonts and colours, and the EditorLayout state that
 * remembers the last skin applied. Each test writes a skin under the fixture's own GUI folder and
 * builds components under the editor or a local root. It then calls apply, applySkinLayout or one
 * of the loaders on the message thread through the test environment helpers. The helpers write
 * plain PNGs, a compact 1-bit PNG that declares a huge size, FIFOs and links to /dev/zero, so that
 * broken, oversized and special files can be shown to count as missing or failing while the last
 * good state stays. TearDown removes the whole per-test company folder.
 */
#include "GUI/editor/EditorLayout.h"
#include "GUI/editor/SkinLayout.h"
#include "GUI/kit/ImageBasedComponent.h"
#include "GUI/kit/StripImageButton.h"
#include "GUI/kit/StripImageSlider.h"
#include "GUI/kit/TavorKeyboardComponent.h"
#include "online/OnlineTestData.h"
#include "support/PngFile.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using thud::test::OnlineTestData;
using thud::test::TestEnvironment;
using thud::test::onMessageThread;

namespace
{
// Writes an opaque w x h picture of one colour; the tests tell which picture file a component
// received by the width or height it ends up with.
void writeSolidPng (const juce::File& file, int w, int h, juce::Colour colour = juce::Colours::grey)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), colour);
    ASSERT_TRUE (thud::test::writePng (image, file)) << file.getFullPathName();
}

/** A black 1-bit grey PNG of w x h: a few kilobytes on disk however many pixels it declares. */
juce::MemoryBlock oneBitPng (int w, int h)
{
    // Builds the PNG by hand so the declared size can far exceed what real pixels would cost to
    // encode: every row is zeros, which deflate packs down to a few bytes per row.
    juce::MemoryOutputStream out;
    const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    out.write (signature, sizeof (signature));

    // The header payload is the width and height as big-endian 32-bit integers, then the five
    // one-byte fields named in the comment below, thirteen bytes in all.
    juce::MemoryOutputStream header;
    header.writeIntBigEndian (w);
    header.writeIntBigEndian (h);
    const juce::uint8 rest[] = { 1, 0, 0, 0, 0 };   // 1 bit, grey, deflate, adaptive filtering, not interlaced
    header.write (rest, sizeof (rest));
    // The header chunk has to come first, then the image data, then the end chunk, in that order.
    OnlineTestData::writeChunk (out, "IHDR", header.getMemoryBlock());

    juce::MemoryOutputStream compressed;
    {
        // Level 9 packs the zero rows as tightly as possible; the inner scope makes the compressor
        // finish and flush into compressed before its block is read below.
        juce::GZIPCompressorOutputStream zip (compressed, 9, 0);
        // Each row is one filter byte of 0 plus the 1-bit pixels rounded up to whole bytes. For w
        // = 20000 that is 1 + 2500 = 2501 zero bytes, so 20000 rows make about 50 MB before
        // compression.
        const juce::MemoryBlock row ((size_t) (1 + (w + 7) / 8), true);   // the filter byte, then the pixels
        for (int y = 0; y < h; ++y)
            zip.write (row.getData(), row.getSize());
    }
    OnlineTestData::writeChunk (out, "IDAT", compressed.getMemoryBlock());
    OnlineTestData::writeChunk (out, "IEND", {});
    return out.getMemoryBlock();
}

// Replaces file with a named pipe; opening it for reading would wait for a writer, which the skin
// code must never do. mkfifo fails on an existing path, hence the delete first.
void makeFifo (const juce::File& file)
{
    file.deleteFile();
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0) << file.getFullPathName();
}

// Makes file a symbolic link to /dev/zero, which reads as endless zero bytes; symlink also fails
// on an existing path, hence the delete first.
void linkToDevZero (const juce::File& file)
{
    file.deleteFile();
    ASSERT_EQ (::symlink ("/dev/zero", file.getFullPathName().toRawUTF8()), 0) << file.getFullPathName();
}

// Wraps raw comp elements in the root element that every layout in these tests uses.
juce::String layout (const juce::String& entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<thudlayout version=\"1.0.0\">" + entries + "</thudlayout>";
}

// Records repaints of a component that has no window.
struct RepaintRecorder : juce::CachedComponentImage
{
    // Counts every invalidation request the repaint path sends here; returning true from both
    // calls lets the repaint go on as usual.
    int invalidations = 0;
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++invalidations;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++invalidations;
        return true;
    }
    void releaseResources() override {}
};

/** A data folder of its own per test: <data>/<company>/"Skin Test"/GUI. */
class EditorLayoutTest : public ::testing::Test
{
protected:
    // A random hex suffix gives each test its own company folder, so skins from one test never
    // reach another and TearDown can delete everything at once.
    juce::String company = "SkinTest" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    juce::Component editor { "Thud2Editor" };
    // Created in SetUp and destroyed in TearDown, both on the message thread.
    std::unique_ptr<EditorLayout> layoutState;

    void SetUp() override
    {
        // Built on the message thread because it is handed the editor component.
        TestEnvironment::runOnMessageThread ([this] { layoutState = std::make_unique<EditorLayout> (editor, company, "Skin Test"); });
    }

    void TearDown() override
    {
        // gui() reads through layoutState, so the company folder, two levels above the GUI folder,
        // must be found before layoutState is reset.
        const auto companyFolder = gui().getParentDirectory().getParentDirectory();
        TestEnvironment::runOnMessageThread ([this] {
            // The state goes first. deleteAllChildren then deletes the components each test made
            // with new and added to the editor, since addAndMakeVisible alone does not take
            // ownership.
            layoutState.reset();
            editor.deleteAllChildren();
        });
        // Only files are touched here, so this runs off the message thread.
        companyFolder.deleteRecursively();
    }

    juce::File gui() const { return layoutState->getGuiFolder(); }

    juce::File skin (const juce::String& name, const juce::String& entries, const juce::String& file = "layout.xml")
    {
        const auto folder = gui().getChildFile (name);
        folder.createDirectory();
        folder.getChildFile (file).replaceWithText (layout (entries));
        return folder;
    }

    // The default bounds {1, 2, 3, 4} are the "untouched" value the tests compare with when an
    // entry must not move a child. Nobody owns the child until its parent's children are deleted.
    template <typename T = juce::Component>
    T* add (juce::Component& parent, const juce::String& name, juce::Rectangle<int> bounds = { 1, 2, 3, 4 })
    {
        auto* child = new T();
        child->setName (name);
        child->setBounds (bounds);
        parent.addAndMakeVisible (child);
        return child;
    }
};
}

// Default is applied before Other. Other names only the button, so the knob keeps Default's bounds
// and its 2020-high k.png, while the button takes Other's bounds and the 32-wide b2.png.
TEST_F (EditorLayoutTest, ChosenSkinAppliesOverDefaultAndKeepsWhatItOmits)
{
    const auto def = skin ("Default", "<comp name=\"knob\" source=\"k.png\" x=\"10\" y=\"10\" w=\"20\" h=\"20\"/>"
                                      "<comp name=\"button\" source=\"b.png\" x=\"40\" y=\"10\" w=\"30\" h=\"10\"/>");
    writeSolidPng (def.getChildFile ("k.png"), 20, 2020);
    writeSolidPng (def.getChildFile ("b.png"), 30, 20);
    const auto other = skin ("Other", "<comp name=\"button\" source=\"b2.png\" x=\"50\" y=\"60\" w=\"32\" h=\"12\"/>");
    writeSolidPng (other.getChildFile ("b2.png"), 32, 24);

    onMessageThread ([&] {
        auto* knob = add<StripImageSlider> (editor, "knob");
        auto* button = new StripImageButton ("button");
        editor.addAndMakeVisible (button);

        // The arguments are the skin name, the hi-DPI flag, the scale and a force flag, as the
        // calls across this file use them.
        ASSERT_TRUE (layoutState->apply ("Default", false, 1.0f, false));
        ASSERT_TRUE (layoutState->apply ("Other", false, 1.0f, false));

        EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (10, 10, 20, 20));
        EXPECT_EQ (knob->image.getHeight(), 2020);
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (50, 60, 32, 12));
        EXPECT_EQ (button->getImage().getWidth(), 32);
        // The layout path reported is that of the last skin applied, not of Default beneath it.
        EXPECT_EQ (layoutState->getLayoutFilePath(), other.getChildFile ("layout.xml").getFullPathName());

        // The same state again is a no-op unless forced.
        button->setBounds (0, 0, 1, 1);
        // The same skin, flag and scale again returns true but leaves the hand-moved button alone;
        // only force = true rewrites its bounds.
        EXPECT_TRUE (layoutState->apply ("Other", false, 1.0f, false));
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (0, 0, 1, 1));
        EXPECT_TRUE (layoutState->apply ("Other", false, 1.0f, true));
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (50, 60, 32, 12));
    });
}

TEST_F (EditorLayoutTest, DoubleLayoutIsChosenForHiDpiUnlessForcedAndImagesFollow)
{
    const auto folder = skin ("Hi", "<comp name=\"panel\" source=\"p.png\" x=\"1\" y=\"1\" w=\"5\" h=\"5\"/>");
    // The double layout puts the panel at 2,2 and the single one at 1,1, so a position shows which
    // layout file applied.
    skin ("Hi", "<comp name=\"panel\" source=\"p.png\" x=\"2\" y=\"2\" w=\"5\" h=\"5\"/>", "layout@2.xml");
    writeSolidPng (folder.getChildFile ("p.png"), 40, 30);
    writeSolidPng (folder.getChildFile ("p@2.png"), 80, 60);
    skin ("Single", "<comp name=\"panel\"/>");

    onMessageThread ([&] {
        EXPECT_EQ (layoutState->getLayoutFile ("Hi", true).getFileName(), "layout@2.xml");
        EXPECT_EQ (layoutState->getLayoutFile ("Hi", false).getFileName(), "layout.xml");
        EXPECT_EQ (layoutState->getLayoutFile ("Single", true).getFileName(), "layout.xml");
        EXPECT_EQ (layoutState->getLayoutFile ("Missing", true).getFileName(), "layout.xml");

        auto* panel = add<ImageBasedComponent> (editor, "panel");

        ASSERT_TRUE (layoutState->apply ("Hi", true, 1.0f, false));
        EXPECT_EQ (panel->getPosition(), juce::Point<int> (2, 2));
        EXPECT_TRUE (panel->isDoubleResolution());
        EXPECT_EQ (panel->getImage().getWidth(), 80);

        // Forced: the single layout with single-resolution images.
        ASSERT_TRUE (layoutState->apply ("Hi", true, 1.0f, true));
        EXPECT_EQ (panel->getPosition(), juce::Point<int> (1, 1));
        EXPECT_FALSE (panel->isDoubleResolution());
        EXPECT_EQ (panel->getImage().getWidth(), 40);

        // A scale above 1 alone prefers the @2 images.
        ASSERT_TRUE (layoutState->apply ("Hi", false, 1.5f, false));
        EXPECT_TRUE (panel->isDoubleResolution());
        EXPECT_EQ (panel->getPosition(), juce::Point<int> (2, 2));   // 1 x 1.5 rounds to 2 (halves to even)
    });
}

// Each case applies a one-entry layout at a scale to a fresh child. x, y, w and h must all be
// present, with x and y at least 0 and w and h above 0. The rectangle is scaled, for example
// 10,20,34,12 at 1.5 becomes 15,30,51,18, and is then cut to the design area times the scale.
TEST_F (EditorLayoutTest, BoundsAreScaledAndOnlyWholeRectanglesApply)
{
    struct Case
    {
        const char* attributes;
        float scale;
        juce::Rectangle<int> expected;
    };
    // Equals add's default bounds, so a rejected entry shows as the child keeping them.
    const juce::Rectangle<int> untouched { 1, 2, 3, 4 };
    // A negative x or y, a zero width or a missing h leaves the child untouched. At 0.75 a 1 x 1
    // rectangle stays 1 x 1.
    const Case cases[] = {
        { "x=\"10\" y=\"20\" w=\"34\" h=\"12\"", 1.5f, { 15, 30, 51, 18 } },
        { "x=\"10\" y=\"20\" w=\"34\" h=\"12\"", 1.0f, { 10, 20, 34, 12 } },
        { "x=\"10\" y=\"20\" w=\"34\" h=\"12\"", 2.0f, { 20, 40, 68, 24 } },
        { "x=\"-1\" y=\"20\" w=\"34\" h=\"12\"", 1.5f, untouched },
        { "x=\"10\" y=\"20\" w=\"0\" h=\"12\"", 1.5f, untouched },
        { "x=\"10\" y=\"-1\" w=\"34\" h=\"12\"", 2.0f, untouched },
        { "x=\"10\" y=\"20\" w=\"34\"", 1.0f, untouched },
        { "x=\"0\" y=\"0\" w=\"1\" h=\"1\"", 0.75f, { 0, 0, 1, 1 } },
        // Cut to the design area (1080 x 640) times the scale; nothing when wholly outside it.
        { "x=\"0\" y=\"0\" w=\"2000000000\" h=\"100\"", 1.0f, { 0, 0, 1080, 100 } },
        { "x=\"0\" y=\"0\" w=\"2000000000\" h=\"100\"", 4.0f, { 0, 0, 4320, 400 } },
        { "x=\"1000\" y=\"600\" w=\"500\" h=\"500\"", 1.5f, { 1500, 900, 120, 60 } },
        { "x=\"1080\" y=\"0\" w=\"10\" h=\"10\"", 1.0f, untouched },
        { "x=\"0\" y=\"99999999999999999999\" w=\"10\" h=\"10\"", 1.0f, untouched },
        // Numbers JUCE's reader overflows on or wraps.
        { "x=\"-2147483648\" y=\"0\" w=\"10\" h=\"10\"", 1.0f, untouched },
        { "x=\"0\" y=\"0\" w=\"4294967296\" h=\"-4294967295\"", 1.0f, untouched },
        { "x=\"  7px\" y=\"8.9\" w=\"4294967297\" h=\"10\"", 1.0f, { 7, 8, 1073, 10 } },
    };

    for (auto& c : cases)
    {
        // Every case rewrites the same "Case" layout, replacing the previous case's file.
        const auto file = gui().getChildFile ("Case").getChildFile ("layout.xml");
        file.getParentDirectory().createDirectory();
        file.replaceWithText (layout (juce::String ("<comp name=\"c\" ") + c.attributes + "/>"));
        // root lives only inside the lambda; deleteAllChildren below deletes the child add gave it
        // before root goes away.
        onMessageThread ([&] {
            juce::Component root;
            auto* child = add (root, "c");
            // Clipping example: 1000,600,500,500 at 1.5 scales to 1500,900,750,750. The area is
            // 1620 x 960, so the width is cut to 1620 - 1500 = 120 and the height to 960 - 900 =
            // 60.
            applySkinLayout (root, file, false, c.scale, false);
            // In the last case leading spaces and "px" are passed over, 8.9 becomes 8, and the
            // huge width stops at the area's right edge: 1080 - 7 = 1073.
            EXPECT_EQ (child->getBounds(), c.expected) << c.attributes << " at " << c.scale;
            root.deleteAllChildren();
        });
    }
}

// An entry with a source but no x, y, w or h gives the button the 60-wide picture and keeps the
// bounds set by hand.
TEST_F (EditorLayoutTest, SourceOnlyEntryChangesTheImageNotTheBounds)
{
    const auto folder = skin ("S", "<comp name=\"b\" source=\"b.png\"/>");
    writeSolidPng (folder.getChildFile ("b.png"), 60, 40);
    onMessageThread ([&] {
        auto* button = new StripImageButton ("b");
        button->setBounds (5, 6, 7, 8);
        editor.addAndMakeVisible (button);
        applySkinLayout (editor, folder.getChildFile ("layout.xml"), false, 1.0f, false);
        EXPECT_EQ (button->getImage().getWidth(), 60);
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (5, 6, 7, 8));
    });
}

TEST_F (EditorLayoutTest, BackgroundSizesTheEditorWithOrWithoutDoubleImage)
{
    const auto withTwin = skin ("Twin", "<comp name=\"background\" source=\"bg.png\"/>");
    writeSolidPng (withTwin.getChildFile ("bg.png"), 800, 600);
    writeSolidPng (withTwin.getChildFile ("bg@2.png"), 1600, 1200);
    const auto single = skin ("Single", "<comp name=\"background\" source=\"bg.png\"/>");
    writeSolidPng (single.getChildFile ("bg.png"), 800, 600);
    const auto large = skin ("Large", "<comp name=\"background\" source=\"bg.png\"/>");
    writeSolidPng (large.getChildFile ("bg.png"), 1200, 700);

    onMessageThread ([&] {
        // The position 3,4 must survive every apply; only the size follows the background.
        editor.setBounds (3, 4, 10, 10);
        ASSERT_TRUE (layoutState->apply ("Twin", false, 2.0f, false));
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (3, 4, 1600, 1200));
        EXPECT_EQ (layoutState->getBackgroundImage().getWidth(), 1600);

        // The size is reset so the next check passes only if apply sizes the editor again.
        editor.setSize (10, 10);
        ASSERT_TRUE (layoutState->apply ("Single", false, 2.0f, false));
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (3, 4, 1600, 1200));
        EXPECT_EQ (layoutState->getBackgroundImage().getWidth(), 800);

        // Larger than the design area: the window stays within it.
        ASSERT_TRUE (layoutState->apply ("Large", false, 1.0f, false));
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (3, 4, 1080, 640));
    });
}

// A width of 100 means bg.png sized the editor and 10 means it was left alone. The tag matches in
// either case, an "entry" tag does not count, an unnamed comp before the background stops the
// search, and a missing picture leaves the size.
TEST_F (EditorLayoutTest, BackgroundComesOnlyFromNamedCompEntriesBeforeAnUnnamedOne)
{
    struct Case
    {
        const char* entries;
        int expectedWidth;
    };
    const Case cases[] = {
        { "<comp name=\"background\" source=\"bg.png\"/>", 100 },
        { "<COMP name=\"background\" source=\"bg.png\"/>", 100 },
        { "<entry name=\"background\" source=\"bg.png\"/>", 10 },
        { "<comp source=\"x.png\"/><comp name=\"background\" source=\"bg.png\"/>", 10 },
        { "<comp name=\"background\" source=\"missing.png\"/>", 10 },
    };
    int n = 0;
    for (auto& c : cases)
    {
        // Each case gets its own skin name, so no apply is skipped as a repeat of the previous
        // state.
        const auto name = "Bg" + juce::String (n++);
        // bg.png is written in every case, even where the entry names another file.
        writeSolidPng (skin (name, c.entries).getChildFile ("bg.png"), 100, 50);
        onMessageThread ([&] {
            editor.setSize (10, 10);
            ASSERT_TRUE (layoutState->apply (name, false, 1.0f, false)) << c.entries;
            EXPECT_EQ (editor.getWidth(), c.expectedWidth) << c.entries;
        });
    }
}

// The walk goes into the viewport's viewed component, so "inner" moves. It skips the unnamed
// child's subtree, so "hidden" keeps 1,2,3,4. For the duplicated name, the first entry in the file
// wins whatever its tag, giving 7,7.
TEST_F (EditorLayoutTest, WalkDescendsViewportsSkipsUnnamedSubtreesAndTakesFirstDuplicate)
{
    const auto folder = skin ("W", "<comp name=\"inner\" x=\"5\" y=\"5\" w=\"9\" h=\"9\"/>"
                                   "<comp name=\"hidden\" x=\"6\" y=\"6\" w=\"9\" h=\"9\"/>"
                                   "<other name=\"dup\" x=\"7\" y=\"7\" w=\"9\" h=\"9\"/>"
                                   "<comp name=\"dup\" x=\"8\" y=\"8\" w=\"9\" h=\"9\"/>");
    onMessageThread ([&] {
        auto* viewport = add<juce::Viewport> (editor, "viewport");
        auto* viewed = new juce::Component ("viewed");
        // true makes the viewport delete viewed itself; the children add puts under viewed are not
        // owned by it.
        viewport->setViewedComponent (viewed, true);
        auto* inner = add (*viewed, "inner");

        // An empty name; the layout's entry for "hidden" below it must never be reached.
        auto* unnamed = add (editor, {});
        auto* hidden = add (*unnamed, "hidden");
        auto* dup = add (editor, "dup");

        applySkinLayout (editor, folder.getChildFile ("layout.xml"), false, 1.0f, false);
        EXPECT_EQ (inner->getBounds(), juce::Rectangle<int> (5, 5, 9, 9));
        EXPECT_EQ (hidden->getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
        EXPECT_EQ (dup->getBounds(), juce::Rectangle<int> (7, 7, 9, 9));
        // viewed and unnamed do not own the children add gave them, so those are deleted here; the
        // editor's direct children go in TearDown.
        viewed->deleteAllChildren();
        unnamed->deleteAllChildren();
    });
}

// Good is applied first. Each bad file must make parseLayoutFile return nullptr and apply return
// false. Skin name, hi-DPI flag, scale, layout path and knob colour must all stay as Good left
// them. The second attempt would return true as a skipped repeat if a failure were recorded as the
// current state.
TEST_F (EditorLayoutTest, MissingUnreadableOrHostileLayoutFailsEveryTimeAndKeepsTheState)
{
    const auto good = skin ("Good", "<comp name=\"c\" x=\"1\" y=\"1\" w=\"2\" h=\"2\"/>"
                                    "<comp name=\"knobsTextColour\" colour=\"0xFF102030\"/>");
    // Writes raw text without layout(), so malformed documents can be stored.
    auto write = [this] (const juce::String& name, const juce::String& text) {
        gui().getChildFile (name).createDirectory();
        gui().getChildFile (name).getChildFile ("layout.xml").replaceWithText (text);
    };

    write ("Broken", "<thudlayout><comp name=");
    // 50000 elements whose attribute values hold '>' and are never closed.
    write ("Unclosed", "<thudlayout>" + juce::String::repeatedString ("<a x='>'>", 50000) + "</thudlayout>");
    // An entity that refers to itself, used in an attribute (JUCE's parser recurses for ever).
    write ("Entity", "<?xml version=\"1.0\"?><!DOCTYPE thudlayout [<!ENTITY a \"x&a;\">]>"
                     "<thudlayout><comp name=\"knobsTextColour\" colour=\"&a;\"/></thudlayout>");
    // Deep nesting behind as many "</" in a comment, a CDATA section or an attribute value
    // (JUCE's parser overflows the stack at this depth).
    const auto closers = juce::String::repeatedString ("</", 150000);
    // 150000 levels of nesting, placed after the run of closers in each of the three files below.
    const auto nested = juce::String::repeatedString ("<a>", 150000) + juce::String::repeatedString ("</a>", 150000);
    write ("Comment", "<thudlayout><!--" + closers + "-->" + nested + "</thudlayout>");
    write ("Cdata", "<thudlayout><![CDATA[" + closers + "]]>" + nested + "</thudlayout>");
    write ("Attribute", "<thudlayout v=\"" + closers + "\">" + nested + "</thudlayout>");
    // A valid layout padded with a 4 MB comment; the nullptr expected below shows it is refused by
    // size alone.
    write ("Oversized", layout ("<comp name=\"c\"/><!--" + juce::String::repeatedString ("x", 4 * 1024 * 1024) + "-->"));

    onMessageThread ([&] {
        ASSERT_TRUE (layoutState->apply ("Good", false, 1.0f, false));
        // "Missing" has no folder at all.
        for (const char* name : { "Missing", "Broken", "Unclosed", "Entity", "Comment", "Cdata", "Attribute", "Oversized" })
        {
            EXPECT_EQ (parseLayoutFile (gui().getChildFile (name).getChildFile ("layout.xml")), nullptr) << name;
            for (int attempt = 0; attempt < 2; ++attempt)
            {
                // Hi-DPI at 2.0 is asked for, so any partial update of the state would show in
                // isHiDpi or getScale.
                EXPECT_FALSE (layoutState->apply (name, true, 2.0f, false)) << name << " attempt " << attempt;
                EXPECT_EQ (layoutState->getSkinName(), "Good");
                EXPECT_FALSE (layoutState->isHiDpi());
                EXPECT_EQ (layoutState->getScale(), 1.0f);
                EXPECT_EQ (layoutState->getLayoutFilePath(), good.getChildFile ("layout.xml").getFullPathName());
                EXPECT_EQ (layoutState->getKnobsTextColour(), juce::Colour (0xff102030)) << name;
            }
        }
    });

    // A processing instruction after the prologue (JUCE's parser loops for ever on it) is
    // simply skipped: the document is a layout without entries.
    write ("Instruction", "<Thud2><?x?>s</Thud2>");
    // No entries means nothing to apply, but parsing must end and the apply succeed.
    onMessageThread ([&] { EXPECT_TRUE (layoutState->apply ("Instruction", false, 1.0f, false)); });
}

TEST_F (EditorLayoutTest, SpecialFilesInASkinAreNeverReadFrom)
{
    // Each would block in open() or be read for ever.
    const auto folder = gui().getChildFile ("Special");
    folder.createDirectory();
    makeFifo (folder.getChildFile ("layout.xml"));
    onMessageThread ([&] {
        EXPECT_FALSE (layoutState->apply ("Special", false, 1.0f, false));
        EXPECT_EQ (parseLayoutFile (folder.getChildFile ("layout.xml")), nullptr);
    });
    // The FIFO is replaced by a link, so the same path now reads endless zeros.
    linkToDevZero (folder.getChildFile ("layout.xml"));
    onMessageThread ([&] { EXPECT_FALSE (layoutState->apply ("Special", false, 1.0f, false)); });

    // A readable layout among special pictures, fonts and a special "layout@2.xml".
    folder.getChildFile ("layout.xml").deleteFile();
    skin ("Special", "<comp name=\"labelFont\" source=\"zero.ttf\" height=\"12\"/>"
                     "<comp name=\"comboBoxFont\" source=\"fifo.otf\" height=\"11\"/>"
                     "<comp name=\"a\" source=\"fifo.png\"/><comp name=\"b\" source=\"zero.png\"/>"
                     "<comp name=\"c\" source=\"p.png\"/><comp name=\"d\" source=\"q.png\"/>");
    linkToDevZero (folder.getChildFile ("zero.ttf"));
    makeFifo (folder.getChildFile ("fifo.otf"));
    makeFifo (folder.getChildFile ("fifo.png"));
    linkToDevZero (folder.getChildFile ("zero.png"));
    writeSolidPng (folder.getChildFile ("p.png"), 30, 20);
    makeFifo (folder.getChildFile ("p@2.png"));
    writeSolidPng (folder.getChildFile ("q.png"), 30, 20);
    linkToDevZero (folder.getChildFile ("q@2.png"));
    // With the double layout a FIFO, getLayoutFile must fall back to layout.xml even for hi-DPI.
    makeFifo (folder.getChildFile ("layout@2.xml"));

    onMessageThread ([&] {
        EXPECT_EQ (layoutState->getLayoutFile ("Special", true).getFileName(), "layout.xml");

        juce::Array<StripImageButton*> buttons;
        for (auto name : { "a", "b", "c", "d" })
        {
            buttons.add (new StripImageButton (name));
            editor.addAndMakeVisible (buttons.getLast());
        }

        // Missing pictures and fonts do not fail the apply.
        ASSERT_TRUE (layoutState->apply ("Special", true, 2.0f, false));
        // Neither font file is loaded, so the default typeface name remains, but each entry's
        // height still applies.
        EXPECT_EQ (layoutState->getLabelFont().getTypefaceName(), juce::Font().getTypefaceName());
        EXPECT_FLOAT_EQ (layoutState->getLabelFont().getHeight(), 12.0f);
        EXPECT_FLOAT_EQ (layoutState->getComboBoxFont().getHeight(), 11.0f);
        EXPECT_FALSE (buttons[0]->getImage().isValid());
        EXPECT_FALSE (buttons[1]->getImage().isValid());
        for (auto* twinless : { buttons[2], buttons[3] })
        {
            EXPECT_EQ (twinless->getImage().getWidth(), 30);
            EXPECT_FALSE (twinless->isDoubleResolution());
        }
    });
}

TEST_F (EditorLayoutTest, PictureBombsCountAsMissingAndAreNeverDecoded)
{
    // 48 KB that declare 20000 x 20000 pixels (3.3 GB decoded), as the background, as an
    // "@2" twin and as eight component pictures (decoded several at once).
    const auto bomb = oneBitPng (20000, 20000);
    // 20000 rows of zeros stay under 64 KB on disk, so only the declared size is large.
    EXPECT_LT (bomb.getSize(), 64u * 1024u);

    const auto plain = skin ("Plain", "<comp name=\"background\" source=\"bg.png\"/>");
    writeSolidPng (plain.getChildFile ("bg.png"), 120, 80);

    // The background points at a bomb. "twin" has a plain t.png but a bomb as its "@2" twin. b0 to
    // b7 each point at a bomb of their own.
    juce::String entries = "<comp name=\"background\" source=\"bomb.png\"/><comp name=\"twin\" source=\"t.png\"/>";
    for (int i = 0; i < 8; ++i)
        entries << "<comp name=\"b" << i << "\" source=\"bomb" << i << ".png\"/>";
    const auto folder = skin ("Bomb", entries);
    folder.getChildFile ("bomb.png").replaceWithData (bomb.getData(), bomb.getSize());
    folder.getChildFile ("t@2.png").replaceWithData (bomb.getData(), bomb.getSize());
    writeSolidPng (folder.getChildFile ("t.png"), 30, 20);
    for (int i = 0; i < 8; ++i)
        folder.getChildFile ("bomb" + juce::String (i) + ".png").replaceWithData (bomb.getData(), bomb.getSize());

    onMessageThread ([&] {
        juce::Array<StripImageButton*> buttons;
        for (int i = 0; i < 8; ++i)
        {
            buttons.add (new StripImageButton ("b" + juce::String (i)));
            editor.addAndMakeVisible (buttons.getLast());
        }
        auto* twin = new StripImageButton ("twin");
        editor.addAndMakeVisible (twin);

        // Plain first gives a known 120-wide editor and background, which a refused background
        // must leave in place.
        ASSERT_TRUE (layoutState->apply ("Plain", false, 1.0f, false));
        // Returns true: an oversized picture counts as missing, not as a failed layout.
        ASSERT_TRUE (layoutState->apply ("Bomb", true, 2.0f, false));

        // The editor keeps the background and size it had.
        EXPECT_EQ (editor.getWidth(), 120);
        EXPECT_EQ (layoutState->getBackgroundImage().getWidth(), 120);
        for (auto* button : buttons)
            EXPECT_FALSE (button->getImage().isValid()) << button->getName();
        EXPECT_EQ (twin->getImage().getWidth(), 30);
        EXPECT_FALSE (twin->isDoubleResolution());
    });
}

// loadSkinPicture reads a file only as the format its extension names, matched in either case as
// plain.GIF shows. Bytes of another format, or the two broken GIFs, give an empty image with
// bounds {}.
TEST_F (EditorLayoutTest, APictureIsReadOnlyAsTheFormatItsNameGives)
{
    // A valid 4 x 4 GIF, refused under a ".png" name and loaded as plain.GIF.
    const auto gif = OnlineTestData::gifWithCodes (4, 4, OnlineTestData::gifLiterals (std::vector<int> (16, 1)), false, { {}, juce::Colours::red });
    const auto png = OnlineTestData::png (4, 4);
    const auto jpeg = OnlineTestData::jpeg (16, 16);
    struct Case
    {
        const char* file;
        juce::MemoryBlock bytes;
        juce::Rectangle<int> expected;
    };
    const Case cases[] = {
        { "gif.png", gif, {} },
        { "loop.png", OnlineTestData::codeTableLoopGif(), {} },
        { "cut.png", OnlineTestData::cutGif(), {} },
        { "loop.gif", OnlineTestData::codeTableLoopGif(), {} },
        { "cut.gif", OnlineTestData::cutGif(), {} },
        { "jpeg.png", jpeg, {} },
        { "png.jpg", png, {} },
        { "png.bmp", png, {} },
        { "plain.png", png, { 4, 4 } },
        { "plain.GIF", gif, { 4, 4 } },
        { "plain.jpg", jpeg, { 16, 16 } },
        { "plain.jpeg", jpeg, { 16, 16 } },
    };
    // The layout uses loop.png as the background and cut.png for b; the case loop leaves those
    // names holding the broken GIFs.
    const auto folder = skin ("Formats", "<comp name=\"background\" source=\"loop.png\"/><comp name=\"b\" source=\"cut.png\"/>");

    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile (c.file);
        file.replaceWithData (c.bytes.getData(), c.bytes.getSize());
        onMessageThread ([&] { EXPECT_EQ (loadSkinPicture (file).getBounds(), c.expected) << c.file; });
    }

    // Through the skin: the pictures count as missing.
    onMessageThread ([&] {
        auto* button = new StripImageButton ("b");
        editor.addAndMakeVisible (button);
        editor.setSize (10, 10);
        // The return value is not checked. Only the outcome is: the editor stays 10 wide and
        // neither picture is set.
        layoutState->apply ("Formats", false, 1.0f, false);
        EXPECT_EQ (editor.getWidth(), 10);
        EXPECT_FALSE (layoutState->getBackgroundImage().isValid());
        EXPECT_FALSE (button->getImage().isValid());
    });
}

TEST_F (EditorLayoutTest, PictureLimitHoldsTheLargestRealPictureAt400Percent)
{
    // The Default background at 400 % is 4320 x 2560, its longest knob strip 14544 pixels.
    struct Case
    {
        int w, h;
        bool accepted;
    };
    // 4321 x 2560 is one column wider than the accepted background and is refused. 16385 x 1 is
    // refused too, despite having only 16385 pixels.
    const Case cases[] = {
        { 4320, 2560, true },
        { 288, 14544, true },
        { 4321, 2560, false },
        { 16385, 1, false },
        { 20000, 20000, false },
    };
    const auto folder = gui().getChildFile ("Limits");
    folder.createDirectory();

    for (auto& c : cases)
    {
        // Named after its size, e.g. "4320x2560.png". oneBitPng keeps each file small whatever
        // size it declares.
        const auto file = folder.getChildFile (juce::String (c.w) + "x" + juce::String (c.h) + ".png");
        const auto bytes = oneBitPng (c.w, c.h);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        onMessageThread ([&] {
            const auto image = loadSkinPicture (file);
            EXPECT_EQ (image.isValid(), c.accepted) << c.w << " x " << c.h;
            // Accepted pictures must come back at exactly their declared size.
            if (c.accepted)
                EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (c.w, c.h));
        });
    }
}

// confineSkinName keeps plain folder names, spaces included, and turns "..", ".", an empty name,
// paths, backslashes and line breaks into "Default".
TEST_F (EditorLayoutTest, SkinNamesReachOnlyFoldersDirectlyInsideTheSkinsFolder)
{
    // A skin outside the skins folder that a crafted name could reach.
    const auto outside = gui().getParentDirectory().getChildFile ("Outside");
    outside.createDirectory();
    outside.getChildFile ("layout.xml").replaceWithText (layout ("<comp name=\"background\" source=\"bg.png\"/>"));
    writeSolidPng (outside.getChildFile ("bg.png"), 500, 300);

    struct Case
    {
        juce::String name;
        juce::String confined;
    };
    const Case cases[] = {
        { "Other", "Other" },
        { "My skin 2", "My skin 2" },
        { "..", "Default" },
        { ".", "Default" },
        { "", "Default" },
        { "../Outside", "Default" },
        { outside.getFullPathName(), "Default" },
        { "Other/../../Outside", "Default" },
        { "a\\b", "Default" },
        { "line\nbreak", "Default" },
    };

    onMessageThread ([&] {
        for (auto& c : cases)
        {
            EXPECT_EQ (EditorLayout::confineSkinName (c.name), c.confined) << c.name;
            // getSkinFolder and getLayoutFile go through the same confinement.
            EXPECT_EQ (layoutState->getSkinFolder (c.name), gui().getChildFile (c.confined)) << c.name;
            EXPECT_EQ (layoutState->getLayoutFile (c.name, true).getParentDirectory(), gui().getChildFile (c.confined)) << c.name;
        }

        editor.setSize (10, 10);
        // No Default skin exists in this test, so the confined name has no layout. apply fails,
        // and the outside background never sizes the editor.
        EXPECT_FALSE (layoutState->apply ("../Outside", false, 1.0f, false));
        EXPECT_EQ (editor.getWidth(), 10);
        bool isDouble = false;
        // loadFixedSkinImage with the same name does not reach the outside picture either.
        EXPECT_FALSE (layoutState->loadFixedSkinImage ("../Outside", "bg.png", false, isDouble).isValid());
    });
    outside.deleteRecursively();
}

// A label font read from a non-font file keeps the default typeface but takes height 13. A missing
// combo box font gets height 10. The popup menu font has no entry and stays as it was.
TEST_F (EditorLayoutTest, FontsAndKnobColourComeFromTheLayout)
{
    const auto folder = skin ("F", "<comp name=\"labelFont\" source=\"font.txt\" height=\"13\"/>"
                                   "<comp name=\"comboBoxFont\" source=\"missing.ttf\"/>"
                                   "<comp name=\"knobsTextColour\" colour=\"0xFF102030\"/>");
    folder.getChildFile ("font.txt").replaceWithText ("not a font");
    const auto def = skin ("NoColour", "<comp name=\"x\"/>");

    onMessageThread ([&] {
        const auto before = layoutState->getPopupMenuFont();
        layoutState->readColoursAndFonts (folder.getChildFile ("layout.xml"));
        EXPECT_EQ (layoutState->getLabelFont().getTypefaceName(), juce::Font().getTypefaceName());
        EXPECT_FLOAT_EQ (layoutState->getLabelFont().getHeight(), 13.0f);
        EXPECT_FLOAT_EQ (layoutState->getComboBoxFont().getHeight(), 10.0f);
        EXPECT_EQ (layoutState->getPopupMenuFont(), before);
        EXPECT_EQ (layoutState->getKnobsTextColour(), juce::Colour (0xff102030));

        // The colour is not carried over from the previous read: a layout without knobsTextColour
        // gives 0xffcccccc.
        layoutState->readColoursAndFonts (def.getChildFile ("layout.xml"));
        EXPECT_EQ (layoutState->getKnobsTextColour(), juce::Colour (0xffcccccc));
        EXPECT_EQ (loadTypefaceFile (folder.getChildFile ("font.txt")), nullptr);

        struct Case
        {
            const char* height;
            float expected;
        };
        // A decimal height is kept and 200 is accepted. Missing, non-numeric, zero, negative,
        // overflowing and 100000 heights fall back to 10.
        const Case heights[] = { { "13.5", 13.5f }, { "", 10.0f }, { "abc", 10.0f }, { "0", 10.0f }, { "-4", 10.0f }, { "1e9999999999", 10.0f }, { "100000", 10.0f }, { "200", 200.0f } };
        for (auto& c : heights)
        {
            juce::XmlElement entry ("comp");
            entry.setAttribute ("name", "labelFont");
            // The empty case leaves the attribute out rather than setting it to an empty string.
            if (*c.height != 0)
                entry.setAttribute ("height", c.height);
            EXPECT_FLOAT_EQ (loadLayoutFont (folder.getChildFile ("layout.xml"), entry).getHeight(), c.expected) << c.height;
        }
    });
}

// loadFixedSkinImage takes each file from the chosen skin when present, otherwise from Default.
// With hi-DPI it prefers the "@2" twin and sets isDouble. A file in neither skin gives an invalid
// image.
TEST_F (EditorLayoutTest, PartialSkinFallsBackToDefaultPerFixedFile)
{
    const auto def = skin ("Default", "<comp name=\"x\"/>");
    writeSolidPng (def.getChildFile ("lowShelfButton.png"), 28, 36);
    writeSolidPng (def.getChildFile ("settingsWindow.png"), 744, 376);
    writeSolidPng (def.getChildFile ("settingsWindow@2.png"), 1488, 752);
    const auto partial = skin ("Partial", "<comp name=\"x\"/>");
    writeSolidPng (partial.getChildFile ("lowShelfButton.png"), 30, 40);

    onMessageThread ([&] {
        // isDouble starts true, so the first call must clear it.
        bool isDouble = true;
        EXPECT_EQ (layoutState->loadFixedSkinImage ("Partial", "lowShelfButton.png", false, isDouble).getWidth(), 30);
        EXPECT_FALSE (isDouble);
        EXPECT_EQ (layoutState->loadFixedSkinImage ("Partial", "settingsWindow.png", true, isDouble).getWidth(), 1488);
        EXPECT_TRUE (isDouble);
        EXPECT_EQ (layoutState->loadFixedSkinImage ("Partial", "settingsWindow.png", false, isDouble).getWidth(), 744);
        EXPECT_FALSE (layoutState->loadFixedSkinImage ("Partial", "hiShelfText.png", false, isDouble).isValid());
    });
}

TEST_F (EditorLayoutTest, ReskinnedKnobRepaintsAndTakesItsFields)
{
    const auto folder = skin ("K", "<comp name=\"knob\" source=\"k.png\" hasDisabledImages=\"1\"/>");
    writeSolidPng (folder.getChildFile ("k.png"), 72, 3636);
    writeSolidPng (folder.getChildFile ("k@2.png"), 144, 7272);

    onMessageThread ([&] {
        auto* knob = add<StripImageSlider> (editor, "knob", { 0, 0, 36, 36 });
        auto* recorder = new RepaintRecorder();
        // JUCE's Component keeps ownership of the cached image from here on.
        knob->setCachedComponentImage (recorder);
        // Zeroes the count so only invalidations made during applySkinLayout are seen.
        recorder->invalidations = 0;

        applySkinLayout (editor, folder.getChildFile ("layout.xml"), true, 2.0f, false);
        EXPECT_GT (recorder->invalidations, 0);
        EXPECT_EQ (knob->image.getWidth(), 144);
        EXPECT_TRUE (knob->doubleResolution);
        EXPECT_TRUE (knob->hasDisabledImages);
        EXPECT_FLOAT_EQ (knob->scale, 2.0f);
        // Clearing it makes the knob delete the recorder now rather than during TearDown.
        knob->setCachedComponentImage (nullptr);
    });
}

// whiteKeyA gets a.png and every other key k.png. Hi-DPI picks the "@2" twins, and bounds
// 4,6,200,40 at 1.5 become 6,9,300,60.
TEST_F (EditorLayoutTest, KeyboardTakesItsKeyImagesAndBounds)
{
    juce::String attributes;
    for (auto key : { "blackKeyLeft", "blackKeyCenter", "blackKeyRight", "whiteKeyB", "whiteKeyC", "whiteKeyD",
                      "whiteKeyE", "whiteKeyF", "whiteKeyG", "lastKey" })
        attributes << key << "=\"k.png\" ";
    const auto folder = skin ("Keys", "<comp name=\"keyboard\" whiteKeyA=\"a.png\" " + attributes + "x=\"4\" y=\"6\" w=\"200\" h=\"40\"/>");
    writeSolidPng (folder.getChildFile ("a.png"), 24, 80);
    writeSolidPng (folder.getChildFile ("a@2.png"), 48, 160);
    writeSolidPng (folder.getChildFile ("k.png"), 10, 40);
    writeSolidPng (folder.getChildFile ("k@2.png"), 20, 80);

    onMessageThread ([&] {
        juce::MidiKeyboardState state;
        // The keyboard listens to state, which lives only in this lambda.
        auto* keyboard = new TavorKeyboardComponent (state, juce::MidiKeyboardComponent::horizontalKeyboard);
        keyboard->setName ("keyboard");
        editor.addAndMakeVisible (keyboard);

        applySkinLayout (editor, folder.getChildFile ("layout.xml"), true, 1.5f, false);
        EXPECT_FLOAT_EQ (keyboard->getKeyWidth(), 36.0f);   // 48 x 1.5 / 2
        EXPECT_EQ (keyboard->getBounds(), juce::Rectangle<int> (6, 9, 300, 60));
        delete keyboard;   // before the state it listens to
    });
}

TEST_F (EditorLayoutTest, ManyPicturesReachTheirOwnComponents)
{
    // Enough pictures that several are decoded at once before the walk hands them out.
    juce::String entries;
    // The even buttons get an "@2" twin and the odd ones do not, so both paths run side by side.
    for (int i = 0; i < 24; ++i)
        entries << "<comp name=\"b" << i << "\" source=\"b" << i << ".png\" x=\"0\" y=\"" << i << "\" w=\"10\" h=\"10\"/>";
    const auto folder = skin ("Many", entries);
    for (int i = 0; i < 24; ++i)
    {
        // Widths differ per index, so a picture handed to the wrong button shows as a wrong width.
        writeSolidPng (folder.getChildFile ("b" + juce::String (i) + ".png"), 10 + i, 20);
        if (i % 2 == 0)
            writeSolidPng (folder.getChildFile ("b" + juce::String (i) + "@2.png"), 2 * (10 + i), 40);
    }

    onMessageThread ([&] {
        juce::Array<StripImageButton*> buttons;
        for (int i = 0; i < 24; ++i)
        {
            buttons.add (new StripImageButton ("b" + juce::String (i)));
            editor.addAndMakeVisible (buttons.getLast());
        }
        applySkinLayout (editor, folder.getChildFile ("layout.xml"), true, 1.0f, false);
        for (int i = 0; i < 24; ++i)
        {
            const bool twin = i % 2 == 0;
            // For example i = 4 has a twin and is 2 x 14 = 28 wide; i = 5 has none and is 15 wide.
            EXPECT_EQ (buttons[i]->getImage().getWidth(), (twin ? 2 : 1) * (10 + i)) << i;
            EXPECT_EQ (buttons[i]->isDoubleResolution(), twin) << i;
            // At scale 1.0 the y from each entry arrives unchanged.
            EXPECT_EQ (buttons[i]->getY(), i);
        }
    });
}
