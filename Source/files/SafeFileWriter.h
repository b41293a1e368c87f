#pragma once

#include <juce_core/juce_core.h>

/**
    Writes a whole file so that it appears complete or not at all.

    The bytes go to a new temporary sibling (created exclusively, never through
    a link), are flushed to the disk, checked against what was meant to be
    written (size and bytes read back), and only then moved over the target. A
    short write, a full disk or any other failure reports false and leaves the
    old file as it was; the temporary file is removed.

    The target's own name is never followed as a link: replacing refuses a
    target that is a link or no regular file, and creating refuses any name
    that exists (a dangling link included).

    A writer killed between creating its temporary file and removing it leaves
    that file behind. A write removes such leftovers of its own target: regular
    files of this user named as this writer names the target's temporary files
    (".<name>.<process>-<count>.tmp"), last changed more than leftoverAgeSeconds
    ago, so that a writer still at work in another process is never disturbed.
    Links are never followed, and nothing is removed when the folder or a file
    cannot be looked at. A target's folder is looked through at most once every
    leftoverSweepMs in a process.

    Any thread may call these; calls writing the same target must not overlap.
*/
struct SafeFileWriter
{
    enum class Mode
    {
        replace,    // the target may exist as a regular file and is replaced
        createNew   // the target must not exist; one that appears meanwhile is never replaced
    };

    /** Far longer than any write lasts. */
    static constexpr long long leftoverAgeSeconds = 60 * 60;
    static constexpr juce::uint32 leftoverSweepMs = 10 * 60 * 1000;

    static bool write (const juce::File& target, const void* data, size_t numBytes, Mode mode);
    static bool write (const juce::File& target, const juce::MemoryBlock& data, Mode mode);

    /** The document in JUCE's default text format (UTF-8 with the XML header). */
    static bool writeXml (const juce::File& target, const juce::XmlElement& document, Mode mode);
};
