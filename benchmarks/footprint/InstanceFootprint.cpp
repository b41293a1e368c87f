// How many threads and how much memory one instance costs: the program counts the
// process's threads (/proc/self/task, each with its name) and reads its resident
// memory (VmRSS in /proc/self/status) before and after it creates a processor with
// the factory default preset loaded, opens its editor and closes both again. The
// second instance shows the cost of one more instance once the first has paid for
// what the process shares (fonts, images, JUCE's own threads).
//
// Build the target thud_footprint (benchmarks on), then run it under a display:
//   bash tests/window/run_under_xvfb.sh build/benchmarks/thud_footprint [factory-folder [skin-folder]]
// The folders default to the ones this build tree writes (targets factory_content, default_skin).

#include "BenchmarkSupport.h"
#include "GUI/editor/Thud2Editor.h"
#include "processor/Thud2AudioProcessor.h"
#include "presets/PluginPresetManager.h"
#include "ProductIdentity.h"
#include "../tests/support/QuietXErrorHandler.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <thread>

namespace
{
struct Footprint
{
    std::map<juce::String, int> threads;   // name -> count
    juce::int64 residentKb = 0;

    int countThreads() const
    {
        int total = 0;

        for (const auto& [name, count] : threads)
            total += count;

        return total;
    }
};

Footprint measure()
{
    Footprint f;

    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        ++f.threads[task.getChildFile ("comm").loadFileAsString().trim()];

    for (const auto& line : juce::StringArray::fromLines (juce::File ("/proc/self/status").loadFileAsString()))
        if (line.startsWith ("VmRSS:"))
            f.residentKb = line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

    return f;
}

juce::String describeThreads (const Footprint& before, const Footprint& after)
{
    juce::StringArray added;

    for (const auto& [name, count] : after.threads)
    {
        const auto it = before.threads.find (name);
        const auto difference = count - (it != before.threads.end() ? it->second : 0);

        if (difference != 0)
            added.add ((difference > 0 ? "+" : "") + juce::String (difference) + " \"" + name + "\"");
    }

    for (const auto& [name, count] : before.threads)
        if (after.threads.find (name) == after.threads.end())
            added.add ("-" + juce::String (count) + " \"" + name + "\"");

    return added.joinIntoString (", ");
}

void report (const char* step, const Footprint& before, const Footprint& after)
{
    std::printf ("%-44s threads %+3d (%d in all)   RSS %+8lld kB   %s\n", step,
                 after.countThreads() - before.countThreads(), after.countThreads(),
                 (long long) (after.residentKb - before.residentKb), describeThreads (before, after).toRawUTF8());
}

thud::bench::TimedMessageLoop loop;

/** The most threads alive at once while it lives (itself not counted), sampled every
    millisecond: threads that only live while they load or render show here. */
struct PeakThreads
{
    PeakThreads() : sampler ([this] {
                        while (! done)
                        {
                            peak = juce::jmax (peak.load(), measure().countThreads() - 1);
                            std::this_thread::sleep_for (std::chrono::milliseconds (1));
                        }
                    })
    {
    }

    int finish()
    {
        done = true;
        sampler.join();
        return peak;
    }

    std::atomic<bool> done { false };
    std::atomic<int> peak { 0 };
    std::thread sampler;
};

/** Works the message loop for a while so that threads started by what was just done
    appear and loads finish; ends early once the count stays the same for a second. */
void settle()
{
    auto last = measure().countThreads();
    auto stableSince = juce::Time::getMillisecondCounterHiRes();

    loop.pumpUntil ([&] {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        const auto count = measure().countThreads();

        if (count != last)
        {
            last = count;
            stableSince = now;
        }

        return now - stableSince > 1000.0;
    },
                    15000);
}

void measureOneInstance (int number)
{
    const auto start = measure();
    PeakThreads peak;
    // As a host makes it: the plug-in's entry point loads the default preset.
    const auto constructionStart = juce::Time::getMillisecondCounterHiRes();
    std::unique_ptr<Thud2AudioProcessor> processor (static_cast<Thud2AudioProcessor*> (createPluginFilter()));
    const auto constructionMs = juce::Time::getMillisecondCounterHiRes() - constructionStart;
    settle();

    const auto expected = processor->getPresetManager().getFactoryFolder().getChildFile ("Analog/default.preset");
    if (processor->getPresetManager().getCurrentPresetFile() != expected)
        std::printf ("(the factory default preset did not load: is the factory folder there?)\n");

    processor->prepareToPlay (48000.0, 512);
    settle();

    // An export's rendering, and a click file loaded again, as the editor would ask.
    processor->getRenderer().renderToFile();
    const auto click = processor->getClickFiles()[0];
    processor->getSynth().setClickFile (0, {});
    processor->getSynth().setClickFile (0, click);
    settle();
    const auto most = peak.finish();
    const auto created = measure();
    report (("instance " + juce::String (number) + ": processor, default preset").toRawUTF8(), start, created);
    std::printf ("%-44s at most %d threads at once since the instance's start\n", "", most);
    std::printf ("%-44s the entry point took %.0f ms\n", "", constructionMs);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    auto window = std::make_unique<juce::Component>();
    window->addAndMakeVisible (*editor);
    window->setSize (editor->getWidth(), editor->getHeight());
    window->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    window->setVisible (true);
    settle();
    const auto opened = measure();
    report (("instance " + juce::String (number) + ": editor open").toRawUTF8(), created, opened);

    window.reset();
    editor.reset();
    settle();
    report (("instance " + juce::String (number) + ": editor closed").toRawUTF8(), opened, measure());

    processor.reset();
    settle();
    report (("instance " + juce::String (number) + ": processor deleted").toRawUTF8(), start, measure());
}
}

int main (int argc, char** argv)
{
    const juce::File factory (argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                       : juce::File (THUD_FACTORY_DIR));

    thud::bench::TemporaryHome home { "thud-footprint" };
    const auto dataFolder = home.folder.getChildFile ("data").getChildFile (ProductIdentity::maker).getChildFile (ProductIdentity::name);
    factory.copyDirectoryTo (dataFolder);

    const juce::File skin (argc > 2 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[2])
                                    : juce::File (THUD_DEFAULT_SKIN_DIR));

    if (skin.isDirectory())
        skin.copyDirectoryTo (dataFolder.getChildFile ("GUI/Default"));

    thud::test::installQuietXErrorHandler();
    const juce::ScopedJuceInitialiser_GUI gui;
    settle();

    for (int i = 1; i <= 2; ++i)
        measureOneInstance (i);

    return 0;
}
