#pragma once

#include <juce_core/juce_core.h>

/**
    Installs a library that a bundle carries (a folder tree laid out like the data
    folder) into the data folder, and brings it up to date when a newer version comes.

    - A file of the library is written whole where the data folder has nothing of
      that name (SafeFileWriter, creating only).
    - When every file is in place, the list of what was installed (LibraryManifest,
      with each file's digest) and then the version mark are written. A later call
      with that version or an older one only reads the mark.
    - A newer version replaces each factory file that is still as the list says it
      was installed. A file the user changed, or one whose origin is not known (no
      list, or a damaged one, as an earlier version left it), is kept, and the new
      version is put beside it as "<name> (<version>).<extension>". A factory file
      the user deleted stays deleted. A link is never replaced or written through.
    - Only a name that does not exist is missing. Any other failure (too many open
      files, a file where a folder should be) ends with no mark, nothing moved or
      deleted: the next start tries again.
    - Calls in one process take turns. Processes installing at once each count what
      the other placed as in place (a folder another made, the same bytes another
      wrote), so whichever finishes writes the mark.

    Any thread but the audio thread may call these; they read and write the disk.
*/
struct LibraryInstaller
{
    /** The marker in the data folder that names the version installed last. */
    static constexpr const char* markerName = ".factory-library-version";

    /** The list of what was installed, written just before the marker. */
    static constexpr const char* manifestName = ".factory-library-manifest";

    /** The largest library file copied; larger ones are left out. */
    static constexpr size_t maxFileBytes = 64u << 20;

    /** The most files and folders one library may hold, and its deepest folder. */
    static constexpr int maxEntries = 100000;
    static constexpr int maxDepth = 16;

    struct Outcome
    {
        bool complete = false;   // every file is in place and the marker names this version or a later one
        int filesWritten = 0;    // new in the data folder
        int filesUpdated = 0;    // factory files the user left as they were, replaced by this version's
        int filesBeside = 0;     // this version's copies put beside a file the user changed
    };

    static Outcome install (const juce::File& library, const juce::File& dataFolder, const juce::String& version);

    /** Whether the data folder's marker names this version or a later one. */
    static bool isUpToDate (const juce::File& dataFolder, const juce::String& version);
};
