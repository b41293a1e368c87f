// Runs the browsers on a real display, inside a JUCE application (JUCE installs
// its X error handlers only for applications): keyboard focus and the arrow keys,
// a double click that closes the call-out box, a click outside that closes the
// categories browser, a click on the product's file dialog at 100 % and 200 %.
// Events go in through the window's peer, as the X events do.
//
//   run_under_xvfb.sh thud_gui_scenarios
#include "GUI/editor/AsyncFileChooser.h"
#include "GUI/editor/CategoriesBrowserComponent.h"
#include "GUI/editor/FileChooserLookAndFeel.h"
#include "GUI/editor/Thud2Editor.h"
#include "GUI/editor/ThudPresetBrowserComponent.h"
#include "GUI/editor/ThudPresetsComponentsLookAndFeel.h"
#include "GUI/editor/ThudSavePresetComp.h"
#include "window/ScenarioScript.h"
#include "window/WindowProgram.h"

#include <iostream>
#include <optional>

namespace
{
using thud::test::ScenarioScript;

juce::Image plain (int w, int h, juce::Colour c)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), c);
    return image;
}

void write (const juce::File& f)
{
    f.getParentDirectory().createDirectory();
    f.replaceWithText ("<Thud2/>");
}

/** Sends a left click (or two, as a double click) to a window at a place within it. */
void clickInPeer (juce::ComponentPeer& peer, juce::Point<float> pos, int clicks = 1)
{
    // A single timestamp moves forward 20 ms per event, so every press and release is later than
    // the one before. The two presses of a double click land 40 ms apart at the same point.
    auto time = juce::Time::currentTimeMillis();
    using Source = juce::MouseInputSource;

    // This button-less event first moves the mouse to pos, so the presses that follow start from
    // where they are aimed.
    peer.handleMouseEvent (Source::InputSourceType::mouse, pos, {}, Source::defaultPressure, Source::defaultOrientation, time);
    for (int i = 0; i < clicks; ++i)
    {
        // A left-button press, then the release on the next line. With clicks == 2 the loop sends
        // press, release, press, release.
        peer.handleMouseEvent (Source::InputSourceType::mouse, pos, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                               Source::defaultPressure, Source::defaultOrientation, time += 20);
        peer.handleMouseEvent (Source::InputSourceType::mouse, pos, {}, Source::defaultPressure, Source::defaultOrientation, time += 20);
    }
}

/** Sends a left click (or two, as a double click) at a point of a component through its peer. */
void click (juce::Component& target, juce::Point<int> local, int clicks = 1)
{
    // Precondition: target sits in a window that is on the desktop. The peer is the one of that
    // top-level window, and the jassert only checks this in debug builds.
    auto* peer = target.getPeer();
    jassert (peer != nullptr);
    // handleMouseEvent takes positions relative to the peer's own component, so the point is
    // converted there. For example, a button at (100, 50) in the window clicked at local (20, 10)
    // gets (120, 60).
    clickInPeer (*peer, peer->getComponent().getLocalPoint (&target, local).toFloat(), clicks);
}

/** Clicks the middle of a component where it is seen on the screen, at the place within its
    window that the X server reports for that point, whatever scale the window has. */
void clickWhereSeen (juce::Component& target)
{
    auto* peer = target.getPeer();
    jassert (peer != nullptr);
    // The centre is taken in screen coordinates and turned into peer coordinates by the peer
    // itself. The position handed over is then the one the peer computes for a real pointer at
    // that spot on the screen.
    clickInPeer (*peer, peer->globalToLocal (target.getScreenBounds().getCentre().toFloat()));
}

// Depth-first search, in child order, for the first Button whose text equals text. parent itself
// is not tested, and the result is nullptr when nothing matches.
juce::Button* findButton (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;

        if (auto* found = findButton (*child, text))
            return found;
    }

    return nullptr;
}

