#include <gtest/gtest.h>

#include "engine/SynthTestRig.h"
#include "processor/Thud2AudioProcessor.h"
#include "ProductIdentity.h"
#include "presets/PluginPresetManager.h"
#include "support/SignalAnalysis.h"
#include "support/TestEnvironment.h"

#include <thread>

using thud::test::TestEnvironment;

TEST (Thud2AudioProcessor, Identity)
{
    Thud2AudioProcessor p;
    EXPECT_EQ (p.getName(), ProductIdentity::name);
    EXPECT_EQ (p.getCompanyName(), ProductIdentity::maker);
    EXPECT_EQ (p.getStateTagName(), "Thud2");   // the root element of every stored state and preset
    EXPECT_EQ (p.getVersionString(), ProductIdentity::versionString);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (7), "Default");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (p.createStateXml()->getStringAttribute ("company"), ProductIdentity::maker);

    const auto state = p.createStateXml();
    EXPECT_EQ (state->getTagName(), "Thud2");
}

// The plug-in's metadata (written by JUCE's CMake) and the configured header come
// from the same project values.
TEST (Thud2AudioProcessor, IdentityMatchesThePluginMetadata)
{
    EXPECT_STREQ (ProductIdentity::name, JucePlugin_Name);
    EXPECT_STREQ (ProductIdentity::maker, JucePlugin_Manufacturer);
    EXPECT_STREQ (ProductIdentity::versionString, JucePlugin_VersionString);
    EXPECT_EQ (ProductIdentity::versionCode, JucePlugin_VersionCode);

    const auto parts = juce::StringArray::fromTokens (ProductIdentity::versionString, ".", {});
    ASSERT_EQ (parts.size(), 3);
    EXPECT_EQ (ProductIdentity::versionCode, (parts[0].getIntValue() << 16) + (parts[1].getIntValue() << 8) + parts[2].getIntValue());
}

