/*
 * Validates UTF-8 and path text and reads regular files without blocking on special files.
 * sequenceLength is the core of both the strict check and the repairing conversion.
 * readRegularFile wraps readRegularFileReporting and turns its outcome into errno. realPath
 * resolves symlinks with realpath for the deepest part of a path that exists and appends the rest,
 * and isInside compares two such paths as text.
 */
#include "files/FileSafety.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** Length of the well-formed sequence starting at data[i], or 0. */
size_t sequenceLength (const unsigned char* data, size_t i, size_t size) noexcept
{
    const auto c = data[i];

    if (c < 0x80)
        return 1;

    size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;

    // The narrowed second-byte ranges reject overlong forms (after e0 and f0), surrogates (after
    // ed) and values above U+10FFFF (after f4). c0, c1, f5 to ff and a stray continuation byte
    // return 0.
    if (c >= 0xc2 && c <= 0xdf)
        length = 2;
    else if (c == 0xe0)
    {
        length = 3;
        low = 0xa0;
    }
    else if (c == 0xed)
    {
        length = 3;
        high = 0x9f;
    }
    else if (c >= 0xe1 && c <= 0xef)
        length = 3;
    else if (c == 0xf0)
    {
        length = 4;
        low = 0x90;
    }
    else if (c == 0xf4)
    {
        length = 4;
        high = 0x8f;
    }
    else if (c >= 0xf1 && c <= 0xf3)
        length = 4;
    else
        return 0;

    // The remaining-length test comes before the reads, so a sequence cut off at the end of the
    // buffer is rejected without reading past it. Example: ed a0 80 fails because a0 is above the
    // 9f ceiling.
    if (size - i < length || data[i + 1] < low || data[i + 1] > high)
        return 0;

    for (size_t k = 2; k < length; ++k)
        if ((data[i + k] & 0xc0) != 0x80)
            return 0;

    return length;
}

std::string toNative (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}
}

bool FileSafety::isValidUtf8 (const char* data, size_t numBytes) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (data);

    for (size_t i = 0; i < numBytes;)
    {
        const auto length = sequenceLength (bytes, i, numBytes);

        if (length == 0)
            return false;

        i += length;
    }

    return true;
}

juce::String FileSafety::fromUntrustedUtf8 (const char* data, size_t numBytes)
{
    if (numBytes == 0)
        return {};

    if (isValidUtf8 (data, numBytes))
        return juce::String::fromUTF8 (data, (int) numBytes);

    const auto* bytes = reinterpret_cast<const unsigned char*> (data);
    std::string repaired;
    repaired.reserve (numBytes + 16);

    for (size_t i = 0; i < numBytes;)
    {
        const auto length = sequenceLength (bytes, i, numBytes);

        // Only the first byte of a bad sequence is replaced; scanning resumes at the next byte.
        // Example: c3 28 gives one replacement, then 28 is copied as a one-byte sequence.
        if (length == 0)
        {
            repaired += "\xef\xbf\xbd";
            ++i;
        }
        else
        {
            repaired.append (data + i, length);
            i += length;
        }
    }

    return juce::String::fromUTF8 (repaired.data(), (int) repaired.size());
}

bool FileSafety::isUsablePathText (const juce::String& path)
{
    const auto* utf8 = path.toRawUTF8();
    const auto size = path.getNumBytesAsUTF8();

    // Bytes below 0x20 and DEL are refused before the UTF-8 check; bytes of 0x80 and above are
    // left to that check.
    for (size_t i = 0; i < size; ++i)
        if ((unsigned char) utf8[i] < 0x20 || utf8[i] == 0x7f)
            return false;

    return isValidUtf8 (utf8, size);
}

bool FileSafety::isRegularFile (const juce::File& file)
{
    struct stat info;
    return file != juce::File() && ::stat (toNative (file).c_str(), &info) == 0 && S_ISREG (info.st_mode);
}

bool FileSafety::readRegularFile (const juce::File& file, juce::MemoryBlock& result, size_t maxBytes,
                                  const std::function<bool()>& shouldStop)
{
    int errorNumber = 0;
    const auto reading = readRegularFileReporting (file, result, maxBytes, errorNumber, shouldStop);

    if (reading == Reading::read)
        return true;

    // Outcomes without their own errno get one: EFBIG for tooLarge, and EINVAL for notRegularFile
    // and stopped.
    errno = errorNumber != 0 ? errorNumber : (reading == Reading::tooLarge ? EFBIG : EINVAL);
    return false;
}

