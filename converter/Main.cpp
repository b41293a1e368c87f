#include "converter/PresetLoaderApplication.h"

// The shared code it links is built for the plug-in, Standalone app included, so
// START_JUCE_APPLICATION only defines the factory here and the entry point follows.
START_JUCE_APPLICATION (PresetLoaderApplication)
JUCE_MAIN_FUNCTION_DEFINITION
