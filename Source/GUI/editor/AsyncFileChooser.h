#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/**
    The window's file chooser: one asynchronous juce::FileChooser at a time
    (zenity or kdialog when installed, else JUCE's own dialog), kept by its
    owner. The result reaches the owner's function only while this object
    lives: deleting it closes an open dialog and drops its answer. A new
    request closes the one still open, whose answer is dropped as well.

    A launcher can stand in for the dialog (tests): it receives the request
    and a function to answer with, which does nothing once this object is gone
    or another request was made.

    Threads: message thread only.
*/
class AsyncFileChooser
{
public:
    struct Request
    {
        juce::String title;
        juce::File initialFileOrDirectory;
        juce::String patterns;
        int flags = 0;   ///< juce::FileBrowserComponent::FileChooserFlags
    };

    /** The chosen file, or an empty file when the user cancelled. */
    using Answer = std::function<void (const juce::File&)>;
    using Launcher = std::function<void (const Request&, Answer)>;

    AsyncFileChooser() = default;
    ~AsyncFileChooser();

    /** Shows the request; onChosen hears the answer later, at most once. */
    void launch (const Request& request, Answer onChosen);

    /** True from a launch until its answer arrives. */
    bool isOpen() const noexcept { return open; }
    const Request& getLastRequest() const noexcept { return lastRequest; }

    /** Replaces the real dialog; an empty launcher restores it. */
    void setLauncher (Launcher newLauncher) { launcher = std::move (newLauncher); }

private:
    void close();

    Launcher launcher;
    std::unique_ptr<juce::FileChooser> chooser;
    std::shared_ptr<int> currentRequest;   // an answer counts only while its request is current
    Request lastRequest;
    bool open = false;

    JUCE_DECLARE_NON_COPYABLE (AsyncFileChooser)
};
