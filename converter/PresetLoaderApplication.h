#pragma once

#include "converter/ConverterLookAndFeel.h"
#include "ProductIdentity.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The converter program: one window that converts a folder of Thud1
    presets into Thud 2 presets. Message thread only.
*/
class PresetLoaderApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "ThudPresetConverter"; }
    const juce::String getApplicationVersion() override { return ProductIdentity::versionString; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;
    void anotherInstanceStarted (const juce::String&) override {}

    /** The window: owns the content and the look everything in the program draws with. */
    class MainWindow : public juce::DocumentWindow
    {
    public:
        explicit MainWindow (const juce::String& name);
        ~MainWindow() override;

        void closeButtonPressed() override;

    private:
        ConverterLookAndFeel lookAndFeel;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

private:
    std::unique_ptr<MainWindow> mainWindow;
};
