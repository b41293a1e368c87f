/*
 * Starts and ends the converter: initialise makes the single main window, shutdown destroys it,
 * and both a quit request and the window's close button end the program through quit. The window
 * owns its content and its look-and-feel, which is the program's default look while the window
 * exists.
 */
#include "converter/PresetLoaderApplication.h"
#include "converter/MainContentComponent.h"

void PresetLoaderApplication::initialise (const juce::String&)
{
    mainWindow = std::make_unique<MainWindow> (getApplicationName());
}

void PresetLoaderApplication::shutdown()
{
    mainWindow.reset();
}

void PresetLoaderApplication::systemRequestedQuit()
{
    quit();
}

//==============================================================================
PresetLoaderApplication::MainWindow::MainWindow (const juce::String& name)
    : juce::DocumentWindow (name, juce::Colour (ConverterLookAndFeel::windowColour), juce::DocumentWindow::allButtons)
{
    // The default look is set before the content exists: its progress window is made with it.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    setUsingNativeTitleBar (true);
    setContentOwned (new MainContentComponent(), true);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

PresetLoaderApplication::MainWindow::~MainWindow()
{
    // The content goes first, so no component is still using the default look when it is cleared
    // and then destroyed with the window.
    clearContentComponent();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void PresetLoaderApplication::MainWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}
