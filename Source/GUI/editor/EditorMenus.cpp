/*
 * Builds and answers the editor's main, interface-size and MIDI-learn pop-ups. Each show function
 * opens its menu asynchronously, with a callback wrapped by boundToEditor that forwards the result
 * to the matching ...Chosen function. Items act through the EditorActions callbacks, by clicking a
 * named button among the editor's children, through the ExternalOpener, or by writing the
 * processor's global settings. Anything that cannot act explains itself through tell(), which goes
 * to actions.showMessage and does nothing when that is unset. Web addresses are built from host
 * settings normalised by WebService::normaliseHost, and an empty host means there is no page.
 */
#include "GUI/editor/EditorMenus.h"

#include "GUI/editor/InterfaceSizes.h"
#include "GUI/kit/ThudLookAndFeel.h"
#include "online/WebService.h"
#include "presets/PluginPresetManager.h"
#include "processor/Thud2AudioProcessor.h"

namespace
{
/** The main menu's texts in order, "-" for a separator; the item ids count from 1 in this order. */
const char* const mainMenuTexts[] {
    "Load Preset", "Save Preset", "Save As Preset...", "Init Preset", "-",
    "Open User Preset Folder", "Open User Click Folder", "-",
    "Load MIDI Learn Mapping", "Save MIDI Learn Mapping", "-",
    "About / Credits", "Video Tutorials", "Manual PDF", "THUD 2 Forum", "-",
    "Help", "-",
    "Check for Updates", "Check Notifications"
};
}

EditorMenus::EditorMenus (Thud2AudioProcessor& p, juce::Component& e, EditorActions a, ExternalOpener o)
    : processor (p), editor (e), actions (std::move (a)), opener (std::move (o))
{
    // Failures the opener meets reach the user through the same message box as the menus' own
    // messages.
    opener.setReport ([this] (const juce::String& why) { tell (why); });
}

void EditorMenus::setOnlineActions (OnlineActions a)
{
    // The whole set is replaced; an action left empty makes its item do nothing beyond its host
    // check.
    onlineActions = std::move (a);
}

juce::ModalComponentManager::Callback* EditorMenus::boundToEditor (std::function<void (int)> fn)
{
    // The menus object lives inside the editor: once the editor is gone, so is it.
    return juce::ModalCallbackFunction::create ([safeEditor = juce::Component::SafePointer<juce::Component> (&editor),
                                                 fn = std::move (fn)] (int result) {
        // The modal manager owns this callback and may run it after the editor is deleted. The
        // SafePointer is null then, and the result is dropped, including 0 from a dismissed menu.
        if (safeEditor != nullptr)
            fn (result);
    });
}

//==============================================================================
void EditorMenus::fillMainMenu (juce::PopupMenu& menu)
{
    menu.clear();
    // Separators take no id, so the fifth text that is not "-" ("Open User Preset Folder") gets id
    // 5, openUserPresetFolderItem.
    int itemId = loadPresetItem;

    for (auto* text : mainMenuTexts)
    {
        if (juce::String (text) == "-")
            menu.addSeparator();
        else
            menu.addItem (itemId++, text);
    }

    // The fifteen item texts give ids 1 to 15, leaving itemId at 16 when checkNotificationsItem is
    // 15.
    jassert (itemId == checkNotificationsItem + 1);   // one text per item
}

void EditorMenus::showMainMenu (juce::PopupMenu& menu, juce::Component& menuButton)
{
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&menuButton),
                        boundToEditor ([this] (int result) { mainMenuItemChosen (result); }));
}

