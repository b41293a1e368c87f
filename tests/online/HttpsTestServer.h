#pragma once

#include <juce_core/juce_core.h>

namespace thud::test
{
/** Where the product asks its web service for the latest versions and the change log. */
inline const juce::String versionsPath = "/products/thud-2/latestversions";
inline const juce::String changeLogPath = "/products/thud-2/changelog";

/** A real HTTPS server on 127.0.0.1 (python3's http.server with ssl), with a
    certificate authority and certificates made by openssl when it starts.
    Started by the constructor, killed by stop() or the destructor; it also
    ends by itself after a bounded number of requests or seconds. */
class HttpsTestServer
{
public:
    enum class Certificate
    {
        good,
        selfSigned,
        wrongName
    };

    struct Route
    {
        int status = 200;
        juce::MemoryBlock body;
        juce::String mode = "normal";   // "truncate", "stall", "trickle"
        juce::String location;
        juce::String contentType = "application/json";
    };

    HttpsTestServer();
    ~HttpsTestServer();

    bool isRunning() const noexcept { return started; }
    void stop();

    /** "127.0.0.1:<port>" of the listener with that certificate. */
    juce::String getHost (Certificate certificate = Certificate::good) const;
    juce::String getAddress (const juce::String& path, Certificate certificate = Certificate::good) const;
    juce::File getCertificateAuthority() const;

    void setRoute (const juce::String& path, const Route& route);
    void setJson (const juce::String& path, const juce::String& json, int status = 200);

    /** "<path> <Host header>" of every request so far, in order. */
    juce::StringArray getRequests() const;
    int countRequests (const juce::String& path) const;

    static juce::MemoryBlock bytesOf (const juce::String& text);

private:
    void writeRoutes();

    juce::TemporaryFile folderHolder;
    juce::File folder;
    juce::ChildProcess process;
    juce::var ports;
    juce::DynamicObject::Ptr routes { new juce::DynamicObject() };
    int bodyCount = 0;
    bool started = false;
};
}
