#include "processor/Thud2AudioProcessor.h"

// The editor factory of the programs built without the interface: the tools,
// the fuzz targets and the engine and preset tests never open an editor.
// (Kept out of thud_core: the plug-in links Source/GUI's factory instead.)
juce::AudioProcessorEditor* createThud2Editor (Thud2AudioProcessor&)
{
    return nullptr;
}
