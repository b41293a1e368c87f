/*
 * Tests HttpsFetcher against a local HttpsTestServer whose routes each test sets up. The fixture
 * starts the server and keeps an HttpsFetcherTestSeam that trusts the server's certificate
 * authority for as long as the test runs. Its get helper builds a fetcher bound to the host
 * serving the chosen certificate and asks for one address with a size cap and a deadline. The
 * tests check that only a whole 200 answer yields a body and that every other answer, redirect,
 * cap breach or missed deadline gives its own outcome with an empty body. They also check that
 * addresses outside the bound scheme and host are refused before any request, that a callback can
 * cancel a slow download, and that the test authority is trusted only while a seam exists.
 */
#include <gtest/gtest.h>

#include "online/HttpsFetcher.h"
#include "online/HttpsTestServer.h"
#include "support/HttpsFetcherTestSeam.h"
#include "support/TestEnvironment.h"

using thud::test::HttpsTestServer;
using thud::test::TestEnvironment;
using Outcome = HttpsFetcher::Outcome;
using Certificate = HttpsTestServer::Certificate;

namespace
{
struct HttpsFetcherTest : ::testing::Test
{
    // server is declared before trustServer, so it already exists when the seam reads its
    // certificate authority.
    HttpsTestServer server;
    HttpsFetcherTestSeam trustServer { server.getCertificateAuthority() };

    void SetUp() override
    {
        ASSERT_TRUE (server.isRunning());
    }

    HttpsFetcher::Response get (const juce::String& address, size_t cap = 1 << 20, int deadlineMs = TestEnvironment::generousTimeoutMs,
                                Certificate certificate = Certificate::good)
    {
        // The fetcher is bound to one host:port, and get refuses addresses that name any other.
        const HttpsFetcher fetcher (server.getHost (certificate));
        return fetcher.get (address, cap, deadlineMs);
    }
};
}

TEST_F (HttpsFetcherTest, DeliversAWholeAnswerWithStatus200)
{
    server.setJson ("/ok", "[1,2,3]");
    const auto response = get (server.getAddress ("/ok"));

    EXPECT_EQ (response.outcome, Outcome::ok);
    EXPECT_EQ (response.status, 200);
    EXPECT_EQ (response.body.toString(), "[1,2,3]");
}

TEST_F (HttpsFetcherTest, EveryOtherAnswerIsAFailureWithoutABody)
{
    HttpsTestServer::Route html;
    html.body = HttpsTestServer::bytesOf ("<html><body>Server error</body></html>");
    html.contentType = "text/html";
    html.status = 500;
    server.setRoute ("/500", html);

    HttpsTestServer::Route truncated;
    truncated.body = HttpsTestServer::bytesOf ("[1,2,3]");
    truncated.mode = "truncate";
    server.setRoute ("/truncated", truncated);

    HttpsTestServer::Route toHttp;
    toHttp.status = 302;
    // This redirect points at the same server over plain http, while /to-https below keeps the
    // https scheme and the host; both must still come back as badStatus.
    toHttp.location = "http://" + server.getHost() + "/ok";
    server.setRoute ("/to-http", toHttp);

    HttpsTestServer::Route toHttps = toHttp;
    toHttps.location = server.getAddress ("/ok");
    server.setRoute ("/to-https", toHttps);

    HttpsTestServer::Route stall;
    stall.mode = "stall";
    server.setRoute ("/stall", stall);

    HttpsTestServer::Route trickle;
    trickle.mode = "trickle";
    server.setRoute ("/trickle", trickle);

    server.setJson ("/big", juce::String::repeatedString ("a", 5000));
    // /ok is registered so that a redirect, had it been followed, would show up in countRequests
    // at the end.
    server.setJson ("/ok", "[]");

    // Only the deadline cases have a short one: a loaded machine may take seconds to answer.
    constexpr int slow = TestEnvironment::generousTimeoutMs;
    struct Case
    {
        const char* name;
        juce::String address;
        Certificate certificate;
        size_t cap;
        int deadline;
        Outcome expected;
    };
    // Each case gives an address, the certificate whose port serves it, a cap, a deadline and the
    // expected outcome; for example, /big sends 5000 bytes, one over the cap of 4999, so it
    // expects tooLarge.
    const Case cases[] = {
        { "self-signed certificate", server.getAddress ("/ok", Certificate::selfSigned), Certificate::selfSigned, 1 << 20, slow, Outcome::failed },
        { "certificate for another name", server.getAddress ("/ok", Certificate::wrongName), Certificate::wrongName, 1 << 20, slow, Outcome::failed },
        { "404 page", server.getAddress ("/missing"), Certificate::good, 1 << 20, slow, Outcome::badStatus },
        { "500 page", server.getAddress ("/500"), Certificate::good, 1 << 20, slow, Outcome::badStatus },
        { "truncated body", server.getAddress ("/truncated"), Certificate::good, 1 << 20, slow, Outcome::failed },
        { "302 to http", server.getAddress ("/to-http"), Certificate::good, 1 << 20, slow, Outcome::badStatus },
        { "302 to https on the same host", server.getAddress ("/to-https"), Certificate::good, 1 << 20, slow, Outcome::badStatus },
        { "over the cap", server.getAddress ("/big"), Certificate::good, 4999, slow, Outcome::tooLarge },
        { "server silent past the deadline", server.getAddress ("/stall"), Certificate::good, 1 << 20, 300, Outcome::timedOut },
        { "trickle past the deadline", server.getAddress ("/trickle"), Certificate::good, 1 << 20, 300, Outcome::timedOut },
    };

    for (const auto& c : cases)
    {
        // Time is measured for each case so that the deadline cases can show they ended early.
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto response = get (c.address, c.cap, c.deadline, c.certificate);
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;

        EXPECT_EQ (response.outcome, c.expected) << c.name;
        EXPECT_TRUE (response.body.isEmpty()) << c.name;

        // The silent server answers after 10 s and the trickle lasts 20 s: a request that
        // did not keep its deadline would take far longer than this bound, which leaves a
        // loaded machine room.
        if (c.expected == Outcome::timedOut)
            EXPECT_LT (elapsed, 5000.0) << c.name;
    }

    // A refused connection: nothing listens on port 1.
    const HttpsFetcher closedPort ("127.0.0.1:1");
    // Here the host matches the address, so the refusal comes from the connection and gives failed
    // rather than notAllowed.
    EXPECT_EQ (closedPort.get ("https://127.0.0.1:1/ok", 100, 2000).outcome, Outcome::failed);

    EXPECT_EQ (server.countRequests ("/ok"), 0);   // no redirect was followed
}

