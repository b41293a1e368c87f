#pragma once

#include "converter/PresetConverter.h"
#include "files/ExternalOpener.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The converter's window content: a source and a destination folder (the
    plug-in's User presets library unless the user picks another), a button
    that converts every preset of the one into the other on a worker thread
    behind a progress window, and the log of what happened.

    Threads: everything runs on the message thread except run(), the worker,
    which writes to the log only through appendToLog().
*/
class MainContentComponent : public juce::Component,
                             public juce::FilenameComponentListener,
                             public juce::Button::Listener,
                             public juce::ThreadWithProgressWindow,
                             private PresetConverter::LogSink
{
public:
    /** opener: how the reveal buttons show a folder (the desktop's file manager by default);
        a folder that cannot be shown is explained in a message box titled showFailedTitle. */
    explicit MainContentComponent (ExternalOpener opener = ExternalOpener());
    ~MainContentComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void filenameComponentChanged (juce::FilenameComponent*) override;
    void buttonClicked (juce::Button*) override;

    /** The worker: converts the source folder into the destination folder. */
    void run() override;
    void threadComplete (bool userPressedCancel) override;

    /** Adds the text and a line break at the end of the log. Any thread; a thread that
        cannot get the message thread's lock (because it is asked to stop) writes nothing. */
    void appendToLog (const juce::String& text);

    juce::FilenameComponent& getSourceChooser() noexcept { return sourceChooser; }
    juce::FilenameComponent& getDestinationChooser() noexcept { return destinationChooser; }
    juce::TextButton& getSourceRevealButton() noexcept { return sourceRevealButton; }
    juce::TextButton& getDestinationRevealButton() noexcept { return destinationRevealButton; }
    juce::TextButton& getConvertButton() noexcept { return convertButton; }
    juce::TextEditor& getLog() noexcept { return logEditor; }

    static constexpr const char* windowTitle = "Thud Preset Converter";
    static constexpr const char* showFailedTitle = "Show in Folder";

private:
    void addToLog (const juce::String& text) override { appendToLog (text); }
    void reportProgress (double done) override { setProgress (done); }
    bool shouldStop() override { return threadShouldExit(); }

    void updateButtons();
    bool isDefaultDestination() const;

    juce::Label title { "title", "Convert your Thud1 presets to the thud2 format." };
    juce::FilenameComponent sourceChooser, destinationChooser;
    juce::TextButton sourceRevealButton { "Show in Folder" };
    juce::TextButton destinationRevealButton { "Show in Folder" };
    juce::TextButton convertButton { "Convert !" };
    juce::TextEditor logEditor;
    juce::File sourceFolder, destinationFolder;
    PresetConverter converter;
    ExternalOpener opener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};
