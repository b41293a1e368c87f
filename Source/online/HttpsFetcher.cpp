/*
 * Performs one checked HTTPS GET with libcurl. An address is parsed once into a CURLU handle, and
 * its lower-case host and port are compared with the fetcher's authority; that same handle is
 * given to the transfer, so the address that was checked is the one requested. The transfer runs
 * on its own multi handle, waited on in steps of up to 20 ms, while the write callback refuses the
 * body of any answer other than 200 and any byte past the cap. The curl result, the callback flags
 * and the status are then folded into one Outcome.
 */
#include "online/HttpsFetcher.h"
#include "ProductIdentity.h"

#include <curl/curl.h>
#include <atomic>
#include <memory>
#include <mutex>

namespace
{
std::atomic<int> requestsSent { 0 };

void initialiseCurlOnce()
{
    static std::once_flag once;
    // curl_global_init is not thread-safe, so fetchers on several threads must not race to call
    // it.
    std::call_once (once, [] { curl_global_init (CURL_GLOBAL_DEFAULT); });
}

struct UrlDeleter
{
    void operator() (CURLU* u) const noexcept { curl_url_cleanup (u); }
};
struct EasyDeleter
{
    void operator() (CURL* e) const noexcept { curl_easy_cleanup (e); }
};
struct MultiDeleter
{
    void operator() (CURLM* m) const noexcept { curl_multi_cleanup (m); }
};

using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

juce::String getPart (CURLU* url, CURLUPart part, unsigned int flags = 0)
{
    char* text = nullptr;

    // curl allocates the text, which must be freed with curl_free; a part the address lacks gives
    // an empty string.
    if (curl_url_get (url, part, &text, flags) != CURLUE_OK || text == nullptr)
        return {};

    auto result = juce::String::fromUTF8 (text);
    curl_free (text);
    return result;
}

bool hasOnlyPrintableAscii (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p <= 0x20 || *p >= 0x7f)
            return false;

    return true;
}

/** Parses an absolute https address; null when it is anything else. */
UrlHandle parseHttpsAddress (const juce::String& address)
{
    if (address.isEmpty() || address.length() > 4096 || ! hasOnlyPrintableAscii (address))
        return {};

    initialiseCurlOnce();
    UrlHandle url (curl_url());

    if (url == nullptr
        || curl_url_set (url.get(), CURLUPART_URL, address.toRawUTF8(), 0) != CURLUE_OK
        || getPart (url.get(), CURLUPART_SCHEME).toLowerCase() != "https"
        || getPart (url.get(), CURLUPART_HOST).isEmpty()
        || getPart (url.get(), CURLUPART_USER).isNotEmpty()
        || getPart (url.get(), CURLUPART_PASSWORD).isNotEmpty())
        return {};

    return url;
}

juce::String authorityOf (CURLU* url)
{
    return getPart (url, CURLUPART_HOST).toLowerCase() + ":" + getPart (url, CURLUPART_PORT, CURLU_DEFAULT_PORT);
}

struct Transfer
{
    CURL* easy = nullptr;
    juce::MemoryBlock body;
    size_t cap = 0;
    bool overCap = false;
    bool unwantedStatus = false;
    const std::function<bool()>* keepGoing = nullptr;

    static size_t write (char* data, size_t size, size_t count, void* user)
    {
        auto& t = *static_cast<Transfer*> (user);
        const auto bytes = size * count;

        long status = 0;
        curl_easy_getinfo (t.easy, CURLINFO_RESPONSE_CODE, &status);

        // The status is checked on every chunk, so no body of an answer other than 200 is ever
        // stored. Returning fewer bytes than were given makes curl end the transfer with a write
        // error.
        if (status != 200)
        {
            t.unwantedStatus = true;
            return 0;
        }

        // Compared as the room left, which cannot wrap because the body never passes cap: with cap
        // 100 and 90 bytes held, a 20-byte chunk exceeds the 10 left.
        if (bytes > t.cap - t.body.getSize())
        {
            t.overCap = true;
            return 0;
        }

        t.body.append (data, bytes);
        return bytes;
    }

    static int progress (void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        auto& t = *static_cast<Transfer*> (user);
        // keepGoing points at get's argument, which outlives the transfer. An empty function means
        // never stop, and a nonzero return makes curl end with CURLE_ABORTED_BY_CALLBACK.
        return (*t.keepGoing && ! (*t.keepGoing)()) ? 1 : 0;
    }
};
}

namespace
{
// Guards trustedAuthority, because set and get may run on different threads; each fetcher copies
// the value once, when it is constructed.
juce::CriticalSection trustedAuthorityLock;
juce::File trustedAuthority;   // stays empty in the product
}

void HttpsFetcher::setTrustedAuthority (const juce::File& authorityFile)
{
    const juce::ScopedLock lock (trustedAuthorityLock);
    trustedAuthority = authorityFile;
}

juce::File HttpsFetcher::getTrustedAuthority()
{
    const juce::ScopedLock lock (trustedAuthorityLock);
    return trustedAuthority;
}

// The setting is wrapped into an address so it goes through the same parser as requests: "host"
// gives "host:443", and "host:8443" keeps its port.
HttpsFetcher::HttpsFetcher (const juce::String& allowedAuthority)
    : authority (getAuthority ("https://" + allowedAuthority + "/")),
      certificateAuthority (getTrustedAuthority())
{
    // "host:port/path" or "user@host" in the setting is not a host: nothing is allowed then.
    if (allowedAuthority.containsAnyOf ("/@?#"))
        authority = {};
}

