#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <optional>

/**
    The list a library install leaves in the data folder beside its version mark: for
    each file of the library, by its path inside the library, the digest of the
    factory version last offered at that path. It tells a later version which files
    are still as the library put them (replaced by the new version), which the user
    changed (kept) and which the user deleted (left deleted).

    The text is one header line ("thud factory library" and the version), one line
    per file (digest, a space, the path with "/" between folders) and a last line
    "end" with the digest of everything above it, so that a list cut short,
    changed by hand or holding anything but lines of text (a NUL, a control
    character) is refused as a whole: a refused list counts as no list.

    A digest is the byte count and a 64-bit FNV-1a hash of the bytes. It recognises
    a file as the library wrote it; it is no defence against someone forging one
    (who can write the data folder can write this list too).

    Any thread may use these; an object is used by one thread at a time.
*/
struct LibraryManifest
{
    /** The largest list read back; a longer one is refused. */
    static constexpr size_t maxBytes = 8u << 20;

    juce::String version;
    std::map<juce::String, juce::String> digests;   // path inside the library -> digest

    static juce::String digestOf (const void* data, size_t numBytes);
    static juce::String digestOf (const juce::MemoryBlock& data);

    juce::MemoryBlock toBytes() const;

    /** The list these bytes hold; none for anything this class did not write whole. */
    static std::optional<LibraryManifest> fromBytes (const juce::MemoryBlock& bytes);
};
