#include "presets/ContentFiles.h"
#include "files/FileSafety.h"

#include <set>
#include <vector>

bool ContentFiles::matchesWildcard (const juce::File& file, const juce::String& wildcard)
{
    const auto name = file.getFileName();

    for (const auto& pattern : juce::StringArray::fromTokens (wildcard, ";", {}))
    {
        const auto trimmed = pattern.trim();

        if (trimmed.isNotEmpty() && name.matchesWildcard (trimmed, true))
            return true;
    }

    return false;
}

namespace
{
// Deeper than any library's banks, categories and packs.
constexpr int maxScanDepth = 16;

/** Calls found (file) for each matching regular file below the folder, in no particular
        order, until it returns false. Links are followed only while their real path stays
        inside the folder's, and no real folder is entered twice, so a link loop or a link
        out of the library ends nowhere. */
template <typename Found>
void scan (const juce::File& folder, const juce::String& wildcard, bool recursive, Found&& found)
{
    const auto root = FileSafety::realPath (folder);

    if (root == juce::File() || ! root.isDirectory())
        return;

    std::set<juce::String> visited { root.getFullPathName() };
    std::vector<std::pair<juce::File, int>> pending { { folder, 0 } };

    while (! pending.empty())
    {
        const auto [current, depth] = pending.back();
        pending.pop_back();

        for (const auto& entry : juce::RangedDirectoryIterator (current, false, "*",
                                                                juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles,
                                                                juce::File::FollowSymlinks::no))
        {
            const auto file = entry.getFile();

            if (! FileSafety::isUsablePathText (file.getFullPathName()))
                continue;

            if (entry.isDirectory())
            {
                if (! recursive || depth + 1 >= maxScanDepth)
                    continue;

                const auto real = FileSafety::realPath (file);

                if (FileSafety::isInside (real, root) && visited.insert (real.getFullPathName()).second)
                    pending.push_back ({ file, depth + 1 });
            }
            else if (ContentFiles::matchesWildcard (file, wildcard) && FileSafety::isRegularFile (file)
                     && FileSafety::isInside (file, root))
            {
                if (! found (file))
                    return;
            }
        }
    }
}
}

bool ContentFiles::containsAny (const juce::File& folder, const juce::String& wildcard, bool recursive)
{
    bool any = false;
    scan (folder, wildcard, recursive, [&any] (const juce::File&) { any = true; return false; });
    return any;
}

juce::Array<juce::File> ContentFiles::find (const juce::File& folder, const juce::String& wildcard, bool recursive)
{
    juce::Array<juce::File> result;
    scan (folder, wildcard, recursive, [&result] (const juce::File& file) { result.add (file); return true; });

    std::sort (result.begin(), result.end(), [&folder] (const juce::File& a, const juce::File& b) {
        return compareNames (a.getRelativePathFrom (folder), b.getRelativePathFrom (folder)) < 0;
    });

    return result;
}

bool ContentFiles::isSameFile (const juce::File& a, const juce::File& b)
{
    return a.getFullPathName().equalsIgnoreCase (b.getFullPathName());
}

int ContentFiles::compareNames (const juce::String& a, const juce::String& b)
{
    return a.compareNatural (b, false);
}