bool pressKey (juce::Component& anyInWindow, int keyCode)
{
    auto* peer = anyInWindow.getPeer();
    // The peer passes the key to whatever holds keyboard focus in its window, so any component of
    // that window will do. The result is false when there is no peer or no component took the key.
    return peer != nullptr && peer->handleKeyPress (juce::KeyPress (keyCode));
}

//==============================================================================
class Scenarios
{
public:
    // Builds the window and the preset files, then registers every step with the script in the
    // order browser, categories, editor, scaled dialog. Nothing is clicked until run is called.
    Scenarios()
    {
        window.setUsingNativeTitleBar (true);
        content.setSize (900, 700);
        // content is not owned by the window, and resizing to fit makes the window's content area
        // 900 by 700.
        window.setContentNonOwned (&content, true);
        window.setTopLeftPosition (20, 20);
        window.setVisible (true);
        window.toFront (true);

        // Five presets: three in Factory/Analog, one in Factory/Deep and one in User/Mine. The
        // lists see two factory categories and one user category.
        for (auto path : { "Factory/Analog/A1.preset", "Factory/Analog/A2.preset", "Factory/Analog/A3.preset",
                           "Factory/Deep/D1.preset", "User/Mine/U1.preset" })
            write (root.getChildFile (path));

        // The lists take only files matching *.preset, and their factory folder is root's Factory
        // folder.
        lists = new ThudPresetsBrowserContentsLists ("*.preset");
        lists->setFactoryFolder (root.getChildFile ("Factory"));

        browserScenario();
        categoriesScenario();
        editorScenario();
        scaledDialogScenario();
    }

    // Teardown goes from the users to what they use. Window contents are cleared before the editor
    // they point at is deleted, and the editor goes before the processor it was built on. The
    // temporary folder goes last.
    ~Scenarios()
    {
        // A call-out box still open belongs to the modal manager: close it, do not delete it.
        if (box != nullptr)
        {
            // lf is a member that dies with this object while the box may be deleted later, so the
            // box stops referring to it first.
            box->setLookAndFeel (nullptr);
            box->exitModalState (0);
        }
        panel.reset();
        chooser.reset();
        window.clearContentComponent();
        editorWindow.clearContentComponent();
        editor.reset();
        processor.reset();
        // Drops this object's hold on the lists after the browsers that used them are gone.
        lists = nullptr;
        base.deleteRecursively();
    }

    void run (std::function<void (int)> done) { script.run (std::move (done)); }

private:
    // A fresh, not yet existing folder under the temp directory, so files left by an earlier run
    // cannot mix in. Deleting it in the destructor removes every fixture file.
    juce::File base = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("gui", {}, false);
    juce::File root = base.getChildFile ("presets");
    ThudPresetsComponentsLookAndFeel lf;
    juce::Component content;
    juce::DocumentWindow window { "Thud 2 browsers", juce::Colours::black, juce::DocumentWindow::closeButton };
    ThudPresetsBrowserContentsLists::Ptr lists;
    ScenarioScript script;

    // SafePointers turn null when their component is deleted. The last browser step waits on
    // exactly that.
    juce::Component::SafePointer<juce::CallOutBox> box;
    juce::Component::SafePointer<ThudPresetBrowserComponent> browser;
    std::unique_ptr<ThudSavePresetComp> panel;

    std::unique_ptr<Thud2AudioProcessor> processor;
    std::unique_ptr<Thud2Editor> editor;
    juce::DocumentWindow editorWindow { "Thud 2", juce::Colours::black, juce::DocumentWindow::closeButton };
    // Two presets saved with different output gains, so the loaded one can be told apart by its
    // parameters.
    juce::File editorPresets[2];
    juce::File clickSample;

    FileChooserLookAndFeel chooserLookAndFeel;
    std::unique_ptr<AsyncFileChooser> chooser;
    // Stays empty until the chooser's callback runs, which tells "no answer yet" apart from any
    // answer.
    std::optional<juce::File> chosen;

