/*
 * Tests the editor's handling of content files: the browsers for presets, subs, curves, equalisers
 * and click slots, and picking from them, stepping with the arrow buttons, saving, importing, the
 * modification marks and closing the window. Each test starts from a processor with the Default
 * skin and a small library written by SetUp, opens an editor through open(), and drives it inside
 * onMessageThread blocks. TestEnvironment::flushMessageThread runs between blocks wherever work
 * that is closed, loaded or saved later on the message thread must finish before the results are
 * checked. TearDown destroys the editor on the message thread before it deletes the folders and
 * then the processor.
 */
#include <gtest/gtest.h>

#include "GUI/editor/BrowseClickButton.h"
#include "GUI/editor/MainControls.h"
#include "GUI/editor/CategoriesBrowserComponent.h"
#include "GUI/editor/EditorTestSupport.h"
#include "GUI/editor/Thud2Editor.h"
#include "GUI/editor/ThudPresetsComponentsLookAndFeel.h"
#include "presets/PluginPresetManager.h"
#include "processor/Thud2AudioProcessor.h"
#include "support/HostileFiles.h"
#include "support/TestEnvironment.h"

using namespace thud::test;
using Kind = Thud2Editor::ContentKind;

namespace
{

// Builds a short mono 16-bit click: 2000 samples of a square wave that switches between +8000 and
// -8000 every halfPeriod samples, handed to HostileFiles::wav with its byte count, 2000 × 2 =
// 4000. Different half periods give files with different bytes.
juce::MemoryBlock clickWav (int halfPeriod)
{
    std::vector<juce::int16> samples (2000);
    // The sign follows the parity of i / halfPeriod. With halfPeriod 3, samples 0–2 are +8000, 3–5
    // are -8000, 6–8 are +8000, and so on.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (juce::int16) (((int) i / halfPeriod) % 2 == 0 ? 8000 : -8000);
    const auto bytes = samples.size() * sizeof (juce::int16);
    return HostileFiles::wav (44100, 1, 16, 1, (juce::uint32) bytes, samples.data(), bytes);
}

// Creates the parent folder first, since replaceWithData cannot write into a folder that does not
// exist. ASSERT_TRUE in a void helper returns only from the helper, so the calling test keeps
// running after a failed write but is still reported as failed.
void writeBytes (const juce::File& file, const juce::MemoryBlock& data)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
}

// Writes a sub file of eight partials with frequency ratios 1 to 8. Only the first partial has
// gain firstGain and the others are silent, so a loaded sub shows up in subHarmo[0]: 0.9 for sub
// (0).
void writeSubs (const juce::File& file, float firstGain)
{
    juce::XmlElement document ("subs");
    for (int k = 0; k < 8; ++k)
    {
        auto* partial = document.createNewChildElement ("partial");
        partial->setAttribute ("gain", k == 0 ? firstGain : 0.0f);
        partial->setAttribute ("freqratio", k + 1);
    }
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (document.writeTo (file));
}

// Writes an equaliser file of four unbypassed bands at 100, 200, 300 and 400 Hz with q 0.7. Only
// band 0's gain is firstGain and the others are 1, so eq (0) and eq (1) differ only in that first
// gain.
void writeEq (const juce::File& file, float firstGain)
{
    juce::XmlElement document ("eq");
    for (int band = 0; band < 4; ++band)
    {
        auto* filter = document.createNewChildElement ("filter");
        filter->setAttribute ("q", 0.7);
        filter->setAttribute ("f", 100.0 * (band + 1));
        filter->setAttribute ("g", band == 0 ? firstGain : 1.0f);
        filter->setAttribute ("bypass", 0);
    }
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (document.writeTo (file));
}

/** A processor with the Default skin installed and a small library of every kind. */
struct EditorFileHandlingTest : public ::testing::Test
{
    // Builds the library the tests pick from: two presets in the factory category "Test Kit",
    // three clicks in "Taps", two subs in "Round", two curves in "Drops" and two equalisers in
    // "Tilts". The paths come from the accessors below, which tests and TearDown also use.
    void SetUp() override
    {
        processor = makeProcessorWithDefaultSkin();

        auto& manager = processor->getPresetManager();
        presetA = manager.getFactoryFolder().getChildFile ("Test Kit/Preset A.preset");
        presetB = manager.getFactoryFolder().getChildFile ("Test Kit/Preset B.preset");
        presetA.getParentDirectory().createDirectory();
        // The preset manager saves the processor's current state, so both presets are written on
        // the message thread. A failed ASSERT inside the lambda ends only the lambda.
        onMessageThread ([&] { ASSERT_TRUE (manager.savePreset (presetA)); ASSERT_TRUE (manager.savePreset (presetB)); });

        // Half periods 3, 4 and 5 give each of the three clicks its own bytes.
        for (int n = 0; n < 3; ++n)
            writeBytes (click (n), clickWav (3 + n));
        writeSubs (sub (0), 0.9f);
        writeSubs (sub (1), 0.4f);
        writeCurve (curve (0), 0.2f);
        writeCurve (curve (1), 0.7f);
        writeEq (eq (0), 2.0f);
        writeEq (eq (1), 0.5f);
    }

    // The editor is destroyed first, on the message thread, and the flush lets any callbacks it
    // queued run while the files and the processor still exist. Only then are the library folders
    // and the "User" folders that saves and imports write into removed. The processor goes last
    // because the editor refers to it.
    void TearDown() override
    {
        onMessageThread ([this] { editor.reset(); });
        TestEnvironment::flushMessageThread();
        for (auto folder : { click (0).getParentDirectory(), sub (0).getParentDirectory(), curve (0).getParentDirectory(),
                             eq (0).getParentDirectory(), presetA.getParentDirectory(),
                             processor->getPresetManager().getFactoryFolder().getChildFile ("User"),
                             processor->getCurvesFolder().getChildFile ("User/User Curves"),
                             processor->getEqsFolder().getChildFile ("User/User EQ") })
            folder.deleteRecursively();
        processor.reset();
    }

    // All three clicks share the single factory category "Taps". The stepping test depends on
    // that: stepping past tap 2 has no other category to go to and wraps to tap 0.
    juce::File click (int n) const { return processor->getClicksFolder().getChildFile ("Factory/Taps/tap " + juce::String (n) + ".wav"); }
    juce::File sub (int n) const { return processor->getSubsFolder().getChildFile ("Factory/Round/round " + juce::String (n) + ".subs"); }
    juce::File curve (int n) const { return processor->getCurvesFolder().getChildFile ("Factory/Drops/drop " + juce::String (n) + ".curve"); }
    juce::File eq (int n) const { return processor->getEqsFolder().getChildFile ("Factory/Tilts/tilt " + juce::String (n) + ".eq"); }

    // openEditor stores the new editor in the fixture's editor member, which TearDown and the
    // tests later reset.
    Thud2Editor& open()
    {
        return openEditor (editor, *processor);
    }

    // Finds a component of the editor by name. The result is nullptr if the name is absent or the
    // component is not a T.
    template <typename T = juce::Component>
    T* child (const juce::String& name)
    {
        return dynamic_cast<T*> (editor->findChild (name));
    }

