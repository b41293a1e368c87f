#pragma once

#include "files/FileLock.h"

#include <juce_core/juce_core.h>

#include <memory>

/**
    Where the rendered hits of every instance of the product lie: one folder of
    the product's own in the temporary folder ("<product> rendered hits <uid>",
    the user's alone), holding one folder per instance ("<process id>-<n>").

    An instance's folder is made under a hidden name, locked (flock on its
    ".lock") and only then renamed into place, so that every folder others see
    is locked for as long as its instance lives; the lock goes with the
    instance, and so with a process that ended without tidying up.

    Clearing removes the hits of the instances that are gone: a folder whose
    lock can be taken. A folder whose lock is held (an instance still open, in
    this process or another) is left whole, as is one whose lock cannot even be
    asked: a failing system call proves nothing about its instance.

    Threads: any thread; one lock guards the instance's folder.
*/
class RenderedHitsFolder
{
public:
    /** Nothing is made before the first getInstanceFolder(). */
    RenderedHitsFolder (const juce::File& temporaryFolder, const juce::String& productName);
    /** Lets go of the lock; the folder goes too when it holds no hit (hits stay: a drop target may still read one). */
    ~RenderedHitsFolder();

    /** The folder every instance's folder lies in. */
    juce::File getProductFolder() const { return productFolder; }

    /** This instance's folder, made and locked on first use; an empty file when it cannot
        be made (the product folder is not a folder of this user's, a full disk). */
    juce::File getInstanceFolder();

    struct Cleared
    {
        int removed = 0;   ///< hits of closed instances removed
        int inUse = 0;     ///< hits of other open instances, left alone
        int failed = 0;    ///< hits that could not be removed, or whose instance could not be asked
    };

    /** Removes the hits and the folders of the instances that are gone; never this instance's. */
    Cleared removeHitsOfClosedInstances();

    /** Whether a file is a rendered hit by its name. */
    static bool isHitFile (const juce::File& file) { return file.hasFileExtension (".wav"); }

private:
    bool makeInstanceFolder();
    bool isOwnProductFolder() const;

    const juce::File productFolder;
    juce::CriticalSection lock;
    juce::File instanceFolder;
    std::unique_ptr<FileLock> instanceLock;

    JUCE_DECLARE_NON_COPYABLE (RenderedHitsFolder)
};
