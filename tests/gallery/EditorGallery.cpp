// Renders the editor's own panels and widgets with the Default skin at interface
// scale 1 and 2 into PNG files, composed at their places over the skin's
// background as the editor places them:
//   thud_editor_gallery <Default skin folder> <output folder>
#include "BuiltInPictures.h"
#include "GUI/editor/BrowseClickButton.h"
#include "GUI/editor/DefaultLookAndFeel.h"
#include "GUI/editor/EditorKnobFactory.h"
#include "GUI/editor/EditorLayout.h"
#include "GUI/editor/InfoComponent.h"
#include "GUI/editor/PanningSlider.h"
#include "GUI/editor/PitchParamsKnob.h"
#include "GUI/editor/SimplePanel.h"
#include "GUI/editor/SkinLayout.h"
#include "GUI/editor/ThudAboutComp.h"
#include "GUI/editor/ThudSettingsComponent.h"
#include "processor/Thud2AudioProcessor.h"
#include "ProductIdentity.h"

#include <cstdlib>
#include <iostream>

namespace
{
// A BrowseClickButton owner whose click callback does nothing, so the slot buttons can be built
// without an editor that reacts to them.
struct NoOwner : public BrowseClickButton::Owner
{
    void clickSlotButtonClicked (BrowseClickButton&, bool) override {}
};

// Maps a rectangle in design pixels to scale s. It floors the left and top edges and ceils the
// right and bottom ones, so the result covers every pixel the design rectangle touches. At s =
// 1.5, x = 3 and w = 5 give left 4 and right ceil (12) = 12, so the width is 8.
juce::Rectangle<int> scaled (float s, int x, int y, int w, int h)
{
    const auto l = (int) std::floor ((float) x * s), t = (int) std::floor ((float) y * s);
    return { l, t, (int) std::ceil ((float) (x + w) * s) - l, (int) std::ceil ((float) (y + h) * s) - t };
}

/** Stands in for the editor: paints the skin's background and holds the pieces by name. */
class EditorStandIn : public juce::Component
{
public:
    // Order matters here. The shared look-and-feel gets its scale and the layout's fonts before
    // any child is built. The children exist with their names before applySkinLayout runs, and the
    // settings and about pictures come last.
    EditorStandIn (Thud2AudioProcessor& p, const juce::File& skin, float s)
        : processor (p), scale (s), layout (*this, ProductIdentity::maker, ProductIdentity::name), settings (p)
    {
        setName ("Thud2Editor");
        setOpaque (true);
        // lookAndFeel is a SharedResourcePointer, so this sets the scale of the one instance that
        // every holder shares.
        lookAndFeel->scale = s;
        setLookAndFeel (lookAndFeel);

        // Any scale above 1 picks the "@2" layout file and asks loadSkinImage for
        // double-resolution pictures.
        const auto useDouble = s > 1.0f;
        layoutFile = skin.getChildFile (useDouble ? "layout@2.xml" : "layout.xml");
        layout.readColoursAndFonts (layoutFile);
        lookAndFeel->setComboBoxFont (layout.getComboBoxFont());
        lookAndFeel->setPopupMenuFont (layout.getPopupMenuFont());
        lookAndFeel->setLabelFont (layout.getLabelFont());
        lookAndFeel->setMainPresetFont (layout.getMainPresetFont());

        bool isDouble = false;
        // loadSkinImage reports through isDouble whether it returned a double-resolution picture,
        // and the size is halved for one. At s = 2, a double picture 2000 pixels wide gives 2000 *
        // 2 * 0.5 = 2000, and a single one 1000 pixels wide also gives 2000.
        background = loadSkinImage (skin.getChildFile ("background.png"), useDouble, isDouble);
        setSize (juce::roundToInt ((float) background.getWidth() * s * (isDouble ? 0.5f : 1.0f)),
                 juce::roundToInt ((float) background.getHeight() * s * (isDouble ? 0.5f : 1.0f)));

        // Added hidden; renderAll shows it only for its own snapshot.
        addChildComponent (about);
        about.setVersionText (processor.getVersionString() + "  (" + __DATE__ + ")");

        const auto& params = processor.getProductParameters();
        auto* undo = &processor.getUndoManager();
        const char* fileNames[] = { "Tight Beater", "Felt Mallet", "Rim Tick" };

        // One pass per click slot, 0 to 2, builds its pitch, length, start, tone and pan controls
        // and its browse button, each named with the slot index appended. release() hands each
        // control from the factory to its owning array.
        for (int i = 0; i < 3; ++i)
        {
            const auto n = juce::String (i);
            pitch.add (EditorKnobFactory::make<PitchParamsKnob> (*this, *params.pitchClick[i], "clickPitchKnob" + n, undo).release());
            knobs.add (EditorKnobFactory::make (*this, *params.lengthClick[i], "clickLengthKnob" + n, undo).release());
            knobs.add (EditorKnobFactory::make (*this, *params.startClick[i], "clickStartKnob" + n, undo).release());
            knobs.add (EditorKnobFactory::make (*this, *params.toneClick[i], "clickToneKnob" + n, undo).release());
            pans.add (EditorKnobFactory::make<PanningSlider> (*this, *params.panClick[i], "clickPanKnob" + n, undo).release());
            pans.getLast()->setInterval (0.001);

            // slots owns the button. noOwner is declared before slots, so it is destroyed after
            // the buttons that refer to it.
            auto* slot = slots.add (new BrowseClickButton (noOwner));
            slot->setName ("clickComboBox" + n);
            slot->setButtonText (fileNames[i]);
            addAndMakeVisible (slot);
        }

        // One overlay panel per slot, coloured by showDragOver.
        for (int i = 0; i < 3; ++i)
            addAndMakeVisible (overlays.add (new SimplePanel()));

        settings.setName ("settingsPanel2018");
        addChildComponent (settings);
        addChildComponent (info);
        info.setMessage ("You are running the latest version!");

        // What the editor's resized places itself, then the skin over it.
        for (int i = 0; i < 3; ++i)
        {
            // The top steps by the truncated scaled pitch of 134, so at s = 2 the tops are 184,
            // 452 and 720. scaled gives x 1588, width 544 and height 198.
            const auto top = (int) std::floor (92.0f * s) + i * (int) (134.0f * s);
            const auto r = scaled (s, 794, 92, 272, 99);
            overlays[i]->setBounds (r.getX(), top, r.getWidth(), r.getHeight());
        }

        // At s = 2 this is (58, 146, 1488, 752).
        settings.setBounds (scaled (s, 29, 73, 744, 376));
        about.setBounds (getLocalBounds());
        info.setBounds (getLocalBounds());

        applySkinLayout (*this, layoutFile, useDouble, s, false);

        // The settings picture goes through the same single-or-double lookup as the background.
        bool settingsDouble = false;
        const auto settingsPicture = loadSkinImage (skin.getChildFile ("settingsWindow.png"), useDouble, settingsDouble);
        settings.setImage (settingsPicture, settingsDouble, s);
        // Set again after setImage, so the panel ends at the scaled design position whatever
        // setImage does to its bounds.
        settings.setTopLeftPosition (scaled (s, 29, 73, 744, 376).getTopLeft());
        about.setImage (BuiltInPictures::about (useDouble), useDouble, s);
    }

