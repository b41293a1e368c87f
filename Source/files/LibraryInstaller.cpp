#include "files/LibraryInstaller.h"

#include "files/FileSafety.h"
#include "files/LibraryManifest.h"
#include "files/SafeFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
enum class Look
{
    file,      // a regular file, read whole
    missing,   // nothing of that name (ENOENT)
    other,     // something else is there: a folder, a FIFO, a dangling link, a file too large
    failed     // the system said no: try again later
};

/** Reads a file (through links), telling a missing name from a failed read. */
Look readLibraryFile (const juce::File& file, juce::MemoryBlock& bytes, size_t maxBytes)
{
    bytes.reset();
    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

    if (fd < 0)
        return errno == ENOENT ? Look::missing : (errno == ELOOP || errno == ENXIO ? Look::other : Look::failed);

    struct stat info;
    auto look = Look::failed;

    if (::fstat (fd, &info) == 0)
    {
        if (! S_ISREG (info.st_mode) || info.st_size < 0 || (juce::uint64) info.st_size > maxBytes)
        {
            look = Look::other;
        }
        else
        {
            // Read to the end (the size may have changed since fstat), never past the bound.
            bytes.setSize ((size_t) info.st_size + 1);
            size_t done = 0;
            look = Look::file;

            for (;;)
            {
                if (done == bytes.getSize())
                {
                    if (done > maxBytes)
                    {
                        look = Look::other;
                        break;
                    }
                    bytes.setSize (std::min (done * 2 + 1, maxBytes + 1));
                }

                const auto n = ::read (fd, static_cast<char*> (bytes.getData()) + done, bytes.getSize() - done);

                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    look = Look::failed;
                if (n <= 0)
                    break;

                done += (size_t) n;
            }

            bytes.setSize (done);
        }
    }

    ::close (fd);
    return look;
}

/** The folder and its parents up to root, made when missing; one that another process
    made meanwhile is as good as one made here. */
bool makeLibraryFolders (const juce::File& folder, const juce::File& root)
{
    const auto path = folder.getFullPathName().toStdString();
    struct stat info;

    if (::stat (path.c_str(), &info) == 0)
        return S_ISDIR (info.st_mode);

    // Paths come from root and a checked relative path: going up reaches root.
    const auto parent = folder.getParentDirectory();

    if (errno != ENOENT || folder == root || parent == folder || ! makeLibraryFolders (parent, root))
        return false;

    return (::mkdir (path.c_str(), 0777) == 0 || errno == EEXIST) && ::stat (path.c_str(), &info) == 0
        && S_ISDIR (info.st_mode);
}

/** Every regular file below the library, as paths with "/" between folders; false when
    a folder cannot be read or the library is larger than any library we make. */
bool listLibrary (const juce::File& folder, const juce::String& prefix, int depth, juce::StringArray& paths, int& entries)
{
    if (depth > LibraryInstaller::maxDepth)
        return false;

    auto* dir = ::opendir (folder.getFullPathName().toRawUTF8());

    if (dir == nullptr)
        return false;

    bool ok = true;

    for (;;)
    {
        errno = 0;
        const auto* entry = ::readdir (dir);

        if (entry == nullptr)
        {
            ok = errno == 0;
            break;
        }

        if (std::strcmp (entry->d_name, ".") == 0 || std::strcmp (entry->d_name, "..") == 0)
            continue;

        if (++entries > LibraryInstaller::maxEntries)
        {
            ok = false;
            break;
        }

        // A name that cannot be a path of ours (not UTF-8, control characters) is no part of a library.
        if (! FileSafety::isValidUtf8 (entry->d_name, std::strlen (entry->d_name)))
            continue;

        const auto name = juce::String::fromUTF8 (entry->d_name);

        if (! FileSafety::isUsablePathText (name))
            continue;

        const auto child = folder.getChildFile (name);
        struct stat info;

        if (::lstat (child.getFullPathName().toRawUTF8(), &info) != 0)
        {
            ok = false;
            break;
        }

        if (S_ISDIR (info.st_mode))
            ok = listLibrary (child, prefix + name + "/", depth + 1, paths, entries);
        else if (S_ISREG (info.st_mode))
            paths.add (prefix + name);

        if (! ok)
            break;
    }

    ::closedir (dir);
    return ok;
}