    // Dereferences the lookup without a check, so the named component has to exist and be a
    // juce::Button.
    juce::Button& button (const juce::String& name) { return *child<juce::Button> (name); }
    juce::String text (const juce::String& name) { return button (name).getButtonText(); }

    /** Opens a browser the way its button does (the click slots report to their owner). */
    void clickOpener (Kind kind, int slot)
    {
        // Click slots are BrowseClickButtons that report to the editor through their Owner
        // interface rather than through buttonClicked, so the call goes through that interface, as
        // a click on the slot would.
        if (kind == Kind::clicks)
        {
            auto& slotButton = *child<BrowseClickButton> ("clickComboBox" + juce::String (slot));
            static_cast<BrowseClickButton::Owner&> (*editor).clickSlotButtonClicked (slotButton, false);
            return;
        }
        // Indexed by (int) kind, which relies on presets, subs, curves and eqs being 0 to 3 in
        // that order, the same order openerName uses.
        const char* names[] { "presetComboBox2018", "subComboBox", "curvePresetCombobox", "eqPresetCombobox" };
        editor->buttonClicked (&button (names[(int) kind]));
    }

    // The processor outlives every editor a test opens. A test may reset editor itself and call
    // open() again, as the scale loop and the closing test do.
    std::unique_ptr<Thud2AudioProcessor> processor;
    std::unique_ptr<Thud2Editor> editor;
    juce::File presetA, presetB;
};

// Gives the component name of the button that opens a browser, the same names clickOpener uses.
const char* openerName (Kind kind, int slot)
{
    // toRawUTF8 points into this static string, which keeps the name alive after the function
    // returns. The next clicks call overwrites it, so each returned pointer has to be used before
    // that.
    static juce::String clickName;
    switch (kind)
    {
        case Kind::presets: return "presetComboBox2018";
        case Kind::subs: return "subComboBox";
        case Kind::curves: return "curvePresetCombobox";
        case Kind::eqs: return "eqPresetCombobox";
        case Kind::clicks: clickName = "clickComboBox" + juce::String (slot); return clickName.toRawUTF8();
    }
    // Reached only for a kind value outside the switch's cases.
    return "";
}
}

// Checks the two pure layout functions against hand-worked numbers: browserFitArea, the area a
// browser of a given size asks for next to its button, and placeBrowser, which keeps that area
// inside the window.
TEST_F (EditorFileHandlingTest, FitAreasFollowTheTable)
{
    const juce::Rectangle<int> b { 100, 200, 51, 20 };   // 51 / 2 drops its remainder: 25
    // Each case gives a kind, a browser size and the area expected for the button b.
    struct Case
    {
        Kind kind;
        int w, h;
        juce::Rectangle<int> fit;
    };
    // The presets browser is centred under the button and starts 13 pixels below its bottom: y =
    // 220 + 13 = 233, x = 100 + 25 - round (w / 2). Subs sit above the button with a 2-pixel gap:
    // 200 - 250 - 2. Curves and equalisers start 2 pixels above the button's bottom (218), and
    // clicks start 3 pixels above it (217).
    const Case cases[] {
        { Kind::presets, 395, 300, { 100 + 25 - 198, 233, 395, 300 } },   // 197.5 goes to 198 (even)
        { Kind::presets, 397, 300, { 100 + 25 - 198, 233, 397, 300 } },   // 198.5 goes to 198 (even)
        { Kind::presets, 394, 300, { 100 + 25 - 197, 233, 394, 300 } },
        { Kind::subs, 300, 250, { 94, 200 - 250 - 2, 300, 250 } },
        { Kind::curves, 300, 250, { 94, 218, 300, 250 } },
        { Kind::eqs, 300, 250, { 94, 218, 300, 250 } },
        { Kind::clicks, 300, 250, { 3, 217, 300, 250 } },
    };
    // On failure the kind's number and the width are printed, to tell apart the three preset cases
    // that differ only in width.
    for (const auto& c : cases)
        EXPECT_EQ (ContentBrowsers::browserFitArea (c.kind, b, c.w, c.h), c.fit) << (int) c.kind << " " << c.w;

    // Kept inside a window of 1080 x 640 (5 pixels from its edges).
    const juce::Rectangle<int> editor { 0, 0, 1080, 640 };
    struct Placed
    {
        juce::Rectangle<int> fit, button, placed;
    };
    // Each row is the fit area, the button, and the expected result inside the window reduced by 5
    // pixels. Row two: 749 + 330 = 1079 is past 1075, so x becomes 1075 - 330 = 745. Row three:
    // 494 + 250 = 744 is past 635, so the area is mirrored to end 2 pixels below the button's top:
    // 474 + 2 - 250 = 226. Row four: y -10 is above 5, so it is mirrored 2 pixels below the button
    // (262 + 2 = 264) and moved left to 1075 - 300 = 775. Row five: neither side fits, so y = 635
    // - 400 = 235.
    const Placed placed[] {
        { { 100, 100, 300, 200 }, { 110, 70, 100, 20 }, { 100, 100, 300, 200 } },    // fits: as it is
        { { 749, 87, 330, 250 }, { 846, 72, 126, 18 }, { 745, 87, 330, 250 } },      // past the right edge: moved left
        { { 51, 494, 300, 250 }, { 57, 474, 156, 22 }, { 51, 226, 300, 250 } },      // below does not fit: mirrored above
        { { 840, -10, 300, 250 }, { 846, 242, 126, 20 }, { 775, 264, 300, 250 } },   // above does not fit: below, then left
        { { 51, 420, 300, 400 }, { 57, 400, 156, 22 }, { 51, 235, 300, 400 } },      // fits on neither side: moved up
    };
    for (const auto& c : placed)
        EXPECT_EQ (ContentBrowsers::placeBrowser (c.fit, c.button, editor), c.placed) << c.fit.toString();
}

