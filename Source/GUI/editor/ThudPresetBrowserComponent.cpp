/*
 * Drives a library browser over shared content lists. The four radio tabs point the lists at the
 * Factory, User or DLC folder, or lock them onto a recent folder, and selections in the banks and
 * categories lists re-root the list below. When a current file is set, a 20 ms timer makes at most
 * one selection per tick, top level first, until every shown level already matches that file's
 * path, and then stops. Only picks of an existing file are reported, through callListeners, which
 * also makes that file current. Placing the children is left to the look-and-feel when it
 * implements PresetBrowserLayout.
 */
#include "GUI/editor/ThudPresetBrowserComponent.h"
#include "GUI/kit/ListenerCalls.h"

#include "BuiltInPictures.h"
#include "presets/ContentFiles.h"
#include "GUI/kit/ThudLookAndFeel.h"

//==============================================================================
ThudPresetBrowserComponent::FocusGrabber::FocusGrabber (juce::Component& list)
    : juce::ComponentMovementWatcher (&list),
      itemsList (list)
{
}

void ThudPresetBrowserComponent::FocusGrabber::componentVisibilityChanged()
{
    // Tests isShowing rather than visibility, so a list whose ancestors are hidden does not take
    // focus.
    if (itemsList.isShowing())
        itemsList.grabKeyboardFocus();
}

//==============================================================================
ThudPresetBrowserComponent::ThudPresetBrowserComponent (ThudPresetsBrowserContentsLists* lists,
                                                        const juce::File& contentRoot,
                                                        const juce::String& browserName)
    : juce::Component (browserName),
      contentLists (lists),
      factoryFolder (contentRoot.getChildFile ("Factory")),
      userFolder (contentRoot.getChildFile ("User")),
      dlcFolder (contentRoot.getChildFile ("DLC")),
      background (browserName + "Background"),
      bankBackground (browserName + "BankBackground"),
      factoryTab ("browserFactoryButton", BuiltInPictures::browserFactoryTab()),
      userTab ("browserUserButton", BuiltInPictures::browserUserTab()),
      dlcTab ("browserDLCButton", BuiltInPictures::browserDlcTab()),
      recentTab ("browserRecentButton", BuiltInPictures::browserRecentTab())
{
    jassert (contentLists != nullptr);

    addAndMakeVisible (background);
    addChildComponent (bankBackground);

    for (auto* tab : { &factoryTab, &userTab, &dlcTab, &recentTab })
    {
        addAndMakeVisible (tab);
        // The shared radio group turns the other tabs off when one turns on, and every tab reports
        // to buttonClicked.
        tab->setRadioGroupId (tabRadioGroup);
        tab->addListener (this);
    }

    // The subs browser offers only the Factory and Recent tabs.
    if (browserName == "subsBrowser")
    {
        userTab.setVisible (false);
        dlcTab.setVisible (false);
    }

    searchBox.setOpaque (false);
    searchBox.setSelectAllWhenFocused (true);
    searchBox.setTextToShowWhenEmpty ("SEARCH...", juce::Colour (0xff808080));
    // The lists keep their search text between openings: show it, so that a
    // filtered list never sits under an empty search box.
    searchBox.setText (contentLists->getSearchText(), false);
    searchBox.addListener (this);
    addAndMakeVisible (searchBox);

    banksList = std::make_unique<ContentListComponent> (contentLists->getBanksList());
    categoriesList = std::make_unique<ContentListComponent> (contentLists->getCategoriesList());
    itemsList = std::make_unique<ContentListComponent> (contentLists->getItemsList());
    recentList = std::make_unique<RecentFilesListComponent> (contentLists->getRecentFiles());

    addChildComponent (*banksList);
    addAndMakeVisible (*categoriesList);
    addAndMakeVisible (*itemsList);
    addAndMakeVisible (*recentList);

    // The grabber keeps a reference to itemsList, so it is created after that list and reset
    // before it in the destructor.
    focusGrabber = std::make_unique<FocusGrabber> (*itemsList);

    banksList->addListener (this);
    categoriesList->addListener (this);
    itemsList->addListener (this);
    recentList->addChangeListener (this);

    // If the state changes, the synchronous notification runs buttonClicked now. The lists then
    // point at the Factory library and the browser takes its background's size before the
    // constructor returns.
    factoryTab.setToggleState (true, juce::sendNotificationSync);
}