TEST_F (HttpsFetcherTest, RefusesOtherSchemesAndHostsWithoutARequest)
{
    server.setJson ("/x", "[]");
    const auto port = server.getHost().fromLastOccurrenceOf (":", false, false);

    for (const auto& address : { "http://127.0.0.1:" + port + "/x",
                                 juce::String ("file:///etc/passwd"),
                                 "https://localhost:" + port + "/x",     // the same server under another name
                                 juce::String ("https://127.0.0.1/x"),   // another port
                                 "https://user@127.0.0.1:" + port + "/x",
                                 "ftp://127.0.0.1:" + port + "/x",
                                 juce::String ("/x"),
                                 juce::String() })
    {
        // Each address must give notAllowed, including a bare path and the empty string.
        EXPECT_EQ (get (address).outcome, Outcome::notAllowed) << address;
    }

    // A count of zero shows that every refusal happened before any request reached the server.
    EXPECT_EQ (server.countRequests ("/x"), 0);
    // A fetcher built with an empty host refuses even the server's own address, and so does one
    // whose host carries a path.
    EXPECT_EQ (HttpsFetcher ("").get (server.getAddress ("/x"), 100, 1000).outcome, Outcome::notAllowed);
    EXPECT_EQ (HttpsFetcher ("127.0.0.1:" + port + "/x").get (server.getAddress ("/x"), 100, 1000).outcome, Outcome::notAllowed);
}

TEST_F (HttpsFetcherTest, StopsWhenAskedTo)
{
    HttpsTestServer::Route trickle;
    trickle.mode = "trickle";
    server.setRoute ("/trickle", trickle);

    // The trickle lasts 20 s and the deadline is later still: a request that went on after
    // it was asked to stop would take far longer than this bound, which leaves a loaded
    // machine room.
    const HttpsFetcher fetcher (server.getHost());
    const auto started = juce::Time::getMillisecondCounterHiRes();
    // The callback returns true for the first 200 ms and false after that, and the fetch then ends
    // as cancelled, long before the trickle or the deadline would end it.
    const auto response = fetcher.get (server.getAddress ("/trickle"), 1 << 20, TestEnvironment::generousTimeoutMs, [&] {
        return juce::Time::getMillisecondCounterHiRes() - started < 200.0;
    });
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;

    EXPECT_EQ (response.outcome, Outcome::cancelled);
    EXPECT_LT (elapsed, 5000.0);
}

TEST (HttpsFetcherTestSeam, OnlyWhileASeamLivesIsTheTestAuthorityTrusted)
{
    HttpsTestServer server;
    ASSERT_TRUE (server.isRunning());
    server.setJson ("/ok", "[]");

    auto fetch = [&] { return HttpsFetcher (server.getHost()).get (server.getAddress ("/ok"), 100, TestEnvironment::generousTimeoutMs).outcome; };

    EXPECT_EQ (fetch(), Outcome::failed);   // the product trusts the system's authorities only

    {
        // The seam lives only inside this block.
        const HttpsFetcherTestSeam seam (server.getCertificateAuthority());
        EXPECT_EQ (fetch(), Outcome::ok);
    }

    // Once the seam is destroyed the same fetch fails again, so its trust does not outlive it.
    EXPECT_EQ (fetch(), Outcome::failed);
}
