#pragma once

#include "presets/ContentFolderList.h"
#include "presets/ContentIndex.h"
#include "presets/PresetFilter.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <optional>

/**
    The model behind one content browser: three folder lists (banks,
    categories, items) for one kind of content file, scanned on one thread
    that every content list of the process shares, with a name search, a locked mode for folders outside the
    content library, the recently used folders and the step to the next or
    previous file.

    A content root holds three libraries: "Factory"/<category>/<file>,
    "User"/<category>/<file> and "DLC"/<pack>/<category>/<file>. The content
    root is the parent of the Factory folder.

    The folders' contents are kept, sorted, in a content index that the
    scanning thread brings up to date whenever a folder has changed; showing a
    folder and stepping are look-ups in it, never a scan or a wait.

    Threads: the scanning runs on the shared thread; everything else belongs to
    the message thread, but cancelPendingStep may be called from any thread, and
    the lists' entries and isStillLoading may be read from any thread.
*/
class ThudPresetsBrowserContentsLists : public juce::ReferenceCountedObject,
                                        private ContentIndex::Listener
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

    /** The file after (step > 0) or before (step <= 0) current, or an empty file when there is none;
        a current file that is missing (a preset's click this machine lacks) steps from the place its
        category has, or would have, in its library (forward into it, backward to the category
        before), and one of no library here from the library's start;
        nothing while a folder it needs has not been scanned yet (the scan is under way then).
        Points the lists at current's folders and then shows the result's folder. A look-up: it never
        reads a folder and never waits. */
    std::optional<juce::File> getAdjacentFile (const juce::File& current, int step);

    /** Calls whenFound with the adjacent file (see getAdjacentFile): at once when the folders it needs
        are scanned, else on the message thread as soon as they are. Only the last step asked for
        waits; a newer one replaces it. */
    void stepFrom (const juce::File& current, int step, std::function<void (const juce::File&)> whenFound);
    /** Forgets a step that waits for a scan; once it returns, its function is not running and is never called. */
    void cancelPendingStep();

    void addRecentFile (const juce::File& folder) { recentFiles.addFile (folder); }
    juce::RecentlyOpenedFilesList& getRecentFiles() noexcept { return recentFiles; }

    /** Rescans the three lists. */
    void refreshAll();

    ContentFolderList& getBanksList() noexcept { return *banksList; }
    ContentFolderList& getCategoriesList() noexcept { return *categoriesList; }
    ContentFolderList& getItemsList() noexcept { return *itemsList; }
    ContentIndex& getIndex() noexcept { return *index; }

    /** True while any of the three lists is still scanning or a step waits for a scan. */
    bool isStillLoading() const;

private:
    struct PendingStep
    {
        juce::File current;
        int step = 0;
        std::function<void (const juce::File&)> whenFound;
    };

    /** The listing, asking for a scan when there is none or the folder changed; missing is set when there is none yet. */
    ContentIndex::ListingPtr need (const juce::File& folder, ContentIndex::Kind kind, bool& missing);
    std::optional<juce::File> findAdjacentItem (const juce::File& current, int step);
    std::optional<juce::File> findFromMissing (const juce::File& missing, int step);
    std::optional<juce::File> findInNeighbourCategory (const juce::File& current, int step);
    /** The first (step > 0) or last file of the first category holding one, walking the categories
        from position start in the step's direction and round; an empty file when none holds one,
        nothing while a category's files are not listed yet. */
    std::optional<juce::File> findInCategories (const ContentIndex::Listing& categories, int start, int step);
    void listingsChanged() override;

    /** The scanning thread, started by the first content list of the process and
        stopped with the last one. */
    struct ScanThread : public juce::TimeSliceThread
    {
        ScanThread();
        ~ScanThread() override;
    };

    // Declared before the index and the lists, which use them: those go first.
    juce::SharedResourcePointer<ScanThread> thread;
    PresetFilter presetFilter;

    std::unique_ptr<ContentIndex> index;
    std::unique_ptr<ContentFolderList> banksList, categoriesList, itemsList;
    bool locked = false;

    juce::CriticalSection stepLock;   // held while a waiting step is kept, replaced, forgotten or made
    std::optional<PendingStep> pendingStep;
    std::atomic<bool> stepWaiting { false };

    const juce::String wildcard;
    juce::File factoryFolder;
    juce::RecentlyOpenedFilesList recentFiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudPresetsBrowserContentsLists)
};
