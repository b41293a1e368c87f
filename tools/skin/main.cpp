/*
 * Command-line generator that reads folder options, checks that every font the skin lists can be
 * found, builds the skin description once and hands it to one SkinWriter for each requested
 * output. Outputs run in a fixed order: skin folder, then built-in pictures, then review sheets.
 * The first failure exits with status 1, and a bad argument exits with 2.
 */
#include "DefaultSkin.h"
#include "SkinWriter.h"
#include "files/DataFolders.h"
#include "ProductIdentity.h"

#include <juce_events/juce_events.h>

#include <iostream>

// thud_skin_generator --fonts <folder>... [--skin <folder>] [--builtin <folder>] [--docs <folder>] [--install]
//
//   --fonts    folders holding the skin's font files (searched in order)
//   --skin     writes the "Default" skin into the folder
//   --builtin  writes the pictures the plug-in embeds
//   --docs     writes the contact sheets and the editor composites
//   --install  writes the "Default" skin into the plug-in's data folder, <data folder>/GUI/Default
int main (int argc, char** argv)
{
    // JUCE's GUI classes used for drawing need this initialiser alive for the whole run.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::StringArray args (argv + 1, argc - 1);
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    juce::Array<juce::File> fontFolders;
    juce::File skinFolder, builtInFolder, docsFolder;
    bool install = false;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        // An option that needs a folder but comes last fails hasValue and gets the usage error, so
        // a lone "--skin" returns 2. Relative paths resolve against cwd, and repeated --fonts add
        // folders in search order.
        const bool hasValue = i + 1 < args.size();
        if (a == "--fonts" && hasValue)
            fontFolders.add (cwd.getChildFile (args[++i]));
        else if (a == "--skin" && hasValue)
            skinFolder = cwd.getChildFile (args[++i]);
        else if (a == "--builtin" && hasValue)
            builtInFolder = cwd.getChildFile (args[++i]);
        else if (a == "--docs" && hasValue)
            docsFolder = cwd.getChildFile (args[++i]);
        else if (a == "--install")
            install = true;
        else
        {
            std::cerr << "usage: thud_skin_generator --fonts <folder>... [--skin <folder>] [--builtin <folder>] [--docs <folder>] [--install]\n";
            return 2;
        }
    }

    // Returns the file from the first folder that holds it, or a default File when none does.
    auto findFont = [&] (const juce::String& name) {
        for (auto& folder : fontFolders)
            if (folder.getChildFile (name).existsAsFile())
                return folder.getChildFile (name);
        return juce::File();
    };

    // The painter takes whatever findFont returns, even an empty File; the loop below stops the
    // run if any listed font is missing.
    const SkinPainter painter (findFont ("DejaVuSansCondensed.ttf"), findFont ("DejaVuSansCondensed-Bold.ttf"),
                               findFont ("texgyreadventor-regular.otf"), findFont ("texgyreadventor-bold.otf"));
    for (auto& font : DefaultSkin::getFontFiles())
        if (! findFont (font.sourceName).existsAsFile())
        {
            std::cerr << "Font file not found: " << font.sourceName << "\n";
            return 1;
        }

    const DefaultSkin skin (painter);
    const SkinWriter writer (skin, painter);

    // --install replaces any folder given with --skin.
    if (install)
        skinFolder = DataFolders::getCommonDataFolder (ProductIdentity::maker, ProductIdentity::name).getChildFile ("GUI").getChildFile ("Default");

    // A default File means the option was not given.
    if (skinFolder != juce::File() && ! writer.writeSkin (skinFolder, fontFolders))
    {
        std::cerr << "Could not write the skin into " << skinFolder.getFullPathName() << "\n";
        return 1;
    }
    if (builtInFolder != juce::File() && ! writer.writeBuiltIns (builtInFolder))
    {
        std::cerr << "Could not write the built-in pictures into " << builtInFolder.getFullPathName() << "\n";
        return 1;
    }
    if (docsFolder != juce::File())
    {
        // The skinned preview reads a skin from disk, so a throwaway copy is written to a fresh
        // temp folder and deleted whether or not the steps succeed.
        const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("thud-skin", {}, false);
        const bool written = writer.writeReviewSheets (docsFolder)
            && writer.writeSkin (scratch, fontFolders)
            && SkinWriter::writeSkinnedPreview (scratch, docsFolder);
        scratch.deleteRecursively();
        // Clearing docsFolder marks success; if it is still set, the check below reports the
        // failure.
        if (written)
            docsFolder = juce::File();
    }
    if (docsFolder != juce::File())
    {
        std::cerr << "Could not write the review sheets into " << docsFolder.getFullPathName() << "\n";
        return 1;
    }
    if (install)
        std::cout << "Installed the Default skin into " << skinFolder.getFullPathName() << "\n";
    return 0;
}
