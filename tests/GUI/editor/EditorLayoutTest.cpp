#include "GUI/editor/EditorLayout.h"
#include "GUI/editor/SkinLayout.h"
#include "GUI/kit/ImageBasedComponent.h"
#include "GUI/kit/StripImageButton.h"
#include "GUI/kit/StripImageSlider.h"
#include "GUI/kit/TavorKeyboardComponent.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using thud::test::TestEnvironment;

namespace
{
void writePng (const juce::File& file, int w, int h, juce::Colour colour = juce::Colours::grey)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), colour);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

juce::String layout (const juce::String& entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<thudlayout version=\"1.0.0\">" + entries + "</thudlayout>";
}

// Records repaints of a component that has no window.
struct RepaintRecorder : juce::CachedComponentImage
{
    int invalidations = 0;
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++invalidations; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++invalidations; return true; }
    void releaseResources() override {}
};

/** A data folder of its own per test: <data>/<company>/"Skin Test"/GUI. */
class EditorLayoutTest : public ::testing::Test
{
protected:
    juce::String company = "SkinTest" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    juce::Component editor { "Thud2Editor" };
    std::unique_ptr<EditorLayout> layoutState;

    void SetUp() override
    {
        TestEnvironment::runOnMessageThread ([this] { layoutState = std::make_unique<EditorLayout> (editor, company, "Skin Test"); });
    }

    void TearDown() override
    {
        const auto companyFolder = gui().getParentDirectory().getParentDirectory();
        TestEnvironment::runOnMessageThread ([this]
        {
            layoutState.reset();
            editor.deleteAllChildren();
        });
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

    template <typename T = juce::Component>
    T* add (juce::Component& parent, const juce::String& name, juce::Rectangle<int> bounds = { 1, 2, 3, 4 })
    {
        auto* child = new T();
        child->setName (name);
        child->setBounds (bounds);
        parent.addAndMakeVisible (child);
        return child;
    }

    void onMessageThread (std::function<void()> fn) { TestEnvironment::runOnMessageThread (std::move (fn)); }
};
}

TEST_F (EditorLayoutTest, ChosenSkinAppliesOverDefaultAndKeepsWhatItOmits)
{
    const auto def = skin ("Default", "<comp name=\"knob\" source=\"k.png\" x=\"10\" y=\"10\" w=\"20\" h=\"20\"/>"
                                      "<comp name=\"button\" source=\"b.png\" x=\"40\" y=\"10\" w=\"30\" h=\"10\"/>");
    writePng (def.getChildFile ("k.png"), 20, 2020);
    writePng (def.getChildFile ("b.png"), 30, 20);
    const auto other = skin ("Other", "<comp name=\"button\" source=\"b2.png\" x=\"50\" y=\"60\" w=\"32\" h=\"12\"/>");
    writePng (other.getChildFile ("b2.png"), 32, 24);

    onMessageThread ([&]
    {
        auto* knob = add<StripImageSlider> (editor, "knob");
        auto* button = new StripImageButton ("button");
        editor.addAndMakeVisible (button);

        ASSERT_TRUE (layoutState->apply ("Default", false, 1.0f, false));
        ASSERT_TRUE (layoutState->apply ("Other", false, 1.0f, false));

        EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (10, 10, 20, 20));
        EXPECT_EQ (knob->image.getHeight(), 2020);
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (50, 60, 32, 12));
        EXPECT_EQ (button->getImage().getWidth(), 32);
        EXPECT_EQ (layoutState->getLayoutFilePath(), other.getChildFile ("layout.xml").getFullPathName());

        // The same state again is a no-op unless forced.
        button->setBounds (0, 0, 1, 1);
        EXPECT_TRUE (layoutState->apply ("Other", false, 1.0f, false));
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (0, 0, 1, 1));
        EXPECT_TRUE (layoutState->apply ("Other", false, 1.0f, true));
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (50, 60, 32, 12));
    });
}

