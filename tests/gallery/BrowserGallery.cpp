// Renders the content browsers and the save panels over the Default skin, at
// interface scale 1 and 2, into PNG files:
//
//   thud_browser_gallery <output folder> <Default skin folder>
//
// The libraries shown are written into a temporary data folder first, so the
// lists hold real scanned files.
#include "GUI/editor/CategoriesBrowserComponent.h"
#include "GUI/editor/EditorLayout.h"
#include "GUI/editor/SkinLayout.h"
#include "GUI/editor/ThudPresetBrowserComponent.h"
#include "GUI/editor/ThudPresetsComponentsLookAndFeel.h"
#include "GUI/editor/ThudSavePresetComp.h"
#include "files/DataFolders.h"
#include "ProductIdentity.h"
#include "support/TestEnvironment.h"

#include <cstdlib>
#include <iostream>
#include <thread>

using thud::test::onMessageThread;

namespace
{
// Creates any missing parent folders, then writes a placeholder character so the file exists for
// the lists to find.
void touch (const juce::File& f)
{
    f.getParentDirectory().createDirectory();
    f.replaceWithText ("x");
}

/** A library of one content kind: Factory, User and DLC categories with a few files each. */
void writeLibrary (const juce::File& root, const juce::String& extension,
                   const juce::StringArray& factoryCategories, const juce::StringArray& names)
{
    // Pairs where (i + c) % 3 is 2 are skipped, so categories hold different subsets. With 12
    // names, category 0 misses names 2, 5, 8 and 11, and category 1 misses names 1, 4, 7 and 10.
    for (int c = 0; c < factoryCategories.size(); ++c)
        for (int i = 0; i < names.size(); ++i)
            if ((i + c) % 3 != 2)
                touch (root.getChildFile ("Factory").getChildFile (factoryCategories[c]).getChildFile (names[i] + extension));

    // Every content kind gets the same three files under "User/User Presets", plus a second user
    // category, "Sketches", with one file.
    for (auto n : { "Low Boom", "Tight Room", "Night Drive" })
        touch (root.getChildFile ("User/User Presets").getChildFile (juce::String (n) + extension));
    touch (root.getChildFile ("User/Sketches/Idea 01" + extension));

    // This makes two packs with the categories Heavy and Soft. Each file name starts with its
    // category, for example "DLC/Tape Pack/Heavy/Heavy Two.preset".
    for (auto pack : { "Concrete Pack", "Tape Pack" })
        for (auto cat : { "Heavy", "Soft" })
            for (auto n : { "One", "Two", "Three" })
                touch (root.getChildFile ("DLC").getChildFile (pack).getChildFile (cat).getChildFile (juce::String (cat) + " " + n + extension));
}

// One browser picture. file is the output name stem, name is the name the browser component is
// given, contentFolder lies under the data folder, and wildcard is passed to the contents lists.
struct BrowserShot
{
    juce::String file, name, contentFolder, wildcard;
    juce::String current;   // relative to the content root, or to the recent folder for "recent"
    // When true, current is resolved against the recent folder instead of the content root.
    bool recent;
};

// Runs on a worker thread and does every component call through onMessageThread. layout and lf are
// rebuilt for each scale by prepareSkin, which must run before any shot uses layoutFile() or lf.
class Gallery
{
public:
    Gallery (const juce::File& out, const juce::File& skin) : outFolder (out), skinFolder (skin) {}