    static bool fileChooserShowing()
    {
        // Looks at every top-level component on the desktop, so the dialog is found whichever
        // object owns it.
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (dynamic_cast<juce::FileChooserDialogBox*> (juce::Desktop::getInstance().getComponent (i)) != nullptr)
                return true;
        return false;
    }

    /** The whole editor: its preset button opens the presets browser, a click on an item
        loads that preset; the click chooser is open when the window closes. */
    void editorScenario()
    {
        script.then ("open the editor", [this] {
            processor = std::make_unique<Thud2AudioProcessor>();
            const auto skin = processor->getGuiFolder().getChildFile ("Default");
            // The default skin is copied in only when the processor's gui folder has no
            // layout.xml, so a skin already there is left alone.
            if (! skin.getChildFile ("layout.xml").existsAsFile())
                juce::File (THUD_DEFAULT_SKIN_DIR).copyDirectoryTo (skin);

            auto& manager = processor->getPresetManager();
            // Saves "Gui 0.preset" with an output gain of -2 and "Gui 1.preset" with -8 in the
            // factory folder's Gui Kit category.
            for (int n = 0; n < 2; ++n)
            {
                editorPresets[n] = manager.getFactoryFolder().getChildFile ("Gui Kit/Gui " + juce::String (n) + ".preset");
                editorPresets[n].getParentDirectory().createDirectory();
                processor->getProductParameters().outGain->setRealValueUndoable (n == 0 ? -2.0f : -8.0f, nullptr);
                manager.savePreset (editorPresets[n]);
            }
            // Gui 0 becomes the current preset, which the browser is then expected to select.
            manager.loadPreset (editorPresets[0]);

            // a click library with one sample, for the chooser to start in and pick from
            clickSample = processor->getClicksFolder().getChildFile ("Factory/Scenario/Scenario Kick.wav");
            clickSample.getParentDirectory().createDirectory();
            {
                // 4800 samples at 48000 Hz is 0.1 s. At 0.05 radians per sample the sine is about
                // 48000 × 0.05 / 2π ≈ 382 Hz, at half amplitude.
                juce::AudioBuffer<float> tone (1, 4800);
                for (int i = 0; i < tone.getNumSamples(); ++i)
                    tone.setSample (0, i, 0.5f * std::sin ((float) i * 0.05f));
                juce::WavAudioFormat format;
                // A mono, 16-bit WAV at 48000 Hz with no metadata.
                std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (clickSample.createOutputStream().release(), 48000.0, 1, 16, {}, 0));
                if (writer != nullptr)
                    writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
            }
            // The three click lists start with no recent files. A later step can then check that
            // the chooser's start folder comes from this run's pick.
            for (int i = 0; i < 3; ++i)
                processor->getClicksContentsLists (i).getRecentFiles().clear();

            editor = std::make_unique<Thud2Editor> (*processor);
            // the window's own dialog, as on a desktop without zenity or kdialog
            editor->getContentFiles().getFileChooser().setUsesDesktopDialog (false);
            editorWindow.setUsingNativeTitleBar (true);
            editorWindow.setContentNonOwned (editor.get(), true);
            editorWindow.setTopLeftPosition (10, 10);
            editorWindow.setVisible (true);
            editorWindow.toFront (true);
            return true;
        });

        // The clicks need a peer, so nothing is sent before the editor has one.
        script.then ("the editor is on screen", [this] { return editor->isShowing() && editor->getPeer() != nullptr; });

        script.then ("click the preset button", [this] {
            auto* button = editor->findChild ("presetComboBox2018");
            // An empty bounds would mean the layout never placed the button, and a click at its
            // centre would land elsewhere.
            script.check (button != nullptr && ! button->getBounds().isEmpty(), "the preset button is placed");
            click (*button, button->getLocalBounds().getCentre());
            return true;
        });

