#pragma once

#include "files/ExternalOpener.h"

#include <vector>

namespace thud::test
{
/** Every program a component asked to run, through the opener it was given. */
struct LaunchLog
{
    std::vector<juce::StringArray> launches;

    ExternalOpener opener()
    {
        return ExternalOpener ([this] (const juce::StringArray& arguments) { launches.push_back (arguments); return true; });
    }
};
}
