// The news pictures and the news cache, measured in a Release tree:
// - NewsPictureDecode: UntrustedImage::decode of the hostile JPEG (262 144 bytes,
//   1024 x 1024, 21 664 scans: about 20 s of decoding when it was let through; now
//   refused before decoding), of the most scans let through (64 at 1024 x 1024), and
//   of a photograph-like picture of 1024 x 768 as libjpeg writes it, progressive (ten
//   scans) and baseline; of a GIF whose codes loop in the code table, a 1024 x 1024 GIF
//   cut inside its first data block (both refused) and a whole interlaced 1024 x 1024
//   GIF. Target: each under 100 ms.
// - LastDecoderGoesWithAPictureInFlight: deleting the process's last news picture
//   decoder while it decodes the photograph-like picture (progressive): the wait for
//   the decode in flight, as when the last instance goes. Target: under 0.1 s.
// - EditorCloseWithNews: deleting an editor whose news panel has been drawn, its cache
//   holding twenty hostile pictures, or twenty photograph-like ones still being
//   decoded. Target: under 0.2 s.
// - NewsCachePeakMemory: a window's read of the largest news cache of each shape
//   (about 21 MB) into its announcements: the time, and the peak memory over the
//   file's size. Target: about 1 for shapes no announcement reads, at most 4.

#include <benchmark/benchmark.h>

#include "BenchmarkSupport.h"
#include "GUI/editor/Thud2Editor.h"
#include "GUI/online/NewsPictureDecoder.h"
#include "files/UntrustedImage.h"
#include "online/NewsFeedDownloader.h"
#include "processor/Thud2AudioProcessor.h"
#include "../tests/online/OnlineTestData.h"
#include "../tests/support/JpegTestData.h"
#include "../tests/support/PeakMemory.h"

#include <thread>

