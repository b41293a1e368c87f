/*
 * Shows a RecentlyOpenedFilesList in a list box that is its own model. Rows are ItemComponents
 * that paint through ThudPresetsComponentsLookAndFeel and select their own row on a click.
 * Selection changes go out as change messages, and selectFile() and getSelectedFile() translate
 * between rows and folders.
 */
#include "GUI/editor/RecentFilesListComponent.h"

#include "GUI/editor/ThudPresetsComponentsLookAndFeel.h"
#include "presets/ContentFiles.h"

RecentFilesListComponent::RecentFilesListComponent (juce::RecentlyOpenedFilesList& folders)
    : juce::ListBox ({}, nullptr),
      recentFolders (&folders)
{
    // Set in the body rather than the initialiser, once both bases exist.
    setModel (this);
}

RecentFilesListComponent::~RecentFilesListComponent()
{
    // Detached first, so the list box stops calling into the model part of this object while it is
    // destroyed.
    setModel (nullptr);
}

int RecentFilesListComponent::getNumRows()
{
    return recentFolders->getNumFiles();
}

juce::Component* RecentFilesListComponent::refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existing)
{
    // A row component of another type is deleted and replaced, since the list box owns whatever
    // component is returned.
    auto* item = dynamic_cast<ItemComponent*> (existing);

    if (item == nullptr)
    {
        delete existing;
        item = new ItemComponent (*this);
    }

    // Rows beyond the list's current length get an empty entry, which paints no text.
    const auto entry = juce::isPositiveAndBelow (rowNumber, recentFolders->getNumFiles())
        ? recentFolders->getFile (rowNumber).getFullPathName()
        : juce::String();
    item->update (entry, rowNumber, isRowSelected);
    return item;
}

void RecentFilesListComponent::selectedRowsChanged (int)
{
    sendChangeMessage();
}

void RecentFilesListComponent::selectFile (const juce::File& file)
{
    // Counting down makes the last matching row win.
    for (int row = recentFolders->getNumFiles(); --row >= 0;)
    {
        // Spelled otherwise in case, another folder where the file system tells them apart.
        if (ContentFiles::isSameFile (recentFolders->getFile (row), file))
        {
            selectRow (row);
            return;
        }
    }

    deselectAllRows();
}

juce::File RecentFilesListComponent::getSelectedFile() const
{
    const auto row = getSelectedRow (0);
    return juce::isPositiveAndBelow (row, recentFolders->getNumFiles()) ? recentFolders->getFile (row) : juce::File();
}

//==============================================================================
RecentFilesListComponent::ItemComponent::ItemComponent (RecentFilesListComponent& o)
    : owner (o)
{
}

void RecentFilesListComponent::ItemComponent::update (const juce::String& newEntry, int newRow, bool newSelected)
{
    // Unchanged rows skip the repaint when the list box refreshes them.
    if (newEntry == entry && newRow == row && newSelected == selected)
        return;

    entry = newEntry;
    row = newRow;
    selected = newSelected;
    repaint();
}

void RecentFilesListComponent::ItemComponent::mouseDown (const juce::MouseEvent&)
{
    // The row component takes the click itself, so it selects its own row.
    owner.selectRow (row);
}

void RecentFilesListComponent::ItemComponent::paint (juce::Graphics& g)
{
    // Under any other look-and-feel the row draws nothing.
    if (auto* lf = dynamic_cast<ThudPresetsComponentsLookAndFeel*> (&getLookAndFeel()))
        lf->drawRecentFileRow (&owner, g, getWidth(), getHeight(), getRowText(), selected);
}

juce::String RecentFilesListComponent::ItemComponent::getRowText() const
{
    if (entry.isEmpty())
        return {};

    // The platform's own idea of the last path element; a root folder has none
    // and shows its whole path.
    const auto name = juce::File (entry).getFileName();
    return name.isNotEmpty() ? name : entry;
}
