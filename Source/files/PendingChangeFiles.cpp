#include "files/PendingChangeFiles.h"
#include "files/BoundedXmlReader.h"
#include "files/FileSafety.h"
#include "files/SafeFileWriter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::atomic<juce::uint32> pendingCounter { 0 };

/** How long after the folder's last change a listing is not trusted: an entry added within
    the same tick of the file system's clock would leave the folder's time as it was. */
constexpr juce::int64 untrustedNanoseconds = 1000000000;

juce::int64 wallClockNanoseconds()
{
    timespec now {};
    ::clock_gettime (CLOCK_REALTIME, &now);
    return (juce::int64) now.tv_sec * 1000000000 + (juce::int64) now.tv_nsec;
}

/** Renames from to to, never replacing what is there. */
bool moveToFreeName (const juce::File& from, const juce::File& to)
{
    const auto source = from.getFullPathName().toStdString(), target = to.getFullPathName().toStdString();

    if (::renameat2 (AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;

    if (errno != EINVAL)
        return false;

    // A file system that cannot refuse to replace: only to a name that is free now.
    struct stat info;
    return ::lstat (target.c_str(), &info) != 0 && errno == ENOENT && ::rename (source.c_str(), target.c_str()) == 0;
}

enum class Lookup
{
    gone,
    neverMergeable,
    tryLater
};

/** What a pending file that gave no text is: gone, in the way for good, or a call that failed. */
Lookup lookAt (const juce::File& file, FileSafety::Reading reading, int error)
{
    if (reading == FileSafety::Reading::notRegularFile || reading == FileSafety::Reading::tooLarge)
        return Lookup::neverMergeable;

    if (reading == FileSafety::Reading::failed && (error == EACCES || error == EPERM))
        return Lookup::neverMergeable;

    // A name that is still there although opening found nothing is a link that leads nowhere;
    // anything else at a name that could not be opened is no regular file either.
    struct stat info;

    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return errno == ENOENT ? Lookup::gone : Lookup::tryLater;

    return reading == FileSafety::Reading::missing || ! S_ISREG (info.st_mode) ? Lookup::neverMergeable : Lookup::tryLater;
}
}

bool PendingChangeFiles::FolderVersion::operator== (const FolderVersion& other) const noexcept
{
    return known && other.known && device == other.device && inode == other.inode && seconds == other.seconds
        && nanoseconds == other.nanoseconds;
}

PendingChangeFiles::PendingChangeFiles (const juce::File& propertiesFile)
    : folder (propertiesFile.getParentDirectory()),
      prefix (propertiesFile.getFileName() + ".pending-"),
      asidePrefix (propertiesFile.getFileName() + ".unmerged-")
{
}

bool PendingChangeFiles::keep (const Changes& changes) const
{
    juce::MemoryBlock text;

    if (! SharedPropertiesFile::toPendingText (changes, text))
        return false;

    // A name no other process picks, created new, never replacing one; the time first, so
    // that the names sort as the files were written.
    const auto name = prefix + juce::String::toHexString (wallClockNanoseconds() / 1000).paddedLeft ('0', 16) + "-"
        + juce::String::toHexString ((juce::int64)::getpid()) + "-"
        + juce::String::toHexString ((int) pendingCounter.fetch_add (1)).paddedLeft ('0', 8);

    return SafeFileWriter::write (folder.getChildFile (name), text, SafeFileWriter::Mode::createNew);
}

bool PendingChangeFiles::areWaiting()
{
    if (needsListing())
        list();

    return ! oldest.empty();
}

bool PendingChangeFiles::take (std::vector<Pending>& taken)
{
    taken.clear();

    if (needsListing() && ! list())
        return false;

    size_t bytes = 0;

    for (const auto& name : std::vector<juce::String> (oldest))
    {
        if (bytes >= maxBytesPerWrite)
            break;

        const auto file = folder.getChildFile (name);
        juce::MemoryBlock text;
        int error = 0;
        const auto reading = FileSafety::readRegularFileReporting (file, text, BoundedXmlReader::maxDocumentBytes, error);
        bytes += text.getSize();

        if (reading == FileSafety::Reading::read)
        {
            Changes changes;

            if (SharedPropertiesFile::fromPendingText (text.getData(), text.getSize(), changes))
                taken.push_back ({ file, std::move (changes) });
            else
                setAside (file);

            continue;
        }

        switch (lookAt (file, reading, error))
        {
            case Lookup::gone: forget (name); break;
            case Lookup::neverMergeable: setAside (file); break;
            case Lookup::tryLater:
                forget (name);
                triedLater.insert (name.toStdString());
                break;
        }
    }

    return true;
}

void PendingChangeFiles::setAside (const juce::File& pending)
{
    const auto name = pending.getFileName();
    forget (name);

    if (! moveToFreeName (pending, folder.getChildFile (asidePrefix + name.substring (prefix.length()))))
        passedBy.insert (name.toStdString());
}

void PendingChangeFiles::remove (const std::vector<juce::File>& merged)
{
    for (const auto& file : merged)
    {
        forget (file.getFileName());

        // Merged again later, it would bring back older values over newer ones.
        if (::unlink (file.getFullPathName().toRawUTF8()) != 0 && errno != ENOENT)
            passedBy.insert (file.getFileName().toStdString());
    }
}

PendingChangeFiles::FolderVersion PendingChangeFiles::folderVersion() const
{
    FolderVersion version;
    struct stat info;

    if (::stat (folder.getFullPathName().toRawUTF8(), &info) != 0)
    {
        version.known = errno == ENOENT;
        return version;
    }

    version.known = true;
    version.device = (juce::uint64) info.st_dev;
    version.inode = (juce::uint64) info.st_ino;
    version.seconds = (juce::int64) info.st_mtim.tv_sec;
    version.nanoseconds = (juce::int64) info.st_mtim.tv_nsec;
    return version;
}

bool PendingChangeFiles::needsListing() const
{
    return ! (folderVersion() == listed) || (oldest.empty() && (moreThanListed || ! triedLater.empty()));
}

bool PendingChangeFiles::list()
{
    const auto prefixBytes = prefix.toStdString();
    const auto folderPath = folder.getFullPathName().toStdString();

    // A second pass, when only files whose read failed are left, looks at those again.
    for (int pass = 0; pass < 2; ++pass)
    {
        // Taken before the entries are read: an entry added meanwhile changes it again.
        const auto version = folderVersion();
        const auto started = wallClockNanoseconds();

        // The names are compared as bytes: a folder of many entries costs no text conversion.
        std::vector<std::string> found;   // a heap: the newest of those kept on top
        auto more = false;
        auto error = 0;

        if (auto* stream = ::opendir (folderPath.c_str()))
        {
            for (;;)
            {
                // readdir gives nullptr at the end and on a failure alike: only errno tells them apart.
                errno = 0;
                const auto* entry = ::readdir (stream);

                if (entry == nullptr)
                {
                    error = errno;
                    break;
                }

                if (std::strncmp (entry->d_name, prefixBytes.c_str(), prefixBytes.size()) != 0)
                    continue;

                // Newer than every one kept: nothing more to learn of it.
                if ((int) found.size() == maxFilesPerWrite && std::strcmp (entry->d_name, found.front().c_str()) >= 0)
                {
                    more = true;
                    continue;
                }

                std::string name (entry->d_name);

                if (passedBy.count (name) > 0 || triedLater.count (name) > 0)
                    continue;

                // Never one of the names a process gives, and no path could be made of it.
                if (! FileSafety::isValidUtf8 (name.data(), name.size()))
                {
                    passedBy.insert (name);
                    continue;
                }

                if ((int) found.size() == maxFilesPerWrite)
                {
                    more = true;
                    std::pop_heap (found.begin(), found.end());
                    found.pop_back();
                }

                found.push_back (std::move (name));
                std::push_heap (found.begin(), found.end());
            }

            ::closedir (stream);
        }
        else if (errno != ENOENT)
        {
            error = errno;
        }

        if (error != 0)
        {
            listed = {};
            return false;
        }

        std::sort_heap (found.begin(), found.end());
        oldest.clear();

        for (const auto& name : found)
            oldest.push_back (juce::String::fromUTF8 (name.data(), (int) name.size()));

        moreThanListed = more;
        listed = version.known && version.seconds * 1000000000 + version.nanoseconds + untrustedNanoseconds < started
            ? version
            : FolderVersion {};

        if (! oldest.empty() || more || triedLater.empty())
            return true;

        triedLater.clear();
    }

    return true;
}

void PendingChangeFiles::forget (const juce::String& name)
{
    oldest.erase (std::remove (oldest.begin(), oldest.end(), name), oldest.end());
}
