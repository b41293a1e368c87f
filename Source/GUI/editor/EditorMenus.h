#pragma once

#include "files/ExternalOpener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class Thud2AudioProcessor;

/**
    The editor's three pop-up menus: the main menu behind "mainMenuButton2018",
    the interface-size menu and the MIDI-learn menu of a control. Each menu is
    shown asynchronously; its result reaches the matching ...Chosen function
    only while the editor still exists.

    Folders, files and web pages open through ExternalOpener. The pages live on
    hosts named by settings keys, all empty by default: an empty or malformed
    host opens nothing and the window says so, as it does for an update check
    without an update service. The user folders are made when missing; an item
    that cannot do its work (no manual installed, a folder that cannot be made,
    no "xdg-open" or one that fails) says why in the window's message box.

    Threads: message thread only. Owned by the editor; the processor must
    outlive it.
*/
class EditorMenus
{
public:
    /** Settings keys of the forum's host and the support site's host (the web
        site's host is WebService::siteHostKey). */
    static constexpr const char* forumHostKey = "forumHost";
    static constexpr const char* supportSiteHostKey = "supportSiteHost";

    enum MainMenuItem
    {
        loadPresetItem = 1,
        savePresetItem,
        saveAsPresetItem,
        initPresetItem,
        openUserPresetFolderItem,
        openUserClickFolderItem,
        loadMidiMapItem,
        saveMidiMapItem,
        aboutItem,
        videoTutorialsItem,
        manualItem,
        forumItem,
        helpItem,
        checkForUpdatesItem,
        checkNotificationsItem
    };

    static constexpr int setMidiLearnItem = 1000, removeMidiLearnItem = 1001, cancelMidiLearnItem = 1002;

    /** What only the editor can do for its menus. */
    struct EditorActions
    {
        std::function<void()> loadPresetFromFile;   ///< "Load Preset": asks for a preset file and loads it
        std::function<void()> clickAboutOpener;     ///< "About / Credits": clicks the top-left about-box opener
        std::function<void()> loadMidiMap;          ///< "Load MIDI Learn Mapping": asks for a map file and reads it
        std::function<void()> saveMidiMap;          ///< "Save MIDI Learn Mapping": asks for a file and writes the map
        /** Tells the user, in the window's message box, why an item did nothing else. */
        std::function<void (const juce::String&)> showMessage;
    };

    /** What the news and update items ask of the editor. */
    struct OnlineActions
    {
        std::function<void()> checkForUpdates;      ///< "Check for Updates": a manual update check
        std::function<void()> checkNotifications;   ///< "Check Notifications": a fresh download of the news
    };

    EditorMenus (Thud2AudioProcessor& processor, juce::Component& editor, EditorActions actions,
                 ExternalOpener opener = ExternalOpener());

    void setOnlineActions (OnlineActions);

    //==============================================================================
    /** Clears the menu and adds the main menu's items. */
    static void fillMainMenu (juce::PopupMenu& menu);
    void showMainMenu (juce::PopupMenu& menu, juce::Component& menuButton);
    /** The action of a main-menu item; 0 (dismissed) and unknown ids do nothing. */
    void mainMenuItemChosen (int itemId);

    //==============================================================================
    /** The interface sizes for the settings' option: those that do not fit the room are
        greyed out, the one the window shows is ticked (InterfaceSizes::menuItems). */
    static juce::PopupMenu makeScaleMenu (int option, juce::Rectangle<int> room = {});
    /** The interface size in percent a scale-menu result stands for (100 for an unknown id). */
    static int percentForScaleMenuResult (int result);
    /** Opens the scale menu at the mouse position. */
    void showScaleMenu();
    /** Writes "defaultUIscaleOption" for a result above 0; a dismissed menu writes nothing. */
    void scaleMenuItemChosen (int result);

    //==============================================================================
    juce::PopupMenu makeMidiLearnMenu (const juce::String& targetId) const;
    void showMidiLearnMenu (juce::Component& clicked, const juce::String& targetId);
    /** 1000 learns the target from the next controller, 1001 unbinds it; anything else does nothing. */
    void midiLearnMenuItemChosen (int result, const juce::String& targetId);

    //==============================================================================
    /** The pages on the maker's sites; empty when the host setting is empty or not a host. */
    juce::String getTutorialsAddress() const;
    juce::String getForumAddress() const;
    juce::String getSupportAddress() const;

    /** The help button's action: opens the support site, or says there is none. */
    void openSupportSite() const;

    /** The messages of the items that have nowhere to go. */
    static constexpr const char* noTutorialsMessage = "No web site is set up for the video tutorials.";
    static constexpr const char* noForumMessage = "No forum site is set up.";
    static constexpr const char* noSupportMessage = "No support site is set up for help.";
    static constexpr const char* noUpdateServiceMessage = "No update service is set up: updates cannot be checked.";
    static constexpr const char* noNotificationServiceMessage = "No notification service is set up: notifications cannot be checked.";
    static constexpr const char* noManualMessage = "No manual is installed.";

    /** Where "Manual PDF" looks for the manual. */
    juce::File getManualFile() const;

private:
    juce::String hostSetting (const char* key) const;
    /** Opens the address, or shows the message when there is none. */
    void openLinkOrTell (const juce::String& address, const char* message) const;
    void tell (const juce::String& message) const;
    /** Makes the folder when missing, then shows it, or says why it cannot. */
    void showFolder (const juce::File& folder) const;
    void openManual() const;
    /** Clicks the editor's direct child of that name through its normal (asynchronous) click path. */
    void clickChild (const juce::String& name) const;
    /** Runs fn with the result only while the editor still exists. */
    juce::ModalComponentManager::Callback* boundToEditor (std::function<void (int)> fn);

    Thud2AudioProcessor& processor;
    juce::Component& editor;
    EditorActions actions;
    OnlineActions onlineActions;
    ExternalOpener opener;

    JUCE_DECLARE_NON_COPYABLE (EditorMenus)
};
