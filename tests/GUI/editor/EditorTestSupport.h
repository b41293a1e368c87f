#pragma once

#include <gtest/gtest.h>

#include "GUI/editor/Thud2Editor.h"
#include "processor/Thud2AudioProcessor.h"
#include "support/TestEnvironment.h"

#include <memory>

/** What the fixtures of the whole editor share: a processor over the test's data
    folder with the Default skin installed, and the editor made on the message thread. */
namespace thud::test
{
/** A new processor; the Default skin, as the build draws it, is copied where the
    editor looks for it unless an earlier test has put it there. Test thread. */
inline std::unique_ptr<Thud2AudioProcessor> makeProcessorWithDefaultSkin()
{
    auto processor = std::make_unique<Thud2AudioProcessor>();
    const auto installed = processor->getGuiFolder().getChildFile ("Default");
    if (! installed.getChildFile ("layout.xml").existsAsFile())
        juce::File (THUD_DEFAULT_SKIN_DIR).copyDirectoryTo (installed);
    return processor;
}

/** Puts a new editor on the processor into `editor`, on the message thread, where
    the one it held before is deleted (called from the test's thread). */
inline Thud2Editor& openEditor (std::unique_ptr<Thud2Editor>& editor, Thud2AudioProcessor& processor)
{
    TestEnvironment::runOnMessageThread ([&] { editor = std::make_unique<Thud2Editor> (processor); });
    return *editor;
}

/** Writes a ".curve" file of three points, (0, 1), (0.5, middleY) and (1, 0), making its folder. */
inline void writeCurve (const juce::File& file, float middleY)
{
    juce::XmlElement document ("env");
    for (auto [x, y] : { std::pair { 0.0f, 1.0f }, { 0.5f, middleY }, { 1.0f, 0.0f } })
    {
        auto* point = document.createNewChildElement ("point");
        point->setAttribute ("x", x);
        point->setAttribute ("y", y);
        point->setAttribute ("c", 0.0);
    }
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (document.writeTo (file));
}
}
