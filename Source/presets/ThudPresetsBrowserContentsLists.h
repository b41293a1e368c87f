#pragma once

#include "presets/CategoriesFilter.h"
#include "presets/PresetFilter.h"

#include <juce_gui_extra/juce_gui_extra.h>

/**
    The model behind one content browser: three folder lists (banks,
    categories, items) for one kind of content file, scanned on one thread
    that every content list of the process shares, with a name search, a locked mode for folders outside the
    content library, the recently used folders and the step to the next or
    previous file.

    A content root holds three libraries: "Factory"/<category>/<file>,
    "User"/<category>/<file> and "DLC"/<pack>/<category>/<file>. The content
    root is the parent of the Factory folder.

    Everything except the scanning runs on the message thread.
*/
class ThudPresetsBrowserContentsLists : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ThudPresetsBrowserContentsLists>;

    static constexpr int maxRecentFolders = 10;

    /** wildcard: the kind's file patterns, e.g. "*.wav;*.aif;*.wave;*.aiff". */
    explicit ThudPresetsBrowserContentsLists (const juce::String& wildcard);
    ~ThudPresetsBrowserContentsLists() override;

    //==============================================================================
    void setFactoryFolder (const juce::File& folder);
    juce::File getFactoryFolder() const { return factoryFolder; }
    /** The parent of the Factory folder. */
    juce::File getContentRoot() const { return factoryFolder.getParentDirectory(); }
    const juce::String& getWildcard() const noexcept { return wildcard; }

    /** Lists the folder's sub-folders as banks (nothing while locked). */
    void setBanksDirectory (const juce::File& folder);
    /** Lists the folder's sub-folders as categories (nothing while locked). */
    void setCategoriesDirectory (const juce::File& folder);
    /** Lists the folder's content files as items (also while locked). */
    void setPresetsDirectory (const juce::File& folder);

    /** Shows only items whose name contains the text, ignoring case; rescans the items. */
    void setSearchText (const juce::String& text);
    juce::String getSearchText() const { return presetFilter.getSearchText(); }

    void setLocked (bool shouldBeLocked) noexcept { locked = shouldBeLocked; }
    bool isLocked() const noexcept { return locked; }

    /** Points the three lists at the folders of a file; a file outside the content root locks the lists. */
    void showFile (const juce::File& file);

    /** The file after (step > 0) or before (step <= 0) current, or an empty file when there is none.
        Waits for the scans it starts, so call it where blocking for a moment is fine. */
    juce::File getAdjacentFile (const juce::File& current, int step);

    void addRecentFile (const juce::File& folder) { recentFiles.addFile (folder); }
    juce::RecentlyOpenedFilesList& getRecentFiles() noexcept { return recentFiles; }

    /** Rescans the three lists. */
    void refreshAll();

    juce::DirectoryContentsList& getBanksList() noexcept { return *banksList; }
    juce::DirectoryContentsList& getCategoriesList() noexcept { return *categoriesList; }
    juce::DirectoryContentsList& getItemsList() noexcept { return *itemsList; }

    /** True while any of the three lists is still scanning. */
    bool isStillLoading() const;

private:
    void waitUntilLoaded() const;
    juce::File findAdjacentItem (const juce::File& current, int step) const;
    juce::File findInNeighbourCategory (const juce::File& current, int step) const;

    /** The scanning thread, started by the first content list of the process and
        stopped with the last one. */
    struct ScanThread : public juce::TimeSliceThread
    {
        ScanThread();
        ~ScanThread() override;
    };

    // Declared before the lists, which use them: the lists go first.
    juce::SharedResourcePointer<ScanThread> thread;
    CategoriesFilter banksFilter, categoriesFilter;
    PresetFilter presetFilter;

    std::unique_ptr<juce::DirectoryContentsList> banksList, categoriesList, itemsList;
    bool locked = false;

    const juce::String wildcard;
    juce::File factoryFolder;
    juce::RecentlyOpenedFilesList recentFiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudPresetsBrowserContentsLists)
};