namespace
{
using thud::test::JpegTestData;

juce::MemoryBlock newsPicture (int which)
{
    switch (which)
    {
        case 0: return JpegTestData::scanFlood (1024, 21662);
        case 1: return JpegTestData::scanFlood (1024, 62);
        case 2: return JpegTestData::encode (JpegTestData::photographLike (1024, 768), true, 75);
        case 3: return JpegTestData::encode (JpegTestData::photographLike (1024, 768), false, 75);
        case 4: return thud::test::OnlineTestData::codeTableLoopGif();
        case 5: return thud::test::OnlineTestData::cutGif();
        default:
        {
            std::vector<int> indices;
            for (int i = 0; i < 1024 * 1024; ++i)
                indices.push_back ((i / 1024 + i % 1024) % 256);
            return thud::test::OnlineTestData::gifWithCodes (1024, 1024, thud::test::OnlineTestData::gifLiterals (indices), true);
        }
    }
}

void NewsPictureDecode (benchmark::State& state)
{
    const auto bytes = newsPicture ((int) state.range (0));
    const bool refused = state.range (0) == 0 || state.range (0) == 4 || state.range (0) == 5;

    if (bytes.getSize() > UntrustedImage::maxBytes)
        state.SkipWithError ("the picture is over the size limit");

    for (auto _ : state)
    {
        const auto picture = UntrustedImage::decode (bytes);

        if (picture.isNull() != refused)
            state.SkipWithError (refused ? "the hostile picture was decoded" : "the picture was refused");
    }

    state.counters["bytes"] = (double) bytes.getSize();
}
BENCHMARK (NewsPictureDecode)->DenseRange (0, 6)->ArgName ("hostile_64scans_progressive_baseline_gifLoop_gifCut_gif")->Unit (benchmark::kMillisecond);

void LastDecoderGoesWithAPictureInFlight (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    const auto bytes = newsPicture (2);
    Announcement announcement (juce::JSON::parse ("{\"id\":1}"));
    announcement.setSmallPicture (bytes);

    struct Receiver : NewsPictureDecoder::Client
    {
        void pictureDecoded (const juce::Image&) override {}
    } receiver;

    for (auto _ : state)
    {
        state.PauseTiming();
        auto started = std::make_shared<std::atomic<bool>> (false);
        auto decoder = std::make_unique<NewsPictureDecoder> ([started] (const juce::MemoryBlock& b) {
            *started = true;
            return UntrustedImage::decode (b);
        });
        decoder->request (receiver, announcement, { 200, 150 });

        while (! started->load())
            std::this_thread::yield();

        state.ResumeTiming();
        decoder.reset();
    }
}
BENCHMARK (LastDecoderGoesWithAPictureInFlight)->Unit (benchmark::kMillisecond)->Iterations (10);

void EditorCloseWithNews (benchmark::State& state)
{
    thud::bench::TemporaryHome home { "thud-news-close-benchmark" };
    juce::ScopedJuceInitialiser_GUI juceInit;

    const auto picture = (state.range (0) == 0 ? newsPicture (0) : newsPicture (2)).toBase64Encoding();
    juce::String cache = "[";
    for (int i = 0; i < 20; ++i)
        cache << (i > 0 ? "," : "") << "{\"id\":" << i << ",\"title\":\"News\",\"small_image_data\":\"" << picture << "\"}";
    cache << "]";

    NewsFeedDownloader::getDefaultCacheFile().getParentDirectory().createDirectory();
    NewsFeedDownloader::getDefaultCacheFile().replaceWithText (cache);

    Thud2AudioProcessor processor;
    thud::bench::TimedMessageLoop loop;

    for (auto _ : state)
    {
        state.PauseTiming();
        processor.setFeedDownloaded (false);
        std::unique_ptr<Thud2Editor> editor (dynamic_cast<Thud2Editor*> (processor.createEditor()));

        if (! loop.pumpUntil ([&] { return processor.hasFeedBeenDownloaded(); }))
            state.SkipWithError ("the news never arrived");

        // Drawn: the pictures go to the decoder.
        auto& panel = editor->getOnline().getNewsPanel();
        editor->getOnline().setNewsPanelVisible (true);
        editor->getOnline().getAnimator().cancelAllAnimations (true);
        panel.getAnimator().cancelAllAnimations (true);
        panel.createComponentSnapshot (panel.getLocalBounds());
        state.ResumeTiming();

        editor.reset();
    }
}
BENCHMARK (EditorCloseWithNews)->Arg (0)->Arg (1)->ArgName ("hostile_photographs")->Unit (benchmark::kMillisecond)->Iterations (5);

struct CacheListener : NewsFeedDownloader::Listener
{
    int calls = 0;
    void newsFeedDownloaded (NewsFeedDownloader&) override { ++calls; }
};

void NewsCachePeakMemory (benchmark::State& state)
{
    thud::bench::TemporaryHome home { "thud-news-cache-benchmark" };
    juce::ScopedJuceInitialiser_GUI juceInit;
    const auto file = home.folder.getChildFile ("newsfeed");
    size_t size = 0;

    {
        const auto text = thud::test::OnlineTestData::largestCache ((thud::test::OnlineTestData::CacheShape) state.range (0),
                                                                    NewsFeedDownloader::maxCacheBytes);
        size = text.size();
        file.replaceWithData (text.data(), text.size());
    }

    thud::bench::TimedMessageLoop loop;
    size_t peak = 0;

    for (auto _ : state)
    {
        size_t iterationPeak = 0;
        const auto measured = thud::test::PeakMemory::measure (
            [&] {
                NewsFeedDownloader downloader (file);
                CacheListener listener;
                downloader.addListener (&listener);
                downloader.startDownload (true);

                if (! loop.pumpUntil ([&] { return listener.calls > 0; }) || downloader.getNumAnnouncements() == 0)
                    state.SkipWithError ("the cache was not read");
            },
            iterationPeak);

        if (! measured)
            state.SkipWithError ("the peak memory cannot be read from /proc/self");

        peak = juce::jmax (peak, iterationPeak);
    }

    state.counters["fileMB"] = (double) size / (1024.0 * 1024.0);
    state.counters["peakMB"] = (double) peak / (1024.0 * 1024.0);
    state.counters["peakOverSize"] = (double) peak / (double) size;
}
BENCHMARK (NewsCachePeakMemory)->DenseRange (0, 3)->ArgName ("emptyShapes_50texts_1text_1bellText")->Unit (benchmark::kMillisecond)->Iterations (3);
}
