#include "files/LibraryInstaller.h"

#include "files/FileSafety.h"
#include "files/FolderReader.h"
#include "files/LibraryManifest.h"
#include "files/SafeFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <climits>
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

/** Reads a regular file (through links), telling a missing name from a failed read. */
Look readLibraryFile (const juce::File& file, juce::MemoryBlock& bytes, size_t maxBytes)
{
    int error = 0;

    switch (FileSafety::readRegularFileReporting (file, bytes, maxBytes, error))
    {
        case FileSafety::Reading::read: return Look::file;
        case FileSafety::Reading::missing: return Look::missing;
        case FileSafety::Reading::notRegularFile:
        case FileSafety::Reading::tooLarge: return Look::other;
        // A loop of links or a socket will not be a file later either.
        case FileSafety::Reading::failed: return error == ELOOP || error == ENXIO ? Look::other : Look::failed;
        case FileSafety::Reading::stopped: break;
    }

    return Look::failed;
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
    a folder cannot be read or the library is larger than any library we make. A link,
    or a name that is not text, is no part of a library. */
bool listLibrary (const juce::File& folder, const juce::String& prefix, int depth, juce::StringArray& paths, int& entries)
{
    if (depth > LibraryInstaller::maxDepth)
        return false;

    FolderReader reader (folder);
    FolderReader::Entry entry;

    while (reader.next (entry))
    {
        if (++entries > LibraryInstaller::maxEntries)
            return false;

        if (entry.isLink || ! entry.isText)
            continue;

        if (entry.type == FolderReader::Type::folder)
        {
            if (! listLibrary (folder.getChildFile (entry.name), prefix + entry.name + "/", depth + 1, paths, entries))
                return false;
        }
        else if (entry.type == FolderReader::Type::regularFile)
        {
            paths.add (prefix + entry.name);
        }
    }

    return reader.getState() == FolderReader::State::ended;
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

/** What the marker names: Look::file with its version, missing, failed, or other for
    anything that is not a marker: a marker is a version as install writes it, with
    nothing around it but white space. */
Look readMarker (const juce::File& dataFolder, juce::String& version)
{
    juce::MemoryBlock bytes;
    auto look = readLibraryFile (dataFolder.getChildFile (LibraryInstaller::markerName), bytes, 256);
    version = {};

    if (look != Look::file)
        return look;

    // Checked byte by byte: a NUL would end the text early and leave a version behind it.
    const auto* begin = static_cast<const char*> (bytes.getData());
    const auto* end = begin + bytes.getSize();
    const auto isSpace = [] (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };

    while (begin != end && isSpace (*begin))
        ++begin;

    while (end != begin && isSpace (end[-1]))
        --end;

    const auto isVersionChar = [] (char c) { return (c >= '0' && c <= '9') || c == '.' || c == 'b'; };

    if (begin == end || ! std::all_of (begin, end, isVersionChar))
        return Look::other;

    version = juce::String (begin, (size_t) (end - begin));

    if (versionNumbers (version).isEmpty())
    {
        version = {};
        return Look::other;
    }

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