TEST_F (EditorLayoutTest, DoubleLayoutIsChosenForHiDpiUnlessForcedAndImagesFollow)
{
    const auto folder = skin ("Hi", "<comp name=\"panel\" source=\"p.png\" x=\"1\" y=\"1\" w=\"5\" h=\"5\"/>");
    skin ("Hi", "<comp name=\"panel\" source=\"p.png\" x=\"2\" y=\"2\" w=\"5\" h=\"5\"/>", "layout@2.xml");
    writePng (folder.getChildFile ("p.png"), 40, 30);
    writePng (folder.getChildFile ("p@2.png"), 80, 60);
    skin ("Single", "<comp name=\"panel\"/>");

    onMessageThread ([&]
    {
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

TEST_F (EditorLayoutTest, BoundsAreScaledAndOnlyWholeRectanglesApply)
{
    struct Case { const char* attributes; float scale; juce::Rectangle<int> expected; };
    const juce::Rectangle<int> untouched { 1, 2, 3, 4 };
    const Case cases[] = {
        { "x=\"10\" y=\"20\" w=\"34\" h=\"12\"", 1.5f, { 15, 30, 51, 18 } },
        { "x=\"10\" y=\"20\" w=\"34\" h=\"12\"", 1.0f, { 10, 20, 34, 12 } },
        { "x=\"10\" y=\"20\" w=\"34\" h=\"12\"", 2.0f, { 20, 40, 68, 24 } },
        { "x=\"-1\" y=\"20\" w=\"34\" h=\"12\"", 1.5f, untouched },
        { "x=\"10\" y=\"20\" w=\"0\" h=\"12\"", 1.5f, untouched },
        { "x=\"10\" y=\"-1\" w=\"34\" h=\"12\"", 2.0f, untouched },
        { "x=\"10\" y=\"20\" w=\"34\"", 1.0f, untouched },
        { "x=\"0\" y=\"0\" w=\"1\" h=\"1\"", 0.75f, { 0, 0, 1, 1 } },
    };

    for (auto& c : cases)
    {
        const auto file = gui().getChildFile ("Case").getChildFile ("layout.xml");
        file.getParentDirectory().createDirectory();
        file.replaceWithText (layout (juce::String ("<comp name=\"c\" ") + c.attributes + "/>"));
        onMessageThread ([&]
        {
            juce::Component root;
            auto* child = add (root, "c");
            applySkinLayout (root, file, false, c.scale, false);
            EXPECT_EQ (child->getBounds(), c.expected) << c.attributes << " at " << c.scale;
            root.deleteAllChildren();
        });
    }
}

TEST_F (EditorLayoutTest, SourceOnlyEntryChangesTheImageNotTheBounds)
{
    const auto folder = skin ("S", "<comp name=\"b\" source=\"b.png\"/>");
    writePng (folder.getChildFile ("b.png"), 60, 40);
    onMessageThread ([&]
    {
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
    writePng (withTwin.getChildFile ("bg.png"), 800, 600);
    writePng (withTwin.getChildFile ("bg@2.png"), 1600, 1200);
    const auto single = skin ("Single", "<comp name=\"background\" source=\"bg.png\"/>");
    writePng (single.getChildFile ("bg.png"), 800, 600);

    onMessageThread ([&]
    {
        editor.setBounds (3, 4, 10, 10);
        ASSERT_TRUE (layoutState->apply ("Twin", false, 2.0f, false));
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (3, 4, 1600, 1200));
        EXPECT_EQ (layoutState->getBackgroundImage().getWidth(), 1600);

        editor.setSize (10, 10);
        ASSERT_TRUE (layoutState->apply ("Single", false, 2.0f, false));
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (3, 4, 1600, 1200));
        EXPECT_EQ (layoutState->getBackgroundImage().getWidth(), 800);
    });
}

TEST_F (EditorLayoutTest, BackgroundComesOnlyFromNamedCompEntriesBeforeAnUnnamedOne)
{
    struct Case { const char* entries; int expectedWidth; };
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
        const auto name = "Bg" + juce::String (n++);
        writePng (skin (name, c.entries).getChildFile ("bg.png"), 100, 50);
        onMessageThread ([&]
        {
            editor.setSize (10, 10);
            ASSERT_TRUE (layoutState->apply (name, false, 1.0f, false)) << c.entries;
            EXPECT_EQ (editor.getWidth(), c.expectedWidth) << c.entries;
        });
    }
}

TEST_F (EditorLayoutTest, WalkDescendsViewportsSkipsUnnamedSubtreesAndTakesFirstDuplicate)
{
    const auto folder = skin ("W", "<comp name=\"inner\" x=\"5\" y=\"5\" w=\"9\" h=\"9\"/>"
                                   "<comp name=\"hidden\" x=\"6\" y=\"6\" w=\"9\" h=\"9\"/>"
                                   "<other name=\"dup\" x=\"7\" y=\"7\" w=\"9\" h=\"9\"/>"
                                   "<comp name=\"dup\" x=\"8\" y=\"8\" w=\"9\" h=\"9\"/>");
    onMessageThread ([&]
    {
        auto* viewport = add<juce::Viewport> (editor, "viewport");
        auto* viewed = new juce::Component ("viewed");
        viewport->setViewedComponent (viewed, true);
        auto* inner = add (*viewed, "inner");

        auto* unnamed = add (editor, {});
        auto* hidden = add (*unnamed, "hidden");
        auto* dup = add (editor, "dup");

        applySkinLayout (editor, folder.getChildFile ("layout.xml"), false, 1.0f, false);
        EXPECT_EQ (inner->getBounds(), juce::Rectangle<int> (5, 5, 9, 9));
        EXPECT_EQ (hidden->getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
        EXPECT_EQ (dup->getBounds(), juce::Rectangle<int> (7, 7, 9, 9));
        viewed->deleteAllChildren();
        unnamed->deleteAllChildren();
    });
}

TEST_F (EditorLayoutTest, MissingOrUnreadableLayoutFailsEveryTimeAndKeepsTheState)
{
    const auto good = skin ("Good", "<comp name=\"c\" x=\"1\" y=\"1\" w=\"2\" h=\"2\"/>");
    gui().getChildFile ("Broken").createDirectory();
    gui().getChildFile ("Broken").getChildFile ("layout.xml").replaceWithText ("<thudlayout><comp name=");
    // Shapes JUCE's parser would loop on or overflow the stack with.
    gui().getChildFile ("Instruction").createDirectory();
    gui().getChildFile ("Instruction").getChildFile ("layout.xml").replaceWithText ("<Thud2><?x?>s</Thud2>");
    gui().getChildFile ("Deep").createDirectory();
    gui().getChildFile ("Deep").getChildFile ("layout.xml").replaceWithText ("<thudlayout>" + juce::String::repeatedString ("<a x='>'>", 50000) + "</thudlayout>");

    onMessageThread ([&]
    {
        ASSERT_TRUE (layoutState->apply ("Good", false, 1.0f, false));
        for (const char* name : { "Missing", "Broken", "Instruction", "Deep" })
            for (int attempt = 0; attempt < 2; ++attempt)
            {
                EXPECT_FALSE (layoutState->apply (name, true, 2.0f, false)) << name << " attempt " << attempt;
                EXPECT_EQ (layoutState->getSkinName(), "Good");
                EXPECT_FALSE (layoutState->isHiDpi());
                EXPECT_EQ (layoutState->getScale(), 1.0f);
                EXPECT_EQ (layoutState->getLayoutFilePath(), good.getChildFile ("layout.xml").getFullPathName());
            }
    });
}

TEST_F (EditorLayoutTest, FontsAndKnobColourComeFromTheLayout)
{
    const auto folder = skin ("F", "<comp name=\"labelFont\" source=\"font.txt\" height=\"13\"/>"
                                   "<comp name=\"comboBoxFont\" source=\"missing.ttf\"/>"
                                   "<comp name=\"knobsTextColour\" colour=\"0xFF102030\"/>");
    folder.getChildFile ("font.txt").replaceWithText ("not a font");
    const auto def = skin ("NoColour", "<comp name=\"x\"/>");

    onMessageThread ([&]
    {
        const auto before = layoutState->getPopupMenuFont();
        layoutState->readColoursAndFonts (folder.getChildFile ("layout.xml"));
        EXPECT_EQ (layoutState->getLabelFont().getTypefaceName(), juce::Font().getTypefaceName());
        EXPECT_FLOAT_EQ (layoutState->getLabelFont().getHeight(), 13.0f);
        EXPECT_FLOAT_EQ (layoutState->getComboBoxFont().getHeight(), 10.0f);
        EXPECT_EQ (layoutState->getPopupMenuFont(), before);
        EXPECT_EQ (layoutState->getKnobsTextColour(), juce::Colour (0xff102030));

        layoutState->readColoursAndFonts (def.getChildFile ("layout.xml"));
        EXPECT_EQ (layoutState->getKnobsTextColour(), juce::Colour (0xffcccccc));
        EXPECT_EQ (loadTypefaceFile (folder.getChildFile ("font.txt")), nullptr);

        struct Case { const char* height; float expected; };
        const Case heights[] = { { "13.5", 13.5f }, { "", 10.0f }, { "abc", 10.0f }, { "0", 10.0f }, { "-4", 10.0f },
                                 { "1e9999999999", 10.0f }, { "100000", 10.0f }, { "200", 200.0f } };
        for (auto& c : heights)
        {
            juce::XmlElement entry ("comp");
            entry.setAttribute ("name", "labelFont");
            if (*c.height != 0)
                entry.setAttribute ("height", c.height);
            EXPECT_FLOAT_EQ (loadLayoutFont (folder.getChildFile ("layout.xml"), entry).getHeight(), c.expected) << c.height;
        }
    });
}

TEST_F (EditorLayoutTest, PartialSkinFallsBackToDefaultPerFixedFile)
{
    const auto def = skin ("Default", "<comp name=\"x\"/>");
    writePng (def.getChildFile ("lowShelfButton.png"), 28, 36);
    writePng (def.getChildFile ("settingsWindow.png"), 744, 376);
    writePng (def.getChildFile ("settingsWindow@2.png"), 1488, 752);
    const auto partial = skin ("Partial", "<comp name=\"x\"/>");
    writePng (partial.getChildFile ("lowShelfButton.png"), 30, 40);

    onMessageThread ([&]
    {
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
    writePng (folder.getChildFile ("k.png"), 72, 3636);
    writePng (folder.getChildFile ("k@2.png"), 144, 7272);

    onMessageThread ([&]
    {
        auto* knob = add<StripImageSlider> (editor, "knob", { 0, 0, 36, 36 });
        auto* recorder = new RepaintRecorder();
        knob->setCachedComponentImage (recorder);
        recorder->invalidations = 0;

        applySkinLayout (editor, folder.getChildFile ("layout.xml"), true, 2.0f, false);
        EXPECT_GT (recorder->invalidations, 0);
        EXPECT_EQ (knob->image.getWidth(), 144);
        EXPECT_TRUE (knob->doubleResolution);
        EXPECT_TRUE (knob->hasDisabledImages);
        EXPECT_FLOAT_EQ (knob->scale, 2.0f);
        knob->setCachedComponentImage (nullptr);
    });
}

TEST_F (EditorLayoutTest, KeyboardTakesItsKeyImagesAndBounds)
{
    juce::String attributes;
    for (auto key : { "blackKeyLeft", "blackKeyCenter", "blackKeyRight", "whiteKeyB", "whiteKeyC", "whiteKeyD",
                      "whiteKeyE", "whiteKeyF", "whiteKeyG", "lastKey" })
        attributes << key << "=\"k.png\" ";
    const auto folder = skin ("Keys", "<comp name=\"keyboard\" whiteKeyA=\"a.png\" " + attributes + "x=\"4\" y=\"6\" w=\"200\" h=\"40\"/>");
    writePng (folder.getChildFile ("a.png"), 24, 80);
    writePng (folder.getChildFile ("a@2.png"), 48, 160);
    writePng (folder.getChildFile ("k.png"), 10, 40);
    writePng (folder.getChildFile ("k@2.png"), 20, 80);

    onMessageThread ([&]
    {
        juce::MidiKeyboardState state;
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
    for (int i = 0; i < 24; ++i)
        entries << "<comp name=\"b" << i << "\" source=\"b" << i << ".png\" x=\"0\" y=\"" << i << "\" w=\"10\" h=\"10\"/>";
    const auto folder = skin ("Many", entries);
    for (int i = 0; i < 24; ++i)
    {
        writePng (folder.getChildFile ("b" + juce::String (i) + ".png"), 10 + i, 20);
        if (i % 2 == 0)
            writePng (folder.getChildFile ("b" + juce::String (i) + "@2.png"), 2 * (10 + i), 40);
    }

    onMessageThread ([&]
    {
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
            EXPECT_EQ (buttons[i]->getImage().getWidth(), (twin ? 2 : 1) * (10 + i)) << i;
            EXPECT_EQ (buttons[i]->isDoubleResolution(), twin) << i;
            EXPECT_EQ (buttons[i]->getY(), i);
        }
    });
}
