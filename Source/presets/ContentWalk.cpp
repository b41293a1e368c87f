/*
 * Searches a folder, or its whole tree when recursive, for content files matching the wildcard,
 * reading a bounded number of entries per call so the search can be spread over time slices.
 * Folders wait on a stack and are read one at a time. Sub-folders are followed only below
 * maxDepth, only when their resolved path lies inside the resolved root and was not visited
 * before.
 */
#include "presets/ContentWalk.h"
#include "presets/ContentFiles.h"
#include "files/FileSafety.h"

ContentWalk::ContentWalk (const juce::File& folder, const juce::String& wildcardToUse, bool isRecursive)
    : root (FileSafety::realPath (folder)), wildcard (wildcardToUse), recursive (isRecursive)
{
    // A path that cannot be resolved (a loop of links, a name that is not UTF-8) holds nothing.
    if (root == juce::File())
    {
        state = State::ended;
        return;
    }

    // The root is marked visited, so a link back to it is not followed again.
    visited.insert (root.getFullPathName());
    pending.push_back ({ folder, 0 });
}

ContentWalk::~ContentWalk() = default;

ContentWalk::State ContentWalk::walk (int& budget)
{
    // A walk called again after found resumes where it stopped and can report further matches.
    if (state == State::found)
        state = State::walking;

    while (state == State::walking && budget > 0)
    {
        if (reader == nullptr)
        {
            if (pending.empty())
            {
                state = State::ended;
                break;
            }

            std::tie (current, depth) = pending.back();
            pending.pop_back();
            reader = std::make_unique<FolderReader> (current);
        }

        FolderReader::Entry entry;

        if (! reader->next (entry))
        {
            // A folder gone meanwhile holds nothing; one that could not be read, anything.
            if (reader->getState() == FolderReader::State::failed)
                state = State::failed;

            reader.reset();
            continue;
        }

        --budget;

        if (entry.isHidden() || ! entry.isText)
            continue;

        const auto file = current.getChildFile (entry.name);

        if (entry.type == FolderReader::Type::folder)
        {
            if (! recursive || depth + 1 >= maxDepth)
                continue;

            const auto real = FileSafety::realPath (file);

            if (FileSafety::isInside (real, root) && visited.insert (real.getFullPathName()).second)
                pending.push_back ({ file, depth + 1 });
        }
        else if (entry.type == FolderReader::Type::regularFile && ContentFiles::matchesWildcard (file, wildcard)
                 && FileSafety::isInside (file, root))
        {
            found = file;
            state = State::found;
        }
    }

    return state;
}
