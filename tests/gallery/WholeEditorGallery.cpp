// Renders the whole editor window with the Default skin at interface scale 1 and
// 2 into PNG files:
//   thud_whole_editor_gallery <Default skin folder> <output folder>

#include "GUI/editor/Thud2Editor.h"
#include "processor/Thud2AudioProcessor.h"
#include "support/TestEnvironment.h"
#include "gallery/GalleryOutput.h"

#include <iostream>

int main (int argc, char** argv)
{
    thud::test::TestEnvironment::redirectUserFolders();

    if (argc < 3)
    {
        std::cerr << "usage: thud_whole_editor_gallery <Default skin folder> <output folder>\n";
        return 2;
    }

    // Relative arguments are resolved against the working directory; absolute ones are kept as
    // given.
    const juce::File skin (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    output.createDirectory();

    // The GUI initialiser is declared before the inner block, so the processor and editors are
    // destroyed while it is still alive.
    juce::ScopedJuceInitialiser_GUI gui;
    bool ok = true;

    {
        Thud2AudioProcessor processor;
        const auto installed = processor.getGuiFolder().getChildFile ("Default");
        // Any installed Default skin is removed first, so the editor loads only the copy of the
        // given folder.
        installed.deleteRecursively();
        skin.copyDirectoryTo (installed);

        for (auto option : { 100, 200 })
        {
            // The scale option is stored before each editor is built, and every pass builds a
            // fresh editor.
            processor.getGlobalProperties().setValue ("defaultUIscaleOption", option);
            Thud2Editor editor (processor);
            std::cout << "editor at " << option << " %: " << editor.getWidth() << " x " << editor.getHeight() << "\n";

            const auto suffix = option == 100 ? juce::String ("@1x.png") : juce::String ("@2x.png");
            ok = GalleryOutput::writePng (editor, output.getChildFile ("thud2editor" + suffix)) && ok;

            // the render section and the equaliser panel
            if (auto* render = dynamic_cast<juce::Button*> (editor.findChild ("showRenderSectionButton")))
                render->setToggleState (true, juce::sendNotificationSync);
            // The eq button is handed straight to the editor's buttonClicked instead of being
            // clicked.
            if (auto* eq = dynamic_cast<juce::Button*> (editor.findChild ("eqEditButton")))
                editor.buttonClicked (eq);
            ok = GalleryOutput::writePng (editor, output.getChildFile ("thud2editor-eq-render" + suffix)) && ok;
        }

        // The option is removed so the gallery's scale does not stay in the global properties.
        processor.getGlobalProperties().removeValue ("defaultUIscaleOption");
    }

    std::cout << "gallery written to " << output.getFullPathName() << "\n";
    // The exit code is 0 when every PNG was written, 1 when any failed, and 2 for a usage error.
    return ok ? 0 : 1;
}