juce::String HttpsFetcher::getAuthority (const juce::String& address)
{
    auto url = parseHttpsAddress (address);
    return url != nullptr ? authorityOf (url.get()) : juce::String();
}

int HttpsFetcher::getNumRequestsSent() noexcept
{
    return requestsSent.load();
}

bool HttpsFetcher::isAllowed (const juce::String& address) const
{
    return authority.isNotEmpty() && getAuthority (address) == authority;
}

HttpsFetcher::Response HttpsFetcher::get (const juce::String& address,
                                          size_t maxBodyBytes,
                                          int deadlineMs,
                                          const std::function<bool()>& keepGoing) const
{
    Response response;
    auto url = parseHttpsAddress (address);

    if (url == nullptr || authority.isEmpty() || authorityOf (url.get()) != authority)
    {
        response.outcome = Outcome::notAllowed;
        return response;
    }

    std::unique_ptr<CURL, EasyDeleter> easy (curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi (curl_multi_init());

    if (easy == nullptr || multi == nullptr)
        return response;

    Transfer transfer;
    transfer.easy = easy.get();
    transfer.cap = maxBodyBytes;
    transfer.keepGoing = &keepGoing;

    auto* e = easy.get();
    // The easy handle uses url during the transfer. url is declared before easy, so it is
    // destroyed after easy.
    curl_easy_setopt (e, CURLOPT_CURLU, url.get());
    curl_easy_setopt (e, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt (e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt (e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt (e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt (e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt (e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt (e, CURLOPT_SSL_VERIFYHOST, 2L);
    // At least 1 ms, because curl treats 0 as no timeout at all.
    curl_easy_setopt (e, CURLOPT_TIMEOUT_MS, (long) juce::jmax (1, deadlineMs));
    curl_easy_setopt (e, CURLOPT_CONNECTTIMEOUT_MS, (long) juce::jmax (1, deadlineMs));
    // Refuses early a body whose declared length is over the cap; the write callback catches a
    // body whose length is not declared.
    curl_easy_setopt (e, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t) maxBodyBytes);
    curl_easy_setopt (e, CURLOPT_USERAGENT, ProductIdentity::userAgent);
    curl_easy_setopt (e, CURLOPT_WRITEFUNCTION, &Transfer::write);
    curl_easy_setopt (e, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt (e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt (e, CURLOPT_XFERINFOFUNCTION, &Transfer::progress);
    curl_easy_setopt (e, CURLOPT_XFERINFODATA, &transfer);

    if (certificateAuthority != juce::File())
    {
        curl_easy_setopt (e, CURLOPT_CAINFO, certificateAuthority.getFullPathName().toRawUTF8());
        // CAPATH is cleared so that only the named file's authorities are trusted.
        curl_easy_setopt (e, CURLOPT_CAPATH, nullptr);
    }

    if (curl_multi_add_handle (multi.get(), e) != CURLM_OK)
        return response;

    ++requestsSent;

    // The multi loop wakes every few milliseconds, so a stop request is seen
    // at once even while the server sends nothing.
    const auto endTime = juce::Time::getMillisecondCounterHiRes() + deadlineMs + 250.0;
    bool cancelled = false, stuck = false;
    int running = 1;

    for (;;)
    {
        if (keepGoing && ! keepGoing())
        {
            cancelled = true;
            break;
        }

        // endTime lies 250 ms past the deadline curl enforces, so curl normally reports a timeout
        // itself as CURLE_OPERATION_TIMEDOUT; this check ends a loop that curl leaves running.
        if (juce::Time::getMillisecondCounterHiRes() > endTime)
        {
            stuck = true;
            break;
        }

        if (curl_multi_perform (multi.get(), &running) != CURLM_OK || running == 0)
            break;

        curl_multi_poll (multi.get(), nullptr, 0, 20, nullptr);
    }

    CURLcode result = CURLE_OK;
    bool finished = false;
    int queued = 0;

    // Drains every queued message; finished is set only by this transfer's DONE message.
    while (auto* message = curl_multi_info_read (multi.get(), &queued))
        if (message->msg == CURLMSG_DONE && message->easy_handle == e)
        {
            result = message->data.result;
            finished = true;
        }

    curl_easy_getinfo (e, CURLINFO_RESPONSE_CODE, &response.status);
    curl_multi_remove_handle (multi.get(), e);

    // Order matters here. A refused status or an exceeded cap ends the transfer with a write
    // error, so those flags are tested before the general failure. A status other than 200 with an
    // empty body never reaches the write callback, so the status test catches it.
    if (cancelled || (finished && result == CURLE_ABORTED_BY_CALLBACK))
        response.outcome = Outcome::cancelled;
    else if (stuck || (finished && result == CURLE_OPERATION_TIMEDOUT))
        response.outcome = Outcome::timedOut;
    else if (! finished)
        response.outcome = Outcome::failed;
    else if (transfer.unwantedStatus || (result == CURLE_OK && response.status != 200))
        response.outcome = Outcome::badStatus;
    else if (transfer.overCap || result == CURLE_FILESIZE_EXCEEDED)
        response.outcome = Outcome::tooLarge;
    else if (result != CURLE_OK)
        response.outcome = Outcome::failed;
    else
        response.outcome = Outcome::ok;

    // The body is handed over only on ok, so a partial body from a failed transfer is discarded.
    if (response.outcome == Outcome::ok)
        response.body = std::move (transfer.body);

    return response;
}
