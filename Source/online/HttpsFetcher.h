#pragma once

#include <juce_core/juce_core.h>
#include <functional>

/**
    Every request to the maker's web service goes through here: one HTTPS GET
    of one address on the one configured host, answered with status 200 and a
    body no larger than a cap, within an overall deadline.

    - https only, and only on the host (and port) given at construction;
      user names, passwords and other hosts are refused without a request.
    - Redirects are never followed; any status but 200 is a failure.
    - The body is cut off, and the request failed, at the cap.
    - The deadline covers the whole request: connecting, waiting and reading.
    - The transfer ends within a few tens of milliseconds once the caller's
      keep-going callback returns false (a thread asked to exit).
    - Certificates are checked against the system's authorities; only a test,
      through its seam (tests/support/HttpsFetcherTestSeam.h), can name one
      certificate-authority file to trust instead.

    Any thread may call get(); the object holds no state between calls.
*/
class HttpsFetcher
{
public:
    enum class Outcome
    {
        ok,           // status 200, whole body within the cap
        notAllowed,   // not https, or another host: no request was made
        failed,       // no connection, a certificate refused, a broken or truncated transfer
        badStatus,    // an answer other than 200 (redirects included)
        tooLarge,     // the body passed the cap
        timedOut,     // the deadline passed
        cancelled     // the keep-going callback said stop
    };

    struct Response
    {
        Outcome outcome = Outcome::failed;
        long status = 0;
        juce::MemoryBlock body;

        bool isOk() const noexcept { return outcome == Outcome::ok; }
    };

    /** allowedAuthority: "host" or "host:port" (port 443 when none). */
    explicit HttpsFetcher (const juce::String& allowedAuthority);

    /** "host:port" of an https address in lower case, or empty when the text
        is not an absolute https address with a host (or carries a user name,
        white space or control characters). */
    static juce::String getAuthority (const juce::String& address);

    /** True when the address is https on the configured host and port. */
    bool isAllowed (const juce::String& address) const;

    Response get (const juce::String& address,
                  size_t maxBodyBytes,
                  int deadlineMs,
                  const std::function<bool()>& keepGoing = {}) const;

    /** How many requests went out to the network in this process so far
        (refused addresses do not count). */
    static int getNumRequestsSent() noexcept;

private:
    friend struct HttpsFetcherTestSeam;

    /** The authority file fetchers made from now on trust; empty: the system's. */
    static void setTrustedAuthority (const juce::File& authorityFile);
    static juce::File getTrustedAuthority();

    juce::String authority;
    juce::File certificateAuthority;
};
