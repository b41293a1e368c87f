#include "FactoryContent.h"
#include "processor/DataFolders.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <iostream>

// thud_factory_generator <folder>            writes the factory library into the folder
// thud_factory_generator --install <folder>  copies a written library into the plug-in's data folder
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::StringArray args (argv + 1, argc - 1);

    if (args.size() == 2 && args[0] == "--install")
    {
        const auto dataFolder = DataFolders::getCommonDataFolder ("Tavor Quillon", "Thud 2");
        const auto from = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);

        if (! FactoryContent::install (from, dataFolder))
        {
            std::cerr << "Could not install " << from.getFullPathName() << " into " << dataFolder.getFullPathName() << "\n";
            return 1;
        }

        std::cout << "Installed the factory content into " << dataFolder.getFullPathName() << "\n";
        return 0;
    }

    if (args.size() == 1 && ! args[0].startsWith ("-"))
    {
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);

        // The presets are written by a processor; its settings and data folder live in a
        // scratch folder, so that the library depends on nothing installed on this machine.
        const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("thud-factory-generator", {}, false);
        scratch.createDirectory();
        setenv ("XDG_DATA_HOME", scratch.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", scratch.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
        const auto written = FactoryContent::write (folder);
        scratch.deleteRecursively();

        if (! written)
        {
            std::cerr << "Could not write the factory content into " << folder.getFullPathName() << "\n";
            return 1;
        }

        return 0;
    }

    std::cerr << "usage: thud_factory_generator <output folder>\n"
                 "       thud_factory_generator --install <generated folder>\n";
    return 2;
}