    // Returns true only when every picture was written and every browser showed its current file
    // selected.
    bool run()
    {
        data = DataFolders::getCommonDataFolder (ProductIdentity::maker, ProductIdentity::name);
        // The skin given on the command line is copied into the data folder as GUI/Default, next
        // to the libraries written below.
        skinFolder.copyDirectoryTo (data.getChildFile ("GUI/Default"));

        const juce::StringArray presetNames { "Analog Thump", "Big Room", "Deep Floor", "Dusty 909", "Hard Kick", "Low End Theory",
                                              "Muted Drum", "Punch Card", "Round Body", "Short Click", "Sub Bloom", "Warm Tube" };
        writeLibrary (data.getChildFile ("presets"), ".preset", { "Analog", "Deep", "Distorted", "Electro", "Hip Hop", "Techno" }, presetNames);
        writeLibrary (data.getChildFile ("Clicks"), ".wav", { "Beaters", "Felt", "Noise", "Sticks", "Wood" },
                      { "Beater Hard", "Beater Soft", "Felt Tap", "Hi Tick", "Knock", "Metal Tap", "Pop", "Snap" });
        writeLibrary (data.getChildFile ("Subs"), ".subs", { "Classic", "Harmonic", "Pure" }, { "Octave Up", "Odd Partials", "Sine Plus", "Square Hint", "Warm Fifth" });
        writeLibrary (data.getChildFile ("Curves"), ".curve", { "Decays", "Pitch Drops", "Swells" }, { "Fast Drop", "Long Tail", "Plateau", "Short Snap", "Two Stage" });
        writeLibrary (data.getChildFile ("EQs"), ".eq", { "Clean Up", "Colour", "Mastering" }, { "Air Lift", "Low Cut", "Mid Scoop", "Presence", "Tight Low" });
        // These files go into the folder that browserShotOnce adds as a recent file. "Vinyl
        // Knock.wav" is the current file of the clicks-recent shot.
        for (auto n : { "Room Mic 1", "Room Mic 2", "Vinyl Knock" })
            touch (base().getChildFile ("Samples/Field Recordings").getChildFile (juce::String (n) + ".wav"));

        // Every current file exists in the libraries written above. For example, "Low End Theory"
        // is name 5 in category 1 (Deep), and it is kept because (5 + 1) % 3 is 0.
        const BrowserShot shots[] = {
            { "presets", "presetsBrowser", "presets", "*.preset", "Factory/Deep/Low End Theory.preset", false },
            { "presets-dlc", "presetsBrowser", "presets", "*.preset", "DLC/Tape Pack/Heavy/Heavy Two.preset", false },
            { "clicks-recent", "clicksBrowser", "Clicks", "*.wav;*.aif;*.wave;*.aiff", "Vinyl Knock.wav", true },
            { "clicks-dlc", "clicksBrowser", "Clicks", "*.wav;*.aif;*.wave;*.aiff", "DLC/Concrete Pack/Soft/Soft One.wav", false },
            { "subs", "subsBrowser", "Subs", "*.subs", "Factory/Harmonic/Sine Plus.subs", false },
            { "curves", "curvesBrowser", "Curves", "*.curve", "Factory/Pitch Drops/Plateau.curve", false },
            { "eqs", "eqsBrowser", "EQs", "*.eq", "User/User Presets/Tight Room.eq", false }
        };

        // ok is updated with the call placed before "&& ok", so a failed shot does not stop the
        // later ones from running.
        bool ok = true;

        for (auto scale : { 1.0f, 2.0f })
        {
            const auto suffix = scale == 1.0f ? juce::String ("@1x.png") : juce::String ("@2x.png");
            // Must come before the shots, because they read layout and lf.
            prepareSkin (scale);

            for (auto& shot : shots)
                ok = browserShot (shot, scale, outFolder.getChildFile (shot.file + suffix)) && ok;

            // Each save panel is shot in all three variants once per scale. The last integer
            // chooses the variant, as described at savePanelShot.
            ok = savePanelShot ("savePresetBackground", "presets/User", ".preset", "User Presets", "saveAsBg.png", "Night Drive", 0,
                                outFolder.getChildFile ("save-preset" + suffix))
                && ok;
            ok = savePanelShot ("saveCurveBackground", "Curves/User", "curve", "User Curves", "saveCurveBG.png", "Long Tail", 1,
                                outFolder.getChildFile ("save-curve-overwrite" + suffix))
                && ok;
            ok = savePanelShot ("saveEqBackground", "EQs/User", "eq", "User EQ", "saveEQPresetBG.png", "Air Lift", 2,
                                outFolder.getChildFile ("save-eq-categories" + suffix))
                && ok;

            // Both objects are released on the message thread, where prepareSkin created them,
            // before the next scale replaces them.
            onMessageThread ([&] { lf.reset(); layout.reset(); });
        }

        return ok;
    }

private:
    juce::File outFolder, skinFolder, data;
    // A component that is never shown. It exists only as the owner argument for each EditorLayout.
    juce::Component owner;
    std::unique_ptr<EditorLayout> layout;
    std::unique_ptr<ThudPresetsComponentsLookAndFeel> lf;

