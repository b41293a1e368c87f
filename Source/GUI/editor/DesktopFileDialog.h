#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The desktop's own file dialog: zenity, or kdialog in a KDE session or
    where zenity is missing, found on PATH and run as a child process of its
    own from an argument vector (never through a shell).

    The process's working folder and environment stay as they are: the start
    folder and file reach the program as arguments, and the window to show
    the dialog over reaches it in its own environment (WINDOWID) or as an
    argument (kdialog), so dialogs of several windows can be open at once.

    The answer is the program's whole output but its final line end: one
    absolute path, which it prints as it is. An output no such program gives
    for one file (a second line, as a name holding a line end comes out, a
    NUL, a relative path, text that is not UTF-8, more than fits a path) is
    refused, never cut down to a part.

    Deleting the object ends a dialog still open and drops the answer. The
    process is ended and waited for through a pidfd taken right after it
    started, which names that process alone even after a host that reaps its
    children itself has reaped it; where the kernel has no pidfd, it is ended
    by its id only while it is still this process's unreaped child.

    Threads: message thread only.
*/
class DesktopFileDialog : private juce::Timer
{
public:
    struct Request
    {
        juce::String title;
        juce::File start;   ///< a folder, or a file in an existing folder
        juce::String patterns;
        int flags = 0;   ///< juce::FileBrowserComponent::FileChooserFlags
    };

    /** The chosen file, or an empty file when the user cancelled or the program failed. */
    using Answer = std::function<void (const juce::File&)>;

    DesktopFileDialog() = default;
    ~DesktopFileDialog() override;

    /** The dialog program this desktop offers (see the class comment); a null file when none is installed. */
    static juce::File findProgram();

    /** The program's arguments for the request; windowId (0 for none) is the window it is shown over. */
    static juce::StringArray makeArguments (const juce::File& program, const Request& request, juce::uint64 windowId);

    /** Starts the program (ending one still open); false when it could not be started.
        onFinished hears the answer once, on the message thread. */
    bool launch (const juce::File& program, const Request& request, Answer onFinished);

    /** Ends a dialog still open and drops its answer. */
    void close();

    bool isRunning() const noexcept { return pid > 0; }

private:
    void timerCallback() override;
    void readOutput();

    /** The file the program's output names, or an empty one when it names none. */
    static juce::File parseAnswer (const juce::MemoryBlock& output);

    int pid = -1;
    int pidfd = -1;
    int output = -1;
    juce::MemoryBlock chosen;
    bool tooLong = false;
    juce::File start;
    Answer answer;

    JUCE_DECLARE_NON_COPYABLE (DesktopFileDialog)
};
