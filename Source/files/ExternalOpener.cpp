#include "files/ExternalOpener.h"

#include <sys/stat.h>

namespace
{
/** Started programs, kept until they have finished so that none is left as a zombie. */
struct RunningPrograms
{
    juce::CriticalSection lock;
    juce::OwnedArray<juce::ChildProcess> processes;

    void add (std::unique_ptr<juce::ChildProcess> process)
    {
        const juce::ScopedLock sl (lock);

        for (int i = processes.size(); --i >= 0;)
            if (! processes[i]->isRunning())   // reaps a finished child
                processes.remove (i);

        processes.add (process.release());
    }
};

RunningPrograms& getRunningPrograms()
{
    static RunningPrograms programs;
    return programs;
}
}

ExternalOpener::ExternalOpener (Launcher l)
    : launcher (l ? std::move (l) : Launcher (&ExternalOpener::launchChildProcess))
{
}

bool ExternalOpener::isOpenableFile (const juce::File& file)
{
    struct stat info
    {
    };

    if (file == juce::File() || ::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return false;

    return S_ISREG (info.st_mode) && (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0;
}

bool ExternalOpener::isOpenableLink (const juce::String& url)
{
    if (! url.startsWithIgnoreCase ("https://") || url.length() <= 8)
        return false;

    for (auto c : url)
        if (c <= 0x20 || c == 0x7f)
            return false;

    // A host must follow the scheme.
    const auto host = url.substring (8).upToFirstOccurrenceOf ("/", false, false);
    return host.isNotEmpty() && ! host.startsWithChar ('@') && ! host.startsWithChar (':');
}

bool ExternalOpener::openFile (const juce::File& file) const
{
    return isOpenableFile (file) && run (file.getFullPathName());
}

bool ExternalOpener::openFolder (const juce::File& folder) const
{
    return folder != juce::File() && folder.isDirectory() && run (folder.getFullPathName());
}

bool ExternalOpener::openLink (const juce::String& url) const
{
    return isOpenableLink (url) && run (url);
}

bool ExternalOpener::run (const juce::String& target) const
{
    // Full paths start with "/" and links with "https:", so the target can never be
    // taken for an option of xdg-open.
    return launcher (juce::StringArray { "xdg-open", target });
}

bool ExternalOpener::launchChildProcess (const juce::StringArray& arguments)
{
    auto process = std::make_unique<juce::ChildProcess>();

    if (! process->start (arguments, 0))
        return false;

    getRunningPrograms().add (std::move (process));
    return true;
}
