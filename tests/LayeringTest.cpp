#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

// Every folder of the product includes only the folders below it. The folders,
// from the bottom: engine and files (nothing of ours), parameters, presets,
// processor; online beside them on files alone; the user interface on top, its
// kit of controls first, then the online panels, then the editor. The converter
// and the factory generator sit on the processor and never reach the interface.
namespace
{
struct Layer
{
    juce::String folder;            // "engine", "GUI/kit", "converter", "tools/factory" ...
    juce::StringArray mayInclude;   // the folders below it that it may reach
};

const std::vector<Layer>& layers()
{
    static const std::vector<Layer> table {
        { "engine", {} },
        { "files", {} },
        { "parameters", { "engine", "files" } },
        { "presets", { "engine", "files", "parameters" } },
        { "processor", { "engine", "files", "parameters", "presets" } },
        { "online", { "files" } },
        { "GUI/kit", { "engine", "files", "parameters" } },
        { "GUI/online", { "files", "online", "GUI/kit" } },
        { "GUI/editor", { "engine", "files", "parameters", "presets", "processor", "online", "GUI/kit", "GUI/online" } },
        { "GUI/standalone", { "engine", "files", "parameters", "presets", "processor", "online", "GUI/kit", "GUI/online", "GUI/editor" } },
        { "converter", { "engine", "files", "parameters", "presets", "processor" } },
        { "tools/factory", { "engine", "files", "parameters", "presets", "processor" } },
        { "tools/skin", { "engine", "files", "parameters", "presets", "processor", "online", "GUI/kit", "GUI/online", "GUI/editor" } },
    };
    return table;
}

// Headers that no folder of the sources holds: the configured identity and the
// embedded typefaces (written by the build) and the built-in pictures' library
// (drawn by the skin generator). Each, with the folders that may include it.
const std::map<juce::String, juce::StringArray>& outsideHeaders()
{
    static const std::map<juce::String, juce::StringArray> table {
        { "ProductIdentity.h", { "*" } },
        { "FontsBinaryData.h", { "GUI/kit" } },
        { "BuiltInPictures.h", { "GUI/editor" } },
    };
    return table;
}

juce::File repositoryRoot()
{
    return juce::File (THUD_TEST_SOURCE_DIR).getParentDirectory();
}

/** The layer a file of the repository belongs to: Source/<folder>/..., Source/GUI/<part>/...,
    tools/<tool>/..., <folder>/...; empty for a file in no layer (Source/ itself). */
juce::String layerOf (const juce::String& relativePath)
{
    const auto parts = juce::StringArray::fromTokens (relativePath, "/", "");

    if (parts.size() < 2)
        return {};
    if (parts[0] == "Source" && parts[1] == "GUI")
        return parts.size() > 3 ? "GUI/" + parts[2] : juce::String();
    if (parts[0] == "Source")
        return parts.size() > 2 ? parts[1] : juce::String();
    if (parts[0] == "tools")
        return parts.size() > 2 ? "tools/" + parts[1] : juce::String();
    return parts[0];
}

/** The quoted includes of a source text, in order. */
juce::StringArray quotedIncludes (const juce::String& text)
{
    juce::StringArray headers;

    for (const auto& rawLine : juce::StringArray::fromLines (text))
    {
        auto line = rawLine.trimStart();
        if (! line.startsWithChar ('#'))
            continue;

        line = line.substring (1).trimStart();
        if (! line.startsWith ("include"))
            continue;

        line = line.substring (7).trimStart();
        if (line.startsWithChar ('"'))
            headers.add (line.substring (1).upToFirstOccurrenceOf ("\"", false, false));
    }

    return headers;
}

/** What a quoted include of the file names, as a repository path: the including file's
    own folder first, then Source/ and the repository root (the include path); otherwise
    the bare header, for the table of outside headers. */
juce::String resolve (const juce::File& root, const juce::String& file, const juce::String& header)
{
    const auto fileFolder = file.upToLastOccurrenceOf ("/", false, false);

    for (const auto& base : { fileFolder, juce::String ("Source"), juce::String() })
    {
        const auto candidate = base.isEmpty() ? header : base + "/" + header;
        if (root.getChildFile (candidate).existsAsFile())
            return root.getChildFile (candidate).getRelativePathFrom (root).replaceCharacter ('\\', '/');
    }

    return header;
}

/** Why the include breaks the layers, or empty when it does not. */
juce::String breach (const juce::String& file, const juce::String& resolvedHeader)
{
    const auto from = layerOf (file);
    const auto to = layerOf (resolvedHeader);

    if (to.isEmpty())
    {
        const auto outside = outsideHeaders().find (resolvedHeader);
        if (outside == outsideHeaders().end())
            return "includes " + resolvedHeader + ", which is in no folder of ours";
        if (outside->second.contains ("*") || outside->second.contains (from))
            return {};
        return "includes " + resolvedHeader + ", which only " + outside->second.joinIntoString (", ") + " may include";
    }

    if (to == from)
        return {};

    for (const auto& layer : layers())
        if (layer.folder == from)
            return layer.mayInclude.contains (to) ? juce::String()
                                                  : "reaches " + to + " from " + from;

    return from + " has no row in the layering table";
}

/** Every .h and .cpp of the layers, as repository paths. */
juce::StringArray layeredSources (const juce::File& root)
{
    juce::StringArray paths;

    for (const auto& top : { "Source", "converter", "tools" })
        for (const auto& entry : juce::RangedDirectoryIterator (root.getChildFile (top), true, "*.h;*.cpp",
                                                                juce::File::findFiles, juce::File::FollowSymlinks::no))
            paths.add (entry.getFile().getRelativePathFrom (root).replaceCharacter ('\\', '/'));

    paths.sort (false);
    return paths;
}
}