TEST (Thud2AudioProcessor, BusLayouts)
{
    Thud2AudioProcessor p;
    using Set = juce::AudioChannelSet;

    const struct
    {
        Set in, out;
        bool accepted;
    } cases[] = {
        { Set::disabled(), Set::mono(), true },
        { Set::disabled(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::createLCR(), false },
        { Set::disabled(), Set::create5point1(), false },
        { Set::disabled(), Set::disabled(), false },
    };

    for (auto c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (Thud2AudioProcessor, PrepareGrowsTheScratchBufferOnly)
{
    Thud2AudioProcessor p;
    EXPECT_FALSE (p.isPrepared());
    EXPECT_EQ (p.getScratchBufferSize(), 512);

    const struct
    {
        int block, expected;
    } steps[] = { { 256, 512 }, { 2048, 2048 }, { 64, 2048 }, { 4096, 4096 } };

    for (auto s : steps)
    {
        p.prepareToPlay (48000.0, s.block);
        EXPECT_TRUE (p.isPrepared());
        EXPECT_EQ (p.getScratchBufferSize(), s.expected) << s.block;
    }
}

TEST (Thud2AudioProcessor, ParameterStateRoundTrips)
{
    Thud2AudioProcessor a;
    const auto params = a.getPluginParameters();

    for (int i = 0; i < params.size(); ++i)
        params[i]->setValue (std::fmod ((float) i * 0.137f, 1.0f));

    juce::MemoryBlock chunk;
    a.getStateInformation (chunk);

    Thud2AudioProcessor b;
    b.setStateInformation (chunk.getData(), (int) chunk.getSize());
    const auto restored = b.getPluginParameters();

    for (int i = 0; i < params.size(); ++i)
        EXPECT_EQ (restored[i]->getRealValue(), params[i]->getRealValue()) << params[i]->getParameterID();

    // A document with another root is ignored.
    juce::XmlElement other ("NotThud");
    other.setAttribute ("gate", 1);
    juce::MemoryBlock otherChunk;
    juce::AudioProcessor::copyXmlToBinary (other, otherChunk);
    const auto before = restored[16]->getValue();
    b.setStateInformation (otherChunk.getData(), (int) otherChunk.getSize());
    EXPECT_EQ (restored[16]->getValue(), before);
}

namespace
{
/** Keeps the message thread inside a callback until released. */
class BusyMessageThread
{
public:
    BusyMessageThread()
    {
        juce::MessageManager::callAsync ([this] { entered.signal(); release.wait (-1); left.signal(); });
        entered.wait (-1);
    }

    ~BusyMessageThread()
    {
        release.signal();
        left.wait (-1);
    }

private:
    juce::WaitableEvent entered, release, left;
};

/** Runs the call on a juce::Thread that has been asked to exit, as a host's worker that
    is being shut down; false when it does not end within the bound. */
bool runOnExitingThread (std::function<void()> call)
{
    struct Worker : public juce::Thread
    {
        explicit Worker (std::function<void()> c) : juce::Thread ("host worker"), call (std::move (c)) {}
        void run() override
        {
            signalThreadShouldExit();
            call();
            done.signal();
        }
        std::function<void()> call;
        juce::WaitableEvent done;
    };

    Worker worker (std::move (call));
    worker.startThread();
    const auto finished = worker.done.wait (20000);
    worker.stopThread (-1);
    return finished;
}
}

// A host saving or restoring its session on its own thread neither waits for the
// plug-in's message thread nor gets an empty chunk when that thread is busy (an
// editor loading a skin) and its own thread is being asked to stop.
TEST (Thud2AudioProcessor, StateIsWholeWhileTheMessageThreadIsBusy)
{
    Thud2AudioProcessor a, b;
    const auto params = a.getPluginParameters();

    for (int i = 0; i < params.size(); ++i)
        params[i]->setValue (std::fmod ((float) i * 0.291f, 1.0f));

    juce::MemoryBlock chunk;

    {
        BusyMessageThread busy;
        ASSERT_TRUE (runOnExitingThread ([&] { a.getStateInformation (chunk); }));
        ASSERT_GT (chunk.getSize(), 0u) << "an empty chunk passed for a state";
        ASSERT_TRUE (runOnExitingThread ([&] { b.setStateInformation (chunk.getData(), (int) chunk.getSize()); }));
    }

    const auto restored = b.getPluginParameters();

    for (int i = 0; i < params.size(); ++i)
        EXPECT_EQ (restored[i]->getRealValue(), params[i]->getRealValue()) << params[i]->getParameterID();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

// A VST3 plug-in on Linux is built on the host's thread: the default preset is in place
// when the factory function returns there, with no load left to land on what the host
// sets next.
TEST (Thud2AudioProcessor, DefaultPresetIsInPlaceWhenBuiltOffTheMessageThread)
{
    juce::File defaultPreset;

    {
        Thud2AudioProcessor writer;
        defaultPreset = writer.getDataFolder().getChildFile ("presets/Factory/Analog/default.preset");
        ASSERT_FALSE (defaultPreset.exists()) << "the test's data folder holds no factory library";
        auto& porta = *writer.getProductParameters().portaTime;
        porta.setValue (porta.convertTo0to1 (315.5f));
        ASSERT_TRUE (defaultPreset.getParentDirectory().createDirectory());
        ASSERT_TRUE (writer.getPresetManager().savePreset (defaultPreset));
    }

    std::unique_ptr<juce::AudioProcessor> plugin;
    float portaAtReturn = 0.0f;
    bool pendingAtReturn = true;

    {
        BusyMessageThread busy;
        std::thread host ([&] {
            plugin.reset (createPluginFilter());
            auto& thud = dynamic_cast<Thud2AudioProcessor&> (*plugin);
            portaAtReturn = thud.getProductParameters().portaTime->getRealValue();
            pendingAtReturn = thud.getPresetManager().hasPendingLoad();

            // The host's own edit, made at once, stays.
            auto& porta = *thud.getProductParameters().portaTime;
            porta.setValueNotifyingHost (porta.convertTo0to1 (100.0f));
        });
        host.join();
    }

    auto& thud = dynamic_cast<Thud2AudioProcessor&> (*plugin);
    EXPECT_NEAR (portaAtReturn, 315.5f, 0.01f);
    EXPECT_FALSE (pendingAtReturn);
    EXPECT_EQ (thud.getPresetManager().getCurrentPresetFile(), defaultPreset);
    TestEnvironment::flushMessageThread();
    EXPECT_NEAR (thud.getProductParameters().portaTime->getRealValue(), 100.0f, 0.01f);

    plugin.reset();
    defaultPreset.getParentDirectory().getParentDirectory().deleteRecursively();
}

namespace
{
struct RenderedHit
{
    double sampleRate = 0.0, seconds = 0.0, peak = 0.0, clickLevel = 0.0;
};

/** Renders the hit offline and measures its file: rate, length, peak and the level of
    the click's tone over the click's first 2000 samples. */
RenderedHit renderAndMeasure (Thud2AudioProcessor& processor, double clickHz)
{
    const juce::File file (processor.getRenderer().renderToFile());
    RenderedHit hit;

    if (! file.existsAsFile())
        return hit;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return hit;

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    file.deleteFile();

    hit.sampleRate = reader->sampleRate;
    hit.seconds = audio.getNumSamples() / reader->sampleRate;
    hit.peak = audio.getMagnitude (0, audio.getNumSamples());
    hit.clickLevel = thud::test::amplitudeAt (audio.getReadPointer (0), juce::jmin (2000, audio.getNumSamples()), clickHz,
                                              reader->sampleRate);
    return hit;
}
}

// A host may build the plug-in and open its editor long before it prepares it, and the
// Standalone app without an audio device never does: what needs no device works at the
// working rate from construction (what the click display reads, the equaliser's curve, the
// offline renderer), and follows the rate a host gives once it comes. A rate a host gives
// that is no rate changes nothing.
TEST (Thud2AudioProcessor, WorksBeforeAnyHostPreparesItAndFollowsTheHostsRate)
{
    Thud2AudioProcessor processor;
    const auto& p = processor.getProductParameters();
    const auto setReal = [] (PluginParameter* parameter, float real) {
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (real));
    };

    // A click of a 2 kHz tone, played from a tenth of it over half the rest; the equaliser's
    // low shelf 6 dB up at 100 Hz; a short hit.
    constexpr double clickHz = 2000.0, fileRate = 44100.0;
    juce::AudioBuffer<float> tone (1, 8820);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * clickHz * i / fileRate));
    const auto clickFile = thud::test::TestEnvironment::getHome().getChildFile ("tone.wav");
    ASSERT_TRUE (thud::test::writeTestWav (clickFile, tone, fileRate));
    processor.setClickFile (0, clickFile.getFullPathName());
    setReal (p.startClick[0], 10.0f);
    setReal (p.lengthClick[0], 50.0f);
    setReal (p.gainClick[0], 0.0f);
    setReal (p.maxEnvTime, 400.0f);
    setReal (p.eqFreq[0], 100.0f);
    setReal (p.eqGain[0], 6.0f);
    setReal (p.limiterActive, 0.0f);
    ASSERT_TRUE (processor.getWorker().waitUntilIdle (TestEnvironment::generousTimeoutMs));

    ASSERT_FALSE (processor.isPrepared());
    EXPECT_EQ (processor.getWorkingSampleRate(), Thud2AudioProcessor::defaultSampleRate);

    // What the click display draws: the part of the sample the parameters choose.
    const auto* click = processor.getClick (0);
    ASSERT_NE (click->getSample(), nullptr);
    EXPECT_EQ (click->getStartSample(), 881);
    EXPECT_EQ (click->getPlayableLength(), (8820 - 881) / 2);

    auto& eq = processor.getEq();
    EXPECT_NEAR (eq.getResponseDb (20.0f), 6.0f, 0.2f);
    EXPECT_NEAR (eq.getBandResponseDb (0, 20.0f), 6.0f, 0.2f);
    EXPECT_NEAR (eq.getResponseDb (5000.0f), 0.0f, 0.2f);

    const auto early = renderAndMeasure (processor, clickHz);
    EXPECT_EQ (early.sampleRate, 48000.0);
    EXPECT_NEAR (early.seconds, 0.4, 1024.0 / 48000.0);
    EXPECT_GT (early.peak, 0.1);
    EXPECT_GT (early.clickLevel, 0.05) << "the click sounds in the rendered hit";

    const struct
    {
        double rate, expected;
    } steps[] = { { 44100.0, 44100.0 }, { 0.0, 44100.0 }, { std::nan (""), 44100.0 }, { -1.0, 44100.0 }, { 96000.0, 96000.0 } };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.rate);
        processor.prepareToPlay (step.rate, 256);
        EXPECT_EQ (processor.getWorkingSampleRate(), step.expected);
        EXPECT_EQ (eq.getDisplaySampleRate(), (float) step.expected);
        EXPECT_NEAR (eq.getResponseDb (20.0f), 6.0f, 0.2f);

        const auto hit = renderAndMeasure (processor, clickHz);
        EXPECT_EQ (hit.sampleRate, step.expected);
        EXPECT_NEAR (hit.seconds, early.seconds, 1024.0 / step.expected);
        EXPECT_NEAR (hit.peak, early.peak, 0.1 * early.peak);
        EXPECT_GT (hit.clickLevel, 0.5 * early.clickLevel);
    }
}
