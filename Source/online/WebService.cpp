/*
 * Builds the fixed https addresses on the configured hosts and decides which news links may be
 * opened. Each address goes through normaliseHost, so a bad host setting yields an empty address.
 * isShowableLink compares the link's authority with the site host's, both taken by
 * HttpsFetcher::getAuthority.
 */
#include "online/WebService.h"
#include "online/HttpsFetcher.h"

namespace
{
juce::String addressOn (const juce::String& host, const juce::String& path)
{
    const auto usable = WebService::normaliseHost (host);
    return usable.isEmpty() ? juce::String() : "https://" + usable + "/products/thud-2/" + path;
}
}

juce::String WebService::normaliseHost (const juce::String& host)
{
    const auto text = host.trim();
    // Only the first colon splits; a second colon lands in the port and fails its digit check.
    const auto colon = text.indexOfChar (':');
    const auto name = colon >= 0 ? text.substring (0, colon) : text;
    const auto port = colon >= 0 ? text.substring (colon + 1) : juce::String();

    // The name is up to 253 letters, digits, dots and hyphens, with no leading hyphen or dot and
    // no empty label between dots.
    if (name.isEmpty() || name.length() > 253
        || ! name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-")
        || name.startsWithChar ('-') || name.startsWithChar ('.') || name.contains (".."))
        return {};

    // The digit and length checks come before getIntValue, so "host:0", "host:" and "host:99999"
    // are all refused.
    if (colon >= 0 && (port.isEmpty() || port.length() > 5 || ! port.containsOnly ("0123456789") || port.getIntValue() < 1 || port.getIntValue() > 65535))
        return {};

    // The whole text is lowercased, so two spellings of one host give the same address and
    // authority.
    return text.toLowerCase();
}

juce::String WebService::getAnnouncementsAddress (const juce::String& serviceHost)
{
    return addressOn (serviceHost, "announcements");
}

juce::String WebService::getLatestVersionsAddress (const juce::String& serviceHost)
{
    return addressOn (serviceHost, "latestversions");
}

juce::String WebService::getChangeLogAddress (const juce::String& serviceHost)
{
    return addressOn (serviceHost, "changelog");
}

juce::String WebService::getUpdatePageAddress (const juce::String& siteHost, const juce::String& runningVersion)
{
    // The running version is appended as given, without escaping.
    return addressOn (siteHost, "update?version=" + runningVersion);
}

bool WebService::isShowableLink (const juce::String& address, const juce::String& siteHost)
{
    const auto host = normaliseHost (siteHost);

    if (host.isEmpty() || address.isEmpty() || address.length() > 2048
        || ! address.startsWithIgnoreCase ("https://"))
        return false;

    for (auto p = address.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c <= 0x20 || (c >= 0x7f && c <= 0x9f) || juce::CharacterFunctions::isWhitespace (c)
            || c == '"' || c == '\'' || c == '\\' || c == '$' || c == '`')
            return false;
    }

    const auto authority = HttpsFetcher::getAuthority (address);
    // Both sides go through the same getAuthority; an empty authority never matches.
    return authority.isNotEmpty() && authority == HttpsFetcher::getAuthority ("https://" + host + "/");
}