// Runs once at 100% and once at 200% interface scale. For each kind it opens the browser from its
// button and checks the lists it shows, its highlighted file, its host box and its place against
// the layout functions.
TEST_F (EditorFileHandlingTest, EachBrowserOpensFromItsButtonWithItsListsCurrentFileAndPlace)
{
    for (float scale : { 1.0f, 2.0f })
    {
        // The scale option is read when the editor opens, so it is set before open(). The value
        // stored is a percentage: 100 or 200.
        onMessageThread ([&] { processor->getGlobalProperties().setValue ("defaultUIscaleOption", juce::roundToInt (scale * 100)); });
        open();
        // A current file is chosen for every kind before any browser opens, so each browser has a
        // file it should highlight. Click slot 1 gets tap 2.
        onMessageThread ([&] {
            auto& manager = processor->getPresetManager();
            manager.loadPreset (presetB);
            editor->getContentFiles().setSubFile (sub (1).getFullPathName());
            button ("sourceButton1").setToggleState (true, juce::sendNotificationSync);   // the sub amplitude curve
            editor->getContentFiles().loadCurvePreset (curve (1));
            editor->getContentFiles().loadEqPreset (eq (0));
            editor->getContentFiles().setClickFile (1, click (2).getFullPathName());

            // One row per browser: its kind and slot, its component name, the processor's lists it
            // must share, the file it should show as current, and whether the Default skin places
            // it above its button.
            struct Row
            {
                Kind kind;
                int slot;
                const char* name;
                ThudPresetsBrowserContentsLists* lists;
                juce::File current;
                bool above;
            };
            const Row rows[] {
                { Kind::presets, 0, "presetsBrowser", &processor->getPresetsContentsLists(), presetB, false },
                { Kind::subs, 0, "subsBrowser", &processor->getSubsContentsLists(), sub (1), true },
                // the Default skin puts the curve and equaliser buttons near the window's bottom: above
                { Kind::curves, 0, "curvesBrowser", &processor->getCurvesContentsLists(), curve (1), true },
                { Kind::eqs, 0, "eqsBrowser", &processor->getEqsContentsLists(), eq (0), true },
                { Kind::clicks, 1, "clicksBrowser", &processor->getClicksContentsLists (1), click (2), false },
            };

            for (const auto& row : rows)
            {
                SCOPED_TRACE (juce::String (row.name) + " at " + juce::String (scale));
                // No browser exists for this kind until its button is pressed.
                EXPECT_EQ (editor->getContentBrowser (row.kind, row.slot), nullptr);
                clickOpener (row.kind, row.slot);

                auto* browser = editor->getContentBrowser (row.kind, row.slot);
                ASSERT_NE (browser, nullptr);
                EXPECT_EQ (browser->getName(), row.name);
                // The browser is compared by address with the processor's lists, so it must show
                // those same lists and not a copy.
                EXPECT_EQ (&browser->getContentLists(), row.lists);
                EXPECT_EQ (browser->getCurrentFile(), row.current);
                if (row.kind == Kind::presets)
                    EXPECT_FALSE (browser->getWantsKeyboardFocus());
                EXPECT_GT (browser->getWidth(), 100);   // skinned: the size of its background picture
                EXPECT_EQ (browser->getWidth(), browser->getBackground().getWidth());

                // The browser sits inside a CallOutBox whose parent is the editor itself and which
                // uses the plugin's look and feel.
                auto* box = browser->findParentComponentOfClass<juce::CallOutBox>();
                ASSERT_NE (box, nullptr);
                EXPECT_EQ (box->getParentComponent(), editor.get());
                EXPECT_NE (dynamic_cast<ThudPresetsComponentsLookAndFeel*> (&box->getLookAndFeel()), nullptr);

                // The browser lands on the table's area; near the window's edges it opens on the
                // other side of its button or moves back inside.
                const auto b = child (openerName (row.kind, row.slot))->getBounds();
                // The expected place is computed from the opener's current bounds and the
                // browser's real size. The browser's bounds are relative to its box, so the box's
                // position is added to get editor coordinates.
                const auto fit = ContentBrowsers::browserFitArea (row.kind, b, browser->getWidth(), browser->getHeight());
                const auto shown = browser->getBounds() + box->getPosition();
                EXPECT_EQ (shown, ContentBrowsers::placeBrowser (fit, b, editor->getLocalBounds()));
                EXPECT_TRUE (editor->getLocalBounds().reduced (5).contains (shown));
                // The tolerances match the fit table: a browser above may end up to 2 pixels below
                // the button's top, and one below may start up to 3 pixels above the button's
                // bottom.
                if (row.above)
                    EXPECT_LE (shown.getBottom(), b.getY() + 2);
                else
                    EXPECT_GE (shown.getY(), b.getBottom() - 3);
                if (row.kind == Kind::presets)
                    EXPECT_EQ (shown, fit);   // centred 13 pixels below the preset name

                // The box is closed and hidden here, but the browser is only seen as gone after
                // the flush below, which lets the closing finish on the message thread.
                box->exitModalState (0);
                box->setVisible (false);
            }
        });
        TestEnvironment::flushMessageThread();
        onMessageThread ([&] {
            for (auto kind : { Kind::presets, Kind::subs, Kind::curves, Kind::eqs })
                EXPECT_EQ (editor->getContentBrowser (kind), nullptr);   // the box closed, the browser went with it
            EXPECT_EQ (editor->getContentBrowser (Kind::clicks, 1), nullptr);
            // Each scale gets a fresh editor, since the scale is read when the window opens.
            editor.reset();
        });
    }
}

// Opens every browser and feeds each one a file through presetFileChosen, as if it were picked.
// Each kind must load through its own path and update its own label, and click slot 2 must change
// alone.
TEST_F (EditorFileHandlingTest, APickLoadsThroughItsKindsPath)
{
    open();
    onMessageThread ([&] {
        auto& manager = processor->getPresetManager();
        // Selects curve 0 (the sub pitch curve), so the curve pick lands on curve index 0 and
        // curve 1 stays without a file.
        button ("sourceButton0").setToggleState (true, juce::sendNotificationSync);   // the sub pitch curve

        for (auto kind : { Kind::presets, Kind::subs, Kind::curves, Kind::eqs })
            editor->openContentBrowser (kind);
        for (int slot = 0; slot < 3; ++slot)
            editor->openContentBrowser (Kind::clicks, slot);

        // The lookup goes through the browser the editor holds for that kind and slot, since that
        // is how presetFileChosen tells which kind a pick belongs to. A failed ASSERT_NE returns
        // only from this lambda.
        auto pick = [&] (Kind kind, int slot, const juce::File& file) {
            auto* browser = editor->getContentBrowser (kind, slot);
            ASSERT_NE (browser, nullptr);
            editor->getContentBrowsers().presetFileChosen (browser, file);
        };

        pick (Kind::presets, 0, presetA);
        EXPECT_EQ (manager.getCurrentPresetFile(), presetA);
        EXPECT_EQ (editor->getPresetName(), "Preset A");

        pick (Kind::subs, 0, sub (0));
        EXPECT_EQ (processor->getSubFilePath(), sub (0));
        EXPECT_EQ (editor->getSubName(), "round 0");
        // 0.9 is the first partial's gain written for sub (0) in SetUp.
        EXPECT_NEAR (processor->getProductParameters().subHarmo[0]->getRealValue(), 0.9f, 1.0e-4f);

        pick (Kind::curves, 0, curve (0));
        EXPECT_EQ (processor->getCurveFilePath (0), curve (0));
        EXPECT_EQ (processor->getCurveFilePath (1), juce::File());
        EXPECT_EQ (text ("curvePresetCombobox"), "drop 0");

        pick (Kind::eqs, 0, eq (1));
        EXPECT_EQ (processor->getEqFilePath(), eq (1));
        EXPECT_FALSE (processor->isEqModified());
        EXPECT_EQ (text ("eqPresetCombobox"), "tilt 1");

        // The other two click slots are recorded before the pick so the test can show that only
        // slot 2 changed.
        const auto before = processor->getClickFiles();
        pick (Kind::clicks, 2, click (1));
        EXPECT_EQ (processor->getClickFiles()[2], click (1).getFullPathName());
        EXPECT_EQ (processor->getClickFiles()[0], before[0]);
        EXPECT_EQ (processor->getClickFiles()[1], before[1]);
        EXPECT_EQ (text ("clickComboBox2"), "tap 1");
        // Changing a click changes the preset's sound, so the preset is marked and its name ends
        // in "*".
        EXPECT_TRUE (manager.isModified());
        EXPECT_TRUE (editor->getPresetName().endsWith ("*"));

        // A browser the editor no longer refers to loads nothing.
        ThudPresetBrowserComponent stray (&processor->getSubsContentsLists(), processor->getSubsFolder(), "subsBrowser");
        editor->getContentBrowsers().presetFileChosen (&stray, sub (1));
        EXPECT_EQ (processor->getSubFilePath(), sub (0));
    });
}

