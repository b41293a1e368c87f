#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

// The engine reaches nothing of ours above it (no processor, preset, editor or
// online code) and knows no host: its classes take plain values, the processor
// owns the host parameters.
TEST (EngineLayering, IncludesOnlyEngineHeadersAndNoHostInterface)
{
    const auto engine = juce::File (THUD_TEST_SOURCE_DIR).getSiblingFile ("Source").getChildFile ("engine");
    const auto files = engine.findChildFiles (juce::File::findFiles, false, "*.h;*.cpp");
    ASSERT_GT (files.size(), 20);

    // The folders of Source/ besides the engine, which a header in angle brackets might name too.
    juce::StringArray above;

    for (const auto& folder : engine.getParentDirectory().findChildFiles (juce::File::findDirectories, false))
        if (folder != engine)
            above.add (folder.getFileName() + "/");

    ASSERT_TRUE (above.contains ("processor/"));

    const juce::StringArray hostModules { "juce_audio_processors/", "juce_audio_plugin_client/" };

    for (const auto& file : files)
    {
        juce::StringArray lines;
        file.readLines (lines);

        for (const auto& line : lines)
        {
            const auto directive = line.trimStart();

            if (directive.startsWith ("#include \""))
            {
                const auto header = directive.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false);

                if (! header.startsWith ("engine/"))
                    ADD_FAILURE() << file.getFileName() << " includes " << header;
            }
            else if (directive.startsWith ("#include <"))
            {
                const auto header = directive.fromFirstOccurrenceOf ("<", false, false).upToFirstOccurrenceOf (">", false, false);

                for (const auto& folder : above)
                    if (header.startsWith (folder))
                        ADD_FAILURE() << file.getFileName() << " includes " << header;

                for (const auto& module : hostModules)
                    if (header.startsWith (module))
                        ADD_FAILURE() << file.getFileName() << " includes the host's " << header;
            }
        }
    }
}