FileSafety::Reading FileSafety::readRegularFileReporting (const juce::File& file, juce::MemoryBlock& result, size_t maxBytes,
                                                          int& errorNumber, const std::function<bool()>& shouldStop)
{
    // The result is emptied up front and again on any outcome but read, so a caller never sees
    // part of a file.
    result.reset();
    errorNumber = 0;

    if (file == juce::File())
        return Reading::notRegularFile;

    // Non-blocking, so that opening a FIFO returns at once; the type is then checked on
    // what was actually opened.
    const auto fd = ::open (toNative (file).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

    if (fd < 0)
    {
        errorNumber = errno;
        return errorNumber == ENOENT ? Reading::missing : Reading::failed;
    }

    auto reading = Reading::read;
    struct stat info;

    if (::fstat (fd, &info) != 0)
    {
        errorNumber = errno;
        reading = Reading::failed;
    }
    else if (! S_ISREG (info.st_mode))
        reading = Reading::notRegularFile;
    else if (info.st_size < 0 || (juce::uint64) info.st_size > maxBytes)
        reading = Reading::tooLarge;
    else
    {
        // The size comes from fstat on the open descriptor, so bytes added during the read are not
        // taken. An empty file skips the loop and counts as read, and a maxBytes of 0 allows only
        // empty files.
        const auto size = (size_t) info.st_size;
        result.setSize (size, false);
        size_t done = 0;

        // In pieces, so that a caller can stop a long read (a slow disk, a network folder).
        constexpr size_t pieceSize = 1 << 20;

        while (done < size)
        {
            // Asked before every piece, the first one included, so a stop request can end the read
            // before any byte is read.
            if (shouldStop != nullptr && shouldStop())
            {
                reading = Reading::stopped;
                break;
            }

            const auto n = ::read (fd, static_cast<char*> (result.getData()) + done, std::min (pieceSize, size - done));

            if (n < 0 && errno == EINTR)
                continue;

            // A return of 0 before size bytes means the file got shorter since fstat; it is
            // reported as EIO.
            if (n <= 0)
            {
                // A file cut short while it was read is read again later, like any failed call.
                errorNumber = n < 0 ? errno : EIO;
                reading = Reading::failed;
                break;
            }

            done += (size_t) n;
        }
    }

    ::close (fd);

    if (reading != Reading::read)
        result.reset();

    return reading;
}

juce::File FileSafety::realPath (const juce::File& file)
{
    if (file == juce::File() || ! isUsablePathText (file.getFullPathName()))
        return {};

    // Resolve the deepest part that exists; the missing rest is appended as written.
    auto existing = file;
    juce::StringArray missing;

    // Each round moves one component up, so the guard bounds the walk for very deep paths.
    for (int guard = 0; guard < 4096; ++guard)
    {
        char resolved[PATH_MAX];

        if (::realpath (toNative (existing).c_str(), resolved) != nullptr)
        {
            juce::File result (juce::String::fromUTF8 (resolved));

            // Components were gathered from the leaf upwards, so walking the list backwards
            // appends them root-first. Example: for /a/new/x.txt with /a existing, missing is
            // [x.txt, new] and the result is real(/a)/new/x.txt.
            for (int i = missing.size(); --i >= 0;)
            {
                // Past a folder that does not exist, "." or ".." could not be resolved, so the
                // path is refused.
                if (missing[i] == ".." || missing[i] == "." || missing[i].isEmpty())
                    return {};

                result = result.getChildFile (missing[i]);
            }

            return result;
        }

        // A component that is there but cannot be followed (a loop, a dangling link) ends it.
        struct stat info;

        // Only a plain ENOENT lets the walk go up. An entry that lstat still finds, such as a
        // dangling link, ends it with an empty file, as does any other error.
        if (errno != ENOENT || ::lstat (toNative (existing).c_str(), &info) == 0)
            return {};

        const auto parent = existing.getParentDirectory();

        // The parent of the root is the root itself, so reaching it with nothing resolved ends the
        // walk.
        if (parent == existing)
            return {};

        missing.add (existing.getFileName());
        existing = parent;
    }

    return {};
}

bool FileSafety::isInside (const juce::File& file, const juce::File& folder)
{
    const auto realFile = realPath (file);
    const auto realFolder = realPath (folder);

    if (realFile == juce::File() || realFolder == juce::File())
        return false;

    const auto folderPath = realFolder.getFullPathName();
    // The trailing slash keeps "/data/ab" from counting as inside "/data/a"; a root path already
    // ends with one.
    const auto prefix = folderPath.endsWith ("/") ? folderPath : folderPath + "/";
    const auto filePath = realFile.getFullPathName();

    // The length test makes this strict: the folder is never inside itself.
    return filePath.length() > prefix.length() && filePath.startsWith (prefix);
}
