// A picture of the editor window, taken from the screen by a test that runs the plug-in
// or the Standalone app in a process of its own, against the built Default skin's picture
// of the window as it opens, in the state a new instance starts in (the factory default
// preset). The comparison is the window test's own (ExpectedEditorWindow).
//
//   thud_window_check <window.png>                   every control drawn as the skin composes it
//                                                    (a knob at the frame its value selects)
//   thud_window_check <window.png> --without <name>  a window that left <name> out (a test tree's
//                                                    build run with THUD_TEST_HIDDEN_CONTROL=<name>):
//                                                    the comparison must report <name>, and
//                                                    nothing else
// Exit status 0 when so, 1 when not (the controls found unlike are printed), 2 when the
// picture cannot be read or is no editor window.

#include "GUI/editor/EditorTestSupport.h"
#include "GUI/editor/ExpectedEditorWindow.h"
#include "ProductIdentity.h"
#include "files/DataFolders.h"
#include "files/LibraryInstaller.h"

#include <iostream>

namespace
{
int check (const juce::File& file, const juce::String& without)
{
    const auto window = juce::ImageFileFormat::loadFrom (file);
    const int resolution = window.getWidth() / DefaultSkin::editorWidth;
    if (! window.isValid() || (resolution != 1 && resolution != 2)
        || window.getBounds() != juce::Rectangle<int> (DefaultSkin::editorWidth, DefaultSkin::editorHeight) * resolution)
    {
        std::cout << "FAIL: " << file.getFullPathName() << " is no picture of the editor window at 100 or 200 %\n";
        return 2;
    }

    // A new instance as the plug-in's entry point makes it: the library the bundles carry
    // installed, then the default preset loaded.
    LibraryInstaller::install (juce::File (THUD_FACTORY_DIR),
                               DataFolders::getCommonDataFolder (ProductIdentity::maker, ProductIdentity::name),
                               ProductIdentity::versionString);
    auto processor = thud::test::makeProcessorWithDefaultSkin();
    processor->loadDefaultPreset();
    processor->getWorker().waitUntilIdle (thud::test::TestEnvironment::generousTimeoutMs);
    auto editor = std::make_unique<Thud2Editor> (*processor);
    const ExpectedEditorWindow expected (*editor, *processor, ExpectedEditorWindow::View::asItOpens, resolution);
    const auto unlike = expected.unlike (window);
    std::cout << expected.getCompared().size() << " controls compared with the skin's picture of the window at "
              << resolution * 100 << " %\n";

    int status = 0;
    if (without.isEmpty())
    {
        const auto all = thud::test::WindowComparison (expected.getReference(), expected.getBackground()).measure (window, expected.getCompared());
        const auto largest = std::max_element (all.begin(), all.end(), [] (const auto& a, const auto& b) { return a.share() < b.share(); });
        const auto moved = std::max_element (all.begin(), all.end(), [] (const auto& a, const auto& b) {
            return std::make_pair (a.changing > 0, a.valueShare()) < std::make_pair (b.changing > 0, b.valueShare());
        });
        if (largest != all.end())
            std::cout << "the most unlike: " << largest->describe() << "\n"
                      << "the most unlike of those that show a value: " << moved->describe() << "\n";
        std::cout << (unlike.empty() ? juce::String ("all alike") : "FAIL: unlike the skin:\n" + thud::test::WindowComparison::describe (unlike))
                  << "\n";
        status = unlike.empty() ? 0 : 1;
    }
    else
    {
        if (std::none_of (expected.getCompared().begin(), expected.getCompared().end(), [&] (const auto& r) { return r.name == without; }))
        {
            std::cout << "FAIL: " << without << " is not compared\n";
            return 2;
        }
        const bool seen = unlike.size() == 1 && unlike.front().name == without;
        std::cout << (seen ? "" : "FAIL: not seen alone: ") << "the window without " << without << ": "
                  << (unlike.empty() ? juce::String ("all alike") : thud::test::WindowComparison::describe (unlike)) << "\n";
        status = seen ? 0 : 1;
    }

    editor.reset();
    processor.reset();
    return status;
}
}

int main (int argc, char** argv)
{
    if (argc != 2 && ! (argc == 4 && juce::String (argv[2]) == "--without"))
    {
        std::cout << "usage: thud_window_check <window.png> [--without <control>]\n";
        return 2;
    }
    thud::test::TestEnvironment::redirectUserFolders();
    juce::ScopedJuceInitialiser_GUI juce;
    return check (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]), argc == 4 ? juce::String (argv[3]) : juce::String());
}