/** The numbers of "major.minor.patch", with a beta "b4" after it sorting before the release
    (minor and patch may be left out); empty for other text. */
juce::Array<juce::int64> versionNumbers (const juce::String& text)
{
    const auto release = text.upToFirstOccurrenceOf ("b", false, false);
    const auto beta = text.fromFirstOccurrenceOf ("b", false, false);
    juce::Array<juce::int64> numbers;

    for (const auto& part : juce::StringArray::fromTokens (release, ".", {}))
    {
        if (part.isEmpty() || part.length() > 9 || ! part.containsOnly ("0123456789"))
            return {};
        numbers.add (part.getLargeIntValue());
    }

    const bool isBeta = text.containsChar ('b');

    if (numbers.isEmpty() || numbers.size() > 3 || (isBeta && (beta.isEmpty() || beta.length() > 9 || ! beta.containsOnly ("0123456789"))))
        return {};

    while (numbers.size() < 3)
        numbers.add (0);

    numbers.add (isBeta ? beta.getLargeIntValue() : (juce::int64) INT_MAX);
    return numbers;
}

/** Whether the installed version text is this one or a later one. */
bool isAtLeast (const juce::String& installed, const juce::String& version)
{
    if (installed == version)
        return true;

    const auto have = versionNumbers (installed), want = versionNumbers (version);

    if (have.isEmpty() || want.isEmpty())
        return false;

    for (int i = 0; i < have.size(); ++i)
        if (have[i] != want[i])
            return have[i] > want[i];

    return true;
}

/** What the marker names: Look::file with its text, missing, or failed. */
Look readMarker (const juce::File& dataFolder, juce::String& version)
{
    juce::MemoryBlock bytes;
    const auto look = readLibraryFile (dataFolder.getChildFile (LibraryInstaller::markerName), bytes, 256);
    version = look == Look::file ? bytes.toString().trim() : juce::String();
    return look;
}

/** One call's walk over the library's files. */
struct LibraryPlacement
{
    const juce::File& dataFolder;
    const juce::String& version;
    const std::optional<LibraryManifest>& installed;
    LibraryInstaller::Outcome& outcome;

    /** The digest the earlier install listed for the path; none when it did not, or when its list is not known. */
    const juce::String* installedDigest (const juce::String& path) const
    {
        if (! installed)
            return nullptr;

        const auto found = installed->digests.find (path);
        return found != installed->digests.end() ? &found->second : nullptr;
    }

    /** Puts one file in place; false when it could not be settled now. */
    bool place (const juce::String& path, const juce::MemoryBlock& bytes)
    {
        const auto target = dataFolder.getChildFile (path);
        const auto* listed = installedDigest (path);

        // Written by us or by another process meanwhile: the second look settles it.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            struct stat info;

            if (::lstat (target.getFullPathName().toRawUTF8(), &info) != 0)
            {
                if (errno != ENOENT)
                    return false;

                // The library put it here once and the user deleted it: it stays deleted.
                if (listed != nullptr)
                    return true;

                if (! makeLibraryFolders (target.getParentDirectory(), dataFolder))
                    return false;

                if (SafeFileWriter::write (target, bytes, SafeFileWriter::Mode::createNew))
                {
                    ++outcome.filesWritten;
                    return true;
                }

                continue;
            }

            juce::MemoryBlock present;
            const auto look = readLibraryFile (target, present, LibraryInstaller::maxFileBytes);

            if (look == Look::failed || (look == Look::missing && ! S_ISLNK (info.st_mode)))
                return false;

            // Compared by size first: JUCE compares two empty blocks through memcmp of null pointers.
            if (look == Look::file && present.getSize() == bytes.getSize() && (bytes.isEmpty() || present == bytes))
                return true;

            // Still as this library's earlier version put it: the product's file, brought up to date.
            if (look == Look::file && S_ISREG (info.st_mode) && listed != nullptr && LibraryManifest::digestOf (present) == *listed)
            {
                if (! SafeFileWriter::write (target, bytes, SafeFileWriter::Mode::replace))
                    return false;

                ++outcome.filesUpdated;
                return true;
            }

            return putBeside (target, bytes);
        }

