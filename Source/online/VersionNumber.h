#pragma once

#include <juce_core/juce_core.h>

/**
    A product version such as "1.2.0" or "1.2.0b3" (beta 3 of 1.2.0).

    Versions compare part by part in 64-bit numbers: major, then minor, then
    patch, then a release above every beta of the same numbers, then the beta
    number. Nothing overflows, whatever the text. Any thread.
*/
struct VersionNumber
{
    juce::int64 major = 0, minor = 0, patch = 0;
    bool isBeta = false;
    juce::int64 betaNumber = 99;   // 99 for a release

    /** Reads any text: the first "b" (either case) starts the beta number;
        the rest splits at "." (a quoted run stays one part) into major, minor
        and patch; each part counts as its leading digits after optional
        white space and sign, 0 when there are none or it is missing. */
    static VersionNumber parse (const juce::String& text);

    /** True for digits, up to two more ".digits", and an optional "b" and
        digits, with nothing else but white space around: what a server must
        send as a version. */
    static bool isWellFormed (const juce::String& text);

    bool isOlderThan (const VersionNumber& other) const noexcept;
};

/** VersionNumber::parse. */
VersionNumber parseVersionString (const juce::String& text);

/** True when version a is older than version b. */
bool isOlderVersion (const juce::String& a, const juce::String& b);
