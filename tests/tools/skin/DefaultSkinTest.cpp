/*
 * Checks the built Default skin folder against its layout.xml and against fixed figures. Every
 * picture the layout names, plus a fixed list, must load and have an "@2" twin of exactly double
 * size; knob strips must hold whole frames, bounds must fit inside their parent picture, and named
 * rectangles and file sizes must match. Some checks bring in the look-and-feel's number font and
 * UpdateComponent's design size to confirm that text and popups fit their pictures. Each test
 * parses layout.xml afresh through layoutXml and loads pictures by file name through load, so the
 * tests share nothing but the skin folder's path.
 */
#include "BuiltInPictures.h"
#include "GUI/kit/ThudLookAndFeel.h"
#include "GUI/online/UpdateComponent.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

// The "Default" skin as the build draws it (build/skin/Default).
namespace
{
// Every picture and layout file is read relative to this folder, whose path comes from the build's
// THUD_DEFAULT_SKIN_DIR definition.
const juce::File skinFolder { THUD_DEFAULT_SKIN_DIR };

// Gives an invalid image when the file is missing or cannot be decoded, which is why the tests
// check isValid before reading sizes.
juce::Image load (const juce::String& file)
{
    return juce::ImageFileFormat::loadFrom (skinFolder.getChildFile (file));
}

juce::String twinOf (const juce::String& file)
{
    return file.upToLastOccurrenceOf (".", false, false) + "@2." + file.fromLastOccurrenceOf (".", false, false);
}

// Gives nullptr when the file is missing or cannot be parsed; the tests that assert on it turn
// that into a failure.
std::unique_ptr<juce::XmlElement> layoutXml()
{
    return juce::XmlDocument::parse (skinFolder.getChildFile ("layout.xml"));
}

// Layout entries whose name ends in "Font" point at font files, not pictures, so the picture
// checks skip them.
bool isFontEntry (const juce::String& name)
{
    return name.endsWith ("Font");
}

// Pictures checked by file name alongside the layout's sources: the twin test adds all of them,
// and the strip test holds the Button and Text ones to even heights.
const juce::StringArray fixedFiles { "lowShelfButton.png", "lowMidButton.png", "hiMidButton.png", "hiShelfButton.png",
                                     "lowShelfText.png", "lowMidText.png", "hiMidText.png", "hiShelfText.png",
                                     "saveCurveBG.png", "saveEQPresetBG.png", "saveAsBg.png", "settingsWindow.png" };
}

// Layout entries share pictures, so sources are gathered without duplicates before each one and
// its twin are loaded and compared.
TEST (DefaultSkin, EveryPictureHasAnExactlyDoubleTwin)
{
    auto xml = layoutXml();
    ASSERT_NE (xml, nullptr);

    juce::StringArray sources (fixedFiles);
    for (auto* entry : xml->getChildIterator())
        if (! isFontEntry (entry->getStringAttribute ("name")) && entry->getStringAttribute ("source").isNotEmpty())
            sources.addIfNotAlreadyThere (entry->getStringAttribute ("source"));

    // A floor on the count, so a layout that yields only a few sources fails instead of passing
    // with little checked.
    EXPECT_GT (sources.size(), 100);
    for (auto& source : sources)
    {
        const auto single = load (source);
        const auto twin = load (twinOf (source));
        // ASSERT ends the test at the first missing picture, since sizes compared against an
        // invalid image would mean nothing.
        ASSERT_TRUE (single.isValid()) << source;
        ASSERT_TRUE (twin.isValid()) << twinOf (source);
        EXPECT_EQ (twin.getWidth(), 2 * single.getWidth()) << source;
        EXPECT_EQ (twin.getHeight(), 2 * single.getHeight()) << source;
    }
    EXPECT_TRUE (skinFolder.getChildFile ("layout@2.xml").existsAsFile());
}

// Knob pictures are vertical strips of 101 square frames; a second column of disabled frames
// doubles the width. Buttons and toggles hold two rows, so their height must split evenly.
TEST (DefaultSkin, StripsHoldWholeFramesAndTwoRowPicturesEvenHeights)
{
    auto xml = layoutXml();
    ASSERT_NE (xml, nullptr);
    int knobs = 0;
    for (auto* entry : xml->getChildIterator())
    {
        const auto name = entry->getStringAttribute ("name");
        const auto source = entry->getStringAttribute ("source");
        if (source.isEmpty() || isFontEntry (name))
            continue;
        const auto image = load (source);
        if (source.startsWith ("knob"))
        {
            ++knobs;
            // For example, a knob with disabled frames in a picture 120 wide has frames 60 wide,
            // so the picture must be 6060 high and the layout's w must be 60.
            const int frame = image.getWidth() / (entry->getBoolAttribute ("hasDisabledImages") ? 2 : 1);
            EXPECT_EQ (image.getHeight(), 101 * frame) << source;
            EXPECT_EQ (frame, entry->getIntAttribute ("w")) << name;
        }
        else if (name.containsIgnoreCase ("button") || name.containsIgnoreCase ("toggle"))
        {
            EXPECT_EQ (image.getHeight() % 2, 0) << source;
        }
    }
    // Counts knob entries, not distinct pictures, so two entries sharing a strip count twice.
    EXPECT_EQ (knobs, 31);   // every knob of the editor

    // Fixed files named with Button or Text are two-row pictures as well, but no layout entry
    // covers them.
    for (auto& file : fixedFiles)
        if (file.contains ("Button") || file.contains ("Text"))
            EXPECT_EQ (load (file).getHeight() % 2, 0) << file;
}

