#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

// The engine reaches no processor, preset or editor code: of the processor's
// headers it includes only the parameter classes its equaliser and envelopes create.
TEST (EngineLayering, IncludesOnlyEngineHeadersAndTheParameterClasses)
{
    const auto engine = juce::File (THUD_TEST_SOURCE_DIR).getSiblingFile ("Source").getChildFile ("engine");
    const juce::StringArray allowed { "parameters/PluginParameter.h", "parameters/FloatParameter.h", "parameters/BoolParameter.h" };
    const auto files = engine.findChildFiles (juce::File::findFiles, false, "*.h;*.cpp");
    ASSERT_GT (files.size(), 20);

    for (const auto& file : files)
    {
        juce::StringArray lines;
        file.readLines (lines);

        for (const auto& line : lines)
        {
            if (! line.trimStart().startsWith ("#include \""))
                continue;

            const auto header = line.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false);

            if (header.startsWith ("engine/") || allowed.contains (header))
                continue;

            ADD_FAILURE() << file.getFileName() << " includes " << header;
        }
    }
}
