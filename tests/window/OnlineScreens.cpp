// A window for the screenshots of the news panel and the update popup: the real
// editor, in a window like the Standalone app's, over a processor of the current
// HOME, its web service pointed at a local HTTPS server (python3, certificates
// made by openssl at start) that serves two announcements with pictures, a newer
// version and its change log. The editor trusts the server's certificate
// authority through the tests' seam (support/HttpsFetcherTestSeam.h); the product
// itself has no such setting.
//
//   thud_online_screens      (started by scripts/screenshots/70-news-and-update.sh)
#include "GUI/editor/Thud2Editor.h"
#include "window/WindowProgram.h"
#include "online/HttpsTestServer.h"
#include "support/HttpsFetcherTestSeam.h"
#include "online/WebService.h"
#include "processor/Thud2AudioProcessor.h"

#include <iostream>

namespace
{
using thud::test::HttpsTestServer;

/** An announcement's small picture: a kick's waveform, or a version badge, on a dark tile. */
juce::MemoryBlock makePicture (bool waveform)
{
    const int side = 128;
    const auto s = (float) side;
    juce::Image image (juce::Image::ARGB, side, side, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (waveform ? 0xff24424b : 0xff3b2f47), 0, 0,
                                             juce::Colour (0xff101a1e), 0, s, false));
    g.fillRoundedRectangle (0, 0, s, s, s * 0.08f);

    if (waveform)
    {
        juce::Path wave;
        for (int i = 0; i <= 200; ++i)
        {
            const auto t = (float) i / 200.0f;
            const auto y = s * 0.5f - s * 0.36f * std::exp (-4.0f * t) * std::sin (juce::MathConstants<float>::twoPi * 3.2f * t * (1.0f + 2.0f * (1.0f - t)));
            const auto x = s * (0.1f + 0.8f * t);
            if (i == 0)
                wave.startNewSubPath (x, y);
            else
                wave.lineTo (x, y);
        }
        g.setColour (juce::Colour (0xff58aecc));
        g.strokePath (wave, juce::PathStrokeType (s * 0.035f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    else
    {
        // an arrow into a tray: a download
        g.setColour (juce::Colour (0xffc9a8e6));
        juce::Path arrow;
        arrow.addArrow ({ s * 0.5f, s * 0.16f, s * 0.5f, s * 0.62f }, s * 0.08f, s * 0.3f, s * 0.2f);
        g.fillPath (arrow);
        juce::Path tray;
        tray.startNewSubPath (s * 0.2f, s * 0.6f);
        tray.lineTo (s * 0.2f, s * 0.8f);
        tray.lineTo (s * 0.8f, s * 0.8f);
        tray.lineTo (s * 0.8f, s * 0.6f);
        g.strokePath (tray, juce::PathStrokeType (s * 0.06f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    }

    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

void serve (HttpsTestServer& server)
{
    for (auto [path, waveform] : { std::pair { "/pictures/12.png", true }, std::pair { "/pictures/15.png", false } })
    {
        HttpsTestServer::Route picture;
        picture.body = makePicture (waveform);
        picture.contentType = "image/png";
        server.setRoute (path, picture);
    }

    server.setJson ("/products/thud-2/announcements",
                    "[{\"id\":15,\"title\":\"Version 1.1.5 is out\","
                    "\"description\":\"Presets load up to three times faster, and the click layers stay quiet at low velocities. "
                    "Update from the link below or from the popup.\","
                    "\"url\":\"https://www.tavorquillon.example/news/15\",\"date\":\"2026-11-20T10:00:00Z\","
                    "\"small_image\":\""
                        + server.getAddress ("/pictures/15.png") + "\"},"
                                                                   "{\"id\":12,\"title\":\"Heavy Floor: twelve new kicks\","
                                                                   "\"description\":\"Twelve deep, room-sized kicks voiced for slow tempos, with their click samples and sub curves. "
                                                                   "Open the preset browser and look under Factory / Heavy.\","
                                                                   "\"url\":\"https://www.tavorquillon.example/news/12\",\"date\":\"2026-11-02T10:00:00Z\","
                                                                   "\"small_image\":\""
                        + server.getAddress ("/pictures/12.png") + "\"}]");

    server.setJson ("/products/thud-2/latestversions",
                    "{\"latest_version_number_mac\":\"1.1.5\",\"latest_version_release_date_mac\":\"2026-11-20T10:00:00Z\","
                    "\"latest_version_number_win\":\"1.1.5\",\"latest_version_release_date_win\":\"2026-11-20T10:00:00Z\"}");

    server.setJson ("/products/thud-2/changelog",
                    "{\"change_log\":\"Version 1.1.5\\n"
                    "- Presets load up to three times faster.\\n"
                    "- The click layers stay quiet at low velocities.\\n"
                    "- The limiter's meter keeps up at large buffers.\\n"
                    "- Two new factory banks: Heavy Floor and Felt.\\n"
                    "- Fixed: a click at sub pitches above 2 kHz.\"}");
}

class Window : public juce::DocumentWindow
{
public:
    explicit Window (Thud2AudioProcessor& processor)
        : juce::DocumentWindow ("Thud 2", juce::Colours::black, juce::DocumentWindow::closeButton),
          editor (processor)
    {
        setUsingNativeTitleBar (false);
        setContentNonOwned (&editor, true);
        centreWithSize (getWidth(), getHeight());
        setVisible (true);
    }

    void closeButtonPressed() override { juce::JUCEApplication::quit(); }

private:
    Thud2Editor editor;
};

/** The server, the processor and the window, deleted in the reverse order. */
struct Screens
{
    std::unique_ptr<HttpsTestServer> server;
    std::unique_ptr<HttpsFetcherTestSeam> trustServer;
    std::unique_ptr<Thud2AudioProcessor> processor;
    std::unique_ptr<Window> window;
};

std::shared_ptr<void> start()
{
    auto screens = std::make_shared<Screens>();
    screens->server = std::make_unique<HttpsTestServer>();
    auto& server = *screens->server;

    if (! server.isRunning())
    {
        std::cerr << "the local HTTPS server did not start" << std::endl;
        thud::test::WindowProgram::finish (1);
        return screens;
    }

    serve (server);
    // Made as the plug-in's entry point makes it: with the default preset loaded.
    screens->processor.reset (static_cast<Thud2AudioProcessor*> (createPluginFilter()));
    auto& settings = screens->processor->getGlobalProperties();
    settings.setValue (WebService::serviceHostKey, server.getHost());
    settings.setValue (WebService::siteHostKey, "www.tavorquillon.example");
    screens->trustServer = std::make_unique<HttpsFetcherTestSeam> (server.getCertificateAuthority());
    screens->window = std::make_unique<Window> (*screens->processor);
    return screens;
}
}

int main (int argc, char* argv[])
{
    return thud::test::WindowProgram::run (argc, argv, "thud_online_screens", start);
}