// Knob widths may take at most three distinct values, and disabled frames appear exactly on the
// entries whose name ends in "EqKnob", neither missing there nor present anywhere else.
TEST (DefaultSkin, KnobSizesAreFewAndEqGainKnobsHaveDisabledFrames)
{
    auto xml = layoutXml();
    std::set<int> sizes;
    for (auto* entry : xml->getChildIterator())
        if (entry->getStringAttribute ("source").startsWith ("knob"))
        {
            sizes.insert (entry->getIntAttribute ("w"));
            const auto name = entry->getStringAttribute ("name");
            EXPECT_EQ (entry->getBoolAttribute ("hasDisabledImages"), name.endsWith ("EqKnob")) << name;
        }
    EXPECT_LE (sizes.size(), 3u);
}

// Each entry with a positive w must fit inside a picture whose bounds start at 0,0, so x and y are
// read from that picture's top-left corner.
TEST (DefaultSkin, EveryBoundLiesInsideItsParentsPicture)
{
    auto xml = layoutXml();
    const auto background = load ("background.png");
    const auto settings = load ("settingsWindow.png");
    ASSERT_TRUE (background.isValid());
    EXPECT_GE (background.getWidth(), 1066);
    EXPECT_GE (background.getHeight(), 540);
    EXPECT_EQ (settings.getBounds(), juce::Rectangle<int> (744, 376));

    for (auto* entry : xml->getChildIterator())
    {
        // getIntAttribute reads a missing w as 0, so entries without bounds, and zero-width ones
        // such as confirmOverwriteComponent, are skipped.
        if (entry->getIntAttribute ("w") <= 0)
            continue;
        const auto name = entry->getStringAttribute ("name");
        const juce::Rectangle<int> bounds (entry->getIntAttribute ("x"), entry->getIntAttribute ("y"),
                                           entry->getIntAttribute ("w"), entry->getIntAttribute ("h"));
        // Settings controls and the skins combo box sit on the 744 by 376 settings window;
        // everything else sits on the background.
        const auto parent = name.startsWith ("settings") || name == "skinsComboBox" ? settings.getBounds() : background.getBounds();
        EXPECT_TRUE (parent.contains (bounds)) << name.toStdString() << " " << bounds.toString();
    }
}

// emplace keeps the first entry of a name, and operator[] on an absent name inserts an empty
// rectangle; so presence and absence are checked with count, not through the rectangles.
TEST (DefaultSkin, EditorFixedRectanglesMatchTheLayout)
{
    auto xml = layoutXml();
    std::map<juce::String, juce::Rectangle<int>> bounds;
    for (auto* entry : xml->getChildIterator())
        bounds.emplace (entry->getStringAttribute ("name"),
                        juce::Rectangle<int> (entry->getIntAttribute ("x"), entry->getIntAttribute ("y"),
                                              entry->getIntAttribute ("w"), entry->getIntAttribute ("h")));

    EXPECT_EQ (bounds["thudDisplayPitchEnvComp"], juce::Rectangle<int> (13, 105, 745, 364));
    EXPECT_EQ (bounds["eqComponent"], juce::Rectangle<int> (31, 105, 740, 317));
    EXPECT_EQ (bounds["subDisplay"], juce::Rectangle<int> (960, 502, 32, 26));
    EXPECT_EQ (bounds["presetComboBox2018"], juce::Rectangle<int> (487, 11, 206, 24));
    EXPECT_EQ (bounds["settingsProcessingMonoButton"], juce::Rectangle<int> (107, 104, 12, 12));
    EXPECT_EQ (bounds.count ("confirmOverwriteComponent"), 1u);
    EXPECT_EQ (bounds["confirmOverwriteComponent"].getWidth(), 0);
    EXPECT_EQ (bounds.count ("activeFilter"), 0u);
    // Each of the four font entries must name a source that exists as a file in the skin folder.
    for (auto name : { "comboBoxFont", "popupMenuFont", "labelFont", "mainPresetFont" })
        EXPECT_TRUE (skinFolder.getChildFile (xml->getChildByAttribute ("name", name)->getStringAttribute ("source")).existsAsFile()) << name;
}