// Checks the arrow buttons of the click slots and the sub: they wrap within the library's order,
// step an empty or missing slot into the library, and keep the file when the library has no
// clicks.
TEST_F (EditorFileHandlingTest, ClickAndSubStepsWrapAsTheListsDecide)
{
    open();

    // A step lands at once, or as soon as the lists have scanned the folders it needs.
    const auto press = [&] (const char* name) {
        onMessageThread ([&] { editor->buttonClicked (&button (name)); });
        EXPECT_TRUE (TestEnvironment::waitUntil ([&] {
            bool scanning = false;
            onMessageThread ([&] {
                scanning = processor->getSubsContentsLists().isStillLoading();

                for (int slot = 0; slot < ProductParameters::numClickLayers; ++slot)
                    scanning = scanning || processor->getClicksContentsLists (slot).isStillLoading();
            });
            return ! scanning;
        }));
    };

    // Slot 0 starts on tap 2. Taps is the only category, so next wraps to tap 0, previous wraps
    // back to tap 2, and previous again gives tap 1.
    onMessageThread ([&] { editor->getContentFiles().setClickFile (0, click (2).getFullPathName()); });
    press ("nextClickButton0");
    EXPECT_EQ (processor->getClickFiles()[0], click (0).getFullPathName());   // one category: round to its first
    press ("previousClickButton0");
    EXPECT_EQ (processor->getClickFiles()[0], click (2).getFullPathName());
    press ("previousClickButton0");
    EXPECT_EQ (processor->getClickFiles()[0], click (1).getFullPathName());
    // The slot's label is the click's file name without its extension.
    onMessageThread ([&] { EXPECT_EQ (text ("clickComboBox0"), "tap 1"); });

    // an empty slot steps into the library
    onMessageThread ([&] { editor->getContentFiles().setClickFile (2, {}); });
    press ("nextClickButton2");
    EXPECT_EQ (processor->getClickFiles()[2], click (0).getFullPathName());

    // Same wrap for subs: with round 0 and round 1 in one category, next from round 1 gives round
    // 0.
    onMessageThread ([&] { editor->getContentFiles().setSubFile (sub (1).getFullPathName()); });
    press ("nextSubButton");
    EXPECT_EQ (processor->getSubFilePath(), sub (0));
    press ("previousSubButton");
    EXPECT_EQ (processor->getSubFilePath(), sub (1));
    onMessageThread ([&] {
        // The sub label is checked after a direct timerCallback, as in the other sub tests in this
        // file.
        editor->timerCallback();
        EXPECT_EQ (text ("subComboBox"), "round 1");
    });

    // A converted preset whose click is not on this machine: the slot reads "Missing: ..." and its
    // arrows step into the library from where the click's category is, or would be. (A missing
    // factory click is looked for in "User", where its embedded copy would have gone.)
    const auto userClicks = processor->getClicksFolder().getChildFile ("User");
    const auto userClick = [&] (const char* path) { return userClicks.getChildFile (path); };
    // Cleared first so the user library holds only the three clicks written below: categories
    // Alpha (a.wav) and Mine (m1.wav, m2.wav).
    userClicks.deleteRecursively();

    for (auto* path : { "Alpha/a.wav", "Mine/m1.wav", "Mine/m2.wav" })
        writeBytes (userClick (path), clickWav (4));

    // clicksFiles is the preset attribute for the click paths: three entries separated by ';',
    // here only the first one filled. button is the arrow to press, and expected is the file slot
    // 0 should hold afterwards.
    struct MissingCase
    {
        const char* clicksFiles;
        const char* button;
        juce::File expected;
    };

    const MissingCase missingCases[] {
        { "User/Mine\\gone.wav;;", "nextClickButton0", userClick ("Mine/m1.wav") },       // forward into its category
        { "User/Mine\\gone.wav;;", "previousClickButton0", userClick ("Alpha/a.wav") },   // backward: the category before
        { "Factory/Taps\\gone.wav;;", "nextClickButton0", userClick ("Alpha/a.wav") },    // "Taps" sorts last: round to the first
        { "Factory/Taps\\gone.wav;;", "previousClickButton0", userClick ("Mine/m2.wav") },
        { "../Elsewhere/gone.wav;;", "nextClickButton0", click (0) },   // of no library: from the start
    };

    for (const auto& c : missingCases)
    {
        SCOPED_TRACE (juce::String (c.clicksFiles) + " " + c.button);
        // Each case loads a new copy of this minimal preset, whose empty clickFile0 element
        // carries no copy of the click.
        const auto converted = TestEnvironment::getHome().getChildFile ("converted/Missing.preset");
        ASSERT_TRUE (converted.getParentDirectory().createDirectory());
        ASSERT_TRUE (converted.replaceWithText ("<thud2 clicksFiles=\"" + juce::String (c.clicksFiles) + "\"><clickFile0/></thud2>"));
        onMessageThread ([&] {
            // The lists are refreshed so they see the user clicks written above before the step.
            for (int slot = 0; slot < ProductParameters::numClickLayers; ++slot)
                processor->getClicksContentsLists (slot).refreshAll();
            processor->getPresetManager().loadPreset (converted);
            const auto missing = processor->getClickFiles()[0];
            // The loaded path is not on disk, so the slot's label starts with "Missing: ".
            EXPECT_TRUE (MainControls::clickLabel (missing).startsWith ("Missing: ")) << missing;
        });

        press (c.button);
        EXPECT_EQ (processor->getClickFiles()[0], c.expected.getFullPathName());
    }

    userClicks.deleteRecursively();

    // A library without any click: a step keeps the slot's file.
    processor->getClicksFolder().getChildFile ("Factory").deleteRecursively();
    const auto outside = TestEnvironment::getHome().getChildFile ("loose/solo.wav");
    writeBytes (outside, clickWav (5));
    onMessageThread ([&] {
        processor->getClicksContentsLists (1).refreshAll();
        editor->getContentFiles().setClickFile (1, outside.getFullPathName());
    });
    press ("nextClickButton1");
    EXPECT_EQ (processor->getClickFiles()[1], outside.getFullPathName());
}

