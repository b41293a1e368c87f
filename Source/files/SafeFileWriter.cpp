#include "files/SafeFileWriter.h"
#include "files/FileSafety.h"
#include "files/FolderReader.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool writeAll (int fd, const char* data, size_t size)
{
    for (size_t done = 0; done < size;)
    {
        const auto n = ::write (fd, data + done, size - done);

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
            return false;

        done += (size_t) n;
    }

    return true;
}

/** What is on the disk now is exactly the bytes meant. */
bool hasContent (int fd, const char* data, size_t size)
{
    struct stat info;

    if (::fstat (fd, &info) != 0 || info.st_size < 0 || (juce::uint64) info.st_size != (juce::uint64) size)
        return false;

    char buffer[65536];

    for (size_t done = 0; done < size;)
    {
        const auto wanted = std::min (sizeof (buffer), size - done);
        const auto n = ::pread (fd, buffer, wanted, (off_t) done);

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0 || std::memcmp (buffer, data + done, (size_t) n) != 0)
            return false;

        done += (size_t) n;
    }

    return true;
}

void syncFolder (const juce::File& folder)
{
    const auto fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
}

/** The name of the target's temporary files: "." + name + "." + process + "-" + count + ".tmp". */
juce::String temporaryName (const juce::String& targetName, juce::uint32 process, juce::uint32 count)
{
    return "." + targetName + "." + juce::String::toHexString ((int) process) + "-" + juce::String::toHexString ((int) count) + ".tmp";
}

bool isHexNumber (const juce::String& text)
{
    return text.length() >= 1 && text.length() <= 8 && text.containsOnly ("0123456789abcdef");
}

/** Whether the name is one temporaryName gives for the target's name. */
bool isTemporaryName (const juce::String& name, const juce::String& targetName)
{
    const auto prefix = "." + targetName + ".";

    if (! name.startsWith (prefix) || ! name.endsWith (".tmp"))
        return false;

    const auto numbers = name.substring (prefix.length(), name.length() - 4);
    const auto dash = numbers.indexOfChar ('-');
    return dash > 0 && isHexNumber (numbers.substring (0, dash)) && isHexNumber (numbers.substring (dash + 1));
}

/** Whether the target's folder is due a look for leftovers: once per leftoverSweepMs per target. */
bool isSweepDue (const juce::File& target)
{
    static std::mutex mutex;
    static std::map<juce::String, juce::uint32> lastSweeps;   // by target, milliseconds of the counter

    const auto now = juce::Time::getMillisecondCounter();
    const std::lock_guard<std::mutex> lock (mutex);
    const auto found = lastSweeps.find (target.getFullPathName());

    if (found != lastSweeps.end() && now - found->second < SafeFileWriter::leftoverSweepMs)
        return false;

    // Bounded: a process that writes many targets forgets the oldest looks together.
    if (lastSweeps.size() >= 256)
        lastSweeps.clear();

    lastSweeps[target.getFullPathName()] = now;
    return true;
}

/** Removes the temporary files of the target that a killed writer left behind. */
void removeLeftovers (const juce::File& target)
{
    if (! isSweepDue (target))
        return;

    const auto folder = target.getParentDirectory();
    const auto oldest = (long long) ::time (nullptr) - SafeFileWriter::leftoverAgeSeconds;
    FolderReader reader (folder);
    FolderReader::Entry entry;

    // A folder that cannot be read, or stops being readable, keeps what it holds.
    for (int read = 0; read < 100000 && reader.next (entry); ++read)
    {
        if (! entry.isText || entry.isLink || entry.type != FolderReader::Type::regularFile
            || ! isTemporaryName (entry.name, target.getFileName()))
            continue;

        const auto path = folder.getChildFile (entry.name).getFullPathName().toStdString();
        struct stat info;

        if (::lstat (path.c_str(), &info) == 0 && S_ISREG (info.st_mode) && info.st_uid == ::getuid()
            && (long long) info.st_mtime < oldest)
            ::unlink (path.c_str());
    }
}

/** A fresh, exclusively created sibling of the target. */
int createTemporary (const juce::File& target, juce::File& temporary)
{
    const auto folder = target.getParentDirectory();

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        // Process id and a process-wide count: unique across the threads and processes
        // that may save at once (the shared random generator is not for several threads).
        static std::atomic<juce::uint32> counter { 0 };
        temporary = folder.getChildFile (temporaryName (target.getFileName(), (juce::uint32)::getpid(), counter.fetch_add (1)));

        const auto fd = ::open (temporary.getFullPathName().toRawUTF8(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);

        if (fd >= 0 || errno != EEXIST)
            return fd;
    }

    return -1;
}
}

bool SafeFileWriter::write (const juce::File& target, const void* data, size_t numBytes, Mode mode)
{
    if (target == juce::File() || (data == nullptr && numBytes > 0) || ! FileSafety::isUsablePathText (target.getFullPathName()))
        return false;

    const auto path = target.getFullPathName().toStdString();
    struct stat existing;
    const auto exists = ::lstat (path.c_str(), &existing) == 0;

    if (exists && (mode == Mode::createNew || ! S_ISREG (existing.st_mode)))
        return false;

    if (! target.getParentDirectory().isDirectory())
        return false;

    removeLeftovers (target);

    juce::File temporary;
    const auto fd = createTemporary (target, temporary);

    if (fd < 0)
        return false;

    const auto* bytes = static_cast<const char*> (data);
    auto ok = (! exists || ::fchmod (fd, existing.st_mode & 07777) == 0)
        && writeAll (fd, bytes, numBytes)
        && ::fsync (fd) == 0
        && hasContent (fd, bytes, numBytes);

    ok = (::close (fd) == 0) && ok;
    const auto temporaryPath = temporary.getFullPathName().toStdString();

    if (ok)
    {
        if (mode == Mode::replace)
        {
            ok = ::rename (temporaryPath.c_str(), path.c_str()) == 0;
        }
        else
        {
            // A hard link fails when the name exists, where a rename would replace it.
            ok = ::link (temporaryPath.c_str(), path.c_str()) == 0;

            if (! ok && (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP))
            {
                struct stat now;
                ok = ::lstat (path.c_str(), &now) != 0 && errno == ENOENT
                    && ::rename (temporaryPath.c_str(), path.c_str()) == 0;
            }
        }
    }

    ::unlink (temporaryPath.c_str());

    if (ok)
        syncFolder (target.getParentDirectory());

    return ok;
}

bool SafeFileWriter::write (const juce::File& target, const juce::MemoryBlock& data, Mode mode)
{
    return write (target, data.getData(), data.getSize(), mode);
}

bool SafeFileWriter::writeXml (const juce::File& target, const juce::XmlElement& document, Mode mode)
{
    juce::MemoryOutputStream text;
    document.writeTo (text, {});
    return write (target, text.getData(), text.getDataSize(), mode);
}