// Exact sizes of the pictures loaded by fixed name; the settings window repeats the size the
// bounds test places controls against.
TEST (DefaultSkin, FixedFilesHaveTheirSizes)
{
    struct Case
    {
        const char* file;
        int w, h;
    };
    const Case cases[] = { { "settingsWindow.png", 744, 376 }, { "saveAsBg.png", 320, 195 }, { "saveCurveBG.png", 320, 195 }, { "saveEQPresetBG.png", 320, 195 } };
    for (auto& c : cases)
        EXPECT_EQ (load (c.file).getBounds(), juce::Rectangle<int> (c.w, c.h)) << c.file;
}

// The envelope's range faders write their name and value on their cap, each in a box
// as long as the cap's half (the thumb radius) starting 45 and 0 pixels before the
// cap's centre: a cap too short clips them to a letter.
TEST (DefaultSkin, EnvelopeRangeCapsHoldTheirNameAndValue)
{
    // The look-and-feel and its font are built on the message thread inside the lambda; the
    // ASSERTs there leave only the lambda.
    thud::test::TestEnvironment::runOnMessageThread ([] {
        ThudLookAndFeel lf;
        const auto font = lf.getNumberFont (10.5f);
        const auto layout = layoutXml();
        ASSERT_NE (layout, nullptr);

        struct Case
        {
            const char* name;
            bool vertical;
            const char* label;
            const char* widestValue;
        };
        const Case cases[] = { { "maxTimeSlider", false, "LENGTH", "3000 ms" }, { "maxPitchSlider", true, "PITCH", "20.0 K" } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const auto* entry = layout->getChildByAttribute ("name", c.name);
            ASSERT_NE (entry, nullptr);
            const auto cap = load (entry->getStringAttribute ("source"));
            ASSERT_TRUE (cap.isValid());

            // The cap's half along the fader's travel: for example, a horizontal cap 100 wide
            // gives 50, which must cover "LENGTH" and "3000 ms" at 10.5 and be at least 45.
            const auto radius = (c.vertical ? cap.getHeight() : cap.getWidth()) / 2;
            EXPECT_GE ((float) radius, font.getStringWidthFloat (c.label));
            EXPECT_GE ((float) radius, font.getStringWidthFloat (c.widestValue));
            EXPECT_GE (radius, 45) << "the name starts inside the cap";
            // Across the travel, the cap must be at least one line of the font high.
            EXPECT_GE ((float) (c.vertical ? cap.getWidth() : cap.getHeight()), font.getHeight());
        }
    });
}