        script.then ("the presets browser opens below the button with the current preset selected", [this] {
            auto* browser = editor->getContentBrowser (Thud2Editor::ContentKind::presets);
            if (browser == nullptr)
                return false;
            // Only the first selected row is compared. Until it holds Gui 0, the step keeps
            // returning false and is tried again.
            if (browser->getItemsList().getSelectedFile (0) != editorPresets[0])
            {
                // The browser gives up on items still being scanned when its timer looks (a
                // loaded machine scans slowly): tell it the current file again, as the editor did.
                if (! browser->isTimerRunning() && ! browser->getContentLists().isStillLoading())
                    browser->setCurrentFile (editorPresets[0]);
                return false;
            }
            // Until its timer stops, the browser may select its current file again, over a pick.
            if (browser->isTimerRunning())
                return false;
            script.check (browser->isShowing(), "the browser is showing");
            // The browser's top edge is compared in screen coordinates with the bottom edge of the
            // preset button.
            script.check (browser->getScreenY() > editor->findChild ("presetComboBox2018")->getScreenBounds().getBottom(),
                          "the browser lies below its button");
            return true;
        });

        script.then ("click the other preset", [this] {
            auto* browser = editor->getContentBrowser (Thud2Editor::ContentKind::presets);
            auto& items = browser->getItemsList();
            // The row next to the selected one is clicked. With Gui 0 selected at row 0, row 1 is
            // clicked, and the next step expects it to be Gui 1.
            const auto row = items.getSelectedRow (0) == 0 ? 1 : 0;
            auto* rowComponent = items.getComponentForRowNumber (row);
            script.check (rowComponent != nullptr, "the other preset has a row");
            if (rowComponent != nullptr)
                click (*rowComponent, { 10, rowComponent->getHeight() / 2 });
            return true;
        });

        script.then ("the picked preset is loaded", [this] {
            if (processor->getPresetManager().getCurrentPresetFile() != editorPresets[1])
                return false;
            // The gain saved into Gui 1 was -8, so the value read back must lie within 0.01 of it.
            script.check (std::abs (processor->getProductParameters().outGain->getRealValue() + 8.0f) < 0.01f, "its parameters are applied");
            script.check (editor->getPresetName() == "Gui 1", "the editor names it");
            return true;
        });

        script.then ("close the browser", [this] {
            // The browser lives in a call-out box, and dismissing the box is what closes it.
            if (auto* browser = editor->getContentBrowser (Thud2Editor::ContentKind::presets))
                if (auto* box = browser->findParentComponentOfClass<juce::CallOutBox>())
                    box->dismiss();
            return true;
        });

        script.then ("the browser is gone", [this] { return editor->getContentBrowser (Thud2Editor::ContentKind::presets) == nullptr; });

        script.then ("click a load click button", [this] {
            auto* button = editor->findChild ("loadClickButton0");
            script.check (button != nullptr && button->isShowing(), "the load button is showing");
            if (button != nullptr)
                click (*button, button->getLocalBounds().getCentre());
            return true;
        });

        script.then ("the click chooser opens", [this] {
            // Both the chooser's own flag and a dialog actually on the desktop are needed before
            // the step moves on.
            return editor->getContentFiles().getFileChooser().isOpen() && fileChooserShowing();
        });

