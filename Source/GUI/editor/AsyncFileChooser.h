#pragma once

#include "GUI/editor/DesktopFileDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/**
    The window's file chooser: one asynchronous request at a time, kept by its
    owner. Every file dialog of the window goes through it. The desktop's own
    dialog (zenity or kdialog, DesktopFileDialog) is used when one is
    installed; without one the chooser shows JUCE's dialog drawn in the
    product's look (the look-and-feel given), at the interface scale, which
    takes the keyboard focus as soon as its window is on the screen (Escape
    cancels, Return confirms). Neither changes the process's working folder or
    environment (the host's).

    A request never starts in a folder that does not exist: a start whose
    folder is missing becomes the nearest existing folder above it (keeping a
    file name asked for), and an empty start the home folder.

    The result reaches the owner's function only while this object lives:
    deleting it closes an open dialog and drops its answer. A new request
    closes the one still open, whose answer is dropped as well.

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

    /** dialogLookAndFeel draws the dialog when the desktop has none; it must outlive this object. */
    explicit AsyncFileChooser (juce::LookAndFeel* dialogLookAndFeel = nullptr);
    ~AsyncFileChooser();

    /** Shows the request, its start moved to a folder that exists; onChosen hears the answer later, at most once. */
    void launch (const Request& request, Answer onChosen);

    /** True from a launch until its answer arrives. */
    bool isOpen() const noexcept { return open; }
    /** The last request as it was shown (its start corrected). */
    const Request& getLastRequest() const noexcept { return lastRequest; }

    /** Replaces the real dialog; an empty launcher restores it. */
    void setLauncher (Launcher newLauncher) { launcher = std::move (newLauncher); }

    /** Whether the desktop's dialog is used when one is installed (on by default). */
    void setUsesDesktopDialog (bool shouldUse) noexcept { useDesktopDialog = shouldUse; }
    /** The size of the product's dialog, as the window's: 1 is 100 %. */
    void setInterfaceScale (float newScale) noexcept { interfaceScale = newScale; }

    /** The product's dialog while it is open, else null. */
    juce::FileChooserDialogBox* getDialogBox() const noexcept { return dialogBox.get(); }
    juce::FileBrowserComponent* getBrowser() const noexcept { return browser.get(); }

    /** Where a request for wanted starts (see the class comment). */
    static juce::File existingStart (const juce::File& wanted);

private:
    class ScaledDialogBox;

    /** Asks again for the focus the dialog asked for when it opened: a window manager maps a
        new window later, and the window system gives no focus to a window not yet mapped. */
    struct FocusTaker : private juce::Timer
    {
        void start (juce::Component& dialog);
        void stop() { stopTimer(); }

    private:
        void timerCallback() override;
        juce::Component::SafePointer<juce::Component> dialog;
        int triesLeft = 0;
    };

    void close();
    void showOwnDialog (const Request& request, Answer answer);

    juce::LookAndFeel* dialogLookAndFeel = nullptr;
    Launcher launcher;
    DesktopFileDialog desktopDialog;
    std::unique_ptr<juce::WildcardFileFilter> filter;
    std::unique_ptr<juce::FileBrowserComponent> browser;
    std::unique_ptr<juce::FileChooserDialogBox> dialogBox;   // goes before the browser it shows
    FocusTaker focusTaker;
    std::shared_ptr<int> currentRequest;   // an answer counts only while its request is current
    Request lastRequest;
    float interfaceScale = 1.0f;
    bool open = false, useDesktopDialog = true;

    JUCE_DECLARE_NON_COPYABLE (AsyncFileChooser)
};
