/*
 * Opens files, folders and https links by starting a separate opener program, after checking the
 * target. run either hands the argument list to an injected launcher or resolves the program
 * itself and starts it as a child process. With a report set, a shared Watcher polls each started
 * child on a timer and reports a non-zero exit that comes within watchMs. Children no longer
 * watched go to a process-wide RunningPrograms list, so they stay owned until they end.
 */
#include "files/ExternalOpener.h"

#include <juce_events/juce_events.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** Started programs, kept until they have finished so that none is left as a zombie. */
struct RunningPrograms
{
    juce::CriticalSection lock;
    juce::OwnedArray<juce::ChildProcess> processes;

    // Finished children are pruned on each add, so the list only grows with programs that are
    // still running. The loop walks backwards so that removing entry i does not skip the one after
    // it.
    void add (std::unique_ptr<juce::ChildProcess> process)
    {
        const juce::ScopedLock sl (lock);

        for (int i = processes.size(); --i >= 0;)
            if (! processes[i]->isRunning())   // reaps a finished child
                processes.remove (i);

        processes.add (process.release());
    }
};

RunningPrograms& getRunningPrograms()
{
    // A function-local static is initialised once, even when several threads call this at the same
    // time; every opener and watcher shares this one list.
    static RunningPrograms programs;
    return programs;
}

/** What xdg-open's documented exit codes mean for the user. */
juce::String describeExitCode (const juce::String& program, juce::uint32 code)
{
    // Codes 2, 3 and 4 get their own wording; 1 and every other code fall through to the general
    // message naming the program.
    switch (code)
    {
        case 2: return "it is not there any more";
        case 3: return "no program to open it with was found";
        case 4: return "the program to open it with failed";
        default: return "\"" + program + "\" ended with error " + juce::String (code);
    }
}
}

//==============================================================================
/** The started programs of an opener with a report, polled on the message thread
    until each has ended or has run for watchMs. */
struct ExternalOpener::Watcher : private juce::Timer
{
    struct Started
    {
        std::unique_ptr<juce::ChildProcess> process;
        juce::String what;
        juce::uint32 startMs;
    };

    explicit Watcher (Report r) : report (std::move (r)) {}

    // Children still watched when the watcher goes are handed over rather than destroyed, so they
    // stay owned until they end.
    ~Watcher() override
    {
        stopTimer();

        for (auto& started : watched)
            getRunningPrograms().add (std::move (started.process));
    }

    // Each call replaces programName, so the reports of every child this watcher holds name the
    // program that was started last.
    void watch (std::unique_ptr<juce::ChildProcess> process, const juce::String& what, const juce::String& opener)
    {
        programName = opener;
        watched.push_back ({ std::move (process), what, juce::Time::getMillisecondCounter() });
        startTimer (50);
    }

    // Runs every 50 ms on the message thread while any child is watched; each child leaves the
    // list either by ending or by reaching watchMs.
    void timerCallback() override
    {
        // Reported after the list is settled: the report may open a message box.
        juce::StringArray failures;

        for (auto it = watched.begin(); it != watched.end();)
        {
            if (! it->process->isRunning())
            {
                // Exit code 0 counts as opened and is never reported.
                if (const auto code = it->process->getExitCode(); code != 0)
                    failures.add ("Could not " + it->what + ": " + describeExitCode (programName, code) + ".");

                it = watched.erase (it);
            }
            else if (juce::Time::getMillisecondCounter() - it->startMs > (juce::uint32) watchMs)
            {
                getRunningPrograms().add (std::move (it->process));
                it = watched.erase (it);
            }
            else
            {
                ++it;
            }
        }

        if (watched.empty())
            stopTimer();

        for (const auto& why : failures)
            report (why);
    }

    Report report;
    juce::String programName;
    std::vector<Started> watched;
};

//==============================================================================
ExternalOpener::ExternalOpener (Launcher l)
    : launcher (std::move (l))
{
}

void ExternalOpener::setReport (Report report)
{
    // The watcher is held by shared_ptr, so copies made after this call share it and report to the
    // same function; an empty report drops the watcher and silences later failures.
    watcher = report != nullptr ? std::make_shared<Watcher> (std::move (report)) : nullptr;
}

bool ExternalOpener::isWatching() const
{
    return watcher != nullptr && ! watcher->watched.empty();
}

void ExternalOpener::setProgram (const juce::String& programName)
{
    program = programName;
}