// Checks the click slot's one-item menu and its "Remove click" choice. Removal clears the
// processor's and the synth's click for the slot, shows "-- No Click --" and marks the preset,
// while a dismissed menu changes nothing.
TEST_F (EditorFileHandlingTest, RemoveClickEmptiesTheSlot)
{
    open();
    onMessageThread ([&] {
        const auto menu = ContentFileHandler::makeClickSlotMenu();
        EXPECT_EQ (menu.getNumItems(), 1);
        juce::PopupMenu::MenuItemIterator items (menu);
        ASSERT_TRUE (items.next());
        EXPECT_EQ (items.getItem().itemID, 1);
        EXPECT_EQ (items.getItem().text, "Remove click");

        // saved with the click: its removal is a change from the file
        editor->getContentFiles().setClickFile (1, click (0).getFullPathName());
        // The preset is saved with slot 1 holding tap 0 and then set unmodified, so removing the
        // click is a change measured from that file.
        ASSERT_TRUE (processor->getPresetManager().savePreset (presetB));
        processor->getPresetManager().setModified (false);

        // A result of 0 is a dismissed menu: the click and the unmodified state stay as they were.
        editor->getContentFiles().clickSlotMenuItemChosen (1, 0);   // dismissed
        EXPECT_EQ (processor->getClickFiles()[1], click (0).getFullPathName());
        EXPECT_FALSE (processor->getPresetManager().isModified());

        editor->getContentFiles().clickSlotMenuItemChosen (1, 1);
        EXPECT_EQ (processor->getClickFiles()[1], juce::String());
        EXPECT_EQ (text ("clickComboBox1"), "-- No Click --");
        EXPECT_EQ (processor->getSynth().getClickFiles()[1], juce::String());
        EXPECT_TRUE (processor->getPresetManager().isModified());
    });
}

// Uses a launcher that records the request and keeps the answer callback instead of showing a
// dialog. The test checks the chooser's title, patterns, flags and start folder, and then answers
// it by hand.
TEST_F (EditorFileHandlingTest, LoadClickButtonAsksWithItsChooserAndRemembersTheFolder)
{
    const auto folder = TestEnvironment::getHome().getChildFile ("Samples/Kicks");
    const auto chosen = folder.getChildFile ("found.wav");
    writeBytes (chosen, clickWav (7));
    const auto recent = TestEnvironment::getHome().getChildFile ("Samples/Older");
    recent.createDirectory();

    AsyncFileChooser::Request asked;
    AsyncFileChooser::Answer answer;
    open();
    onMessageThread ([&] {
        // Every slot's recent list is emptied and only slot 0's gets a folder. The request from
        // slot 2's button must still start there.
        for (int i = 0; i < 3; ++i)
            processor->getClicksContentsLists (i).getRecentFiles().clear();
        processor->getClicksContentsLists (0).addRecentFile (recent);
        editor->getContentFiles().getFileChooser().setLauncher ([&] (const AsyncFileChooser::Request& r, AsyncFileChooser::Answer a) { asked = r; answer = std::move (a); });

        editor->buttonClicked (&button ("loadClickButton2"));
        EXPECT_TRUE (editor->getContentFiles().getFileChooser().isOpen());
        EXPECT_EQ (asked.title, "Loading a click file");
        EXPECT_EQ (asked.patterns, "*.wav;*.aif;*.wave;*.aiff");
        EXPECT_EQ (asked.initialFileOrDirectory, recent);
        EXPECT_EQ (asked.flags, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);

        // An empty file is a cancel: the chooser closes and slot 2 stays empty.
        answer ({});   // cancelled
        EXPECT_FALSE (editor->getContentFiles().getFileChooser().isOpen());
        EXPECT_EQ (processor->getClickFiles()[2], juce::String());

        editor->buttonClicked (&button ("loadClickButton2"));
        answer (chosen);
        EXPECT_EQ (processor->getClickFiles()[2], chosen.getFullPathName());
        EXPECT_EQ (text ("clickComboBox2"), "found");
        // After a pick, the folder of the chosen file becomes the first recent entry of all three
        // slots' lists.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (processor->getClicksContentsLists (i).getRecentFiles().getFile (0), folder) << i;

        // The same answer callback is called again after it was used; the second call changes
        // nothing.
        answer (click (0));   // answered already: nothing
        EXPECT_EQ (processor->getClickFiles()[2], chosen.getFullPathName());

        // a folder is no click
        editor->buttonClicked (&button ("loadClickButton0"));
        answer (folder);
        EXPECT_EQ (processor->getClickFiles()[0], juce::String());

        // without a recent folder that is still there, the click library
        for (int i = 0; i < 3; ++i)
            processor->getClicksContentsLists (i).getRecentFiles().clear();
        editor->buttonClicked (&button ("loadClickButton0"));
        EXPECT_EQ (asked.initialFileOrDirectory, processor->getClicksFolder());
        answer ({});
        processor->getClicksContentsLists (0).addRecentFile (TestEnvironment::getHome().getChildFile ("Samples/Deleted"));
        editor->buttonClicked (&button ("loadClickButton0"));
        EXPECT_EQ (asked.initialFileOrDirectory, processor->getClicksFolder());
        answer ({});
    });
}

