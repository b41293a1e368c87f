#include "GUI/editor/DesktopFileDialog.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
/** The program in the first absolute folder of PATH that holds it; a relative entry
    would make the process's working folder choose the program. */
juce::File findProgramOnPath (const juce::String& name)
{
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
    {
        if (! juce::File::isAbsolutePath (folder))
            continue;

        const auto program = juce::File (folder).getChildFile (name);

        if (program.existsAsFile() && ::access (program.getFullPathName().toRawUTF8(), X_OK) == 0)
            return program;
    }

    return {};
}

bool isSet (int flags, int flag) { return (flags & flag) != 0; }

/** A handle on the process that no other process can take over; -1 where the kernel has none. */
int openPidfd (pid_t pid)
{
#ifdef SYS_pidfd_open
    return (int) ::syscall (SYS_pidfd_open, pid, 0);
#else
    juce::ignoreUnused (pid);
    return -1;
#endif
}

bool killThroughPidfd (int pidfd)
{
#ifdef SYS_pidfd_send_signal
    return ::syscall (SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0) == 0;
#else
    juce::ignoreUnused (pidfd);
    return false;
#endif
}

/** Arguments as the spawn call takes them: kept alive as long as the list. */
struct CStrings
{
    explicit CStrings (const std::vector<std::string>& texts)
        : storage (texts)
    {
        for (auto& text : storage)
            pointers.push_back (text.data());

        pointers.push_back (nullptr);
    }

    std::vector<std::string> storage;
    std::vector<char*> pointers;
};
}

DesktopFileDialog::~DesktopFileDialog()
{
    close();
}

juce::File DesktopFileDialog::findProgram()
{
    const auto zenity = findProgramOnPath ("zenity");
    const auto kdialog = findProgramOnPath ("kdialog");
    const auto kdeSession = juce::SystemStats::getEnvironmentVariable ("KDE_FULL_SESSION", {}).equalsIgnoreCase ("true");

    return kdialog != juce::File() && (kdeSession || zenity == juce::File()) ? kdialog : zenity;
}

juce::StringArray DesktopFileDialog::makeArguments (const juce::File& program, const Request& request, juce::uint64 windowId)
{
    using Browser = juce::FileBrowserComponent;
    const auto save = isSet (request.flags, Browser::saveMode);
    const auto folders = isSet (request.flags, Browser::canSelectDirectories) && ! isSet (request.flags, Browser::canSelectFiles);
    juce::StringArray patterns;
    patterns.addTokens (request.patterns, ";,|", "\"");
    patterns.removeEmptyStrings();

    // Every outside text is glued to its option's name or is a full path (starting with
    // "/"): none can be taken for an option.
    juce::StringArray arguments { program.getFullPathName() };

    if (program.getFileName() == "kdialog")
    {
        if (request.title.isNotEmpty())
            arguments.add ("--title=" + request.title);

        if (windowId != 0)
            arguments.addArray ({ "--attach", juce::String (windowId) });

        arguments.add (save ? "--getsavefilename" : folders ? "--getexistingdirectory"
                                                            : "--getopenfilename");
        arguments.add (request.start.getFullPathName());

        if (! patterns.isEmpty())
            arguments.add ("(" + patterns.joinIntoString (" ") + ")");

        return arguments;
    }

    arguments.add ("--file-selection");

    if (save && isSet (request.flags, Browser::warnAboutOverwriting))
        arguments.add ("--confirm-overwrite");

    if (request.title.isNotEmpty())
        arguments.add ("--title=" + request.title);

    if (save)
        arguments.add ("--save");

    if (folders)
        arguments.add ("--directory");

    if (! patterns.isEmpty() && patterns != juce::StringArray ("*") && patterns != juce::StringArray ("*.*"))
        arguments.add ("--file-filter=" + patterns.joinIntoString (" "));

    // A folder is named with a final "/": the dialog opens in it.
    arguments.add ("--filename=" + request.start.getFullPathName() + (request.start.isDirectory() ? "/" : ""));
    return arguments;
}

