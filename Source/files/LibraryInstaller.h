#pragma once

#include <juce_core/juce_core.h>

/**
    Installs a library that a bundle carries (a folder tree laid out like the data
    folder) into the data folder, once per version, never over a file that is there.

    - Each file of the library is written whole where the data folder has nothing
      of that name (SafeFileWriter, creating only); whatever is there (a user's
      file, an edited or older copy, a link) is left as it is.
    - When every file is in place, the marker file holds the version: later calls
      with that version only read the marker. A factory file the user deleted comes
      back only with another version of the library.
    - Calls in one process take turns; two processes installing at once each write
      only names the other has not written yet.

    Any thread but the audio thread may call install(); it reads and writes the disk.
*/
struct LibraryInstaller
{
    /** The marker in the data folder that names the version installed last. */
    static constexpr const char* markerName = ".factory-library-version";

    /** The largest library file copied; larger ones are left out. */
    static constexpr size_t maxFileBytes = 64u << 20;

    struct Outcome
    {
        bool complete = false;   // every file is in place and the marker names the version
        int filesWritten = 0;    // written by this call
    };

    static Outcome install (const juce::File& library, const juce::File& dataFolder, const juce::String& version);
};