ThudPresetBrowserComponent::~ThudPresetBrowserComponent()
{
    // Stopped first so that no tick reaches the lists while they are being torn down.
    stopTimer();

    banksList->removeListener (this);
    categoriesList->removeListener (this);
    itemsList->removeListener (this);
    recentList->removeChangeListener (this);

    // Reset in reverse order of creation, with the grabber first because it refers to itemsList.
    focusGrabber.reset();
    recentList.reset();
    itemsList.reset();
    categoriesList.reset();
    banksList.reset();
}

//==============================================================================
void ThudPresetBrowserComponent::addListener (Listener* listener)
{
    // Null pointers are ignored, and a listener added twice is kept once.
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void ThudPresetBrowserComponent::removeListener (Listener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

void ThudPresetBrowserComponent::callListeners (const juce::File& file)
{
    // What the user picked is the browser's current file from now on: a selection
    // the timer may still be working towards follows the pick and never takes it back.
    currentFile = file;
    callListenersWhileAlive (*this, listeners, [this, &file] (Listener& l) { l.presetFileChosen (this, file); });
}

//==============================================================================
void ThudPresetBrowserComponent::setCurrentFile (const juce::File& file)
{
    // A missing file or a folder leaves the tabs, the lists and currentFile as they were.
    if (! file.existsAsFile())
        return;

    // factoryFolder's parent is the content root. A file under the root but outside Factory, User
    // and DLC is ignored.
    if (file.isAChildOf (factoryFolder.getParentDirectory()))
    {
        StripImageToggle* tab = nullptr;

        if (file.isAChildOf (factoryFolder))
            tab = &factoryTab;
        else if (file.isAChildOf (userFolder))
            tab = &userTab;
        else if (file.isAChildOf (dlcFolder))
            tab = &dlcTab;

        if (tab == nullptr)
            return;

        // The toggle runs buttonClicked only if the tab changes, and that call still sees the
        // previous currentFile. The new file's bank, category and item are selected by the timer
        // started below.
        tab->setToggleState (true, juce::sendNotificationSync);
        currentFile = file;
        startTimer (20);
        return;
    }

    // Outside the content root, a file is shown through the Recent tab only when it lies somewhere
    // below one of the recent folders; otherwise nothing changes.
    auto& recent = contentLists->getRecentFiles();

    for (int i = 0; i < recent.getNumFiles(); ++i)
    {
        if (file.isAChildOf (recent.getFile (i)))
        {
            recentTab.setToggleState (true, juce::sendNotificationSync);
            currentFile = file;
            startTimer (20);
            return;
        }
    }
}

//==============================================================================
void ThudPresetBrowserComponent::buttonClicked (juce::Button* button)
{
    auto& lists = *contentLists;

    if (button == &factoryTab || button == &userTab)
    {
        // Factory and User re-root the categories list at their library. The presets list is moved
        // to the current file's folder only when that file lies inside the library.
        const auto& library = button == &factoryTab ? factoryFolder : userFolder;
        lists.setLocked (false);
        lists.setCategoriesDirectory (library);

        if (currentFile.isAChildOf (library))
            lists.setPresetsDirectory (currentFile.getParentDirectory());
    }
    else if (button == &dlcTab)
    {
        // The backgrounds follow the toggle's state, so this branch serves the DLC tab both
        // turning on and turning off.
        const auto on = dlcTab.getToggleState();
        background.setVisible (! on);
        bankBackground.setVisible (on);

        lists.setLocked (false);
        lists.setBanksDirectory (dlcFolder);

        if (currentFile.isAChildOf (dlcFolder))
        {
            // A DLC file sits at DLC/bank/category/file. For DLC/BankA/Drums/kick, the categories
            // list is set to BankA and the presets list to Drums.
            lists.setCategoriesDirectory (currentFile.getParentDirectory().getParentDirectory());
            lists.setPresetsDirectory (currentFile.getParentDirectory());
        }
    }
    else if (button == &recentTab)
    {
        // Recent locks the lists and shows the files of the selected recent folder.
        lists.setLocked (true);
        lists.setPresetsDirectory (recentList->getSelectedFile());
    }
    else
    {
        return;
    }

    banksList->setVisible (dlcTab.getToggleState());
    // Must follow the background swap above, because the size is taken from whichever background
    // is now visible.
    takeVisibleBackgroundSize();
    categoriesList->setVisible (! recentTab.getToggleState());
    recentList->setVisible (recentTab.getToggleState());
    // Restarts the walk towards currentFile in the lists the new tab shows.
    startTimer (20);
}

void ThudPresetBrowserComponent::takeVisibleBackgroundSize()
{
    const auto& shown = background.isVisible() ? background : bankBackground;
    setSize (shown.getWidth(), shown.getHeight());
}

void ThudPresetBrowserComponent::selectInList (ContentListComponent& list, const juce::File& file)
{
    // A file that is not in the list leaves the selection unchanged.
    const auto row = list.getContents().indexOf (file);

    if (row >= 0)
        list.selectRow (row);
}

void ThudPresetBrowserComponent::timerCallback()
{
    const auto category = currentFile.getParentDirectory();
    const auto bank = category.getParentDirectory();
    auto& lists = *contentLists;

    // While the Recent tab is on, the banks and categories lists are hidden and
    // must not move the items list away from the chosen recent folder. The banks
    // list shows only on the DLC tab: elsewhere a bank picked in it would swap the
    // tab's own library for the current file's.
    const auto libraryShown = ! recentTab.getToggleState();
    const auto banksShown = dlcTab.getToggleState();

    // Each list's contents depend on the one above, so a lower level is looked for only on a later
    // tick. For DLC/BankA/Drums/kick, the ticks select BankA, then Drums, then kick, and the
    // fourth tick stops the timer.
    if (banksShown && bank.isAChildOf (lists.getBanksList().getDirectory()) && ! ContentFiles::isSameFile (banksList->getSelectedFile (0), bank))
    {
        selectInList (*banksList, bank);
    }
    else if (libraryShown && category.isAChildOf (lists.getCategoriesList().getDirectory())
             && ! ContentFiles::isSameFile (categoriesList->getSelectedFile (0), category))
    {
        selectInList (*categoriesList, category);
    }
    else if (currentFile != juce::File()
             && lists.getRecentFiles().getAllFilenames().contains (category.getFullPathName())
             && ! ContentFiles::isSameFile (recentList->getSelectedFile(), category))
    {
        recentList->selectFile (category);
    }
    else if (currentFile != juce::File()
             && ! ContentFiles::isSameFile (itemsList->getSelectedFile (0), currentFile)
             && lists.getItemsList().contains (currentFile))
    {
        selectInList (*itemsList, currentFile);
    }
    else
    {
        stopTimer();
    }
}

//==============================================================================
void ThudPresetBrowserComponent::selectionChanged()
{
    auto& lists = *contentLists;
    const auto bank = banksList->getSelectedFile (0);
    const auto category = categoriesList->getSelectedFile (0);
    const auto item = itemsList->getSelectedFile (0);

    const auto libraryShown = ! recentTab.getToggleState();

    // One level is handled per call, top first. A new bank re-roots the categories and forgets the
    // category, and a new category re-roots the presets and forgets the item.
    if (libraryShown && dlcTab.getToggleState() && bank != juce::File() && bank.exists() && ! ContentFiles::isSameFile (bank, selectedBank))
    {
        selectedBank = bank;
        selectedCategory = juce::File();
        lists.setCategoriesDirectory (selectedBank);
    }
    else if (libraryShown && category != juce::File() && category.exists() && ! ContentFiles::isSameFile (category, selectedCategory))
    {
        selectedCategory = category;
        selectedItem = juce::File();
        lists.setPresetsDirectory (selectedCategory);
    }
    else if (item.existsAsFile() && ! ContentFiles::isSameFile (item, selectedItem))
    {
        // The first item selected after a new category (selectedItem cleared) is recorded but not
        // reported, so the timer's selection of the current file loads nothing. Later changes,
        // such as arrow-key moves, are reported, and clicks are reported by fileClicked.
        const auto previousWasFile = selectedItem.existsAsFile();
        selectedItem = item;

        if (previousWasFile)
            callListeners (selectedItem);
    }
}

void ThudPresetBrowserComponent::fileClicked (const juce::File& file, const juce::MouseEvent&)
{
    // Any click on an existing file reports it at once and makes it current, even when
    // selectionChanged stayed silent.
    if (file.existsAsFile())
        callListeners (file);
    else
        stopTimer();   // the user's own way through banks and categories wins over showing the current file
}

void ThudPresetBrowserComponent::fileDoubleClicked (const juce::File&)
{
    // The single click before it has already reported the file; the double click only closes the
    // enclosing call-out box, if there is one.
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

void ThudPresetBrowserComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != recentList.get())
        return;

    const auto folder = recentList->getSelectedFile();
    // selectedBank and selectedCategory are set to match the new directories, so that
    // selectionChanged does not re-root them again when those lists reselect.
    selectedBank = folder.getParentDirectory();
    selectedCategory = folder;
    contentLists->setCategoriesDirectory (folder.getParentDirectory());
    contentLists->setPresetsDirectory (folder);
}

void ThudPresetBrowserComponent::textEditorTextChanged (juce::TextEditor&)
{
    // The search text is stored in the shared lists, which is why the constructor can restore it.
    contentLists->setSearchText (searchBox.getText());
}

bool ThudPresetBrowserComponent::keyPressed (const juce::KeyPress& key)
{
    // Left and right are consumed whatever has focus. They move focus only between the categories
    // and items lists.
    if (key.isKeyCode (juce::KeyPress::leftKey))
    {
        if (itemsList->hasKeyboardFocus (true))
        {
            itemsList->deselectAllRows();
            categoriesList->grabKeyboardFocus();
        }
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::rightKey))
    {
        if (categoriesList->hasKeyboardFocus (true))
        {
            // Entering the items list selects its first row.
            itemsList->selectRow (0);
            itemsList->grabKeyboardFocus();
        }
        return true;
    }

    return false;
}