// Saves preset, curve and equaliser files, once to good places and once below a plain file where
// nothing can be written. Only a save that wrote its file may change the current path, the label
// or the marks.
TEST_F (EditorFileHandlingTest, SavesReportOnlyWhatWasWritten)
{
    const auto blocker = TestEnvironment::getHome().getChildFile ("not-a-folder");
    // A file takes the name a folder would need, so any path below it cannot be created.
    blocker.replaceWithText ("x");
    const auto unwritable = blocker.getChildFile ("Category");   // below a file: nothing can be written there

    open();
    onMessageThread ([&] {
        auto& manager = processor->getPresetManager();
        manager.loadPreset (presetA);
        auto* gate = processor->getProductParameters().gate;
        // The gate is flipped away from whatever value it has, so the change is real in either
        // case and the preset is marked.
        gate->setValueNotifyingHost (gate->getValue() < 0.5f ? 1.0f : 0.0f);   // the processor marks the preset
        ASSERT_EQ (editor->getPresetName(), "Preset A*");

        // a preset save that fails keeps the marker and the current file
        auto* presetPanel = child<ThudSavePresetComp> ("savePresetBackground");
        presetPanel->setVisible (true);
        editor->getContentFiles().saveFileChosen (presetPanel, unwritable.getChildFile ("Mine.preset"));
        // The panel closes even when the save fails. The marker, the modified flag and the current
        // file show that nothing was saved.
        EXPECT_FALSE (presetPanel->isVisible());
        EXPECT_EQ (editor->getPresetName(), "Preset A*");
        EXPECT_TRUE (manager.isModified());
        EXPECT_EQ (manager.getCurrentPresetFile(), presetA);

        // a curve save writes the selected envelope and loads the file it wrote
        button ("sourceButton2").setToggleState (true, juce::sendNotificationSync);   // click 0's amplitude curve
        auto* curvePanel = child<ThudSavePresetComp> ("saveCurveBackground");
        // Sets click 0's amplitude envelope to three points. The saved file must hold these three
        // as its children.
        processor->getEnvelopeParameters (*processor->getClickAmpEnvelope (0))->readNodes (juce::parseXML ("<env><point x='0' y='1' c='0'/><point x='0.3' y='0.25' c='0'/><point x='1' y='0' c='0'/></env>").get());
        const auto curveFile = processor->getCurvesFolder().getChildFile ("User/User Curves/Mine.curve");
        curvePanel->setVisible (true);
        editor->getContentFiles().saveFileChosen (curvePanel, curveFile);
        EXPECT_FALSE (curvePanel->isVisible());
        const auto written = juce::parseXML (curveFile);
        ASSERT_NE (written, nullptr);
        EXPECT_EQ (written->getTagName(), "env");
        EXPECT_EQ (written->getNumChildElements(), 3);
        EXPECT_EQ (processor->getCurveFilePath (2), curveFile);
        // The written curve becomes curve 2's file, so the envelope matches its file and is not
        // marked.
        EXPECT_FALSE (processor->isCurveModified (2));
        EXPECT_EQ (text ("curvePresetCombobox"), "Mine");

        // a curve save that fails changes no label and no path
        editor->getContentFiles().saveFileChosen (curvePanel, unwritable.getChildFile ("Other.curve"));
        EXPECT_EQ (processor->getCurveFilePath (2), curveFile);
        EXPECT_EQ (text ("curvePresetCombobox"), "Mine");

        // the equaliser
        editor->getContentFiles().loadEqPreset (eq (0));
        // The gain change makes the equaliser differ from eq (0) before the save. After it the
        // saved file is current and unmarked.
        processor->getEq().getGainParameter (2)->setRealValueUndoable (1.5f, nullptr);
        auto* eqPanel = child<ThudSavePresetComp> ("saveEqBackground");
        const auto eqFile = processor->getEqsFolder().getChildFile ("User/User EQ/Mine.eq");
        editor->getContentFiles().saveFileChosen (eqPanel, eqFile);
        const auto eqWritten = juce::parseXML (eqFile);
        ASSERT_NE (eqWritten, nullptr);
        EXPECT_EQ (eqWritten->getTagName(), "eq");
        EXPECT_EQ (processor->getEqFilePath(), eqFile);
        EXPECT_FALSE (processor->isEqModified());
        EXPECT_EQ (text ("eqPresetCombobox"), "Mine");

        editor->getContentFiles().saveFileChosen (eqPanel, unwritable.getChildFile ("Other.eq"));
        EXPECT_EQ (processor->getEqFilePath(), eqFile);
        EXPECT_EQ (text ("eqPresetCombobox"), "Mine");
    });

    // Once the envelope has delivered its load, the curve is still the saved one, unmodified.
    TestEnvironment::waitUntil ([&] {
        bool settled = false;
        onMessageThread ([&] { settled = ! processor->isCurveModified (2); });
        return settled;
    },
                                500);
    TestEnvironment::flushMessageThread();
    onMessageThread ([&] {
        EXPECT_FALSE (processor->isCurveModified (2));
        EXPECT_EQ (text ("curvePresetCombobox"), "Mine");
    });
}

// SAVE on a factory preset opens the save panel, which proposes the same name in the user's
// category of that name, and leaves the factory file untouched. SAVE on the user's copy asks
// before replacing it, and a confirmed replace of a factory file writes nothing.
TEST_F (EditorFileHandlingTest, SaveOnALibraryPresetSavesIntoTheUsersLibraryAndTheQuestionNamesTheFile)
{
    auto& manager = processor->getPresetManager();
    const auto userCopy = manager.getUserFolder().getChildFile ("Test Kit/Preset A.preset");
    // The factory file's text is kept to prove later that no save changed it.
    const auto factoryBytes = presetA.loadFileAsString();

    open();
    onMessageThread ([&] {
        manager.loadPreset (presetA);
        auto* gate = processor->getProductParameters().gate;
        // Flips the gate, as above, so the loaded preset differs from its file.
        gate->setValueNotifyingHost (gate->getValue() < 0.5f ? 1.0f : 0.0f);

        // SAVE on a factory preset: the save panel, with its name, in the user's category of its name
        auto* panel = child<ThudSavePresetComp> ("savePresetBackground");
        editor->buttonClicked (&button ("savePresetButton2018"));
        EXPECT_TRUE (panel->isVisible());
        EXPECT_FALSE (child<ConfirmOverwriteComponent> ("saveConfirmOverwriteComponent")->isVisible());
        EXPECT_EQ (panel->getNameBox().getText(), "Preset A");
        EXPECT_EQ (panel->getCategoryFolder(), manager.getUserFolder().getChildFile ("Test Kit"));

        // Return in the name box saves. The flush lets the save finish before the files are
        // checked off the message thread.
        panel->getNameBox().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));   // Return saves
    });
    TestEnvironment::flushMessageThread();

    EXPECT_EQ (presetA.loadFileAsString(), factoryBytes);
    EXPECT_TRUE (userCopy.existsAsFile());

    onMessageThread ([&] {
        // The user's copy becomes the current preset and, being just saved, carries no "*".
        EXPECT_EQ (manager.getCurrentPresetFile(), userCopy);
        EXPECT_EQ (editor->getPresetName(), "Preset A");

        // SAVE on the user's copy asks first, naming what it would replace
        auto* overwrite = child<ConfirmOverwriteComponent> ("saveConfirmOverwriteComponent");
        editor->buttonClicked (&button ("savePresetButton2018"));
        EXPECT_TRUE (overwrite->isVisible());
        EXPECT_EQ (overwrite->getQuestion(), "Replace \"Preset A\" in User/Test Kit?");
        // keyPressed returns true for Escape. The question is seen closed only after the flush.
        EXPECT_TRUE (overwrite->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    });
    TestEnvironment::flushMessageThread();
    onMessageThread ([&] { EXPECT_FALSE (child<ConfirmOverwriteComponent> ("saveConfirmOverwriteComponent")->isVisible()); });

    // Asked about a factory file all the same (the file became current another way), it is not written.
    onMessageThread ([&] {
        // The pending target is set to the factory file directly, and the question is confirmed
        // with Return. The factory file's text must stay the same.
        editor->getContentFiles().setPendingSaveTarget (presetA);
        auto* overwrite = child<ConfirmOverwriteComponent> ("saveConfirmOverwriteComponent");
        overwrite->setVisible (true);
        overwrite->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    });
    TestEnvironment::flushMessageThread();
    EXPECT_EQ (presetA.loadFileAsString(), factoryBytes);

    manager.getUserFolder().getChildFile ("Test Kit").deleteRecursively();
}

