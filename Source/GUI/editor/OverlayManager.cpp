#include "GUI/editor/OverlayManager.h"

#include "presets/PluginPresetManager.h"
#include "processor/Thud2AudioProcessor.h"

namespace
{
std::unique_ptr<ThudSavePresetComp> makeSavePanel (const juce::String& name, const juce::File& userFolder,
                                                   const juce::String& extension, const juce::String& title,
                                                   EditorLayout& layout, juce::LookAndFeel& lookAndFeel)
{
    auto panel = std::make_unique<ThudSavePresetComp> (userFolder, extension, title, &layout);
    panel->setName (name);
    panel->setLookAndFeel (&lookAndFeel);
    return panel;
}
}

OverlayManager::OverlayManager (Thud2AudioProcessor& processor, EditorLayout& layout, juce::LookAndFeel& savePanelLookAndFeel)
{
    aboutBox.setVersionText (processor.getVersionString() + "  (" + juce::String (__DATE__) + ")");
    confirmOverwrite.setName ("saveConfirmOverwriteComponent");

    saveCurvePanel = makeSavePanel ("saveCurveBackground", processor.getCurvesFolder().getChildFile ("User"), "curve",
                                    "User Curves", layout, savePanelLookAndFeel);
    saveEqPanel = makeSavePanel ("saveEqBackground", processor.getEqsFolder().getChildFile ("User"), "eq",
                                 "User EQ", layout, savePanelLookAndFeel);
    savePresetPanel = makeSavePanel ("savePresetBackground", processor.getPresetManager().getUserFolder(),
                                     processor.getPresetManager().getFileExtension(), "User Presets", layout, savePanelLookAndFeel);

    settingsPanel = std::make_unique<ThudSettingsComponent> (processor);
    settingsPanel->setName ("settingsPanel2018");
}

OverlayManager::~OverlayManager()
{
    for (auto* panel : { saveCurvePanel.get(), saveEqPanel.get(), savePresetPanel.get() })
        panel->setLookAndFeel (nullptr);
}

juce::Array<juce::Component*> OverlayManager::getOverlays()
{
    return { &aboutBox, settingsPanel.get(), savePresetPanel.get(), saveCurvePanel.get(), saveEqPanel.get(),
             &confirmOverwrite, &infoBox };
}

void OverlayManager::showMessage (const juce::String& text)
{
    infoBox.setMessage (text);
    show (infoBox);
}

void OverlayManager::show (juce::Component& overlay)
{
    for (auto* other : getOverlays())
        if (other != &overlay)
            other->setVisible (false);

    // The settings panel keeps its place among the editor's children, under the news panel and
    // the update popup; the others come to the front, the information box without the focus.
    if (&overlay != settingsPanel.get())
        overlay.toFront (&overlay != &infoBox);

    overlay.setVisible (true);
}

void OverlayManager::toggleSettings()
{
    if (settingsPanel->isVisible())
        hideSettings();
    else
        show (*settingsPanel);
}

void OverlayManager::hideSettings()
{
    settingsPanel->setVisible (false);
}

bool OverlayManager::hideAboutBox()
{
    if (! aboutBox.isVisible())
        return false;

    aboutBox.setVisible (false);
    return true;
}

void OverlayManager::layOut (int width, int height, juce::Rectangle<int> settingsArea)
{
    for (auto* c : std::initializer_list<juce::Component*> { &aboutBox, savePresetPanel.get(), saveCurvePanel.get(),
                                                             saveEqPanel.get(), &confirmOverwrite, &infoBox })
        c->setBounds (0, 0, width, height);

    settingsPanel->setBounds (settingsArea);
}