TEST (Layering, ReadsEveryFormOfQuotedInclude)
{
    const struct
    {
        const char* text;
        juce::StringArray expected;
    } cases[] = {
        { "#include \"engine/ThudSynth.h\"", { "engine/ThudSynth.h" } },
        { "  #  include \"GUI/kit/FontSet.h\"  // a comment", { "GUI/kit/FontSet.h" } },
        { "#include\t\"Local.h\"", { "Local.h" } },
        { "#include <juce_core/juce_core.h>", {} },
        { "// #include \"processor/PluginProcessor.h\"", {} },
        { "#pragma once\n#include \"a/b.h\"\r\n#include \"c.h\"", { "a/b.h", "c.h" } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (quotedIncludes (c.text), c.expected) << c.text;
}

TEST (Layering, TellsADownwardIncludeFromOneThatClimbs)
{
    const struct
    {
        const char* file;
        const char* header;
        bool allowed;
    } cases[] = {
        { "Source/engine/ThudSynth.cpp", "Source/engine/ThudSynth.h", true },
        { "Source/engine/MasterEq.h", "Source/parameters/FloatParameter.h", false },
        { "Source/files/FileCopy.cpp", "Source/engine/XmlNumbers.h", false },
        { "Source/parameters/PluginParameter.cpp", "Source/engine/Rounding.h", true },
        { "Source/presets/PluginPresetManager.cpp", "Source/processor/PluginProcessor.h", false },
        { "Source/processor/PluginProcessor.cpp", "Source/presets/PluginPresetManager.h", true },
        { "Source/processor/Thud2AudioProcessor.cpp", "Source/GUI/editor/Thud2Editor.h", false },
        { "Source/online/Announcement.cpp", "Source/files/UntrustedImage.h", true },
        { "Source/online/UpdateChecker.cpp", "Source/GUI/kit/ThudLookAndFeel.h", false },
        { "Source/online/UpdateChecker.cpp", "Source/processor/PluginProcessor.h", false },
        { "Source/GUI/online/UpdateComponent.h", "Source/online/UpdateOffer.h", true },
        { "Source/GUI/online/UpdateComponent.h", "Source/GUI/kit/StripImageButton.h", true },
        { "Source/GUI/kit/ParamSlider.h", "Source/parameters/PluginParameter.h", true },
        { "Source/GUI/kit/ThudLookAndFeel.h", "Source/GUI/editor/ThudPresetBrowserComponent.h", false },
        { "Source/GUI/kit/ParamSlider.h", "Source/processor/PluginProcessor.h", false },
        { "Source/GUI/online/UpdateComponent.h", "Source/GUI/editor/Thud2Editor.h", false },
        { "Source/GUI/editor/displays/ClickThumbnail.cpp", "Source/GUI/kit/FontSet.h", true },
        { "Source/GUI/editor/Thud2Editor.cpp", "Source/GUI/online/NewsFeedComponent.h", true },
        { "Source/GUI/editor/Thud2Editor.cpp", "BuiltInPictures.h", true },
        { "Source/GUI/kit/FontSet.cpp", "BuiltInPictures.h", false },
        { "Source/presets/ContentFiles.cpp", "BuiltInPictures.h", false },
        { "Source/engine/ThudSynth.cpp", "ProductIdentity.h", true },
        { "Source/engine/ThudSynth.cpp", "support/TestEnvironment.h", false },
        { "converter/PresetConverter.cpp", "Source/processor/Thud2AudioProcessor.h", true },
        { "converter/PresetConverter.cpp", "Source/GUI/editor/Thud2Editor.h", false },
        { "tools/factory/main.cpp", "Source/GUI/kit/FontSet.h", false },
        { "tools/skin/main.cpp", "Source/GUI/kit/FontSet.h", true },
        { "Source/newfolder/Thing.cpp", "Source/engine/ThudSynth.h", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (breach (c.file, c.header).isEmpty(), c.allowed) << c.file << " -> " << c.header;
}

TEST (Layering, EveryFolderIncludesOnlyTheFoldersBelowIt)
{
    const auto root = repositoryRoot();
    const auto sources = layeredSources (root);

    // a wrong root would pass every file vacuously
    for (const auto& layer : layers())
        EXPECT_TRUE (std::any_of (sources.begin(), sources.end(), [&] (const juce::String& path) { return layerOf (path) == layer.folder; }))
            << "no sources found for " << layer.folder;

    for (const auto& file : sources)
        for (const auto& header : quotedIncludes (root.getChildFile (file).loadFileAsString()))
            if (const auto why = breach (file, resolve (root, file, header)); why.isNotEmpty())
                ADD_FAILURE() << file << " includes \"" << header << "\": " << why;
}

// The engine knows no host: its classes take plain values and the processor owns the
// host parameters, so none of its files includes JUCE's plug-in modules.
TEST (Layering, TheEngineIncludesNoHostModule)
{
    const auto engine = repositoryRoot().getChildFile ("Source/engine");
    const juce::StringArray hostModules { "juce_audio_processors/", "juce_audio_plugin_client/" };
    int filesRead = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (engine, true, "*.h;*.cpp"))
    {
        ++filesRead;

        for (const auto& line : juce::StringArray::fromLines (entry.getFile().loadFileAsString()))
        {
            const auto directive = line.trimStart().removeCharacters (" \t");

            if (directive.startsWith ("#include<"))
                for (const auto& module : hostModules)
                    if (directive.substring (9).startsWith (module))
                        ADD_FAILURE() << entry.getFile().getFileName() << " includes the host's " << directive;
        }
    }

    EXPECT_GT (filesRead, 0) << "no engine sources under " << engine.getFullPathName();
}
