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

    Deleting the object ends a dialog still open (its own process, by its
    id) and drops the answer.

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

    int pid = -1;
    int output = -1;
    juce::MemoryBlock chosen;
    juce::File start;
    Answer answer;

    JUCE_DECLARE_NON_COPYABLE (DesktopFileDialog)
};
