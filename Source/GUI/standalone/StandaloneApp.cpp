/*
 * Runs the Standalone app: it sets where the settings file lives, silences libjack before the
 * window's device manager looks for JACK, and owns the one window. On quit it saves the plug-in's
 * state and closes any open modal dialogs. It then retries until none are left, and only then
 * quits, so the window is destroyed before the settings are saved to disk.
 */
#include "GUI/standalone/StandaloneApp.h"

#include "GUI/standalone/LibJackMessages.h"

#include "ProductIdentity.h"

StandaloneApp::StandaloneApp()
{
    juce::PropertiesFile::Options options;
    options.applicationName = ProductIdentity::name;
    options.filenameSuffix = ".settings";
    options.folderName = "~/.config";
    properties.setStorageParameters (options);
}

const juce::String StandaloneApp::getApplicationName()
{
    return ProductIdentity::name;
}

const juce::String StandaloneApp::getApplicationVersion()
{
    return ProductIdentity::versionString;
}

void StandaloneApp::initialise (const juce::String&)
{
    // Before the window's device manager looks for JACK devices.
    LibJackMessages::silence();

    window = std::make_unique<StandaloneWindow> (properties.getUserSettings());
    window->setVisible (true);
}

void StandaloneApp::shutdown()
{
    window = nullptr;
    properties.saveIfNeeded();
}

void StandaloneApp::systemRequestedQuit()
{
    // Saved before anything is dismissed, while the window and its processor still exist.
    if (window != nullptr)
        window->pluginHolder->savePluginState();

    // A dialog still open is dismissed first; the quit comes once it is gone.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        juce::Timer::callAfterDelay (100, [] {
            // Each retry goes through the app instance, if there still is one, and saves the state
            // again before it checks for dialogs.
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
    else
        quit();
}

START_JUCE_APPLICATION (StandaloneApp)