    // HOME is read on every call, so the value follows the temporary home that main sets before
    // the gallery starts.
    static juce::File base() { return juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {})); }

    // Valid only after prepareSkin has created layout.
    juce::File layoutFile() const { return juce::File (layout->getLayoutFilePath()); }

    // The fonts come from the applied layout, so they are set on the look-and-feel only after
    // apply has run.
    void prepareSkin (float scale)
    {
        onMessageThread ([&] {
            layout = std::make_unique<EditorLayout> (owner, ProductIdentity::maker, ProductIdentity::name);
            layout->apply ("Default", scale > 1.0f, scale, false);
            lf = std::make_unique<ThudPresetsComponentsLookAndFeel>();
            lf->scale = scale;
            lf->setComboBoxFont (layout->getComboBoxFont());
            lf->setPopupMenuFont (layout->getPopupMenuFont());
            lf->setLabelFont (layout->getLabelFont());
            lf->setMainPresetFont (layout->getMainPresetFont());
        });
    }

    // The old file is deleted first because FileOutputStream appends. An invalid image returns
    // false, although by then the stream has already opened the file.
    static bool write (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        return image.isValid() && out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
    }

    /** The browser selects its current file only when the items are scanned by the time its
        timer looks for it; on a busy machine the shot is taken again until it shows the file
        selected, within the generous bound (a number of tries would run out under load). */
    bool browserShot (const BrowserShot& shot, float scale, const juce::File& file)
    {
        // Each call to browserShotOnce builds new lists and a new browser, so a failed try leaves
        // nothing behind for the next one.
        return thud::test::TestEnvironment::waitUntil ([&] { return browserShotOnce (shot, scale, file); });
    }

    bool browserShotOnce (const BrowserShot& shot, float scale, const juce::File& file)
    {
        const auto root = data.getChildFile (shot.contentFolder);
        ThudPresetsBrowserContentsLists::Ptr lists;
        std::unique_ptr<ThudPresetBrowserComponent> browser;
        juce::Image image;

        onMessageThread ([&] {
            lists = new ThudPresetsBrowserContentsLists (shot.wildcard);
            lists->setFactoryFolder (root.getChildFile ("Factory"));
            const auto recentFolder = base().getChildFile ("Samples/Field Recordings");
            // The recent folder is added to the lists as a recent file. Shots with recent set
            // resolve their current file against it.
            lists->addRecentFile (recentFolder);

            // The browser receives a raw pointer to the lists. The reference-counted Ptr here
            // keeps them alive until after the browser is reset.
            browser = std::make_unique<ThudPresetBrowserComponent> (lists.get(), root, shot.name);
            browser->setLookAndFeel (lf.get());
            // The skin layout is applied after the look-and-feel is set, at the same scale and
            // hi-dpi flag as prepareSkin.
            applySkinLayout (*browser, layoutFile(), scale > 1.0f, scale, false);
            browser->setVisible (true);
            browser->setCurrentFile (shot.recent ? recentFolder.getChildFile (shot.current) : root.getChildFile (shot.current));
        });

        // Let the lists scan and the browser select the current file.
        thud::test::TestEnvironment::waitUntil ([&] {
            bool settled = false;
            // Both flags are read on the message thread, where the timer and the scan run. The
            // state counts as settled only when the timer has stopped and the scan has finished.
            onMessageThread ([&] { settled = ! browser->isTimerRunning() && ! lists->isStillLoading(); });
            return settled;
        });

        bool selected = false;
        onMessageThread ([&] {
            // Every shot shows its current file selected.
            selected = browser->getItemsList().getNumSelectedRows() == 1;
            image = browser->createComponentSnapshot (browser->getLocalBounds(), true, 1.0f);
            // The shared look-and-feel is detached before the browser is destroyed, because lf
            // outlives every browser made at this scale.
            browser->setLookAndFeel (nullptr);
            browser.reset();
            // The lists are dropped only after the browser that points to them is gone.
            lists = nullptr;
        });

        std::cout << file.getFileName() << " " << image.getWidth() << " x " << image.getHeight()
                  << (selected ? "" : "  (nothing selected)") << "\n";
        // The picture is written even when nothing is selected. A false result makes browserShot
        // try again, and the next try overwrites the file.
        return write (image, file) && selected;
    }

    /** extra: 0 the panel alone, 1 with the overwrite overlay, 2 with the categories browser open. */
    bool savePanelShot (const juce::String& name, const juce::String& userFolder, const juce::String& extension,
                        const juce::String& category, const juce::String& picture, const juce::String& text, int extra,
                        const juce::File& file)
    {
        juce::Image image;
        std::unique_ptr<ThudSavePresetComp> panel;

        onMessageThread ([&] {
            // layout.get() is passed as a raw pointer. layout stays alive until the end of the
            // current scale in run.
            panel = std::make_unique<ThudSavePresetComp> (data.getChildFile (userFolder), extension, category, layout.get());
            panel->setName (name);
            panel->setLookAndFeel (lf.get());
            // The hi-dpi flag and the scale come from the layout that prepareSkin applied, so they
            // match the browsers' settings.
            applySkinLayout (*panel, layoutFile(), layout->isHiDpi(), layout->getScale(), false);

            bool isDouble = false;
            // loadFixedSkinImage sets isDouble, and the value is passed on with the picture so the
            // panel can tell its resolution.
            const auto background = layout->loadFixedSkinImage ("Default", picture, layout->isHiDpi(), isDouble);
            // Variant 2 needs a larger panel to hold the categories browser. At scale 2 that panel
            // is 940 x 1120, and the others are 760 x 500.
            panel->setSize (juce::roundToInt ((extra == 2 ? 470 : 380) * lf->scale), juce::roundToInt ((extra == 2 ? 560 : 250) * lf->scale));
            panel->setBackgroundImage (background, isDouble);
            panel->getNameBox().setText (text, false);
            panel->setVisible (true);
            panel->resized();

            if (extra == 1)
            {
                panel->getOverwriteOverlay().setVisible (true);
                panel->getOverwriteOverlay().toFront (false);
            }
            else if (extra == 2)
            {
                // Acts as a press of the category button, which opens the categories browser that
                // is waited on below.
                panel->buttonClicked (&panel->getCategoryButton());
            }
        });

        if (extra == 2)
        {
            // Waits while the categories browser exists and its folder list is still scanning. A
            // missing browser counts as done.
            thud::test::TestEnvironment::waitUntil ([&] {
                bool scanned = false;
                onMessageThread ([&] {
                    auto* browser = panel->getCategoriesBrowser();
                    scanned = browser == nullptr || ! browser->getFolderList().isStillLoading();
                });
                return scanned;
            });
            onMessageThread ([&] {
                if (auto* browser = panel->getCategoriesBrowser())
                {
                    // The list content is refreshed from the scanned folder before the row whose
                    // file is "User Presets" is selected.
                    browser->getList().updateContent();
                    for (int i = 0; i < browser->getFolderList().getNumFiles(); ++i)
                        if (browser->getFolderList().getFile (i).getFileName() == "User Presets")
                            browser->getList().selectRow (i);
                }
            });
        }

        onMessageThread ([&] {
            image = panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f);
            panel->setLookAndFeel (nullptr);
            panel.reset();
        });
        // Three empty round trips through the message thread let messages queued while the panel
        // was destroyed be handled before the next shot.
        for (int i = 0; i < 3; ++i)
            onMessageThread ([] {});

        std::cout << file.getFileName() << " " << image.getWidth() << " x " << image.getHeight() << "\n";
        return write (image, file);
    }
};
}

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: thud_browser_gallery <output folder> <Default skin folder>\n";
        return 2;
    }

    // Both arguments are resolved against the current directory, so relative paths work.
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto skin = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);

    // Every file the gallery writes goes to a temporary home of its own.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("thud-gallery", {}, false);
    home.createDirectory();
    // HOME and the XDG folders are pointed into the temporary home before JUCE starts. Folders
    // derived from them then fall inside it.
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    // Exits with 1 if the output folder cannot be created or the skin folder has no layout.xml.
    if (! out.createDirectory() || ! skin.getChildFile ("layout.xml").existsAsFile())
        return 1;

    juce::ScopedJuceInitialiser_GUI juceInit;
    auto* mm = juce::MessageManager::getInstance();
    bool ok = false;

    // The gallery blocks on onMessageThread, which needs this thread's dispatch loop to run. That
    // is why the gallery works on a separate thread.
    std::thread worker ([&] {
        {
            // The gallery is kept in its own scope, so its destructor runs on the worker before
            // the loop is asked to stop.
            Gallery gallery (out, skin);
            ok = gallery.run();
        }
        // The stop request is posted through callAsync, so it runs after the messages the gallery
        // queued earlier.
        juce::MessageManager::callAsync ([mm] { mm->stopDispatchLoop(); });
    });

    // Blocks until stopDispatchLoop runs. The join then finds the worker finished.
    mm->runDispatchLoop();
    worker.join();
    // The temporary home and every library inside it are removed only after the worker has
    // finished.
    home.deleteRecursively();

    std::cout << "Wrote the browser gallery into " << out.getFullPathName() << "\n";
    // Exits with 0 only when every picture was written and every browser showed its selection.
    return ok ? 0 : 1;
}