void EditorMenus::mainMenuItemChosen (int itemId)
{
    switch (itemId)
    {
        case loadPresetItem:
            // Each EditorActions callback is optional; an unset one makes its item silent.
            if (actions.loadPresetFromFile != nullptr)
                actions.loadPresetFromFile();
            break;

        // These items reuse the editor's own buttons, found by name, so they behave exactly like a
        // click on that button.
        case savePresetItem: clickChild ("savePresetButton2018"); break;
        case saveAsPresetItem: clickChild ("saveAsPresetButton2018"); break;
        case initPresetItem: clickChild ("resetButton2018"); break;
        case openUserPresetFolderItem: showFolder (processor.getPresetManager().getUserFolder()); break;
        // The "User" folder inside the processor's clicks folder.
        case openUserClickFolderItem: showFolder (processor.getClicksFolder().getChildFile ("User")); break;
        case loadMidiMapItem:
            if (actions.loadMidiMap != nullptr)
                actions.loadMidiMap();
            break;

        case saveMidiMapItem:
            if (actions.saveMidiMap != nullptr)
                actions.saveMidiMap();
            break;

        case aboutItem:
            if (actions.clickAboutOpener != nullptr)
                actions.clickAboutOpener();
            break;

        case videoTutorialsItem: openLinkOrTell (getTutorialsAddress(), noTutorialsMessage); break;
        case manualItem: openManual(); break;
        case forumItem: openLinkOrTell (getForumAddress(), noForumMessage); break;
        case helpItem: clickChild ("helpButton2018"); break;

        case checkForUpdatesItem:
            // The service host is checked first, so without it the update action is never called,
            // even when it is set.
            if (hostSetting (WebService::serviceHostKey).isEmpty())
                tell (noUpdateServiceMessage);
            else if (onlineActions.checkForUpdates != nullptr)
                onlineActions.checkForUpdates();
            break;

        case checkNotificationsItem:
            if (hostSetting (WebService::serviceHostKey).isEmpty())
            {
                tell (noNotificationServiceMessage);
                break;
            }
            // The fresh download is asked for before the panel is toggled.
            if (onlineActions.checkNotifications != nullptr)
                onlineActions.checkNotifications();
            clickChild ("newsFeedButton");   // shows the panel, or hides it when it is shown
            break;

        default: break;
    }
}

// JUCE's createDirectory also succeeds when the folder already exists, so an existing folder goes
// straight to the opener.
void EditorMenus::showFolder (const juce::File& folder) const
{
    // A fresh install has no user folders yet: the folder the item names is made first.
    if (const auto made = folder.createDirectory(); made.failed())
        tell ("The folder \"" + folder.getFullPathName() + "\" could not be made: " + made.getErrorMessage());
    else
        opener.openFolder (folder);
}

void EditorMenus::openManual() const
{
    const auto manual = getManualFile();

    // A missing manual and a file that cannot be opened get different messages, checked in that
    // order.
    if (! manual.exists())
        tell (noManualMessage);
    else if (! ExternalOpener::isOpenableFile (manual))
        tell ("\"" + manual.getFullPathName() + "\" is not a document that can be opened.");
    else
        opener.openFile (manual);
}

juce::File EditorMenus::getManualFile() const
{
    return processor.getDataFolder().getChildFile ("manual.pdf");
}

void EditorMenus::clickChild (const juce::String& name) const
{
    // Only direct children are searched. A child with the name that is not a button is skipped,
    // and nothing happens when no button matches.
    for (auto* child : editor.getChildren())
        if (child->getName() == name)
            if (auto* button = dynamic_cast<juce::Button*> (child))
                return button->triggerClick();
}

//==============================================================================
juce::PopupMenu EditorMenus::makeScaleMenu (int option, juce::Rectangle<int> room)
{
    juce::PopupMenu menu;

    // The size the window shows is ticked (drawn highlighted).
    for (const auto& item : InterfaceSizes::menuItems (option, room))
        menu.addItem (item.id, item.text, item.fits, item.shown);

    return menu;
}

int EditorMenus::percentForScaleMenuResult (int result)
{
    // Result n stands for percents[n - 1]. For example, result 1 gives the first percentage, while
    // 0, negatives and ids past numPercents give 100.
    return juce::isPositiveAndBelow (result - 1, InterfaceSizes::numPercents) ? InterfaceSizes::percents[result - 1] : 100;
}

