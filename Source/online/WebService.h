#pragma once

#include <juce_core/juce_core.h>

/**
    The maker's web service and web site: the settings keys that name their
    hosts, the fixed addresses on them, and the rule for links taken from the
    news feed.

    A host is "name" or "name:port" (letters, digits, "." and "-"); an empty
    or malformed setting means no request is made at all. Any thread.
*/
struct WebService
{
    /** Settings keys: host of the web service (news, versions, change log)
        and of the web site (the update page and news links). Both empty by
        default. */
    static constexpr const char* serviceHostKey = "webServiceHost";
    static constexpr const char* siteHostKey = "webSiteHost";

    /** The host as usable, or empty when the text is not one. */
    static juce::String normaliseHost (const juce::String& host);

    /** https://<host>/products/thud-2/..., empty when the host is not usable. */
    static juce::String getAnnouncementsAddress (const juce::String& serviceHost);
    static juce::String getLatestVersionsAddress (const juce::String& serviceHost);
    static juce::String getChangeLogAddress (const juce::String& serviceHost);
    static juce::String getUpdatePageAddress (const juce::String& siteHost, const juce::String& runningVersion);

    /** True only for an absolute https address on the web site's host
        without white space, control characters, quotes, backslash, "$" or
        backtick: the only news links that are shown and opened. */
    static bool isShowableLink (const juce::String& address, const juce::String& siteHost);
};
