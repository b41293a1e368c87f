/*
 * Wraps opendir and readdir so that each entry comes back with a text check, a type resolved
 * through links, and a state that tells the end of the folder from a missing folder or a failure.
 * The constructor opens the stream, and next pulls entries until readdir returns null. stop closes
 * the stream and records the first reason it is called with, so every later call to next returns
 * false at once.
 */
#include "files/FolderReader.h"
#include "files/FileSafety.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

FolderReader::FolderReader (const juce::File& folder)
{
    // A default File has an empty path; it counts as a missing folder without calling opendir.
    if (folder == juce::File())
    {
        stop (ENOENT);
        return;
    }

    stream = ::opendir (folder.getFullPathName().toRawUTF8());

    if (stream == nullptr)
        stop (errno);
}

FolderReader::~FolderReader()
{
    stop (0);
}

void FolderReader::stop (int errorNumber)
{
    if (stream != nullptr)
        ::closedir (static_cast<DIR*> (stream));

    stream = nullptr;

    // Only the first stop sets the state: the destructor's stop (0) after a failure or a missing
    // folder keeps that reason instead of turning it into ended.
    if (state == State::reading)
    {
        error = errorNumber;
        state = errorNumber == 0 ? State::ended : errorNumber == ENOENT ? State::missing
                                                                        : State::failed;
    }
}

bool FolderReader::next (Entry& entry)
{
    while (state == State::reading)
    {
        auto* folder = static_cast<DIR*> (stream);

        // readdir gives nullptr at the end and on a failure alike: only errno tells them apart.
        errno = 0;
        const auto* found = ::readdir (folder);

        if (found == nullptr)
        {
            stop (errno);
            return false;
        }

        if (std::strcmp (found->d_name, ".") == 0 || std::strcmp (found->d_name, "..") == 0)
            continue;

        const auto length = std::strlen (found->d_name);
        entry.isText = FileSafety::isValidUtf8 (found->d_name, length)
            && std::none_of (found->d_name, found->d_name + length, [] (char c) { return (unsigned char) c < 0x20 || c == 0x7f; });
        entry.name = FileSafety::fromUntrustedUtf8 (found->d_name, length);
        entry.type = found->d_type == DT_DIR ? Type::folder : found->d_type == DT_REG ? Type::regularFile
                                                                                      : Type::other;
        entry.isLink = found->d_type == DT_LNK;
        // Only a link is followed; for a DT_UNKNOWN entry, the block below decides whether it is
        // one.
        auto follow = entry.isLink;

        // A file system that does not give the type: asked of the entry itself.
        if (found->d_type == DT_UNKNOWN)
        {
            struct stat own;

            if (::fstatat (::dirfd (folder), found->d_name, &own, AT_SYMLINK_NOFOLLOW) == 0)
            {
                entry.isLink = follow = S_ISLNK (own.st_mode);
                entry.type = S_ISDIR (own.st_mode) ? Type::folder : S_ISREG (own.st_mode) ? Type::regularFile
                                                                                          : Type::other;
            }
            else if (errno != ENOENT)
            {
                stop (errno);
                return false;
            }
        }

        // A link: asked of what it leads to.
        if (follow)
        {
            struct stat info;

            if (::fstatat (::dirfd (folder), found->d_name, &info, 0) == 0)
                entry.type = S_ISDIR (info.st_mode) ? Type::folder : S_ISREG (info.st_mode) ? Type::regularFile
                                                                                            : Type::other;
            else if (errno != ENOENT && errno != ELOOP)   // a link to nothing, or a loop of links, leads nowhere
            {
                stop (errno);
                return false;
            }
        }

        return true;
    }

    return false;
}