        script.then ("it is the product's dialog, readable, in the click library", [this] {
            auto& chooser = editor->getContentFiles().getFileChooser();
            auto* dialog = chooser.getDialogBox();
            auto* browser = chooser.getBrowser();
            if (dialog == nullptr || browser == nullptr || ! dialog->isShowing())
                return false;

            auto& lf = dialog->getLookAndFeel();
            script.check (dynamic_cast<FileChooserLookAndFeel*> (&lf) != nullptr, "the dialog draws with the product's look-and-feel");
            // The WCAG contrast ratio: sRGB channels are linearised, weighted into a relative
            // luminance, and the ratio is (lighter + 0.05) / (darker + 0.05). White on black gives
            // 1.05 / 0.05 = 21, and 7 is the threshold used here.
            const auto contrast = [] (juce::Colour a, juce::Colour b) {
                const auto luminance = [] (juce::Colour c) {
                    const auto channel = [] (float v) { return v <= 0.03928f ? v / 12.92f : std::pow ((v + 0.055f) / 1.055f, 2.4f); };
                    return 0.2126f * channel (c.getFloatRed()) + 0.7152f * channel (c.getFloatGreen()) + 0.0722f * channel (c.getFloatBlue());
                };
                const auto la = luminance (a), lb = luminance (b);
                return (juce::jmax (la, lb) + 0.05f) / (juce::jmin (la, lb) + 0.05f);
            };
            const auto background = dialog->getBackgroundColour();
            script.check (contrast (lf.findColour (juce::FileChooserDialogBox::titleTextColourId), background) >= 7.0f, "the title reads on the dialog");
            script.check (contrast (lf.findColour (juce::DirectoryContentsDisplayComponent::textColourId), lf.findColour (juce::ListBox::backgroundColourId)) >= 7.0f,
                          "the file names read on their list");
            script.check (dialog->getName() == "Loading a click file", "the dialog has its title");
            script.check (browser->getRoot() == processor->getClicksFolder(), "it starts in the click library");

            // The last Button among the browser's direct children is taken as the parent-folder
            // button.
            juce::Button* up = nullptr;
            for (auto* c : browser->getChildren())
                if (auto* b = dynamic_cast<juce::Button*> (c))
                    up = b;
            // The button must be showing, enabled, lie wholly inside the browser and be at least
            // 16 by 16 pixels, so a click can hit it.
            script.check (up != nullptr && up->isShowing() && up->isEnabled() && browser->getLocalBounds().contains (up->getBounds())
                              && up->getWidth() >= 16 && up->getHeight() >= 16,
                          "the parent-folder button is there to be clicked");
            if (up != nullptr)
                click (*up, up->getLocalBounds().getCentre());
            return true;
        });

        script.then ("the parent-folder button goes up", [this] {
            auto* browser = editor->getContentFiles().getFileChooser().getBrowser();
            return browser != nullptr && browser->getRoot() == processor->getClicksFolder().getParentDirectory();
        });

        script.then ("pick a sample with the keyboard", [this] {
            auto* browser = editor->getContentFiles().getFileChooser().getBrowser();
            // Points the browser at the sample's folder and name. The text editor child then takes
            // focus, so the return key goes to the name box.
            browser->setRoot (clickSample.getParentDirectory());
            browser->setFileName (clickSample.getFileName());
            for (auto* c : browser->getChildren())
                if (auto* nameBox = dynamic_cast<juce::TextEditor*> (c))
                    nameBox->grabKeyboardFocus();
            script.check (pressKey (*browser, juce::KeyPress::returnKey), "return in the name box opens the file");
            return true;
        });

        script.then ("the picked sample is in the slot and the dialog is gone", [this] {
            if (editor->getContentFiles().getFileChooser().isOpen() || fileChooserShowing())
                return false;
            // The slot holds a path string, so it is compared with the sample's full path name.
            script.check (processor->getClickFiles()[0] == clickSample.getFullPathName(), "the slot holds the picked file");
            return true;
        });

        script.then ("click the load click button again", [this] {
            auto* button = editor->findChild ("loadClickButton0");
            click (*button, button->getLocalBounds().getCentre());
            return true;
        });

        // The recent files were cleared when the editor opened, so the folder checked here can
        // only come from the pick made above.
        script.then ("the chooser starts in the folder of the last pick", [this] {
            auto* browser = editor->getContentFiles().getFileChooser().getBrowser();
            if (browser == nullptr || ! fileChooserShowing())
                return false;
            script.check (browser->getRoot() == clickSample.getParentDirectory(), "it starts where the last sample came from");
            return true;
        });

        script.then ("close the editor while the chooser is open", [this] {
            // The content is detached before the editor is deleted, so the window never holds a
            // deleted component. The window is hidden afterwards.
            editorWindow.clearContentComponent();
            editor.reset();
            editorWindow.setVisible (false);
            return true;
        });