    // Children are detached before the arrays delete the knobs. The look-and-feel reference is
    // dropped last, after every child is removed.
    ~EditorStandIn() override
    {
        removeAllChildren();
        pitch.clear();
        pans.clear();
        knobs.clear();
        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override
    {
        // Stretches whichever picture was loaded, single or double, over the bounds. Black fills
        // the editor when the background could not be loaded.
        if (background.isValid())
            g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
        else
            g.fillAll (juce::Colours::black);
    }

    // Tints each overlay at alpha 0.5 when its index equals highlighted and 0.25 otherwise. Any
    // value outside 0 to 2, like the -2 that renderAll passes, leaves all three at 0.25.
    void showDragOver (int highlighted)
    {
        const juce::Colour colours[] = { juce::Colour (0xffffff00), juce::Colour (0xff008000), juce::Colour (0xffff0000) };

        for (int i = 0; i < 3; ++i)
            overlays[i]->setColours (colours[i].withAlpha (i == highlighted ? 0.5f : 0.25f), juce::Colours::white);
    }

    Thud2AudioProcessor& processor;
    float scale;
    juce::SharedResourcePointer<DefaultLookAndFeel> lookAndFeel;
    EditorLayout layout;
    juce::File layoutFile;
    juce::Image background;
    NoOwner noOwner;
    ThudAboutComp about;
    juce::OwnedArray<PitchParamsKnob> pitch;
    juce::OwnedArray<PanningSlider> pans;
    // The length, start and tone knobs of the three slots, in that order per slot: nine entries.
    juce::OwnedArray<ParamSlider> knobs;
    juce::OwnedArray<BrowseClickButton> slots;
    juce::OwnedArray<SimplePanel> overlays;
    ThudSettingsComponent settings;
    InfoComponent info;
};

bool writePng (const juce::Image& image, const juce::File& file)
{
    // Deleted first because a JUCE FileOutputStream opened on an existing file writes after its
    // end. Returns false when the stream cannot open or the encoding fails.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

// Writes five sheets named with the scale's suffix. Each writePng call comes before "&& ok", so
// one failure does not skip the later files.
bool renderAll (EditorStandIn& editor, const juce::File& folder)
{
    const auto s = editor.scale;
    // Any scale other than exactly 1 gets "@2x".
    const auto suffix = s == 1.0f ? juce::String ("@1x.png") : juce::String ("@2x.png");
    bool ok = true;

    // Click slots during a file drag, the middle slot under the mouse.
    editor.showDragOver (1);
    // The region (780, 60, 300, 420) frames the overlay column. At s = 1 the overlays span x 794
    // to 1066 and y 92 to 92 + 268 + 99 = 459.
    ok = writePng (editor.createComponentSnapshot (scaled (s, 780, 60, 300, 420)), folder.getChildFile ("drop-overlays" + suffix)) && ok;
    editor.showDragOver (-2);
    // A default juce::Colour is fully transparent, which clears the overlays for the plain slots
    // sheet.
    for (auto* o : editor.overlays)
        o->setColours ({}, {});
    ok = writePng (editor.createComponentSnapshot (scaled (s, 780, 60, 300, 420)), folder.getChildFile ("click-slots" + suffix)) && ok;

    // Shown only for its snapshot, then hidden again so it does not cover the about and info
    // sheets.
    editor.settings.setVisible (true);
    ok = writePng (editor.createComponentSnapshot (editor.getLocalBounds()), folder.getChildFile ("settings" + suffix)) && ok;
    editor.settings.setVisible (false);

    editor.about.toFront (false);   // as the about-box openers do
    editor.about.setVisible (true);
    ok = writePng (editor.createComponentSnapshot (editor.getLocalBounds()), folder.getChildFile ("about" + suffix)) && ok;
    editor.about.setVisible (false);

    // Left visible, since the next scale destroys this editor.
    editor.info.setVisible (true);
    ok = writePng (editor.createComponentSnapshot (editor.getLocalBounds()), folder.getChildFile ("info" + suffix)) && ok;

    return ok;
}
}

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: thud_editor_gallery <Default skin folder> <output folder>\n";
        return 2;
    }

