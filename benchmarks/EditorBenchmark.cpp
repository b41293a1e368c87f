// The whole editor with the Default skin, in-process, measured in a Release tree:
// - EditorIdle: the editor in a window at 100 %, nothing playing and nothing
//   changing: the message thread's CPU (target under 2 % of one core) and the
//   window's paints in the last second (target none), with the processor never
//   prepared (a Standalone app without an audio device) and prepared by a host;
// - EditorPlaying: the same while a second thread plays a note every 250 ms
//   through the processor in real time (target under 10 %);
// - EditorSnapshot: a snapshot of the full editor at interface scale 1 and 2
//   (targets under 12 ms and 40 ms);
// - EditorConstruction: a new editor with the skin's pictures cold (no editor
//   open, the image cache emptied; target under 300 ms) and a second window
//   while one is open (target under 100 ms).
// - EditorNewsPictures: a new editor while the news cache holds 50 announcements,
//   each with a stored 1024 x 1024 PNG, against one with no cache: the opening
//   (target: no measurable difference), the longest message-thread step until the
//   panel holds the news, and the resident memory the news adds once it is shown
//   (target: a few MB; the pictures are decoded only when the panel is drawn).
// The window benchmarks need a display:
//   bash tests/window/run_under_xvfb.sh build-release/benchmarks/thud_benchmarks --benchmark_filter=Editor

#include <benchmark/benchmark.h>

#include "BenchmarkSupport.h"
#include "GUI/editor/Thud2Editor.h"
#include "online/NewsFeedDownloader.h"
#include "../tests/online/OnlineTestData.h"
#include "processor/Thud2AudioProcessor.h"
#include "../tests/support/QuietXErrorHandler.h"
#include "ProductIdentity.h"

#include <atomic>
#include <ctime>
#include <thread>

namespace
{
const juce::File builtSkin { THUD_DEFAULT_SKIN_DIR };

/** A home of its own for the data and settings folders, with the Default skin
    installed and the interface scale option in the settings file. */
struct EditorHome
{
    thud::bench::TemporaryHome home { "thud-editor-benchmark" };

    explicit EditorHome (int scaleOption)
    {
        builtSkin.copyDirectoryTo (home.folder.getChildFile ("data").getChildFile (ProductIdentity::maker).getChildFile (ProductIdentity::name).getChildFile ("GUI/Default"));
        const auto settings = home.folder.getChildFile ("config").getChildFile (ProductIdentity::maker).getChildFile (ProductIdentity::name).getChildFile (juce::String (ProductIdentity::name) + ".settings");
        settings.getParentDirectory().createDirectory();
        settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                  "  <VALUE name=\"defaultUIscaleOption\" val=\""
                                  + juce::String (scaleOption) + "\"/>\n"
                                                                 "</PROPERTIES>\n");
    }
};

bool hasDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

