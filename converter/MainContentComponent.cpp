/*
 * Is the converter's whole window and also the ThreadWithProgressWindow that performs the
 * conversion. Two directory choosers feed sourceFolder and destinationFolder on the message
 * thread, and updateButtons enables the reveal and convert buttons from them. Pressing convert
 * re-checks both folders and calls launchThread. run() then passes both folders and this object to
 * converter.convertFolder on the worker, and threadComplete refreshes the buttons afterwards.
 * appendToLog takes the message manager lock for its calling thread before touching the log
 * editor.
 */
#include "converter/MainContentComponent.h"
#include "converter/ConverterLookAndFeel.h"

namespace
{
constexpr int maximumRecentFolders = 30;
constexpr int stopTimeoutMs = 10000;
}

// The progress window has a bar, no cancel button, and is centred on this component. Both choosers
// pick directories through editable text and are not for saving.
MainContentComponent::MainContentComponent (ExternalOpener externalOpener)
    : juce::ThreadWithProgressWindow (windowTitle, true, false, stopTimeoutMs, {}, this),
      sourceChooser ("fileChooser1", {}, true, true, false, "*.preset", {}, "Choose your thud 1 presets folder"),
      destinationChooser ("fileChooser2", {}, true, true, false, "*.preset", {}, "Choose your thud 2 presets folder"),
      opener (std::move (externalOpener))
{
    // Any reason the opener reports is shown in a non-blocking message box titled showFailedTitle.
    opener.setReport ([] (const juce::String& why) {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, showFailedTitle, why);
    });

    title.setFont (ConverterLookAndFeel::getUiFont (16.0f, true));
    title.setJustificationType (juce::Justification::centredLeft);
    title.setBorderSize ({});

    for (auto* chooser : { &sourceChooser, &destinationChooser })
    {
        chooser->setMaxNumberOfRecentFiles (maximumRecentFolders);
        chooser->addListener (this);
    }

    convertButton.setName (ConverterLookAndFeel::accentButtonName);

    logEditor.setMultiLine (true, true);
    logEditor.setReadOnly (true);
    logEditor.setScrollbarsShown (true);
    logEditor.setCaretVisible (false);
    logEditor.setFont (ConverterLookAndFeel::getUiFont (12.0f));
    logEditor.setIndents (8, 6);

    for (auto* c : std::initializer_list<juce::Component*> { &title, &sourceChooser, &sourceRevealButton, &destinationChooser,
                                                             &destinationRevealButton, &convertButton, &logEditor })
        addAndMakeVisible (c);

    for (auto* button : { &sourceRevealButton, &destinationRevealButton, &convertButton })
        button->addListener (this);

    // All three buttons start disabled, and only updateButtons, reached through
    // filenameComponentChanged, enables them.
    sourceRevealButton.setEnabled (false);
    destinationRevealButton.setEnabled (false);
    convertButton.setEnabled (false);

    // Reported asynchronously, so that filenameComponentChanged runs once both are set.
    sourceChooser.setCurrentFile (PresetConverter::getDefaultThud1PresetsFolder(), false, juce::sendNotificationAsync);
    destinationChooser.setCurrentFile (PresetConverter::getDefaultThud2PresetsFolder(), false, juce::sendNotificationAsync);

    setSize (600, 400);
}

MainContentComponent::~MainContentComponent()
{
    // The worker writes into the members below: it ends before they go.
    stopThread (stopTimeoutMs);
}

//==============================================================================
void MainContentComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (ConverterLookAndFeel::windowColour));
}

void MainContentComponent::resized()
{
    // For the 600×400 size set below, the area is 560×360. The title, the two chooser rows and the
    // 35-px button row with their gaps take 145 px, leaving the log 215 px. The convert button
    // sits at x 250.
    auto area = getLocalBounds().reduced (20);

    title.setBounds (area.removeFromTop (20));
    area.removeFromTop (10);

    for (auto [chooser, reveal] : { std::pair { &sourceChooser, &sourceRevealButton },
                                    std::pair { &destinationChooser, &destinationRevealButton } })
    {
        auto row = area.removeFromTop (25);
        reveal->setBounds (row.removeFromRight (110));
        row.removeFromRight (5);
        chooser->setBounds (row);
        area.removeFromTop (10);
    }

    const auto buttonRow = area.removeFromTop (35);
    convertButton.setBounds (buttonRow.getX() + buttonRow.getWidth() / 2 - 50, buttonRow.getY(), 100, buttonRow.getHeight());
    area.removeFromTop (10);

    logEditor.setBounds (area);
}