        script.then ("the chooser went with the editor", [this] {
            // Only deleting the editor happened in between, so a dialog still on the desktop would
            // mean it outlived its editor.
            script.check (! fileChooserShowing(), "no file chooser is left on the screen");
            return true;
        });
    }

    /** The product's own file dialog (no desktop dialog installed), at 100 % and 200 %: a click
        where its Save button is seen saves. */
    void scaledDialogScenario()
    {
        for (const auto scale : { 1.0f, 2.0f })
        {
            // Gives " at 100 %" and " at 200 %" for the step names.
            const auto at = " at " + juce::String (juce::roundToInt (scale * 100.0f)) + " %";

            // scale is captured by value, so each iteration's steps keep their own scale.
            script.then ("open the product's save dialog" + at, [this, scale] {
                chosen.reset();
                chooser = std::make_unique<AsyncFileChooser> (&chooserLookAndFeel);
                chooser->setUsesDesktopDialog (false);
                chooser->setInterfaceScale (scale);
                // Save mode with base/hit.wav as the proposed file. The callback only records the
                // file it is given.
                chooser->launch ({ "Export the rendered hit", base.getChildFile ("hit.wav"), "*.wav",
                                   juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles },
                                 [this] (const juce::File& file) { chosen = file; });
                return true;
            });

            script.then ("click where its Save button is seen" + at, [this] {
                auto* dialog = chooser->getDialogBox();

                // Waits until the dialog is on screen with its own peer, because clickWhereSeen
                // needs one.
                if (dialog == nullptr || ! dialog->isShowing() || dialog->getPeer() == nullptr)
                    return false;

                auto* save = findButton (*dialog, "Save");
                script.check (save != nullptr && save->isShowing(), "the dialog has a Save button");

                if (save != nullptr)
                    clickWhereSeen (*save);
                return true;
            });

            script.then ("the dialog saved" + at, [this] {
                // Waits for the callback. The dialog answers asynchronously after the click.
                if (! chosen.has_value())
                    return false;

                script.check (*chosen == base.getChildFile ("hit.wav"), "the dialog answers with the file named in it");
                script.check (chooser->getDialogBox() == nullptr, "the dialog is closed");
                // The chooser is dropped here, so the next scale starts with a new one.
                chooser.reset();
                return true;
            });
        }
    }

    void categoriesScenario()
    {
        script.then ("open a save panel", [this] {
            // Adds a Bright folder under User beside Mine, so the categories browser has more than
            // one user folder.
            root.getChildFile ("User/Bright").createDirectory();
            // The panel saves into root's User folder with the .preset extension, and "User
            // Presets" is the category its button shows.
            panel = std::make_unique<ThudSavePresetComp> (root.getChildFile ("User"), ".preset", "User Presets", nullptr);
            panel->setName ("savePresetBackground");
            panel->setLookAndFeel (&lf);
            content.addAndMakeVisible (*panel);
            panel->setBounds (content.getLocalBounds());
            // A flat background image of 320 by 195, drawn without scaling.
            panel->setBackgroundImage (plain (320, 195, juce::Colour (0xff202427)), false);
            return true;
        });

        script.then ("click the category button", [this] {
            auto& button = panel->getCategoryButton();
            click (button, button.getLocalBounds().getCentre());
            return true;
        });

        // Both the box and the browser inside it must exist before the outside click is sent.
        script.then ("the categories browser opens", [this] { return panel->getCategoriesBox() != nullptr && panel->getCategoriesBrowser() != nullptr; });

        script.then ("click outside the categories browser", [this] {
            // A point five pixels from the content's lower-left corner, away from the category
            // button and the box opened from it.
            click (content, { 5, content.getHeight() - 5 });
            return true;
        });

        script.then ("the click outside closes the categories browser", [this] {
            return panel->getCategoriesBox() == nullptr && panel->getCategoriesBrowser() == nullptr;
        });

        script.then ("the category is kept", [this] {
            // Closing by a click outside must pick no category, so the button still shows the name
            // the panel was built with.
            script.check (panel->getCategoryButton().getButtonText() == "User Presets", "the category button still names the default category");
            // The look-and-feel is cleared before the panel is deleted, as in the destructor.
            panel->setLookAndFeel (nullptr);
            panel.reset();
            return true;
        });
    }

    void browserScenario()
    {
        // Clicks and key presses go through the window's peer, so the steps wait for it.
        script.then ("window is on screen", [this] { return window.isOnDesktop() && window.getPeer() != nullptr && window.isShowing(); });

        script.then ("open the browser in a call-out box", [this] {
            // The browser works on the shared lists and on root, under the name presetsBrowser.
            auto b = std::make_unique<ThudPresetBrowserComponent> (lists.get(), root, "presetsBrowser");
            b->getBackground().setImage (plain (395, 400, juce::Colour (0xff202427)), false, 1.0f);
            b->getBankBackground().setImage (plain (540, 400, juce::Colour (0xff202427)), false, 1.0f);
            b->setCurrentFile (root.getChildFile ("Factory/Analog/A1.preset"));
            // The raw pointer is taken before the move, since b is empty once the call-out box
            // owns the component.
            browser = b.get();
            // The box is placed against the rectangle at (400, 10), 40 by 20 pixels, in content's
            // coordinates.
            auto& callOut = juce::CallOutBox::launchAsynchronously (std::move (b), { 400, 10, 40, 20 }, &content);
            callOut.setLookAndFeel (&lf);
            // No arrow, so the box takes no room for one.
            callOut.setArrowSize (0.0f);
            box = &callOut;
            return true;
        });

        script.then ("the current item is selected", [this] {
            const auto current = root.getChildFile ("Factory/Analog/A1.preset");
            if (browser == nullptr)
                return false;
            if (browser->getItemsList().getSelectedFile (0) == current)
                return ! browser->isTimerRunning();   // else it may select its current file again
            // The browser gives up on items still being scanned when its timer looks: ask again.
            if (! browser->isTimerRunning() && ! lists->isStillLoading())
                browser->setCurrentFile (current);
            return false;
        });

        script.then ("the items list has keyboard focus", [this] {
            // hasKeyboardFocus(true) also counts focus held by the list's child components.
            return browser != nullptr && browser->getItemsList().hasKeyboardFocus (true);
        });

        script.then ("left arrow", [this] {
            script.check (pressKey (*browser, juce::KeyPress::leftKey), "left arrow is taken");
            // Moving to the categories leaves no item selected, which the right arrow step builds
            // on.
            script.check (browser->getItemsList().getNumSelectedRows() == 0, "left arrow clears the item selection");
            script.check (browser->getCategoriesList().hasKeyboardFocus (true), "left arrow moves focus to the categories");
            return true;
        });

        script.then ("right arrow", [this] {
            script.check (pressKey (*browser, juce::KeyPress::rightKey), "right arrow is taken");
            // From the categories, the right arrow selects row 0 and returns focus to the items.
            script.check (browser->getItemsList().getSelectedRow (0) == 0, "right arrow selects the first item");
            script.check (browser->getItemsList().hasKeyboardFocus (true), "right arrow moves focus to the items");
            return true;
        });

        script.then ("double click an item", [this] {
            auto& items = browser->getItemsList();
            auto* row = items.getComponentForRowNumber (1);
            script.check (row != nullptr, "the second item has a row");
            if (row != nullptr)
                click (*row, { 10, row->getHeight() / 2 }, 2);
            return true;
        });

        // Both SafePointers are null only after the box and the browser it owned have been
        // deleted.
        script.then ("the double click closes the call-out box", [this] { return box == nullptr && browser == nullptr; });
    }
};
}

int main (int argc, char* argv[])
{
    return thud::test::runScenarios<Scenarios> (argc, argv, "thud_gui_scenarios");
}
