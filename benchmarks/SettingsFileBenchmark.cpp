// The settings file with 20 000 entries that another program of the user planted beside
// it, named as pending files (FIFOs, which can never be merged):
// - SettingsSaveAmongPlantedEntries: one save of a changed key, the lock held meanwhile.
// - SettingsIdleAmongPlantedEntries: the processor time of the whole process over 5 s in
//   which no setting changes, the settings object (and its writer thread) alive; with
//   afterCleanUp=1 measured once no entry is named as a pending file any more, and with
//   planted=0 the same without any planted entry.

#include <benchmark/benchmark.h>

#include "BenchmarkSupport.h"
#include "processor/GlobalSettings.h"
#include "files/SharedPropertiesFile.h"

#include <sys/resource.h>
#include <sys/stat.h>

namespace
{
constexpr int plantedEntries = 20000;

void plantEntries (const juce::File& settingsFile, int count = plantedEntries)
{
    settingsFile.getParentDirectory().createDirectory();

    for (int i = 0; i < count; ++i)
    {
        const auto name = settingsFile.getFileName() + ".pending-planted-" + juce::String (i).paddedLeft ('0', 5);
        ::mkfifo (settingsFile.getSiblingFile (name).getFullPathName().toRawUTF8(), 0600);
    }
}

int entriesNamedAsPending (const juce::File& settingsFile)
{
    return settingsFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories,
                                                                    settingsFile.getFileName() + ".pending-*");
}

double processorSeconds()
{
    rusage usage {};
    ::getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec / 1e6 + (double) usage.ru_stime.tv_sec
        + (double) usage.ru_stime.tv_usec / 1e6;
}

void SettingsSaveAmongPlantedEntries (benchmark::State& state)
{
    thud::bench::TemporaryHome home ("thud-settings-benchmark");
    const auto settingsFile = PluginProcessor::GlobalSettings::getSettingsFile();
    plantEntries (settingsFile);
    SharedPropertiesFile file (settingsFile);
    int round = 0;

    for (auto _ : state)
    {
        SharedPropertiesFile::Changes changes;
        changes.set.set ("layout", "Night " + juce::String (++round));
        SharedPropertiesFile::Values written;

        if (file.writeChanges (changes, 1000, SharedPropertiesFile::WhenBusy::retryLater, written) != SharedPropertiesFile::Result::written)
            state.SkipWithError ("the save failed");
    }
}
BENCHMARK (SettingsSaveAmongPlantedEntries)->Iterations (4)->Unit (benchmark::kMillisecond);

void SettingsIdleAmongPlantedEntries (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    thud::bench::TemporaryHome home ("thud-settings-benchmark");
    const auto settingsFile = PluginProcessor::GlobalSettings::getSettingsFile();
    plantEntries (settingsFile, (int) state.range (0));

    for (auto _ : state)
    {
        PluginProcessor::GlobalSettings settings;

        if (state.range (1) != 0)
        {
            const auto end = juce::Time::getMillisecondCounterHiRes() + 600000.0;

            while (entriesNamedAsPending (settingsFile) > 0)
            {
                if (juce::Time::getMillisecondCounterHiRes() > end)
                {
                    state.SkipWithError ("the planted entries stayed");
                    return;
                }

                juce::Thread::sleep (500);
            }
        }

        const auto before = processorSeconds();
        juce::Thread::sleep (5000);
        state.counters["cpuMsPer5s"] = (processorSeconds() - before) * 1000.0;
    }
}
BENCHMARK (SettingsIdleAmongPlantedEntries)
    ->Args ({ plantedEntries, 0 })
    ->Args ({ plantedEntries, 1 })
    ->Args ({ 0, 0 })
    ->ArgNames ({ "planted", "afterCleanUp" })
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
}
