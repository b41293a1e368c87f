#pragma once

#include <juce_core/juce_core.h>

/**
    A local file's "file:" address, as a text/uri-list carries it (RFC 2483):
    "file://" and the full path with every byte of its UTF-8 text that is not
    unreserved (RFC 3986: letters, digits, "-", ".", "_", "~") and not a "/"
    percent-encoded, so that a space, "%", "#" or "?" in a name reaches a drop
    target as part of the name.

    Threads: any.
*/
class FileUri
{
public:
    /** path: an absolute path. */
    static juce::String fromPath (const juce::String& path);
};