// The marks follow whether the sound differs from its file and not whether anything was edited:
// undoing every change, or setting a value back, removes the mark, and after a save the saved
// sound is the reference.
TEST_F (EditorFileHandlingTest, MarksFollowWhetherTheSoundDiffersFromItsFile)
{
    open();
    onMessageThread ([&] {
        auto& manager = processor->getPresetManager();
        auto& undo = processor->getUndoManager();
        manager.loadPreset (presetA);
        ASSERT_EQ (editor->getPresetName(), "Preset A");

        // a change and its undo: marked, then not
        auto* gate = processor->getProductParameters().gate;
        // Each change is its own transaction, so each undo reverts exactly one change.
        undo.beginNewTransaction();
        gate->setRealValueUndoable (gate->getRealValue() < 0.5f ? 1.0f : 0.0f, &undo);
        EXPECT_EQ (editor->getPresetName(), "Preset A*");
        undo.undo();
        EXPECT_EQ (editor->getPresetName(), "Preset A");
        EXPECT_FALSE (manager.isModified());

        // two changes undone one by one: the mark goes with the last
        auto* boost = processor->getEq().getGainParameter (1);
        undo.beginNewTransaction();
        gate->setRealValueUndoable (gate->getRealValue() < 0.5f ? 1.0f : 0.0f, &undo);
        undo.beginNewTransaction();
        boost->setRealValueUndoable (boost->getRealValue() + 3.0f, &undo);
        // After one of the two changes is undone, the gate still differs from the file and the
        // mark stays. The second undo removes it.
        undo.undo();
        EXPECT_EQ (editor->getPresetName(), "Preset A*");
        undo.undo();
        EXPECT_EQ (editor->getPresetName(), "Preset A");

        // a click file changed and changed back
        const auto clickBefore = processor->getClickFile (0);
        // Setting the click back to its earlier path removes the mark with no undo involved.
        editor->getContentFiles().setClickFile (0, click (1).getFullPathName());
        EXPECT_EQ (editor->getPresetName(), "Preset A*");
        editor->getContentFiles().setClickFile (0, clickBefore);
        EXPECT_EQ (editor->getPresetName(), "Preset A");

        // the equaliser's mark against its file
        editor->getContentFiles().loadEqPreset (eq (0));
        undo.beginNewTransaction();
        processor->getEq().getGainParameter (2)->setRealValueUndoable (1.5f, &undo);
        EXPECT_TRUE (processor->isEqModified());
        EXPECT_EQ (text ("eqPresetCombobox"), "tilt 0*");
        undo.undo();
        EXPECT_FALSE (processor->isEqModified());
        EXPECT_EQ (text ("eqPresetCombobox"), "tilt 0");

        // the sub's mark against its file
        editor->getContentFiles().setSubFile (sub (0).getFullPathName());
        auto* harmonic = processor->getProductParameters().subHarmo[3];
        undo.beginNewTransaction();
        harmonic->setRealValueUndoable (harmonic->getRealValue() * 0.5f + 0.1f, &undo);
        EXPECT_TRUE (processor->isSubModified());
        undo.undo();
        EXPECT_FALSE (processor->isSubModified());
        // Sub tests refresh the label with a direct timerCallback before reading it.
        editor->timerCallback();
        EXPECT_EQ (text ("subComboBox"), "round 0");

        // after a save the saved sound is the file's
        const auto mine = manager.getUserFolder().getChildFile ("Test Kit/Mine.preset");
        mine.getParentDirectory().createDirectory();
        undo.beginNewTransaction();
        gate->setRealValueUndoable (gate->getRealValue() < 0.5f ? 1.0f : 0.0f, &undo);
        // Saved while the gate change is in place: the saved file holds the changed gate, so
        // undoing the change now marks the preset and redoing it clears the mark.
        editor->getContentFiles().saveFileChosen (child<ThudSavePresetComp> ("savePresetBackground"), mine);
        EXPECT_EQ (editor->getPresetName(), "Mine");
        undo.undo();
        EXPECT_EQ (editor->getPresetName(), "Mine*");
        undo.redo();
        EXPECT_EQ (editor->getPresetName(), "Mine");
    });
    processor->getPresetManager().getUserFolder().getChildFile ("Test Kit").deleteRecursively();
}

// Loading a sub file leaves the sub unmarked while the preset, whose sound it changes, is marked.
// A sub file that does not parse shows as "Sine".
TEST_F (EditorFileHandlingTest, ASubLoadShowsNoMarker)
{
    open();
    onMessageThread ([&] {
        // The preset starts unmarked, so the modified flag below can only come from the sub load.
        processor->getPresetManager().setModified (false);
        editor->getContentFiles().setSubFile (sub (0).getFullPathName());
        editor->timerCallback();
        EXPECT_EQ (text ("subComboBox"), "round 0");
        EXPECT_FALSE (processor->isSubModified());
        EXPECT_TRUE (processor->getPresetManager().isModified());

        // a sub file that does not parse: "Sine"
        const auto broken = sub (0).getSiblingFile ("broken.subs");
        // Written next to the library's subs, so TearDown removes it with the Round folder.
        broken.replaceWithText ("not xml <");
        editor->getContentFiles().setSubFile (broken.getFullPathName());
        editor->timerCallback();
        EXPECT_EQ (text ("subComboBox"), "Sine");
    });
}

// Imports external presets into the "User" folder under the factory library. Two files with one
// name are both kept, the second as "Kick (2)". The same bytes again reuse the earlier copy, and a
// file already in the library, or any file when the import folder is gone, loads where it is.
TEST_F (EditorFileHandlingTest, ImportKeepsEveryPresetOfOneName)
{
    auto& manager = processor->getPresetManager();
    const auto importFolder = manager.getFactoryFolder().getChildFile ("User");
    importFolder.createDirectory();
    const auto desktop = TestEnvironment::getHome().getChildFile ("Desktop");
    const auto first = desktop.getChildFile ("one/Kick.preset"), second = desktop.getChildFile ("two/Kick.preset");
    // The home starts with no Desktop, which the first request below depends on.
    desktop.deleteRecursively();

    AsyncFileChooser::Request asked;
    AsyncFileChooser::Answer answer;
    open();
    onMessageThread ([&] {
        editor->getContentFiles().getFileChooser().setLauncher ([&] (const AsyncFileChooser::Request& r, AsyncFileChooser::Answer a) { asked = r; answer = std::move (a); });

        // A fresh home has no Desktop: the dialog starts in the home folder and proposes no name
        // (a missing folder handed on would be offered as the name of the file to open).
        editor->getMenus().mainMenuItemChosen (EditorMenus::loadPresetItem);
        EXPECT_EQ (asked.initialFileOrDirectory, juce::File::getSpecialLocation (juce::File::userHomeDirectory));
        EXPECT_TRUE (asked.initialFileOrDirectory.isDirectory());
        answer ({});
    });

    first.getParentDirectory().createDirectory();
    second.getParentDirectory().createDirectory();

    onMessageThread ([&] {
        // The two presets differ only in output gain, -3 and -9, so the gain after each import
        // shows which one loaded.
        auto& gain = *processor->getProductParameters().outGain;
        gain.setRealValueUndoable (-3.0f, nullptr);
        ASSERT_TRUE (manager.savePreset (first));
        gain.setRealValueUndoable (-9.0f, nullptr);
        ASSERT_TRUE (manager.savePreset (second));

        editor->getMenus().mainMenuItemChosen (EditorMenus::loadPresetItem);
        EXPECT_EQ (asked.patterns, "*.preset");
        EXPECT_EQ (asked.title, "Load Preset");
        // Once the Desktop folder exists, the chooser starts there.
        EXPECT_EQ (asked.initialFileOrDirectory, desktop);

        answer (first);
        const auto imported = importFolder.getChildFile ("Kick.preset");
        EXPECT_EQ (manager.getCurrentPresetFile(), imported);
        EXPECT_NEAR (gain.getRealValue(), -3.0f, 1.0e-3f);

        // the next one starts where the last came from
        editor->getMenus().mainMenuItemChosen (EditorMenus::loadPresetItem);
        EXPECT_EQ (asked.initialFileOrDirectory, first.getParentDirectory());
        answer (second);
        // The name is taken by the first import, so the second gets the suffix " (2)" and the
        // first stays as it was.
        const auto importedSecond = importFolder.getChildFile ("Kick (2).preset");
        EXPECT_EQ (manager.getCurrentPresetFile(), importedSecond);
        EXPECT_NEAR (gain.getRealValue(), -9.0f, 1.0e-3f);
        EXPECT_TRUE (imported.hasIdenticalContentTo (first));   // the earlier import is still there
        EXPECT_TRUE (importedSecond.hasIdenticalContentTo (second));

        // the same bytes again: the earlier copy is used, nothing new is written
        editor->getContentFiles().importPresetFile (first);
        EXPECT_EQ (manager.getCurrentPresetFile(), imported);
        EXPECT_FALSE (importFolder.getChildFile ("Kick (3).preset").exists());

        // inside the Factory library: in place
        editor->getContentFiles().importPresetFile (presetB);
        EXPECT_EQ (manager.getCurrentPresetFile(), presetB);
        EXPECT_EQ (importFolder.findChildFiles (juce::File::findFiles, false).size(), 2);

        // without the import folder: the file loads where it is
        importFolder.deleteRecursively();
        editor->getContentFiles().importPresetFile (second);
        EXPECT_EQ (manager.getCurrentPresetFile(), second);
        EXPECT_FALSE (importFolder.exists());
    });
}

