#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/**
    The list of recently used folders of a content browser. It is its own
    model; each row shows the folder's name. A change of selection is
    broadcast asynchronously.

    Threads: message thread only. The recent-folders list is not owned and must
    outlive this component.
*/
class RecentFilesListComponent : public juce::ListBox,
                                 public juce::ListBoxModel,
                                 public juce::ChangeBroadcaster
{
public:
    explicit RecentFilesListComponent (juce::RecentlyOpenedFilesList& recentFolders);
    ~RecentFilesListComponent() override;

    int getNumRows() override;
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;

    /** Selects the last row whose folder is the file (ignoring case), or deselects every row. */
    void selectFile (const juce::File& file);
    /** The folder of the first selected row, or an empty file. */
    juce::File getSelectedFile() const;

    /** One row: paints the entry's folder name through ThudPresetsComponentsLookAndFeel. */
    class ItemComponent : public juce::Component
    {
    public:
        explicit ItemComponent (RecentFilesListComponent& owner);

        /** Stores and repaints unless all three are unchanged. */
        void update (const juce::String& entry, int row, bool selected);

        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        const juce::String& getEntry() const noexcept { return entry; }
        /** What the row shows: the folder's name, or the whole path of a root folder. */
        juce::String getRowText() const;

    private:
        RecentFilesListComponent& owner;
        juce::String entry;
        int row = -1;
        bool selected = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ItemComponent)
    };

private:
    juce::RecentlyOpenedFilesList* recentFolders;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecentFilesListComponent)
};