bool ExternalOpener::isOpenableFile (const juce::File& file)
{
    struct stat info
    {
    };

    // stat follows symlinks, so a link is judged by the file it points to.
    if (file == juce::File() || ::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return false;

    // Any execute bit, for owner, group or others, refuses the file, as do folders, FIFOs and
    // devices.
    return S_ISREG (info.st_mode) && (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0;
}

bool ExternalOpener::isOpenableLink (const juce::String& url)
{
    if (! url.startsWithIgnoreCase ("https://") || url.length() <= 8)
        return false;

    // Spaces, control characters and DEL are refused anywhere in the link.
    for (auto c : url)
        if (c <= 0x20 || c == 0x7f)
            return false;

    // A host must follow the scheme.
    const auto host = url.substring (8).upToFirstOccurrenceOf ("/", false, false);
    return host.isNotEmpty() && ! host.startsWithChar ('@') && ! host.startsWithChar (':');
}

bool ExternalOpener::openFile (const juce::File& file) const
{
    return isOpenableFile (file) && run (file.getFullPathName(), "open \"" + file.getFullPathName() + "\"");
}

bool ExternalOpener::openFolder (const juce::File& folder) const
{
    return folder != juce::File() && folder.isDirectory()
        && run (folder.getFullPathName(), "show the folder \"" + folder.getFullPathName() + "\"");
}

bool ExternalOpener::openLink (const juce::String& url) const
{
    return isOpenableLink (url) && run (url, "open " + url);
}

bool ExternalOpener::run (const juce::String& target, const juce::String& what) const
{
    // Full paths start with "/" and links with "https:", so the target can never be
    // taken for an option of the program.
    const juce::StringArray arguments { program, target };
    // Only the last path component is used in messages, so "/usr/bin/xdg-open" is reported as
    // "xdg-open".
    const auto name = program.fromLastOccurrenceOf ("/", false, false);

    // An injected launcher gets the program text as set, unresolved, and no watcher ever sees what
    // it starts.
    if (launcher != nullptr)
    {
        if (launcher (arguments))
            return true;

        tell ("Could not " + what + ": \"" + name + "\" could not be started.");
        return false;
    }

    // A program that is not there would still "start": the child fails to run it.
    const auto executable = findProgram (program);

    if (executable == juce::File())
    {
        tell ("Could not " + what + ": \"" + name + "\" is not installed.");
        return false;
    }

    auto process = std::make_unique<juce::ChildProcess>();

    // The resolved full path is started rather than the bare name, so the child runs exactly the
    // file findProgram checked.
    if (! process->start (juce::StringArray { executable.getFullPathName(), target }, 0))
    {
        tell ("Could not " + what + ": \"" + name + "\" could not be started.");
        return false;
    }

    if (watcher != nullptr)
        watcher->watch (std::move (process), what, name);
    else
        getRunningPrograms().add (std::move (process));

    return true;
}

void ExternalOpener::tell (const juce::String& why) const
{
    // Without a report, failures are dropped silently and only the false return tells the caller.
    if (watcher != nullptr)
        watcher->report (why);
}

juce::File ExternalOpener::findProgram (const juce::String& programName)
{
    const auto isExecutable = [] (const juce::String& path) {
        struct stat info
        {
        };

        // A name passes only when it is a regular file (following links) that this process may
        // execute.
        return ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode) && ::access (path.toRawUTF8(), X_OK) == 0;
    };

    if (programName.isEmpty())
        return {};

    // A name containing '/' is used as written, never looked up in PATH, and must be absolute.
    if (programName.containsChar ('/'))
        return juce::File::isAbsolutePath (programName) && isExecutable (programName) ? juce::File (programName) : juce::File();

    juce::StringArray folders;
    folders.addTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {});

    // Entries are tried in PATH order and the first executable match wins; relative entries, which
    // include ones left empty, are skipped.
    for (const auto& folder : folders)
        if (juce::File::isAbsolutePath (folder) && isExecutable (folder + "/" + programName))
            return juce::File (folder + "/" + programName);

    return {};
}

bool ExternalOpener::launchChildProcess (const juce::StringArray& arguments)
{
    auto process = std::make_unique<juce::ChildProcess>();

    if (! process->start (arguments, 0))
        return false;

    // Ownership moves to the shared list, so this call returns without waiting and the child is
    // reaped on a later add.
    getRunningPrograms().add (std::move (process));
    return true;
}
