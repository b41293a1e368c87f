#pragma once

#include "presets/ContentFolderList.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

/**
    One list of a content browser on screen: the entries of a ContentFolderList,
    one row each, drawn through ThudPresetsComponentsLookAndFeel (names without
    extensions). It tells its listeners of selection changes, clicks and double
    clicks (the return key counts as a double click).

    When the list moves to another folder the selection is cleared; when the same
    folder's entries change, the selected file stays selected where it still is.

    Threads: message thread only. The folder list must outlive the component.
*/
class ContentListComponent : public juce::ListBox,
                             private juce::ListBoxModel,
                             private juce::ChangeListener
{
public:
    explicit ContentListComponent (ContentFolderList& contents);
    ~ContentListComponent() override;

    /** The file of the index-th selected row, or an empty file. */
    juce::File getSelectedFile (int index = 0) const;

    void addListener (juce::FileBrowserListener* listener) { listeners.addIfNotAlreadyThere (listener); }
    void removeListener (juce::FileBrowserListener* listener) { listeners.removeFirstMatchingValue (listener); }

    ContentFolderList& getContents() noexcept { return contents; }

    /** One row: paints its entry through ThudPresetsComponentsLookAndFeel; a press selects
        the row and reports a click, a double press a double click. */
    class RowComponent : public juce::Component
    {
    public:
        explicit RowComponent (ContentListComponent& owner);

        /** Stores and repaints unless all three are unchanged. */
        void update (const juce::File& file, int row, bool selected);

        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;

    private:
        ContentListComponent& owner;
        juce::File file;
        int row = -1;
        bool selected = false;

        JUCE_DECLARE_NON_COPYABLE (RowComponent)
    };

private:
    int getNumRows() override;
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool isSelected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void returnKeyPressed (int row) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void fileClicked (const juce::File& file, const juce::MouseEvent& e);
    void fileDoubleClicked (const juce::File& file);
    void tellListeners (const std::function<void (juce::FileBrowserListener&)>& call);

    ContentFolderList& contents;
    juce::Array<juce::FileBrowserListener*> listeners;
    juce::File shownFolder, selectedFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentListComponent)
};
