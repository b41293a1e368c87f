// Reading the news and update answers and the news cache, measured in a Release tree:
// - JsonManyKeys: the 1 MB answer of one object with about 96 000 short keys, as the
//   downloader reads it (refused at its 257th key) and with limits that let every key
//   through (read whole, none kept); target well under 100 ms.
// - JsonLargestCache: the largest news cache the downloader reads (50 announcements
//   of about 430 KB each, 21 MB), parsed and made into announcements.
// - ChangeLogLineEnds: the 1 MB change log of 100 000 line ends to "\r\n".

#include <benchmark/benchmark.h>

#include "online/NewsFeedDownloader.h"
#include "online/UntrustedJson.h"
#include "online/UpdateChecker.h"
#include "../tests/online/OnlineTestData.h"

namespace
{
void JsonManyKeys (benchmark::State& state)
{
    const auto text = thud::test::OnlineTestData::manyKeysObject (1 << 20);
    const bool everyKey = state.range (0) != 0;
    UntrustedJson::Limits limits { text.size() };

    if (everyKey)
        limits.maxKeysPerObject = 1 << 20;

    for (auto _ : state)
    {
        juce::var document;
        const auto ok = UntrustedJson::parse (text.data(), text.size(), limits, Announcement::getKeys(), document);
        benchmark::DoNotOptimize (ok);

        if (ok != everyKey)
            state.SkipWithError ("unexpected result");
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.size());
}
BENCHMARK (JsonManyKeys)->Arg (0)->Arg (1)->ArgName ("everyKey")->Unit (benchmark::kMillisecond);

void JsonLargestCache (benchmark::State& state)
{
    juce::String text = "[";
    const auto description = juce::String::repeatedString ("d", (int) ((NewsFeedDownloader::maxCacheBytes - 4096) / 50 - 64));

    for (int i = 0; i < 50; ++i)
        text << (i > 0 ? "," : "") << "{\"id\":" << i << ",\"title\":\"News\",\"description\":\"" << description << "\"}";

    text << "]";
    const auto size = text.getNumBytesAsUTF8();

    for (auto _ : state)
    {
        juce::var document;

        if (! UntrustedJson::parse (text.toRawUTF8(), size, { NewsFeedDownloader::maxCacheBytes }, Announcement::getKeys(), document))
            state.SkipWithError ("the cache was refused");

        juce::Array<Announcement> list;

        for (const auto& element : *document.getArray())
            list.add (Announcement (element));

        benchmark::DoNotOptimize (list.size());
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) size);
}
BENCHMARK (JsonLargestCache)->Unit (benchmark::kMillisecond);

void ChangeLogLineEnds (benchmark::State& state)
{
    const auto log = juce::String::repeatedString ("- a fix\n", 100000);

    for (auto _ : state)
        benchmark::DoNotOptimize (UpdateChecker::withWindowsLineEnds (log).length());

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) log.getNumBytesAsUTF8());
}
BENCHMARK (ChangeLogLineEnds)->Unit (benchmark::kMillisecond);
}