// Opens every browser, the save panel's categories box and a click file chooser, then destroys the
// editor. After a flush every one of those components must be gone, the chooser's late answer must
// load nothing, and a new editor must open on the same processor.
TEST_F (EditorFileHandlingTest, ClosingWithEverythingOpenLeavesNothingBehind)
{
    AsyncFileChooser::Answer answer;
    // SafePointers become null when their components are deleted, which is how the test sees that
    // each was destroyed.
    juce::Array<juce::Component::SafePointer<juce::Component>> opened;
    juce::Component::SafePointer<juce::CallOutBox> categoriesBox;

    open();
    onMessageThread ([&] {
        for (auto kind : { Kind::presets, Kind::subs, Kind::curves, Kind::eqs })
            editor->openContentBrowser (kind);
        for (int slot = 0; slot < 3; ++slot)
            editor->openContentBrowser (Kind::clicks, slot);
        for (auto kind : { Kind::presets, Kind::subs, Kind::curves, Kind::eqs, Kind::clicks })
            for (int slot = 0; slot < (kind == Kind::clicks ? 3 : 1); ++slot)
                opened.add (editor->getContentBrowser (kind, slot));

        auto* panel = child<ThudSavePresetComp> ("savePresetBackground");
        panel->setVisible (true);
        panel->buttonClicked (&panel->getCategoryButton());
        categoriesBox = panel->getCategoriesBox();
        ASSERT_NE (categoriesBox.getComponent(), nullptr);

        editor->getContentFiles().getFileChooser().setLauncher ([&] (const AsyncFileChooser::Request&, AsyncFileChooser::Answer a) { answer = std::move (a); });
        editor->buttonClicked (&button ("loadClickButton1"));
        // A stored answer callback shows that the chooser was launched and is still waiting.
        ASSERT_NE (answer, nullptr);

        for (auto& browser : opened)
            ASSERT_NE (browser.getComponent(), nullptr);

        // The editor is destroyed with everything open; the flush below lets the deferred closings
        // finish.
        editor.reset();
    });

    TestEnvironment::flushMessageThread();
    onMessageThread ([&] {
        for (auto& browser : opened)
            EXPECT_EQ (browser.getComponent(), nullptr);
        EXPECT_EQ (categoriesBox.getComponent(), nullptr);

        // the chooser's late answer reaches no one
        answer (click (0));
        EXPECT_EQ (processor->getClickFiles()[1], juce::String());
    });

    // a new window opens cleanly on the same processor
    open();
    onMessageThread ([&] { editor->openContentBrowser (Kind::presets); EXPECT_NE (editor->getContentBrowser (Kind::presets), nullptr); });
}

// Loads a preset edited the way the comment below describes. The slots show the missing click as
// "Missing: Gone" with the path in its tooltip, and the values the load sets mark neither the sub
// nor the preset until an edit after the load.
TEST_F (EditorFileHandlingTest, APresetLoadShowsAMissingClickAsMissingAndMarksNothingItSets)
{
    auto& manager = processor->getPresetManager();
    const auto converted = presetA.getSiblingFile ("Converted.preset");
    open();
    // Saved from the window's current state; its XML is then edited directly on disk.
    onMessageThread ([&] { ASSERT_TRUE (manager.savePreset (converted)); });

    // As the converter writes a preset whose click it could not find: the path it had in the
    // library and no copy of the file; its sub and equaliser values differ from the window's.
    auto document = juce::parseXML (converted);
    ASSERT_NE (document, nullptr);
    // Slot 0 has a factory path that does not exist, slot 1 is tap 1, and slot 2 is empty.
    document->setAttribute ("clicksFiles", "Factory/Bass/Gone.wav;Factory/Taps/tap 1.wav;");
    // Every clickFile element is removed and only an empty clickFile0 is added, so the file has no
    // copy of any click.
    for (int i = 0; i < 3; ++i)
        document->deleteAllChildElementsWithTagName ("clickFile" + juce::String (i));
    document->createNewChildElement ("clickFile0");
    // The parameters are attributes of the root (or, in older files, of a child of their own).
    auto* values = document->getChildByName ("pluginParameters");
    if (values == nullptr)
        values = document.get();
    // Values the window does not have, so the load has to set them.
    values->setAttribute ("subHarmo1", 0.77);
    values->setAttribute ("filter1Gain", 6.0);
    ASSERT_TRUE (document->writeTo (converted));

    onMessageThread ([&] {
        manager.loadPreset (converted);
        editor->timerCallback();

        EXPECT_EQ (text ("clickComboBox0"), "Missing: Gone");
        // The missing slot's tooltip carries the path it was loaded with, while a slot whose click
        // exists has no tooltip.
        EXPECT_TRUE (button ("clickComboBox0").getTooltip().endsWith ("Gone.wav")) << button ("clickComboBox0").getTooltip();
        EXPECT_EQ (text ("clickComboBox1"), "tap 1");
        EXPECT_EQ (button ("clickComboBox1").getTooltip(), juce::String());
        EXPECT_EQ (text ("clickComboBox2"), "-- No Click --");

        EXPECT_NEAR (processor->getProductParameters().subHarmo[1]->getRealValue(), 0.77f, 1.0e-3f);
        EXPECT_EQ (text ("subComboBox"), "Sine");
        // The load set subHarmo[1] to 0.77, but neither the sub nor the preset is marked, because
        // those values are the file's.
        EXPECT_FALSE (processor->isSubModified());
        EXPECT_FALSE (manager.isModified());

        // an edit after the load is one
        processor->getProductParameters().subHarmo[2]->setRealValueUndoable (0.5f, nullptr);
        editor->timerCallback();
        EXPECT_EQ (text ("subComboBox"), "Sine*");
        EXPECT_TRUE (processor->isSubModified());
    });
    converted.deleteFile();
}
