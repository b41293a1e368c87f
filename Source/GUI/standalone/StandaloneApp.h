#pragma once

#include "GUI/standalone/StandaloneWindow.h"

/**
    The Standalone app: one StandaloneWindow, its settings where JUCE's own app
    keeps them ("~/.config/<name>.settings": the audio setup, the last state file,
    the plug-in's state between runs), and libjack kept quiet (LibJackMessages).

    Threads: message thread only.
*/
class StandaloneApp : public juce::JUCEApplication
{
public:
    StandaloneApp();

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    juce::ApplicationProperties properties;
    std::unique_ptr<StandaloneWindow> window;
};
