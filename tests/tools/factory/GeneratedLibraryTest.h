#pragma once

#include "FactoryContent.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace thud::test
{
/** Suites that read the generated factory library. It is written once for the
    whole test run (writing plays and levels every preset), into the test's home,
    which goes away when the run ends. With contentOnly the presets are left out,
    which is quicker. */
template <bool contentOnly = false>
class GeneratedLibraryTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (library == nullptr)
        {
            library = new juce::File (TestEnvironment::getHome().getChildFile (contentOnly ? "factory-content" : "factory-library"));
            library->deleteRecursively();
            written = contentOnly ? FactoryContent::writeContentFiles (*library) : FactoryContent::write (*library);
        }
    }

    static inline juce::File* library = nullptr;
    static inline bool written = false;
};
}
