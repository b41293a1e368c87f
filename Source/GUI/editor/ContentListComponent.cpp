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
    return contents.getFile (getSelectedRow (index));
}

int ContentListComponent::getNumRows()
{
    return contents.getNumFiles();
}

void ContentListComponent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool isSelected)
{
    const auto file = contents.getFile (row);

    if (file == juce::File())
        return;

    if (auto* lf = dynamic_cast<ThudPresetsComponentsLookAndFeel*> (&getLookAndFeel()))
        lf->drawContentRow (g, width, height, file.getFileName(), contents.isDirectoryList(), isSelected, *this);
}

void ContentListComponent::selectedRowsChanged (int)
{
    selectedFile = getSelectedFile (0);
    listeners.call ([] (juce::FileBrowserListener& l) { l.selectionChanged(); });
}

void ContentListComponent::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    const auto file = contents.getFile (row);
    listeners.call ([&] (juce::FileBrowserListener& l) { l.fileClicked (file, e); });
}

void ContentListComponent::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    const auto file = contents.getFile (row);
    listeners.call ([&] (juce::FileBrowserListener& l) { l.fileDoubleClicked (file); });
}

void ContentListComponent::returnKeyPressed (int row)
{
    const auto file = contents.getFile (row);
    listeners.call ([&] (juce::FileBrowserListener& l) { l.fileDoubleClicked (file); });
}

void ContentListComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const auto folder = contents.getDirectory();
    const auto sameFolder = folder == shownFolder;
    const auto keep = sameFolder ? contents.indexOf (selectedFile) : -1;
    shownFolder = folder;

    if (! sameFolder)
        deselectAllRows();

    updateContent();

    if (keep >= 0)
    {
        if (getSelectedRow (0) != keep)
            selectRow (keep, true);
    }
    else if (getNumSelectedRows() > 0)
    {
        deselectAllRows();
    }

    repaint();
}