double threadCpuSeconds()
{
    timespec t {};
    ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

/** Runs the message loop for a while; between messages the thread sleeps until the
    next one (the editor's timers tick every 40 ms). */
void dispatchFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

/** The window the editor lives in; counts every paint of the window, whichever of
    its components asked for it. */
struct EditorWindow : public juce::Component
{
    explicit EditorWindow (juce::AudioProcessorEditor& e) : editor (e)
    {
        setOpaque (true);
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
        addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible (true);
    }

    ~EditorWindow() override { removeChildComponent (&editor); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    void paintOverChildren (juce::Graphics&) override
    {
        ++paints;
        lastPaintMs = juce::Time::getMillisecondCounterHiRes();
    }

    juce::AudioProcessorEditor& editor;
    int paints = 0;
    double lastPaintMs = 0.0;
};

/** Plays a note every 250 ms through the processor, block by block in real time. */
struct NotePlayer
{
    explicit NotePlayer (juce::AudioProcessor& p) : processor (p)
    {
        processor.prepareToPlay (rate, blockSize);
        thread = std::thread ([this] { run(); });
    }

    ~NotePlayer()
    {
        stop = true;
        thread.join();
        processor.releaseResources();
    }

    void run()
    {
        juce::AudioBuffer<float> buffer (juce::jmax (2, processor.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        const auto notePeriod = (juce::int64) (rate / 4);
        juce::int64 position = 0;
        auto next = juce::Time::getMillisecondCounterHiRes();

        while (! stop)
        {
            midi.clear();
            for (int i = 0; i < blockSize; ++i)
            {
                const auto t = position + i;
                if (t % notePeriod == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 110), i);
                else if (t % notePeriod == notePeriod / 2)
                    midi.addEvent (juce::MidiMessage::noteOff (1, 36), i);
            }

            buffer.clear();
            processor.processBlock (buffer, midi);
            position += blockSize;

            next += 1000.0 * blockSize / rate;
            const auto wait = next - juce::Time::getMillisecondCounterHiRes();
            if (wait > 0)
                juce::Thread::sleep ((int) wait);
        }
    }

    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;
    juce::AudioProcessor& processor;
    std::atomic<bool> stop { false };
    std::thread thread;
};

/** The message thread's CPU, in per cent of one core, while the editor sits in its
    window for three seconds (after one second to settle), and the window's paints. */
void measureWindow (benchmark::State& state, bool playing, bool prepared)
{
    if (! hasDisplay())
    {
        state.SkipWithError ("needs a display: run under tests/window/run_under_xvfb.sh");
        return;
    }

    thud::test::installQuietXErrorHandler();

    EditorHome home (100);
    juce::ScopedJuceInitialiser_GUI juceInit;
    Thud2AudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto window = std::make_unique<EditorWindow> (*editor);
    std::unique_ptr<NotePlayer> player;

    if (playing)
        player = std::make_unique<NotePlayer> (processor);
    else if (prepared)
        processor.prepareToPlay (NotePlayer::rate, NotePlayer::blockSize);

    dispatchFor (1000);

    double percent = 0.0;
    int paintsInLastSecond = 0;

    for (auto _ : state)
    {
        const auto wallStart = juce::Time::getMillisecondCounterHiRes();
        const auto cpuStart = threadCpuSeconds();
        const auto paintsBefore = window->paints;
        int paintsAfterTwoSeconds = 0;

        dispatchFor (2000);
        paintsAfterTwoSeconds = window->paints;
        dispatchFor (1000);

        const auto wallSeconds = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
        percent = 100.0 * (threadCpuSeconds() - cpuStart) / wallSeconds;
        paintsInLastSecond = window->paints - paintsAfterTwoSeconds;
        state.SetIterationTime (wallSeconds);
        state.counters["paints"] = window->paints - paintsBefore;
    }

    state.counters["message_thread_cpu_percent"] = percent;
    state.counters["paints_in_last_second"] = paintsInLastSecond;

    player.reset();
    window.reset();
    editor.reset();

    if (prepared && ! playing)
        processor.releaseResources();
}

void EditorIdle (benchmark::State& state) { measureWindow (state, false, state.range (0) != 0); }
void EditorPlaying (benchmark::State& state) { measureWindow (state, true, true); }

BENCHMARK (EditorIdle)->Arg (0)->Arg (1)->ArgName ("prepared")->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (EditorPlaying)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);

void EditorSnapshot (benchmark::State& state)
{
    const auto scale = (int) state.range (0);
    EditorHome home (scale * 100);
    juce::ScopedJuceInitialiser_GUI juceInit;
    Thud2AudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    for (auto _ : state)
        benchmark::DoNotOptimize (editor->createComponentSnapshot (editor->getLocalBounds()));

    state.counters["width"] = editor->getWidth();
    state.counters["height"] = editor->getHeight();
}
BENCHMARK (EditorSnapshot)->Arg (1)->Arg (2)->ArgName ("scale")->Unit (benchmark::kMillisecond);

void EditorConstruction (benchmark::State& state)
{
    const bool cold = state.range (0) != 0;
    EditorHome home (100);
    juce::ScopedJuceInitialiser_GUI juceInit;
    Thud2AudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> first;

    if (! cold)
        first.reset (processor.createEditor());

    for (auto _ : state)
    {
        if (cold)
        {
            state.PauseTiming();
            // no editor open and no picture of the skin cached
            juce::ImageCache::releaseUnusedImages();
            state.ResumeTiming();
        }

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        benchmark::DoNotOptimize (editor->getWidth());

        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }

    first.reset();
}
BENCHMARK (EditorConstruction)->Arg (1)->Arg (0)->ArgName ("cold")->Unit (benchmark::kMillisecond)->Iterations (10);

double residentMegabytes()
{
    juce::StringArray lines;
    lines.addLines (juce::File ("/proc/self/status").loadFileAsString());

    for (const auto& line : lines)
        if (line.startsWith ("VmRSS:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue() / 1024.0;

    return 0.0;
}

void EditorNewsPictures (benchmark::State& state)
{
    const int pictures = (int) state.range (0);
    EditorHome home (100);
    juce::ScopedJuceInitialiser_GUI juceInit;
    const auto cache = NewsFeedDownloader::getDefaultCacheFile();
    cache.getParentDirectory().createDirectory();

    if (pictures > 0)
        cache.replaceWithText (thud::test::OnlineTestData::pictureCache (pictures, 1024));

    Thud2AudioProcessor processor;
    thud::bench::TimedMessageLoop loop;
    double growth = 0.0;

    for (auto _ : state)
    {
        state.PauseTiming();
        processor.setFeedDownloaded (false);
        juce::ImageCache::releaseUnusedImages();
        const auto before = residentMegabytes();
        state.ResumeTiming();

        std::unique_ptr<Thud2Editor> editor (dynamic_cast<Thud2Editor*> (processor.createEditor()));

        state.PauseTiming();
        // the news arrives from the cache and fills the panel
        loop.longestStepMs = 0.0;
        if (! loop.pumpUntil ([&] { return processor.hasFeedBeenDownloaded(); }))
            state.SkipWithError ("the news never arrived");
        state.counters["longestStepMs"] = benchmark::Counter (loop.longestStepMs, benchmark::Counter::kAvgIterations);
        state.counters["rows"] = editor->getOnline().getNewsPanel().getNumRows();
        growth = juce::jmax (growth, residentMegabytes() - before);
        editor.reset();
        state.ResumeTiming();
    }

    state.counters["newsMB"] = growth;
}
BENCHMARK (EditorNewsPictures)->Arg (0)->Arg (50)->ArgName ("pictures")->Unit (benchmark::kMillisecond)->Iterations (10);
}
