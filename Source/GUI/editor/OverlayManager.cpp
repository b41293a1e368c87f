/*
 * Builds and owns the editor's overlay panels and keeps only one of them showing at a time. The
 * constructor creates the three save panels through one helper and gives the panels the component
 * names that skin layout entries are matched against. It also makes the about box, the settings
 * panel and the information box report their keys here. show() and showMessage() hide every other
 * panel before revealing one. keyPressed() closes those three on Escape, and the about box and the
 * information box on Return too. layOut() only sets bounds; the editor decides the children's
 * order.
 */
#include "GUI/editor/OverlayManager.h"

#include "presets/PluginPresetManager.h"
#include "processor/Thud2AudioProcessor.h"

namespace
{
// Each save panel gets the shared layout by pointer and the caller's look-and-feel, which the
// destructor detaches.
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
    // __DATE__ is the compiler's build date, shown in parentheses after the version.
    aboutBox.setVersionText (processor.getVersionString() + "  (" + juce::String (__DATE__) + ")");
    confirmOverwrite.setName ("saveConfirmOverwriteComponent");

    // Curves and equalisers save to a "User" folder inside their content folders; presets use the
    // preset manager's own folder and extension.
    saveCurvePanel = makeSavePanel ("saveCurveBackground", processor.getCurvesFolder().getChildFile ("User"), "curve",
                                    "User Curves", layout, savePanelLookAndFeel);
    saveEqPanel = makeSavePanel ("saveEqBackground", processor.getEqsFolder().getChildFile ("User"), "eq",
                                 "User EQ", layout, savePanelLookAndFeel);
    savePresetPanel = makeSavePanel ("savePresetBackground", processor.getPresetManager().getUserFolder(),
                                     processor.getPresetManager().getFileExtension(), "User Presets", layout, savePanelLookAndFeel);

    settingsPanel = std::make_unique<ThudSettingsComponent> (processor);
    settingsPanel->setName ("settingsPanel2018");

    // Focus lets these three receive keys. The save panels and the question are not listened to,
    // because they answer their keys themselves.
    for (auto* overlay : { static_cast<juce::Component*> (&aboutBox), static_cast<juce::Component*> (settingsPanel.get()),
                           static_cast<juce::Component*> (&infoBox) })
    {
        overlay->setWantsKeyboardFocus (true);
        overlay->addKeyListener (this);
    }
}

OverlayManager::~OverlayManager()
{
    for (auto* overlay : { static_cast<juce::Component*> (&aboutBox), static_cast<juce::Component*> (settingsPanel.get()),
                           static_cast<juce::Component*> (&infoBox) })
        overlay->removeKeyListener (this);

    // The look-and-feel belongs to the caller and may be deleted after this manager.
    for (auto* panel : { saveCurvePanel.get(), saveEqPanel.get(), savePresetPanel.get() })
        panel->setLookAndFeel (nullptr);
}

juce::Array<juce::Component*> OverlayManager::getOverlays()
{
    // Every panel, the question and the save panels included; show() hides all of them but the one
    // it reveals.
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
    // the update popup; the others come to the front. Shown first: only a component on the
    // screen can take the focus. A message may come while the user works in another window:
    // it takes the focus only from within its own window.
    overlay.setVisible (true);

    auto* peer = overlay.getPeer();
    // Example: a message that arrives while another application is active shows the box but leaves
    // it unfocused, since its peer is not focused. Any other panel takes the focus whenever it is
    // on screen.
    const auto takesFocus = overlay.isShowing() && (&overlay != &infoBox || (peer != nullptr && peer->isFocused()));

    // toFront(false) still raises the panel, just without taking the focus.
    if (&overlay != settingsPanel.get())
        overlay.toFront (takesFocus);
    else if (takesFocus)
        overlay.grabKeyboardFocus();
}

bool OverlayManager::keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent)
{
    const auto escape = key == juce::KeyPress::escapeKey;
    const auto closesOnReturn = originatingComponent == &aboutBox || originatingComponent == &infoBox;

    for (auto* overlay : { static_cast<juce::Component*> (&aboutBox), static_cast<juce::Component*> (settingsPanel.get()),
                           static_cast<juce::Component*> (&infoBox) })
    {
        // A key counts only when it comes from a visible listened panel or one of its children.
        // Return inside the settings panel is not consumed and stays with the control that had it.
        if (overlay->isVisible() && (overlay == originatingComponent || overlay->isParentOf (originatingComponent))
            && (escape || (key == juce::KeyPress::returnKey && closesOnReturn)))
        {
            overlay->setVisible (false);
            // true stops the key here, so an Escape that closes a panel does nothing else.
            return true;
        }
    }

    return false;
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
    // Six panels cover the whole window; the settings panel gets the area the editor gives it.
    for (auto* c : std::initializer_list<juce::Component*> { &aboutBox, savePresetPanel.get(), saveCurvePanel.get(),
                                                             saveEqPanel.get(), &confirmOverwrite, &infoBox })
        c->setBounds (0, 0, width, height);

    settingsPanel->setBounds (settingsArea);
}
