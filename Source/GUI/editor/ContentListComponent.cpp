/*
 * Shows the files of a ContentFolderList as a list box, one RowComponent per visible row, and
 * passes selection changes, clicks and double clicks on to FileBrowserListeners. The component is
 * its own list model, so the ListBox asks it for row counts and row components. When the folder
 * list broadcasts a change, the shown folder and the last selected file decide whether the
 * selection is cleared or moved to the file's new row. Listener calls all go through
 * tellListeners, which survives listeners that remove others or delete the list.
 */
#include "GUI/editor/ContentListComponent.h"
#include "GUI/editor/ThudPresetsComponentsLookAndFeel.h"

ContentListComponent::ContentListComponent (ContentFolderList& contentsToShow)
    : juce::ListBox ({}, nullptr), contents (contentsToShow), shownFolder (contentsToShow.getDirectory())
{
    setModel (this);
    contents.addChangeListener (this);
}

ContentListComponent::~ContentListComponent()
{
    contents.removeChangeListener (this);
    setModel (nullptr);
}

juce::File ContentListComponent::getSelectedFile (int index) const
{
    // A negative row from getSelectedRow, when fewer rows are selected, is passed on to the folder
    // list unchanged.
    return contents.getFile (getSelectedRow (index));
}

int ContentListComponent::getNumRows()
{
    return contents.getNumFiles();
}

juce::Component* ContentListComponent::refreshComponentForRow (int row, bool isSelected, juce::Component* existing)
{
    // The ListBox owns whatever is returned and hands it back on later calls, so a reused
    // RowComponent is only updated, and anything else is deleted and replaced.
    auto* component = dynamic_cast<RowComponent*> (existing);

    if (component == nullptr)
    {
        delete existing;
        component = new RowComponent (*this);
    }

    component->update (contents.getFile (row), row, isSelected);
    return component;
}

void ContentListComponent::selectedRowsChanged (int)
{
    // Remembered so that changeListenerCallback can find the same file again after the entries
    // change.
    selectedFile = getSelectedFile (0);
    tellListeners ([] (juce::FileBrowserListener& l) { l.selectionChanged(); });
}

void ContentListComponent::fileClicked (const juce::File& file, const juce::MouseEvent& e)
{
    tellListeners ([&] (juce::FileBrowserListener& l) { l.fileClicked (file, e); });
}

void ContentListComponent::fileDoubleClicked (const juce::File& file)
{
    tellListeners ([&] (juce::FileBrowserListener& l) { l.fileDoubleClicked (file); });
}

void ContentListComponent::tellListeners (const std::function<void (juce::FileBrowserListener&)>& call)
{
    // A listener may remove another one, or close the browser and with it this list
    // (a double click that loads): each is told only while it and the list are there.
    const juce::Component::SafePointer<ContentListComponent> alive (this);
    // Iterating a copy keeps the loop valid while listeners add or remove entries, and the
    // contains check skips any that were removed meanwhile.
    const auto toTell = listeners;

    for (auto* listener : toTell)
    {
        if (alive == nullptr)
            return;

        if (listeners.contains (listener))
            call (*listener);
    }
}

void ContentListComponent::returnKeyPressed (int row)
{
    fileDoubleClicked (contents.getFile (row));
}

void ContentListComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const auto folder = contents.getDirectory();
    const auto sameFolder = folder == shownFolder;
    // Example: the selected file sat at row 3 and a file sorted before it appears, so indexOf
    // gives 4 and row 4 is selected after the update; a file no longer present gives a negative
    // index and the selection is dropped.
    const auto keep = sameFolder ? contents.indexOf (selectedFile) : -1;
    shownFolder = folder;

    if (! sameFolder)
        deselectAllRows();

    updateContent();

    if (keep >= 0)
    {
        // selectRow triggers selectedRowsChanged and a listener call, so it is skipped when the
        // row already matches.
        if (getSelectedRow (0) != keep)
            selectRow (keep, true);
    }
    else if (getNumSelectedRows() > 0)
    {
        deselectAllRows();
    }

    repaint();
}

//==============================================================================
ContentListComponent::RowComponent::RowComponent (ContentListComponent& ownerList)
    : owner (ownerList)
{
}

void ContentListComponent::RowComponent::update (const juce::File& newFile, int newRow, bool nowSelected)
{
    // Skips the repaint when the ListBox refreshes a row whose file, index and selection are
    // unchanged.
    if (newFile == file && newRow == row && nowSelected == selected)
        return;

    file = newFile;
    row = newRow;
    selected = nowSelected;
    repaint();
}

void ContentListComponent::RowComponent::paint (juce::Graphics& g)
{
    // Rows without a file paint nothing.
    if (file == juce::File())
        return;

    // Rows draw only under ThudPresetsComponentsLookAndFeel; any other look-and-feel leaves them
    // blank.
    if (auto* lf = dynamic_cast<ThudPresetsComponentsLookAndFeel*> (&getLookAndFeel()))
        lf->drawContentRow (g, getWidth(), getHeight(), file.getFileName(), owner.contents.isDirectoryList(), selected, owner);
}

void ContentListComponent::RowComponent::mouseDown (const juce::MouseEvent& e)
{
    // Selecting first means that by the time listeners get the click, selectedRowsChanged has
    // already run.
    owner.selectRowsBasedOnModifierKeys (row, e.mods, true);
    owner.fileClicked (file, e);
}

void ContentListComponent::RowComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    owner.fileDoubleClicked (file);
}