//==============================================================================
void MainContentComponent::filenameComponentChanged (juce::FilenameComponent*)
{
    // Both cached folders are refreshed whichever chooser changed, so neither can lag behind its
    // text.
    sourceFolder = sourceChooser.getCurrentFile();
    destinationFolder = destinationChooser.getCurrentFile();
    updateButtons();
}

void MainContentComponent::updateButtons()
{
    // Convert needs both choosers to hold text, an existing source, and a destination that exists
    // or is the default library. It also needs no conversion to be running. Each reveal button
    // needs its own folder to exist.
    const auto bothChosen = sourceChooser.getCurrentFileText().isNotEmpty()
        && destinationChooser.getCurrentFileText().isNotEmpty();
    const auto sourceExists = bothChosen && sourceFolder.isDirectory();
    const auto destinationExists = bothChosen && destinationFolder.isDirectory();

    sourceRevealButton.setEnabled (sourceExists);
    destinationRevealButton.setEnabled (destinationExists);
    convertButton.setEnabled (sourceExists && (destinationExists || (bothChosen && isDefaultDestination()))
                              && ! isThreadRunning());
}

bool MainContentComponent::isDefaultDestination() const
{
    // The plug-in's own library is made by the conversion when it is not there yet.
    return destinationFolder == PresetConverter::getDefaultThud2PresetsFolder() && ! destinationFolder.existsAsFile();
}

void MainContentComponent::buttonClicked (juce::Button* button)
{
    if (button == &convertButton)
    {
        logEditor.clear();
        sourceFolder = sourceChooser.getCurrentFile();
        destinationFolder = destinationChooser.getCurrentFile();

        if (sourceFolder.isDirectory() && destinationFolder.isDirectory())
        {
            // When both folders exist and findCategoriesInUse returns anything, the conversion
            // does not start, and an error box shows the text built from that result.
            if (const auto inUse = PresetConverter::findCategoriesInUse (sourceFolder, destinationFolder); ! inUse.isEmpty())
            {
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "error",
                                                        PresetConverter::getCategoriesInUseText (inUse));
                return;
            }
        }

        // The checks from updateButtons are repeated against the freshly read folders, which may
        // have changed on disk. isThreadRunning keeps a second worker from starting.
        if (sourceFolder != juce::File() && destinationFolder != juce::File() && sourceFolder.isDirectory()
            && (destinationFolder.isDirectory() || isDefaultDestination()) && ! isThreadRunning())
        {
            // Resets the bar left over from the previous run before the window reappears.
            setProgress (0.0);
            convertButton.setEnabled (false);
            launchThread();
        }
    }
    else if (button == &sourceRevealButton)
    {
        opener.openFolder (sourceFolder);
    }
    else if (button == &destinationRevealButton)
    {
        opener.openFolder (destinationFolder);
    }
}

//==============================================================================
void MainContentComponent::run()
{
    // Runs on the worker thread and reads the two folder members set in buttonClicked just before
    // launchThread.
    converter.convertFolder (sourceFolder, destinationFolder, *this);
}

void MainContentComponent::threadComplete (bool)
{
    // Runs on the message thread once the worker has ended. The convert button disabled in
    // buttonClicked comes back only through this call.
    updateButtons();

    // Without a compositing window manager nothing may redraw what the progress window covered.
    repaint();
}

void MainContentComponent::appendToLog (const juce::String& text)
{
    // If the calling thread is asked to stop while it waits for the lock, the lock is not gained
    // and the line is dropped.
    const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());

    if (! lock.lockWasGained())
        return;

    // The caret is moved to the end first, so text is appended even if a click moved it. It is
    // moved again afterwards to keep the newest line in view.
    logEditor.moveCaretToEnd();
    logEditor.insertTextAtCaret (text + "\n");
    logEditor.moveCaretToEnd();
}
