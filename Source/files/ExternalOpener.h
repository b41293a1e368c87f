#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    Opens a file, a folder or a web link with the desktop's default
    application, through "xdg-open" run directly (never through a shell).

    Only what is safe to hand to the desktop is opened: an existing regular
    file without execute permission, an existing folder, or an "https" link.
    Anything else is refused and nothing is run.

    Threads: any thread; launching does not wait for the program to finish.
*/
class ExternalOpener
{
public:
    /** Runs a program: arguments[0] is the program, the rest its arguments. True when it started. */
    using Launcher = std::function<bool (const juce::StringArray& arguments)>;

    /** Without a launcher, programs are started with juce::ChildProcess. */
    explicit ExternalOpener (Launcher launcher = {});

    bool openFile (const juce::File& file) const;
    bool openFolder (const juce::File& folder) const;
    bool openLink (const juce::String& url) const;

    static bool isOpenableFile (const juce::File& file);
    static bool isOpenableLink (const juce::String& url);

    /** The default launcher: starts the program and reaps it once it has finished. */
    static bool launchChildProcess (const juce::StringArray& arguments);

private:
    bool run (const juce::String& target) const;

    Launcher launcher;
};
