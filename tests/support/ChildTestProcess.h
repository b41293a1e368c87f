#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace thud::test
{
/**
    This test program started again to play a second process in the running test:
    the child runs only that test, with the parent's user folders, and the test's
    body takes the child's branch, which role() names (empty in the parent).

        if (ChildTestProcess::role() == "writer") { ...; return; }
        ChildTestProcess child ("writer");
        ...
        EXPECT_EQ (child.waitForExit(), 0);

    What the child prints goes to a log that the parent prints when the child fails.
    A child still running when its object goes is ended (its own id only).
    Made and used on the test's thread.
*/
class ChildTestProcess
{
public:
    /** Starts the child in the role; argument reaches it as ChildTestProcess::argument(). */
    explicit ChildTestProcess (const juce::String& role, const juce::String& argument = {});
    ~ChildTestProcess();

    static juce::String role();
    static juce::String argument();

    /** Waits for the child to end (within the generous bound of a failing run): its exit
        code, 128 + the signal that ended it, or -1 when it did not end. */
    int waitForExit();

    /** What the child printed. */
    juce::String getLog() const;

    /** Permissions bind root only through another user: run as root, the test's user
        folders are given to the unprivileged user "nobody" (65534) and a child becomes that
        user with dropPrivileges(); as any other user both do nothing. False when that failed. */
    static bool shareUserFoldersWithUnprivilegedUser();
    static bool dropPrivileges();

private:
    pid_t pid = -1;
    juce::File log;
    int status = -1;

    JUCE_DECLARE_NON_COPYABLE (ChildTestProcess)
};

/** A file that one process creates and the other waits for: the two sides' steps in order. */
struct ProcessSignal
{
    static void raise (const juce::String& name);
    /** Waits (bounded) for the signal; false when it never came. */
    static bool waitFor (const juce::String& name);
};
}
