#include "processor/Thud2AudioProcessor.h"
#include "GUI/editor/Thud2Editor.h"

juce::AudioProcessorEditor* createThud2Editor (Thud2AudioProcessor& processor)
{
    auto* editor = new Thud2Editor (processor);

#ifdef THUD_WINDOW_TEST_HOOKS
    // Built this way for the tests only: the window tests take the window from the screen
    // with one control left out (named by THUD_TEST_HIDDEN_CONTROL) and see the comparison
    // with the skin miss it. Taken out of the window, so that no view switch shows it again.
    if (const auto hidden = juce::SystemStats::getEnvironmentVariable ("THUD_TEST_HIDDEN_CONTROL", {}); hidden.isNotEmpty())
        if (auto* control = editor->findChild (hidden); control != nullptr && control->getParentComponent() != nullptr)
            control->getParentComponent()->removeChildComponent (control);
#endif

    return editor;
}
