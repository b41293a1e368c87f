#include "presets/ThudPresetsBrowserContentsLists.h"
#include "presets/ContentFiles.h"

namespace
{
/** Points a list at a folder and rescans it, also when it already showed that folder
        (DirectoryContentsList::setDirectory alone does not rescan an unchanged folder). */
void listFolder (juce::DirectoryContentsList& list, const juce::File& folder, bool folders)
{
    const auto unchanged = list.getDirectory() == folder;
    list.setDirectory (folder, folders, ! folders);

    if (unchanged)
        list.refresh();
}

bool isUsableFolder (const juce::File& folder)
{
    return folder != juce::File() && folder.exists();
}

int indexOf (const juce::DirectoryContentsList& list, const juce::File& file)
{
    for (int i = 0; i < list.getNumFiles(); ++i)
        if (ContentFiles::isSameFile (list.getFile (i), file))
            return i;

    return -1;
}
}

ThudPresetsBrowserContentsLists::ThudPresetsBrowserContentsLists (const juce::String& wildcardToUse)
    : banksFilter ("banks", wildcardToUse, true),
      categoriesFilter ("categories", wildcardToUse, false),
      presetFilter ("presets", wildcardToUse.removeCharacters ("*")),
      wildcard (wildcardToUse)
{
    banksList = std::make_unique<juce::DirectoryContentsList> (&banksFilter, *thread);
    categoriesList = std::make_unique<juce::DirectoryContentsList> (&categoriesFilter, *thread);
    itemsList = std::make_unique<juce::DirectoryContentsList> (&presetFilter, *thread);

    banksList->setDirectory ({}, true, false);
    categoriesList->setDirectory ({}, true, false);
    itemsList->setDirectory ({}, false, true);

    recentFiles.setMaxNumberOfItems (maxRecentFolders);
}

ThudPresetsBrowserContentsLists::~ThudPresetsBrowserContentsLists()
{
    // The lists scan on the thread through the filters: they go before either.
    itemsList.reset();
    categoriesList.reset();
    banksList.reset();
}

ThudPresetsBrowserContentsLists::ScanThread::ScanThread()
    : juce::TimeSliceThread ("thud2 Preset Browser")
{
    startThread (juce::Thread::Priority::low);
}

ThudPresetsBrowserContentsLists::ScanThread::~ScanThread()
{
    stopThread (10000);
}

//==============================================================================
void ThudPresetsBrowserContentsLists::setFactoryFolder (const juce::File& folder)
{
    factoryFolder = folder;
}

void ThudPresetsBrowserContentsLists::setBanksDirectory (const juce::File& folder)
{
    if (locked)
        return;

    listFolder (*banksList, folder, true);

    if (! categoriesList->getDirectory().isAChildOf (folder))
    {
        categoriesList->clear();
        itemsList->clear();
    }
}

void ThudPresetsBrowserContentsLists::setCategoriesDirectory (const juce::File& folder)
{
    if (locked)
        return;

    if (isUsableFolder (folder))
    {
        listFolder (*categoriesList, folder, true);

        if (! itemsList->getDirectory().isAChildOf (folder))
            itemsList->clear();
    }
    else
    {
        categoriesList->clear();
        itemsList->clear();
    }
}

void ThudPresetsBrowserContentsLists::setPresetsDirectory (const juce::File& folder)
{
    if (isUsableFolder (folder))
        listFolder (*itemsList, folder, false);
    else
        itemsList->clear();
}

void ThudPresetsBrowserContentsLists::setSearchText (const juce::String& text)
{
    presetFilter.setSearchText (text);
    itemsList->refresh();
}

void ThudPresetsBrowserContentsLists::refreshAll()
{
    banksList->refresh();
    categoriesList->refresh();
    itemsList->refresh();
}

bool ThudPresetsBrowserContentsLists::isStillLoading() const
{
    return banksList->isStillLoading() || categoriesList->isStillLoading() || itemsList->isStillLoading();
}

void ThudPresetsBrowserContentsLists::waitUntilLoaded() const
{
    while (isStillLoading())
        juce::Thread::sleep (1);
}

//==============================================================================
void ThudPresetsBrowserContentsLists::showFile (const juce::File& file)
{
    if (file == juce::File() || ! file.exists() || file.isDirectory())
    {
        setCategoriesDirectory (factoryFolder);
        return;
    }

    const auto category = file.getParentDirectory();
    const auto bank = category.getParentDirectory();
    const auto top = bank.getParentDirectory();
    const auto root = getContentRoot();

    locked = ! (ContentFiles::isSameFile (top, root) || top.isAChildOf (root));

    if (! locked)
    {
        setBanksDirectory (top);
        setCategoriesDirectory (bank);
    }

    setPresetsDirectory (category);
}

juce::File ThudPresetsBrowserContentsLists::getAdjacentFile (const juce::File& current, int step)
{
    showFile (current);
    waitUntilLoaded();

    auto result = findAdjacentItem (current, step);

    if ((result == juce::File() || ! result.exists()) && ! locked)
        result = findInNeighbourCategory (current, step);

    setPresetsDirectory (result.getParentDirectory());
    return result;
}

juce::File ThudPresetsBrowserContentsLists::findAdjacentItem (const juce::File& current, int step) const
{
    if (! current.isAChildOf (itemsList->getDirectory()))
        return {};

    // A file the list does not show (hidden by the search text, say) counts as the first.
    const auto count = itemsList->getNumFiles();
    auto n = juce::jmax (0, indexOf (*itemsList, current)) + step;

    if (locked && count > 0)
        n = (count + n % count) % count;

    return juce::isPositiveAndBelow (n, count) ? itemsList->getFile (n) : juce::File();
}

juce::File ThudPresetsBrowserContentsLists::findInNeighbourCategory (const juce::File& current, int step) const
{
    const auto folder = current.getParentDirectory();

    if (! folder.isAChildOf (categoriesList->getDirectory()))
    {
        const auto files = ContentFiles::find (factoryFolder, wildcard, true);
        return files.isEmpty() ? juce::File() : files.getFirst();
    }

    // The categories of one library or pack wrap around; without any there is no neighbour.
    const auto count = categoriesList->getNumFiles();

    if (count == 0)
        return {};

    const auto i = juce::jmax (0, indexOf (*categoriesList, folder));
    const auto h = step > 0 ? (i + 1) % count : (i - 1 + count) % count;
    const auto files = ContentFiles::find (categoriesList->getFile (h), wildcard, false);

    if (files.isEmpty())
        return {};

    return step > 0 ? files.getFirst() : files.getLast();
}
