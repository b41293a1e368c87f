#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/**
    Opens a file, a folder or a web link with the desktop's default
    application, through "xdg-open" run directly (never through a shell).

    Only what is safe to hand to the desktop is opened: an existing regular
    file without execute permission, an existing folder, or an "https" link.
    Anything else is refused and nothing is run.

    With a report set, an opening that fails says why: "xdg-open" missing or
    not starting (told at once), or "xdg-open" ending with an error within
    watchMs of its start (told later, on the message thread, by a timer that
    watches it). One still running after watchMs is taken to have opened.

    Threads: without a report, any thread; launching does not wait for the
    program to finish. With a report, the message thread only.
*/
class ExternalOpener
{
public:
    /** Runs a program: arguments[0] is the program, the rest its arguments. True when it started. */
    using Launcher = std::function<bool (const juce::StringArray& arguments)>;
    /** Hears why something could not be opened, as a sentence for the user. */
    using Report = std::function<void (const juce::String& why)>;

    /** How long a started program is watched for an error. */
    static constexpr int watchMs = 10000;

    /** Without a launcher, programs are started with juce::ChildProcess (and watched). */
    explicit ExternalOpener (Launcher launcher = {});

    /** From now on the failures of this opener (and of its copies made later) go to report. */
    void setReport (Report report);
    /** The program that opens things: "xdg-open" unless another is named (a path or a name
        looked up in PATH). */
    void setProgram (const juce::String& programName);

    /** Each returns false when it refused or the program could not be started. */
    bool openFile (const juce::File& file) const;
    bool openFolder (const juce::File& folder) const;
    bool openLink (const juce::String& url) const;

    /** True while a program this opener started is still watched for an error. */
    bool isWatching() const;

    static bool isOpenableFile (const juce::File& file);
    static bool isOpenableLink (const juce::String& url);

    /** The default launcher: starts the program and reaps it once it has finished. */
    static bool launchChildProcess (const juce::StringArray& arguments);

    /** The program's executable: a path as it is, a bare name looked up in PATH; an empty
        file when there is none. */
    static juce::File findProgram (const juce::String& programName);

private:
    struct Watcher;

    /** what: the action for the report ("show the folder \"...\""). */
    bool run (const juce::String& target, const juce::String& what) const;
    void tell (const juce::String& why) const;

    Launcher launcher;
    juce::String program { "xdg-open" };
    std::shared_ptr<Watcher> watcher;
};