// Each picture must be its frame size times columns and rows, at single and double scale:
// skipUpdateButton is 144 by 36 and its twin 288 by 72. The test then checks text contrast in each
// frame and the dark well behind the change-log box.
TEST (DefaultSkin, NewsAndUpdatePicturesFitThePanelsThatShowThem)
{
    auto xml = layoutXml();
    ASSERT_NE (xml, nullptr);

    // Frame size, columns (mouse-over) and rows (normal, pressed) of each picture;
    // the popup lays out its background and buttons itself, so those entries carry no bounds.
    struct Case
    {
        const char* name;
        int frameW, frameH, columns, rows;
        bool placedBySkin;
    };
    const Case cases[] = {
        { "updatePopupBackground", UpdateComponent::designWidth, UpdateComponent::designHeight, 1, 1, false },
        { "skipUpdateButton", 72, 18, 2, 2, false },
        { "remindUpdateLaterButton", 102, 18, 2, 2, false },
        { "updateNowButton", 72, 18, 2, 2, false },
        { "newsFeedButton", 20, 18, 1, 2, true },
        { "newsFeedClearedButton", 20, 18, 1, 2, true },
        { "updateStillAvailableButton", 84, 18, 1, 2, true }
    };

    for (auto& c : cases)
    {
        auto* entry = xml->getChildByAttribute ("name", c.name);
        ASSERT_NE (entry, nullptr) << c.name;
        // Only the entries the skin places carry a w attribute; the popup's entries must not carry
        // one.
        EXPECT_EQ (entry->hasAttribute ("w"), c.placedBySkin) << c.name;

        for (int k = 1; k <= 2; ++k)
        {
            const auto source = entry->getStringAttribute ("source");
            const auto image = load (k == 1 ? source : twinOf (source));
            ASSERT_TRUE (image.isValid()) << source;
            EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (k * c.frameW * c.columns, k * c.frameH * c.rows)) << source << " x" << k;

            // Every frame's brightest ink stands out from its face by at least 4.5 : 1.
            if (c.rows == 1)
                continue;
            // Frames are laid out column by column (mouse-over) and row by row (normal, pressed),
            // each measured separately.
            for (int column = 0; column < c.columns; ++column)
                for (int row = 0; row < c.rows; ++row)
                {
                    // Scaling by k moves and sizes the frame to match the twin picture when k is
                    // 2.
                    const auto frame = juce::Rectangle<int> (column * c.frameW, row * c.frameH, c.frameW, c.frameH) * k;
                    auto luminance = [] (juce::Colour colour) {
                        // Converts each 8-bit channel to linear light, then weights red, green and
                        // blue 0.2126, 0.7152 and 0.0722 into one relative luminance.
                        auto linear = [] (juce::uint8 v) { const double x = v / 255.0; return x <= 0.04045 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4); };
                        return 0.2126 * linear (colour.getRed()) + 0.7152 * linear (colour.getGreen()) + 0.0722 * linear (colour.getBlue());
                    };
                    // The face colour is one pixel, 3 pixels (6 in the twin) in from the frame's
                    // left edge, at its vertical centre.
                    const auto face = luminance (image.getPixelAt (frame.getX() + 3 * k, frame.getCentreY()));
                    double ink = 0.0;
                    for (int y = frame.getY(); y < frame.getBottom(); ++y)
                        for (int x = frame.getX(); x < frame.getRight(); ++x)
                            ink = std::max (ink, luminance (image.getPixelAt (x, y)));
                    // For example, white ink (1.0) on a face of 0.1 gives 1.05 / 0.15 = 7.0 and
                    // passes; a face of 0.2 gives 1.05 / 0.25 = 4.2 and fails.
                    EXPECT_GE ((ink + 0.05) / (face + 0.05), 4.5) << source << " frame " << column << "," << row << " x" << k;
                }
        }
    }

    // Same name-to-rectangle map as the editor test, built here to pin the news buttons' place;
    // both news buttons share one spot.
    std::map<juce::String, juce::Rectangle<int>> bounds;
    for (auto* entry : xml->getChildIterator())
        bounds.emplace (entry->getStringAttribute ("name"),
                        juce::Rectangle<int> (entry->getIntAttribute ("x"), entry->getIntAttribute ("y"),
                                              entry->getIntAttribute ("w"), entry->getIntAttribute ("h")));
    EXPECT_EQ (bounds["newsFeedButton"], juce::Rectangle<int> (467, 35, 20, 18));
    EXPECT_EQ (bounds["newsFeedClearedButton"], juce::Rectangle<int> (467, 35, 20, 18));

    // The change-log box lies on a dark well, so its light text reads.
    const auto background = load ("updatePopupBackground.png");
    // Samples every third pixel over x 27 to 306 and y 128 to 223; ASSERT stops at the first
    // bright one, so a failing picture reports one point.
    for (int y = 128; y < 224; y += 3)
        for (int x = 27; x < 307; x += 3)
            ASSERT_LT (background.getPixelAt (x, y).getBrightness(), 0.12f) << x << "," << y;
}

// The about picture's large version is exactly twice its normal one; the other built-in pictures
// have one size each.
TEST (BuiltInPictures, HaveTheirSizes)
{
    struct Case
    {
        juce::Image image;
        int w, h;
    };
    const Case cases[] = {
        { BuiltInPictures::about (false), 674, 228 }, { BuiltInPictures::about (true), 1348, 456 }, { BuiltInPictures::browserFactoryTab(), 47, 34 }, { BuiltInPictures::browserUserTab(), 47, 34 }, { BuiltInPictures::browserRecentTab(), 47, 34 }, { BuiltInPictures::browserDlcTab(), 35, 34 }, { BuiltInPictures::saveButton(), 144, 36 }, { BuiltInPictures::cancelButton(), 144, 36 }, { BuiltInPictures::plusButton(), 22, 22 }, { BuiltInPictures::zoomerMinusButton(), 22, 22 }, { BuiltInPictures::zoomerPlusButton(), 22, 22 }, { BuiltInPictures::settingsToggle(), 12, 24 }, { BuiltInPictures::settingsClearCacheButton(), 80, 32 }
    };
    for (auto& c : cases)
        EXPECT_EQ (c.image.getBounds(), juce::Rectangle<int> (c.w, c.h));
}

// The strip behind the version line, y 106 to 120 from x 526 to 2 pixels short of the right edge,
// must stay below 0.15 brightness.
TEST (BuiltInPictures, AboutKeepsTheVersionLineClearAndDark)
{
    const auto about = BuiltInPictures::about (false);
    for (int y = 106; y < 121; ++y)
        for (int x = 526; x < about.getWidth() - 2; ++x)
            ASSERT_LT (about.getPixelAt (x, y).getBrightness(), 0.15f) << x << "," << y;
}
