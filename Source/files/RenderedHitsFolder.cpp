#include "files/RenderedHitsFolder.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr const char* lockFileName = ".lock";

/** Numbers the instances of this process. */
std::atomic<int> nextInstanceNumber { 1 };

bool isRealFolder (const juce::File& folder)
{
    struct stat info;
    return ::lstat (folder.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode);
}

/** The entries of a folder, links and hidden files included, never followed. */
juce::Array<juce::File> entriesOf (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no);
}
}

RenderedHitsFolder::RenderedHitsFolder (const juce::File& temporaryFolder, const juce::String& productName)
    : productFolder (temporaryFolder.getChildFile (productName + " rendered hits " + juce::String ((int) ::getuid())))
{
}

RenderedHitsFolder::~RenderedHitsFolder()
{
    const juce::ScopedLock sl (lock);

    if (instanceFolder == juce::File())
        return;

    // Still holding the lock: nobody else clears it meanwhile.
    for (const auto& entry : entriesOf (instanceFolder))
        if (entry.getFileName() != lockFileName)
            return;

    instanceFolder.getChildFile (lockFileName).deleteFile();
    ::rmdir (instanceFolder.getFullPathName().toRawUTF8());
}

bool RenderedHitsFolder::isOwnProductFolder() const
{
    struct stat info;
    return ::lstat (productFolder.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode)
        && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

juce::File RenderedHitsFolder::getInstanceFolder()
{
    const juce::ScopedLock sl (lock);

    if (instanceFolder != juce::File())
    {
        struct stat info;

        if (::lstat (instanceFolder.getFullPathName().toRawUTF8(), &info) == 0)
            return S_ISDIR (info.st_mode) ? instanceFolder : juce::File();

        // Only a folder that is gone (a cleaner of the temporary folder) is made again; any
        // other failure is tried again next time, the folder and its lock kept.
        if (errno != ENOENT)
            return {};

        instanceFolder = juce::File();
        instanceLock.reset();
    }

    return makeInstanceFolder() ? instanceFolder : juce::File();
}

bool RenderedHitsFolder::makeInstanceFolder()
{
    // Only this user may list, write or delete in it: another user's folder of that name is never used.
    if (::mkdir (productFolder.getFullPathName().toRawUTF8(), 0700) != 0 && errno != EEXIST)
        return false;

    if (! isOwnProductFolder())
        return false;

    const auto pid = juce::String ((int) ::getpid());

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto name = pid + "-" + juce::String (nextInstanceNumber++);
        const auto hidden = productFolder.getChildFile ("." + name);
        const auto target = productFolder.getChildFile (name);

        if (::mkdir (hidden.getFullPathName().toRawUTF8(), 0700) != 0)
        {
            if (errno == EEXIST)
                continue;

            return false;
        }

        auto folderLock = std::make_unique<FileLock> (hidden.getChildFile (lockFileName));

        if (folderLock->tryLockFor (0) != FileLock::State::locked)
        {
            folderLock.reset();
            hidden.getChildFile (lockFileName).deleteFile();
            ::rmdir (hidden.getFullPathName().toRawUTF8());
            return false;
        }

        if (::renameat2 (AT_FDCWD, hidden.getFullPathName().toRawUTF8(), AT_FDCWD, target.getFullPathName().toRawUTF8(),
                         RENAME_NOREPLACE)
            == 0)
        {
            instanceFolder = target;
            instanceLock = std::move (folderLock);
            return true;
        }

        // The name of a process long gone with the same id: another number.
        const auto renameError = errno;
        folderLock.reset();
        hidden.getChildFile (lockFileName).deleteFile();
        ::rmdir (hidden.getFullPathName().toRawUTF8());

        if (renameError != EEXIST && renameError != ENOTEMPTY)
            return false;
    }

    return false;
}

RenderedHitsFolder::Cleared RenderedHitsFolder::removeHitsOfClosedInstances()
{
    Cleared cleared;
    const auto own = [this] {
        const juce::ScopedLock sl (lock);
        return instanceFolder;
    }();

    if (! isOwnProductFolder())
        return cleared;

    for (const auto& folder : productFolder.findChildFiles (juce::File::findDirectories | juce::File::ignoreHiddenFiles, false, "*",
                                                            juce::File::FollowSymlinks::no))
    {
        if (folder == own || ! isRealFolder (folder))
            continue;

        int hits = 0;

        for (const auto& entry : entriesOf (folder))
            hits += isHitFile (entry) ? 1 : 0;

        // Only a lock file that is there is asked: one missing belongs to a folder on its way out.
        const auto lockFile = folder.getChildFile (lockFileName);
        struct stat info;

        if (::lstat (lockFile.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        {
            cleared.failed += hits;
            continue;
        }

        FileLock probe (lockFile);
        const auto state = probe.tryLockFor (0);

        if (state == FileLock::State::busy)
        {
            cleared.inUse += hits;
            continue;
        }

        if (state != FileLock::State::locked)
        {
            cleared.failed += hits;
            continue;
        }

        // Its instance is gone and the lock is ours until the folder is: every entry goes.
        bool emptied = true;

        for (const auto& entry : entriesOf (folder))
        {
            if (entry.getFileName() == lockFileName)
                continue;

            const auto removed = ::unlink (entry.getFullPathName().toRawUTF8()) == 0 || errno == ENOENT;
            emptied = emptied && removed;

            if (isHitFile (entry))
                ++(removed ? cleared.removed : cleared.failed);
        }

        if (emptied)
        {
            lockFile.deleteFile();
            ::rmdir (folder.getFullPathName().toRawUTF8());
        }
    }

    return cleared;
}
