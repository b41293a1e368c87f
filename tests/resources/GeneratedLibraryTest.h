#pragma once

#include "FactoryContent.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace thud::test
{
/** A suite that writes the generated factory library once, into a folder of the
    test's home named by Suite::libraryFolderName, and removes it afterwards. */
template <typename Suite>
class GeneratedLibraryTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        library = new juce::File (TestEnvironment::getHome().getChildFile (Suite::libraryFolderName));
        library->deleteRecursively();
        written = FactoryContent::write (*library);
    }

    static void TearDownTestSuite()
    {
        library->deleteRecursively();
        delete library;
        library = nullptr;
    }

    static inline juce::File* library = nullptr;
    static inline bool written = false;
};
}
