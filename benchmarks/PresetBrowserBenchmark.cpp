// Opening the presets browser on a library of 50 categories x 40 presets with the
// current preset in the last category: the time until that preset is selected
// (target under 300 ms) and the longest single message-thread step meanwhile
// (target under 10 ms; the folders are scanned on the lists' own thread). Then
// the cost of one keystroke in the search box: the message-thread part, and the
// time until the rescanned items are listed.

#include <benchmark/benchmark.h>

#include "BenchmarkSupport.h"
#include "BrowserOpening.h"
#include "GUI/editor/ThudPresetBrowserComponent.h"
#include "GUI/editor/ThudPresetsComponentsLookAndFeel.h"

namespace
{
struct BrowserLibrary : thud::bench::TimedMessageLoop
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("browser-bench", {}, false);
    juce::File current;
    ThudPresetsBrowserContentsLists::Ptr lists;

    BrowserLibrary()
    {
        for (int c = 0; c < 50; ++c)
        {
            const auto category = root.getChildFile ("Factory").getChildFile ("Category " + juce::String (c).paddedLeft ('0', 2));
            category.createDirectory();
            for (int p = 0; p < 40; ++p)
                category.getChildFile ("Preset " + juce::String (p).paddedLeft ('0', 2) + ".preset").replaceWithText ("<Thud2/>");
        }
        current = root.getChildFile ("Factory/Category 49/Preset 39.preset");

        // As the processor holds them: made once, showing the current preset.
        lists = new ThudPresetsBrowserContentsLists ("*.preset");
        lists->setFactoryFolder (root.getChildFile ("Factory"));
        lists->showFile (current);
        pumpUntil ([this] { return ! lists->isStillLoading(); });
    }

    ~BrowserLibrary()
    {
        lists = nullptr;
        root.deleteRecursively();
    }
};

void PresetBrowserOpenToCurrentPreset (benchmark::State& state)
{
    BrowserLibrary library;
    thud::bench::timeBrowserOpening (state, library, *library.lists, library.root, library.current);
}
BENCHMARK (PresetBrowserOpenToCurrentPreset)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (10);

void PresetBrowserSearchKeystroke (benchmark::State& state)
{
    BrowserLibrary library;
    ThudPresetsComponentsLookAndFeel lf;
    auto browser = std::make_unique<ThudPresetBrowserComponent> (library.lists.get(), library.root, "presetsBrowser");
    browser->setLookAndFeel (&lf);
    browser->setSize (395, 400);
    browser->setCurrentFile (library.current);
    library.pumpUntil ([&] { return browser->getItemsList().getSelectedFile (0) == library.current; });

    double messageThreadMs = 0.0, listedMs = 0.0;
    int count = 0;
    const char* texts[] = { "3", "" };

    for (auto _ : state)
    {
        // The text box tells its listeners on the next message: the keystroke's
        // message-thread part ends when the lists hold the new search text.
        const juce::String text (texts[count % 2]);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        browser->getSearchBox().setText (text, true);
        library.pumpUntil ([&] { return library.lists->getSearchText() == text; });
        const auto typed = juce::Time::getMillisecondCounterHiRes();
        library.pumpUntil ([&] { return ! library.lists->isStillLoading(); });
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }   // the list takes the new entries
        const auto listed = juce::Time::getMillisecondCounterHiRes();

        state.SetIterationTime ((listed - start) / 1000.0);
        messageThreadMs += typed - start;
        listedMs += listed - start;
        ++count;
    }

    state.counters["keystroke_message_thread_ms"] = messageThreadMs / juce::jmax (1, count);
    state.counters["until_listed_ms"] = listedMs / juce::jmax (1, count);

    browser->setLookAndFeel (nullptr);
    browser.reset();
}
BENCHMARK (PresetBrowserSearchKeystroke)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (40);
}