bool DesktopFileDialog::launch (const juce::File& program, const Request& request, Answer onFinished)
{
    close();

    auto* top = juce::TopLevelWindow::getActiveTopLevelWindow();
    const auto windowId = top != nullptr ? (juce::uint64) (juce::pointer_sized_uint) top->getWindowHandle() : (juce::uint64) 0;

    std::vector<std::string> arguments, environment;

    for (const auto& argument : makeArguments (program, request, windowId))
        arguments.push_back (argument.toStdString());

    // The child's own environment: the window it is shown over, the rest as ours.
    for (auto** variable = environ; *variable != nullptr; ++variable)
        if (std::strncmp (*variable, "WINDOWID=", 9) != 0)
            environment.emplace_back (*variable);

    if (windowId != 0 && program.getFileName() != "kdialog")
        environment.push_back ("WINDOWID=" + std::to_string (windowId));

    int fds[2];

    if (::pipe2 (fds, O_CLOEXEC) != 0)
        return false;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    // The host may block signals on its threads: the dialog starts with none blocked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    sigset_t none;
    sigemptyset (&none);
    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK);

    CStrings argv (arguments), envp (environment);
    pid_t child = -1;
    const auto failed = ::posix_spawn (&child, argv.pointers[0], &actions, &attributes, argv.pointers.data(), envp.pointers.data());

    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);
    ::close (fds[1]);

    if (failed != 0)
    {
        ::close (fds[0]);
        return false;
    }

    ::fcntl (fds[0], F_SETFL, ::fcntl (fds[0], F_GETFL) | O_NONBLOCK);
    pid = child;
    pidfd = openPidfd (child);   // close-on-exec, as every pidfd

    output = fds[0];
    chosen.reset();
    tooLong = false;
    start = request.start;
    answer = std::move (onFinished);
    startTimer (100);
    return true;
}

void DesktopFileDialog::readOutput()
{
    // A path, or a few: more than this is no answer of a file dialog.
    constexpr size_t maxOutput = 64 * 1024;
    char buffer[4096];

    for (;;)
    {
        const auto n = ::read (output, buffer, sizeof (buffer));

        if (n > 0)
        {
            tooLong = tooLong || chosen.getSize() + (size_t) n > maxOutput;

            if (! tooLong)
                chosen.append (buffer, (size_t) n);

            continue;
        }

        if (n < 0 && errno == EINTR)
            continue;

        return;
    }
}

juce::File DesktopFileDialog::parseAnswer (const juce::MemoryBlock& output)
{
    auto size = output.getSize();
    const auto* text = static_cast<const char*> (output.getData());

    if (size > 0 && text[size - 1] == '\n')
        --size;

    if (size == 0 || text[0] != '/' || std::memchr (text, '\n', size) != nullptr || std::memchr (text, 0, size) != nullptr
        || ! juce::CharPointer_UTF8::isValidString (text, (int) size))
        return {};

    return juce::File (juce::String::fromUTF8 (text, (int) size));
}

void DesktopFileDialog::timerCallback()
{
    readOutput();

    // Through the pidfd, only this process is waited for, reaped or not (a host that reaps
    // its children itself may have reaped it: then no status). Without one, by its id.
    bool ok = false;

    if (pidfd >= 0)
    {
        siginfo_t info {};
        const auto result = ::waitid (P_PIDFD, (id_t) pidfd, &info, WEXITED | WNOHANG);

        if (result == 0 && info.si_pid == 0)
            return;

        if (result < 0 && errno == EINTR)
            return;

        ok = result < 0 || (info.si_code == CLD_EXITED && info.si_status == 0);
    }
    else
    {
        int status = 0;
        const auto result = ::waitpid (pid, &status, WNOHANG);

        if (result == 0 || (result < 0 && errno == EINTR))
            return;

        ok = result == -1 || (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    }

    readOutput();
    stopTimer();
    ::close (output);
    output = -1;
    pid = -1;

    if (pidfd >= 0)
        ::close (pidfd);

    pidfd = -1;

    const auto file = ok && ! tooLong ? parseAnswer (chosen) : juce::File();

    // Last: the answer may start the next dialog.
    auto finished = std::move (answer);
    answer = nullptr;

    if (finished != nullptr)
        finished (file);
}

void DesktopFileDialog::close()
{
    stopTimer();
    answer = nullptr;

    if (pidfd >= 0)
    {
        // Names this process alone, even once reaped elsewhere: then the signal and the wait fail.
        if (killThroughPidfd (pidfd))
        {
            siginfo_t info {};

            while (::waitid (P_PIDFD, (id_t) pidfd, &info, WEXITED) < 0 && errno == EINTR)
            {
            }
        }

        ::close (pidfd);
    }
    else if (pid > 0 && ::waitpid (pid, nullptr, WNOHANG) == 0)
    {
        // Still an unreaped child of ours: its id cannot have been given to another process.
        ::kill (pid, SIGKILL);

        while (::waitpid (pid, nullptr, 0) < 0 && errno == EINTR)
        {
        }
    }

    if (output >= 0)
        ::close (output);

    pid = -1;
    pidfd = -1;
    output = -1;
}
