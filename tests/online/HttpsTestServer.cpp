/*
 * Runs a Python HTTPS server as a child process for the tests and exchanges everything with it
 * through files in a temporary folder. routes.json describes the answer for each path, body-N.bin
 * files hold the bodies, ports.json maps each certificate kind to a port, ca.pem is the authority,
 * and requests.log is read back to count requests. The constructor writes the routes, starts the
 * process and waits for ports.json. setRoute and setJson rewrite the routes while the server runs,
 * and the destructor kills the process and deletes the folder.
 */
#include "online/HttpsTestServer.h"
#include "support/TestEnvironment.h"

#include <cstdlib>

namespace thud::test
{
HttpsTestServer::HttpsTestServer()
    : folder (folderHolder.getFile())
{
    // curl follows proxy variables; the tests talk to 127.0.0.1 only.
    for (auto* name : { "http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy" })
        ::unsetenv (name);

    folder.createDirectory();
    writeRoutes();

    const juce::StringArray command { "/usr/bin/python3",
                                      juce::String (THUD_TEST_SOURCE_DIR) + "/online/https_test_server.py",
                                      "--folder", folder.getFullPathName(),
                                      "--max-requests", "1000", "--lifetime", "600" };

    if (! process.start (command, 0))
        return;

    const auto portsFile = folder.getChildFile ("ports.json");

    // The server makes its certificates first, which a loaded machine takes a while for.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) TestEnvironment::generousTimeoutMs;

    // The wait ends as soon as ports.json appears, the process exits or the deadline passes.
    while (! portsFile.existsAsFile() && process.isRunning() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (10);

    ports = juce::JSON::parse (portsFile);
    // started is true only if ports.json parses as a JSON object, so a missing or unreadable file
    // leaves it false.
    started = ports.isObject();
}

HttpsTestServer::~HttpsTestServer()
{
    stop();
    folder.deleteRecursively();
}

void HttpsTestServer::stop()
{
    if (process.isRunning())
    {
        process.kill();
        // Waits up to 5 s for the killed process to exit; started is cleared afterwards even if
        // nothing was running.
        process.waitForProcessToFinish (5000);
    }

    started = false;
}

juce::String HttpsTestServer::getHost (Certificate certificate) const
{
    const char* name = certificate == Certificate::good ? "good"
        : certificate == Certificate::selfSigned        ? "selfSigned"
                                                        : "wrongName";
    return "127.0.0.1:" + ports[name].toString();
}

juce::String HttpsTestServer::getAddress (const juce::String& path, Certificate certificate) const
{
    return "https://" + getHost (certificate) + path;
}

juce::File HttpsTestServer::getCertificateAuthority() const
{
    return folder.getChildFile ("ca.pem");
}

void HttpsTestServer::setRoute (const juce::String& path, const Route& route)
{
    // bodyCount rises with each call, so every route gets its own file, starting with body-1.bin,
    // and an earlier route's body is never overwritten.
    const auto bodyFile = folder.getChildFile ("body-" + juce::String (++bodyCount) + ".bin");
    bodyFile.replaceWithData (route.body.getData(), route.body.getSize());

    auto* entry = new juce::DynamicObject();
    entry->setProperty ("status", route.status);
    entry->setProperty ("body_file", bodyFile.getFullPathName());
    entry->setProperty ("mode", route.mode);
    entry->setProperty ("location", route.location);
    entry->setProperty ("content_type", route.contentType);
    // Setting the same path again replaces its earlier entry.
    routes->setProperty (path, juce::var (entry));
    writeRoutes();
}

void HttpsTestServer::setJson (const juce::String& path, const juce::String& json, int status)
{
    Route route;
    route.status = status;
    route.body = bytesOf (json);
    setRoute (path, route);
}

void HttpsTestServer::writeRoutes()
{
    // Replaced in one rename: the server may read it at any moment.
    const auto file = folder.getChildFile ("routes.json");
    const auto part = folder.getChildFile ("routes.json.part");
    // The true argument writes the JSON all on one line.
    part.replaceWithText (juce::JSON::toString (juce::var (routes.get()), true));
    part.moveFileTo (file);
}

juce::StringArray HttpsTestServer::getRequests() const
{
    juce::StringArray lines, result;
    lines.addLines (folder.getChildFile ("requests.log").loadFileAsString());

    for (const auto& line : lines)
        if (line.isNotEmpty())
            result.add (line.fromFirstOccurrenceOf (" ", false, false));

    return result;
}

int HttpsTestServer::countRequests (const juce::String& path) const
{
    int count = 0;

    for (const auto& request : getRequests())
        if (request.upToFirstOccurrenceOf (" ", false, false) == path)
            ++count;

    return count;
}

juce::MemoryBlock HttpsTestServer::bytesOf (const juce::String& text)
{
    // Copies the UTF-8 bytes without a terminating null.
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}
}
