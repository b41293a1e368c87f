/*
 * Runs the current test again in a child copy of the test program, passing a role and an argument
 * through environment variables that role() and argument() read back. The child's output goes to a
 * log in the shared home's tmp folder, waitForExit polls for its status, and the destructor kills
 * and reaps a child still running. The privilege helpers let a root parent hand its user folders
 * to another user and a child switch to that user. ProcessSignal lets the processes meet through
 * marker files in that tmp folder.
 */
#include "support/ChildTestProcess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace thud::test
{
namespace
{
constexpr const char* roleVariable = "THUD_TEST_CHILD_ROLE";
constexpr const char* argumentVariable = "THUD_TEST_CHILD_ARGUMENT";

juce::String variable (const char* name)
{
    // An unset variable gives the empty string, which role() returns in a process not spawned as a
    // child.
    const auto* value = std::getenv (name);
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}
}

ChildTestProcess::ChildTestProcess (const juce::String& childRole, const juce::String& childArgument)
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Filtering to Suite.Name makes the child run only this test, whose body can branch on role().
    const auto filter = juce::String ("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    log = TestEnvironment::getHome().getChildFile ("tmp").getNonexistentChildFile ("child-" + childRole, ".log", false);

    // The parent's environment, with the role and the parent's user folders.
    std::vector<std::string> variables;

    // The parent's own THUD_TEST_ settings are dropped, so a child started from a child sees only
    // the values added below.
    for (auto** v = environ; *v != nullptr; ++v)
        if (! juce::String (*v).startsWith ("THUD_TEST_"))
            variables.emplace_back (*v);

    variables.push_back (std::string (roleVariable) + "=" + childRole.toStdString());
    variables.push_back (std::string (argumentVariable) + "=" + childArgument.toStdString());
    variables.push_back (std::string (TestEnvironment::sharedHomeVariable) + "=" + TestEnvironment::getHome().getFullPathName().toStdString());

    std::vector<char*> envp;
    for (auto& v : variables)
        envp.push_back (v.data());
    envp.push_back (nullptr);

    std::string program = juce::File ("/proc/self/exe").getLinkedTarget().getFullPathName().toStdString();
    std::string filterArgument = filter.toStdString();
    char* argv[] = { program.data(), filterArgument.data(), nullptr };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // stderr is duplicated from the log's descriptor 1, so both streams land in one file.
    posix_spawn_file_actions_adddup2 (&actions, 1, 2);

    // A failed spawn leaves pid at -1, which waitForExit returns as -1 and the destructor skips.
    if (::posix_spawn (&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
        pid = -1;

    posix_spawn_file_actions_destroy (&actions);
}

ChildTestProcess::~ChildTestProcess()
{
    // A negative status means the child has not been reaped yet; it is killed and waited for so
    // that it does not outlive the test.
    if (pid > 0 && status < 0)
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
    }
}

juce::String ChildTestProcess::role()
{
    return variable (roleVariable);
}

juce::String ChildTestProcess::argument()
{
    return variable (argumentVariable);
}

int ChildTestProcess::waitForExit()
{
    if (pid <= 0)
        return -1;

    TestEnvironment::waitUntil ([this] {
        int raw = 0;

        // A death by signal maps to 128 plus its number, e.g. SIGKILL (9) gives 137.
        if (status < 0 && ::waitpid (pid, &raw, WNOHANG) == pid)
            status = WIFEXITED (raw) ? WEXITSTATUS (raw) : 128 + WTERMSIG (raw);

        return status >= 0;
    });

    return status;
}

juce::String ChildTestProcess::getLog() const
{
    return log.loadFileAsString();
}

namespace
{
constexpr uid_t unprivilegedId = 65534;
}

bool ChildTestProcess::shareUserFoldersWithUnprivilegedUser()
{
    if (::geteuid() != 0)
        return true;

    const auto home = TestEnvironment::getHome();
    auto ok = ::chmod (home.getFullPathName().toRawUTF8(), 0755) == 0;

    for (const auto& folder : { home.getChildFile (".config"), home.getChildFile (".local"), home.getChildFile ("tmp") })
    {
        folder.createDirectory();
        // ok is placed last so each lchown still runs after an earlier one failed.
        ok = ::lchown (folder.getFullPathName().toRawUTF8(), unprivilegedId, unprivilegedId) == 0 && ok;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
            ok = ::lchown (entry.getFile().getFullPathName().toRawUTF8(), unprivilegedId, unprivilegedId) == 0 && ok;
    }

    return ok;
}

bool ChildTestProcess::dropPrivileges()
{
    if (::geteuid() != 0)
        return true;

    // The groups and the group id are dropped before the user id, since after setuid the process
    // may no longer change them; the last check confirms the switch.
    return ::setgroups (0, nullptr) == 0 && ::setgid (unprivilegedId) == 0 && ::setuid (unprivilegedId) == 0
        && ::geteuid() == unprivilegedId;
}

void ProcessSignal::raise (const juce::String& name)
{
    TestEnvironment::getHome().getChildFile ("tmp").getChildFile ("signal-" + name).create();
}

bool ProcessSignal::waitFor (const juce::String& name)
{
    const auto file = TestEnvironment::getHome().getChildFile ("tmp").getChildFile ("signal-" + name);
    // Polls for the marker file that raise creates and returns whatever waitUntil reports.
    return TestEnvironment::waitUntil ([&] { return file.existsAsFile(); });
}
}
