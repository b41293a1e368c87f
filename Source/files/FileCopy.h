#pragma once

#include <juce_core/juce_core.h>

/**
    Copies a user's file so that no file is ever lost on the way.

    - copyWithoutReplacing never touches an existing file: a target holding the
      same bytes is used as it is; otherwise the copy takes the first free
      numbered sibling ("kick (2).wav", "kick (3).wav", ...), or one of them that
      already holds the same bytes.
    - replaceWithCopy replaces a target only by a complete copy: the bytes go to
      a temporary sibling first and are moved over the target once whole
      (SafeFileWriter), so a failed copy leaves the old target as it was.

    Only regular files of at most maxBytes are copied; a link at a target name
    is never written through.

    Any thread may call these; they keep no state. Calls writing into the same
    folder must not overlap.
*/
struct FileCopy
{
    /** The file that holds the source's bytes after the call (the target, a numbered
        sibling of it, or an earlier identical copy), or an empty file when the source
        cannot be read or nothing could be written. */
    static juce::File copyWithoutReplacing (const juce::File& source, const juce::File& target, size_t maxBytes);

    /** Makes the target a complete copy of the source, replacing a regular file there.
        False, with the target unchanged, when the source cannot be read or the copy
        cannot be written whole. */
    static bool replaceWithCopy (const juce::File& source, const juce::File& target, size_t maxBytes);

    /** How many numbered siblings copyWithoutReplacing looks at before it gives up. */
    static constexpr int maxNumberedSiblings = 1000;
};