void EditorMenus::showScaleMenu()
{
    // The menu opens at a zero-size area at the rounded mouse position on the screen.
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();

    // An option that has never been saved counts as 100.
    makeScaleMenu (processor.getGlobalProperties().getIntValue ("defaultUIscaleOption", 100), InterfaceSizes::roomFor (editor)).showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ mouse.x, mouse.y, 0, 0 }).withStandardItemHeight (15), boundToEditor ([this] (int result) { scaleMenuItemChosen (result); }));
}

void EditorMenus::scaleMenuItemChosen (int result)
{
    // The stored value is the percentage, which scaleForOption later maps to a scale.
    if (result > 0)
        processor.getGlobalProperties().setValue ("defaultUIscaleOption", percentForScaleMenuResult (result));
}

//==============================================================================
juce::PopupMenu EditorMenus::makeMidiLearnMenu (const juce::String& targetId) const
{
    juce::PopupMenu menu;
    auto& midiLearn = processor.getMidiLearn();
    const auto controller = midiLearn.getControllerForTarget (targetId);

    // A target that is being learned offers only cancelling, even if it also has a controller
    // bound. A negative controller means it has none.
    if (midiLearn.getLearningTarget() == targetId)
        menu.addItem (cancelMidiLearnItem, "Cancel Midi Learn");
    else if (controller < 0)
        menu.addItem (setMidiLearnItem, "Set Midi Learn");
    else
        menu.addItem (removeMidiLearnItem, "Remove CC: " + juce::String (controller));

    return menu;
}

void EditorMenus::showMidiLearnMenu (juce::Component& clicked, const juce::String& targetId)
{
    auto* lf = dynamic_cast<ThudLookAndFeel*> (&editor.getLookAndFeel());
    // The 18-pixel item height follows the look-and-feel's scale, so 1.5 gives 27. Any other
    // look-and-feel gets 18.
    const auto itemHeight = juce::roundToInt (18.0f * (lf != nullptr ? lf->scale : 1.0f));

    makeMidiLearnMenu (targetId).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&clicked).withStandardItemHeight (itemHeight),
                                                boundToEditor ([this, targetId] (int result) {
                                                    midiLearnMenuItemChosen (result, targetId);
                                                }));
}

void EditorMenus::midiLearnMenuItemChosen (int result, const juce::String& targetId)
{
    // Cancelling is checked again against the current learning target, since another control may
    // have started learning while this menu was open.
    if (result == setMidiLearnItem)
        processor.getMidiLearn().startLearning (targetId);
    else if (result == removeMidiLearnItem)
        processor.getMidiLearn().removeTarget (targetId);
    else if (result == cancelMidiLearnItem && processor.getMidiLearn().getLearningTarget() == targetId)
        processor.getMidiLearn().cancelLearning();
}

//==============================================================================
juce::String EditorMenus::hostSetting (const char* key) const
{
    // The raw setting is normalised first, so a malformed host comes back empty and counts as no
    // host.
    return WebService::normaliseHost (processor.getGlobalProperties().getValue (key));
}

juce::String EditorMenus::getTutorialsAddress() const
{
    const auto host = hostSetting (WebService::siteHostKey);
    // With a host set, the address is https, that host, and the fixed tutorials path.
    return host.isEmpty() ? juce::String() : "https://" + host + "/courses/thud-2";
}

juce::String EditorMenus::getForumAddress() const
{
    const auto host = hostSetting (forumHostKey);
    return host.isEmpty() ? juce::String() : "https://" + host + "/c/plugins/thud-synth";
}

juce::String EditorMenus::getSupportAddress() const
{
    const auto host = hostSetting (supportSiteHostKey);
    return host.isEmpty() ? juce::String() : "https://" + host + "/";
}

void EditorMenus::openSupportSite() const
{
    openLinkOrTell (getSupportAddress(), noSupportMessage);
}

void EditorMenus::openLinkOrTell (const juce::String& address, const char* message) const
{
    // An empty address, from an empty or malformed host, shows the message instead of opening
    // anything.
    if (address.isEmpty())
        tell (message);
    else
        opener.openLink (address);
}

void EditorMenus::tell (const juce::String& message) const
{
    // With no message callback set, the message is dropped silently.
    if (actions.showMessage != nullptr)
        actions.showMessage (message);
}
