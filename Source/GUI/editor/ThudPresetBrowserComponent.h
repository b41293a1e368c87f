#pragma once

#include "GUI/editor/ContentListComponent.h"
#include "GUI/editor/RecentFilesListComponent.h"
#include "GUI/kit/ImageBasedComponent.h"
#include "GUI/kit/PresetBrowserLayout.h"
#include "GUI/kit/StripImageToggle.h"
#include "presets/ThudPresetsBrowserContentsLists.h"

/**
    The drop-down browser for presets, click samples, sub files, curves and
    equaliser files: one set of content lists shown as banks, categories and
    items (or as the recent folders), with the library tabs Factory, User,
    DLC and Recent and a search box. It reports the file the user picks.

    The browser's size is its background picture's; its look-and-feel places
    the children (PresetBrowserLayout::layoutPresetBrowser). The component's
    name ("presetsBrowser", "clicksBrowser", "subsBrowser", "curvesBrowser",
    "eqsBrowser") chooses the layout and names the backgrounds.

    Threads: message thread only. The content lists are kept alive while the
    browser exists.
*/
class ThudPresetBrowserComponent : public juce::Component,
                                   public juce::FileBrowserListener,
                                   public juce::Button::Listener,
                                   public juce::TextEditor::Listener,
                                   public juce::Timer,
                                   public juce::ChangeListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The user picked an existing file. */
        virtual void presetFileChosen (ThudPresetBrowserComponent* browser, const juce::File& file) = 0;
    };

    /** Gives the items list keyboard focus whenever it is showing. */
    class FocusGrabber : public juce::ComponentMovementWatcher
    {
    public:
        explicit FocusGrabber (juce::Component& itemsList);

        using juce::ComponentMovementWatcher::componentMovedOrResized;
        using juce::ComponentMovementWatcher::componentVisibilityChanged;

        void componentMovedOrResized (bool, bool) override {}
        void componentPeerChanged() override {}
        void componentVisibilityChanged() override;

    private:
        juce::Component& itemsList;

        JUCE_DECLARE_NON_COPYABLE (FocusGrabber)
    };

    static constexpr int tabRadioGroup = 1921;

    /** contentRoot: the parent of the libraries "Factory", "User" and "DLC". */
    ThudPresetBrowserComponent (ThudPresetsBrowserContentsLists* contentLists, const juce::File& contentRoot,
                                const juce::String& browserName);
    ~ThudPresetBrowserComponent() override;

    /** Shows the library, category and item of the file the editor has loaded; reports nothing. */
    void setCurrentFile (const juce::File& file);
    juce::File getCurrentFile() const { return currentFile; }

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    //==============================================================================
    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override;
    void fileDoubleClicked (const juce::File&) override;
    void browserRootChanged (const juce::File&) override {}

    void buttonClicked (juce::Button*) override;

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override {}
    void textEditorEscapeKeyPressed (juce::TextEditor&) override {}
    void textEditorFocusLost (juce::TextEditor&) override {}

    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    //==============================================================================
    // The children, for the look-and-feel, the skin and tests.
    ImageBasedComponent& getBackground() noexcept { return background; }
    ImageBasedComponent& getBankBackground() noexcept { return bankBackground; }
    StripImageToggle& getFactoryTab() noexcept { return factoryTab; }
    StripImageToggle& getUserTab() noexcept { return userTab; }
    StripImageToggle& getDlcTab() noexcept { return dlcTab; }
    StripImageToggle& getRecentTab() noexcept { return recentTab; }
    juce::TextEditor& getSearchBox() noexcept { return searchBox; }
    ContentListComponent& getBanksList() noexcept { return *banksList; }
    ContentListComponent& getCategoriesList() noexcept { return *categoriesList; }
    ContentListComponent& getItemsList() noexcept { return *itemsList; }
    RecentFilesListComponent& getRecentList() noexcept { return *recentList; }
    ThudPresetsBrowserContentsLists& getContentLists() noexcept { return *contentLists; }

private:
    void callListeners (const juce::File& file);
    void takeVisibleBackgroundSize();
    static void selectInList (ContentListComponent& list, const juce::File& file);

    juce::Array<Listener*> listeners;
    ThudPresetsBrowserContentsLists::Ptr contentLists;
    juce::File factoryFolder, userFolder, dlcFolder;
    juce::File currentFile;

    ImageBasedComponent background, bankBackground;
    StripImageToggle factoryTab, userTab, dlcTab, recentTab;
    juce::TextEditor searchBox;
    std::unique_ptr<ContentListComponent> banksList, categoriesList, itemsList;
    std::unique_ptr<RecentFilesListComponent> recentList;
    std::unique_ptr<FocusGrabber> focusGrabber;

    juce::File selectedBank, selectedCategory, selectedItem;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudPresetBrowserComponent)
};
