#include "processor/Thud2AudioProcessor.h"
#include "GUI/editor/Thud2Editor.h"

juce::AudioProcessorEditor* createThud2Editor (Thud2AudioProcessor& processor)
{
    return new Thud2Editor (processor);
}
