#pragma once

#include <juce_core/juce_core.h>

namespace thud::test
{
/**
    Makes every open() of one path in this process fail with an error of the test's
    choosing, as the system would for a file this process may not open (EACCES), or
    for a read that fails for a while (EIO): the test programs interpose open(). It
    plays a process that can open what another cannot (run as root, permissions
    would let it open everything), or a failing call in the middle of a run.

    Set it while no other thread opens the path, or before such threads start;
    an empty path refuses nothing again.
*/
struct RefusedOpen
{
    static void refuse (const juce::String& path, int error);
    static void refuseNothing() { refuse ({}, 0); }
};
}
