#include "FactoryContactSheet.h"
#include "FactoryContent.h"
#include "FactoryLibraryCheck.h"
#include "files/DataFolders.h"
#include "ProductIdentity.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <iostream>

namespace
{
/** Installs the written library into the (scratch) data folder, plays every preset from
        there and checks the figures; writes the table and contact sheet when asked. */
bool checkLibrary (const juce::File& library, const juce::File& sheetFolder)
{
    const auto dataFolder = DataFolders::getCommonDataFolder (ProductIdentity::maker, ProductIdentity::name);
    std::vector<FactoryLibraryCheck::Entry> entries;

    if (! FactoryContent::install (library, dataFolder) || ! FactoryLibraryCheck::measure (entries))
    {
        std::cerr << "Could not play the factory presets\n";
        return false;
    }

    const auto table = FactoryLibraryCheck::describe (entries);
    std::cout << table;

    if (sheetFolder != juce::File())
    {
        if (! sheetFolder.createDirectory()
            || ! FactoryContactSheet::writeTable (table, sheetFolder.getChildFile ("figures.md"))
            || ! FactoryContactSheet::writeSheet (entries, sheetFolder.getChildFile ("contact-sheet.png")))
        {
            std::cerr << "Could not write the figures into " << sheetFolder.getFullPathName() << "\n";
            return false;
        }
    }

    const auto problems = FactoryLibraryCheck::findProblems (entries);

    for (const auto& problem : problems)
        std::cerr << "error: " << problem << "\n";

    return problems.isEmpty();
}
}

// thud_factory_generator <folder> [--sheet <docs folder>]
//        writes the factory library into the folder, plays and checks every preset
//        (exit status 1 when one is out of its ranges), and with --sheet writes the
//        table of figures and the contact sheet
// thud_factory_generator --install <folder>
//        copies a written library into the plug-in's data folder
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::StringArray args (argv + 1, argc - 1);

    if (args.size() == 2 && args[0] == "--install")
    {
        const auto dataFolder = DataFolders::getCommonDataFolder (ProductIdentity::maker, ProductIdentity::name);
        const auto from = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);

        if (! FactoryContent::install (from, dataFolder))
        {
            std::cerr << "Could not install " << from.getFullPathName() << " into " << dataFolder.getFullPathName() << "\n";
            return 1;
        }

        std::cout << "Installed the factory content into " << dataFolder.getFullPathName() << "\n";
        return 0;
    }

    if ((args.size() == 1 || (args.size() == 3 && args[1] == "--sheet")) && ! args[0].startsWith ("-"))
    {
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
        const auto sheetFolder = args.size() == 3 ? juce::File::getCurrentWorkingDirectory().getChildFile (args[2]) : juce::File();

        // The presets are written and played by processors whose settings and data folder
        // live in a scratch folder, so that the library depends on nothing installed here.
        const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("thud-factory-generator", {}, false);
        scratch.createDirectory();
        setenv ("XDG_DATA_HOME", scratch.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", scratch.getChildFile ("config").getFullPathName().toRawUTF8(), 1);

        const auto written = FactoryContent::write (folder);
        const auto checked = written && checkLibrary (folder, sheetFolder);
        scratch.deleteRecursively();

        if (! written)
        {
            std::cerr << "Could not write the factory content into " << folder.getFullPathName() << "\n";
            return 1;
        }

        return checked ? 0 : 1;
    }

    std::cerr << "usage: thud_factory_generator <output folder> [--sheet <docs folder>]\n"
                 "       thud_factory_generator --install <generated folder>\n";
    return 2;
}