void ThudPresetBrowserComponent::visibilityChanged()
{
    if (! isVisible())
        return;

    // The size is re-taken each time the browser is shown. Focus goes to the items list only when
    // it is really on screen.
    takeVisibleBackgroundSize();

    if (isShowing())
        itemsList->grabKeyboardFocus();
}

void ThudPresetBrowserComponent::lookAndFeelChanged()
{
    auto& lf = getLookAndFeel();

    // The lists are given the browser's look-and-feel explicitly, and the null checks allow a call
    // before they exist.
    for (juce::Component* list : { static_cast<juce::Component*> (banksList.get()), static_cast<juce::Component*> (categoriesList.get()),
                                   static_cast<juce::Component*> (itemsList.get()), static_cast<juce::Component*> (recentList.get()) })
        if (list != nullptr)
            list->setLookAndFeel (&lf);

    resized();
}

void ThudPresetBrowserComponent::resized()
{
    // resized can run before the lists are created, because children are added in the constructor.
    if (itemsList == nullptr)
        return;

    auto& lf = getLookAndFeel();
    auto* thud = dynamic_cast<ThudLookAndFeel*> (&lf);
    const auto scale = thud != nullptr ? thud->scale : 1.0f;

    if (thud != nullptr)
    {
        searchBox.setFont (thud->getPopupMenuFont());
        searchBox.applyFontToAllText (thud->getPopupMenuFont());
    }

    // 22 rows scaled, at least 1: scale 0.5 gives 11 and scale 1.5 gives 33.
    const auto rowHeight = juce::jmax (1, juce::roundToInt (22.0f * scale));
    banksList->setRowHeight (rowHeight);
    categoriesList->setRowHeight (rowHeight);
    itemsList->setRowHeight (rowHeight);
    recentList->setRowHeight (rowHeight);

    // Children are positioned only when the look-and-feel implements PresetBrowserLayout;
    // otherwise they keep their bounds.
    if (auto* methods = dynamic_cast<PresetBrowserLayout*> (&lf))
        methods->layoutPresetBrowser (*this, factoryTab, userTab, dlcTab, recentTab, searchBox,
                                      *banksList, *categoriesList, *itemsList, *recentList,
                                      background.isDoubleResolution());
}