    // The processor reads and writes its settings and data folders: keep them away from the user's.
    char home[] = "/tmp/thud-editor-gallery-XXXXXX";
    // mkdtemp replaces the X characters in place and creates the folder. On failure the program
    // exits with 1 before JUCE starts.
    if (mkdtemp (home) == nullptr)
        return 1;
    for (auto name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR" })
        setenv (name, home, 1);

    // Stays 1 unless the skin check and the folder creation pass and every file is written.
    int result = 1;
    {
        // The inner block shuts JUCE's GUI down before the temporary home is deleted below.
        juce::ScopedJuceInitialiser_GUI juce;
        const auto cwd = juce::File::getCurrentWorkingDirectory();
        const auto skin = cwd.getChildFile (argv[1]);
        const auto folder = cwd.getChildFile (argv[2]);

        // Only layout.xml is checked. createDirectory also succeeds when the folder already
        // exists.
        if (skin.getChildFile ("layout.xml").existsAsFile() && folder.createDirectory())
        {
            Thud2AudioProcessor processor;
            // One scale at a time: every window shares the one default look-and-feel and its scale.
            // The settings panel's parameter tabs light their toggles on their first tick.
            bool ok = true;
            std::unique_ptr<EditorStandIn> editor;
            // A std::function, so the timer callback can call it again. Each call destroys the
            // previous editor first. Index 0 builds scale 1, index 1 builds scale 2, and index 2
            // ends the dispatch loop.
            std::function<void (int)> renderScale = [&] (int index) {
                editor.reset();

                if (index > 1)
                {
                    juce::MessageManager::getInstance()->stopDispatchLoop();
                    return;
                }

                editor = std::make_unique<EditorStandIn> (processor, skin, index == 0 ? 1.0f : 2.0f);
                editor->setVisible (true);

                // The 150 ms wait runs on the message loop, so the first tick happens before the
                // snapshots. index is captured by value because this callback outlives the call
                // that queued it.
                juce::Timer::callAfterDelay (150, [&, index] {
                    ok = renderAll (*editor, folder) && ok;
                    renderScale (index + 1);
                });
            };

            // Queued so the first render runs inside the dispatch loop started on the next line,
            // which blocks until stopDispatchLoop.
            juce::MessageManager::callAsync ([&] { renderScale (0); });
            juce::MessageManager::getInstance()->runDispatchLoop();

            std::cout << "Wrote the editor gallery into " << folder.getFullPathName() << "\n";
            result = ok ? 0 : 1;
        }
    }

    // Removes the temporary home along with whatever the processor wrote into it.
    juce::File (home).deleteRecursively();
    return result;
}