        return false;
    }

    /** The user's file stays; this version's goes beside it, unless that name is taken. */
    bool putBeside (const juce::File& target, const juce::MemoryBlock& bytes)
    {
        const auto beside = target.getSiblingFile (target.getFileNameWithoutExtension() + " (" + version + ")"
                                                   + target.getFileExtension());

        for (int attempt = 0; attempt < 2; ++attempt)
        {
            struct stat info;

            if (::lstat (beside.getFullPathName().toRawUTF8(), &info) != 0)
            {
                if (errno != ENOENT)
                    return false;

                if (SafeFileWriter::write (beside, bytes, SafeFileWriter::Mode::createNew))
                {
                    ++outcome.filesBeside;
                    return true;
                }

                continue;
            }

            // Another process's copy, or a file of the user's at that name: either way it stays.
            return true;
        }

        return false;
    }
};
}

LibraryInstaller::Outcome LibraryInstaller::install (const juce::File& library, const juce::File& dataFolder,
                                                     const juce::String& version)
{
    static std::mutex installing;
    const std::lock_guard<std::mutex> turn (installing);

    Outcome outcome;
    juce::String marked;
    const auto marker = readMarker (dataFolder, marked);

    if (marker == Look::failed)
        return outcome;

    // This version or a later one (another format of the plug-in, already updated) is in place.
    if (marker == Look::file && isAtLeast (marked, version))
    {
        outcome.complete = true;
        return outcome;
    }

    if (library == juce::File() || ! library.isDirectory() || ! dataFolder.isDirectory())
        return outcome;

    juce::MemoryBlock listBytes;
    const auto manifestFile = dataFolder.getChildFile (manifestName);
    const auto listLook = readLibraryFile (manifestFile, listBytes, LibraryManifest::maxBytes);

    if (listLook == Look::failed)
        return outcome;

    // A list that is missing or refused leaves every file of unknown origin.
    const auto installed = listLook == Look::file ? LibraryManifest::fromBytes (listBytes) : std::nullopt;

    juce::StringArray paths;
    int entries = 0;

    if (! listLibrary (library, {}, 0, paths, entries))
        return outcome;

    LibraryManifest manifest;
    manifest.version = version;
    LibraryPlacement placement { dataFolder, version, installed, outcome };
    bool allInPlace = true;

    for (const auto& path : paths)
    {
        juce::MemoryBlock bytes;
        const auto look = readLibraryFile (library.getChildFile (path), bytes, maxFileBytes);

        if (look == Look::other)
            continue;

        if (look != Look::file || ! placement.place (path, bytes))
        {
            allInPlace = false;
            continue;
        }

        manifest.digests[path] = LibraryManifest::digestOf (bytes);
    }

    outcome.complete = allInPlace && SafeFileWriter::write (manifestFile, manifest.toBytes(), SafeFileWriter::Mode::replace)
        && SafeFileWriter::write (dataFolder.getChildFile (markerName), version.toRawUTF8(), version.getNumBytesAsUTF8(),
                                  SafeFileWriter::Mode::replace);
    return outcome;
}

bool LibraryInstaller::isUpToDate (const juce::File& dataFolder, const juce::String& version)
{
    juce::String marked;
    return readMarker (dataFolder, marked) == Look::file && isAtLeast (marked, version);
}
