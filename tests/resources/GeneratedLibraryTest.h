#pragma once

#include "FactoryContent.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace thud::test
{
/** Suites that read the generated factory library. It is written once for the
    whole test run (writing plays and levels every preset), into the test's home,
    which goes away when the run ends. */
class GeneratedLibraryTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (library == nullptr)
        {
            library = new juce::File (TestEnvironment::getHome().getChildFile ("factory-library"));
            library->deleteRecursively();
            written = FactoryContent::write (*library);
        }
    }

    static inline juce::File* library = nullptr;
    static inline bool written = false;
};
}
