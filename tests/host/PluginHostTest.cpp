#include <gtest/gtest.h>
#include <JuceHeader.h>

#include "../support/QuietXErrorHandler.h"
#include "../window/XEventNudger.h"
#include "ProductIdentity.h"

#include <algorithm>
#include <iterator>

// Loads the built bundles the way a host does and checks what the host sees.

namespace
{
struct Format
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> create;
    juce::String bundle;
};

std::vector<Format> formats()
{
    return {
        { "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); },
          // The binary sits in <bundle>.vst3/Contents/<architecture>/.
          juce::File (THUD_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory().getFullPathName() },
        { "LV2", [] { return std::make_unique<juce::LV2PluginFormat>(); }, THUD_LV2_BUNDLE },
    };
}

std::unique_ptr<juce::AudioPluginInstance> load (const Format& format, double rate = 48000.0, int block = 512)
{
    auto pluginFormat = format.create();
    juce::OwnedArray<juce::PluginDescription> found;

    // JUCE's LV2 format reads its default folders once, when it is made: the test's
    // ~/.lv2 holds only the built bundle (see main). Asking it to search again would
    // make its lilv world load everything a second time, which leaks in that library.
    if (juce::String (format.name) == "LV2")
        pluginFormat->findAllTypesForFile (found, THUD_LV2_URI);
    else
        pluginFormat->findAllTypesForFile (found, format.bundle);

    if (found.isEmpty())
        return {};

    juce::String error;
    auto instance = pluginFormat->createInstanceFromDescription (*found[0], rate, block, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

/** Runs the host's message loop until the condition holds or the time is up. */
bool dispatchUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    return true;
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (100) == name)
            return p;

    return nullptr;
}

class PluginHost : public ::testing::TestWithParam<Format>
{
};
}

TEST_P (PluginHost, IdentityAndParameters)
{
    auto plugin = load (GetParam());
    ASSERT_NE (plugin, nullptr) << GetParam().bundle;

    const auto desc = plugin->getPluginDescription();
    EXPECT_EQ (desc.name, ProductIdentity::name);
    EXPECT_EQ (desc.manufacturerName, ProductIdentity::maker);
    if (juce::String (GetParam().name) == "VST3")
        EXPECT_EQ (desc.version, ProductIdentity::versionString);
    else
        EXPECT_TRUE (desc.version.isEmpty()) << "JUCE's LV2 host now reads a version: check it here";
    EXPECT_TRUE (desc.isInstrument);
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());

    // The product's 180 and the bypass parameter the wrappers add; VST3 also has JUCE's
    // 130 controller parameters for each of the 16 MIDI channels.
    const auto& params = plugin->getParameters();
    ASSERT_EQ (params.size(), juce::String (GetParam().name) == "VST3" ? 180 + 1 + 16 * 130 : 180 + 1);

    // JUCE's LV2 host lists parameters by URI and formats their values itself,
    // so there only the names and defaults are checked, looked up by name.
    const bool isLv2 = juce::String (GetParam().name) == "LV2";
    auto byName = [&] (const juce::String& name, int index) -> juce::AudioProcessorParameter* {
        if (! isLv2)
            return params[index];

        for (auto* p : params)
            if (p->getName (100) == name)
                return p;

        return nullptr;
    };

    const struct
    {
        int index;
        const char* name;
        float real;
        const char* text;
    } cases[] = {
        { 0, "Filter 1 Q", -1, "0.71 " },
        { 5, "Filter 2 Freq", -1, "200.00 Hz" },
        { 15, "Filter 4 Bypass", -1, "active" },
        { 16, "Gate", -1, "0" },
        { 26, "Output Gain", -1, "0.00 dB" },
        { 28, "Render Key", -1, "C0" },
        { 62, "Max Time", -1, "3000 ms" },
        { 88, "Dist Type", -1, "CLIP" },
        { 92, "Comp Ratio", -1, "1.00 : 1" },
        { 98, "EQ on/off", -1, "on" },
        { 99, "Dist on/off", -1, "on" },
        { 100, "subPitch node1 X", -1, "0.00 " },
        { 179, "clickAmp3 node8 Y", -1, "0.00 " },
    };

    for (auto c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* p = byName (c.name, c.index);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getName (100), c.name);

        // The values are the default preset's (the factory library is installed).
        if (! isLv2)
            EXPECT_EQ (p->getText (p->getDefaultValue(), 100).trimEnd(), juce::String (c.text).trimEnd());
    }

    if (! isLv2)
    {
        EXPECT_EQ (params[16]->getName (100), "Gate");
        EXPECT_EQ (params[99]->getName (100), "Dist on/off");
        EXPECT_EQ (params[116]->getName (100), "subAmp node1 X");
    }
}

TEST_P (PluginHost, BusLayouts)
{
    auto plugin = load (GetParam());
    ASSERT_NE (plugin, nullptr);

    using Set = juce::AudioChannelSet;
    juce::AudioProcessor::BusesLayout stereo, mono, threeOut;
    stereo.outputBuses.add (Set::stereo());
    mono.outputBuses.add (Set::mono());
    threeOut.outputBuses.add (Set::createLCR());

    // The LV2 bundle declares no audio input (a JUCE-based LV2 host would leave the
    // ports of a disabled input unconnected); VST3 has one, off by default.
    const bool isVst3 = juce::String (GetParam().name) == "VST3";
    ASSERT_EQ (plugin->getBusCount (true), isVst3 ? 1 : 0);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);

    if (isVst3)
    {
        stereo.inputBuses.add (Set::stereo());
        mono.inputBuses.add (Set::mono());
        threeOut.inputBuses.add (Set::disabled());
    }

    EXPECT_TRUE (plugin->checkBusesLayoutSupported (stereo));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (threeOut));

    // An LV2 bundle declares a fixed set of ports: only VST3 can switch to mono.
    if (isVst3)
    {
        EXPECT_TRUE (plugin->checkBusesLayoutSupported (mono));

        juce::AudioProcessor::BusesLayout stereoInMonoOut;
        stereoInMonoOut.inputBuses.add (Set::stereo());
        stereoInMonoOut.outputBuses.add (Set::mono());
        EXPECT_FALSE (plugin->checkBusesLayoutSupported (stereoInMonoOut));
    }
}

namespace
{
using Set = juce::AudioChannelSet;

/** Block sizes a host may use: fixed ones, and a pattern that changes every block. */
struct BlockPattern
{
    const char* name;
    std::vector<int> sizes;   // used in turn
    int maximum() const { return *std::max_element (sizes.begin(), sizes.end()); }
};

const BlockPattern blockPatterns[] = {
    { "1", { 1 } },
    { "64", { 64 } },
    { "256", { 256 } },
    { "1024", { 1024 } },
    { "varying", { 1, 17, 64, 300, 1024, 5, 777, 128 } },
};

/** Notes and parameter changes the way a host delivers them, for half a second at each
    block pattern: the output must stay finite and the hits audible. */
void playWithNotesAndAutomation (juce::AudioPluginInstance& plugin, double rate)
{
    // Parameters looked up by name: the LV2 host lists them in its own order.
    auto byName = [&plugin] (const juce::String& name) -> juce::AudioProcessorParameter* {
        for (auto* p : plugin.getParameters())
            if (p->getName (100) == name)
                return p;

        return nullptr;
    };

    juce::AudioProcessorParameter* automated[] = { byName ("Output Gain"), byName ("Sub Pitch"), byName ("Dist Amount"),
                                                   byName ("Limiter on/off"), byName ("subAmp node2 Y") };

    for (auto* p : automated)
        ASSERT_NE (p, nullptr);

    for (const auto& pattern : blockPatterns)
    {
        SCOPED_TRACE (juce::String ("blocks ") + pattern.name);
        plugin.prepareToPlay (rate, pattern.maximum());

        const auto total = (int) (rate / 2);
        const auto inputs = plugin.getTotalNumInputChannels();
        juce::AudioBuffer<float> buffer (juce::jmax (inputs, plugin.getTotalNumOutputChannels()), pattern.maximum());
        juce::Random random (7);
        float level = 0.0f;
        size_t block = 0;

        for (int start = 0; start < total; ++block)
        {
            const auto size = juce::jmin (pattern.sizes[block % pattern.sizes.size()], total - start);
            juce::MidiBuffer midi;

            // A hit every 100 ms, its note off 50 ms later; a parameter moves every 20 ms.
            for (int i = 0; i < size; ++i)
            {
                const auto t = start + i;

                if (t % (int) (rate / 10) == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (t / (int) (rate / 10)) % 12, (juce::uint8) 110), i);
                else if (t % (int) (rate / 10) == (int) (rate / 20))
                    midi.addEvent (juce::MidiMessage::noteOff (1, 36 + (t / (int) (rate / 10)) % 12), i);

                if (t % (int) (rate / 50) == 0)
                {
                    // The output gain (above -18 dB) and the amplitude node stay high: the
                    // hits stay audible whichever table the envelope has rendered by then.
                    const auto index = (size_t) (t / (int) (rate / 50)) % std::size (automated);
                    const auto lowest = index == 0 || index == 4 ? 0.7f : 0.0f;
                    automated[index]->setValueNotifyingHost (lowest + (1.0f - lowest) * random.nextFloat());
                }
            }

            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), size);
            view.clear();

            // Whatever arrives at an input bus is ignored, never read as output.
            for (int ch = 0; ch < inputs; ++ch)
                for (int i = 0; i < size; ++i)
                    view.setSample (ch, i, random.nextFloat() - 0.5f);

            plugin.processBlock (view, midi);

            for (int ch = 0; ch < plugin.getTotalNumOutputChannels(); ++ch)
            {
                for (int i = 0; i < size; ++i)
                {
                    const auto x = view.getSample (ch, i);
                    ASSERT_TRUE (std::isfinite (x)) << "channel " << ch << ", sample " << start + i;
                    level = std::max (level, std::abs (x));
                }
            }

            start += size;
        }

        EXPECT_GT (level, 0.01f);
        plugin.releaseResources();
    }
}
}

TEST_P (PluginHost, ProcessesEveryRateBlockSizeAndLayout)
{
    const bool isLv2 = juce::String (GetParam().name) == "LV2";

    // Every layout the processor accepts; an LV2 bundle has its fixed ports only, and
    // the plug-in is run as JUCE's LV2 host leaves it, without enabling any bus.
    std::vector<std::pair<Set, Set>> layouts;

    if (isLv2)
        layouts.push_back ({ Set::disabled(), Set::stereo() });
    else
        layouts = { { Set::disabled(), Set::stereo() }, { Set::disabled(), Set::mono() }, { Set::mono(), Set::mono() }, { Set::stereo(), Set::stereo() } };

    for (const auto& [input, output] : layouts)
    {
        for (double rate : { 44100.0, 48000.0, 96000.0 })
        {
            SCOPED_TRACE (input.getDescription() + " in, " + output.getDescription() + " out, " + juce::String (rate) + " Hz");
            auto plugin = load (GetParam(), rate, 1024);
            ASSERT_NE (plugin, nullptr);

            if (! isLv2)
            {
                // JUCE's VST3 host hands a disabled bus over with its last enabled layout:
                // a mono output with the input off is reached through mono in and out.
                if (input.isDisabled() && output == Set::mono())
                {
                    juce::AudioProcessor::BusesLayout monoInOut;
                    monoInOut.inputBuses.add (Set::mono());
                    monoInOut.outputBuses.add (Set::mono());
                    ASSERT_TRUE (plugin->setBusesLayout (monoInOut));
                }

                juce::AudioProcessor::BusesLayout layout;
                layout.inputBuses.add (input);
                layout.outputBuses.add (output);
                ASSERT_TRUE (plugin->setBusesLayout (layout));
                EXPECT_EQ (plugin->getTotalNumInputChannels(), input.size());
                EXPECT_EQ (plugin->getTotalNumOutputChannels(), output.size());
            }

            playWithNotesAndAutomation (*plugin, rate);
            plugin.reset();
        }
    }
}

namespace
{
std::vector<float> renderHit (juce::AudioPluginInstance& plugin, double rate, int block, int total, int note = 40)
{
    std::vector<float> left ((size_t) juce::jmax (0, total));
    juce::AudioBuffer<float> buffer (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), block);
    juce::ignoreUnused (rate);

    // A few silent blocks first, so that the gain ramps have arrived.
    for (int start = -8 * block; start < total; start += block)
    {
        juce::MidiBuffer midi;

        if (start == 0 && total > 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

        buffer.clear();
        plugin.processBlock (buffer, midi);

        for (int i = 0; start >= 0 && i < block && start + i < total; ++i)
            left[(size_t) (start + i)] = buffer.getSample (0, i);
    }

    return left;
}

float maxDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    float difference = 0.0f;

    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        difference = std::max (difference, std::abs (a[i] - b[i]));

    return difference;
}

/** A hit rendered once the plug-in's envelopes have rendered their tables in the
    background: hits are played until two in a row are the same. */
std::vector<float> renderSettledHit (juce::AudioPluginInstance& plugin, double rate, int block, int total, int note = 40)
{
    auto previous = renderHit (plugin, rate, block, total, note);
    const auto end = juce::Time::getMillisecondCounter() + 60000;

    for (;;)
    {
        auto next = renderHit (plugin, rate, block, total, note);

        if (maxDifference (previous, next) < 1.0e-6f || juce::Time::getMillisecondCounter() > end)
            return next;

        previous = std::move (next);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
}

/** Hits of two instances rendered in turn until they are the same: each plays what its
    state holds once its envelopes have rendered their tables in the background, which
    the host cannot see. False only when they still differ at a bound that ends a
    failing run. */
bool renderUntilSame (juce::AudioPluginInstance& a, juce::AudioPluginInstance& b, double rate, int block, int total,
                      std::vector<float>& hitA, std::vector<float>& hitB)
{
    const auto end = juce::Time::getMillisecondCounter() + 60000;

    for (;;)
    {
        hitA = renderHit (a, rate, block, total);
        hitB = renderHit (b, rate, block, total);

        if (maxDifference (hitA, hitB) < 1.0e-5f)
            return true;

        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
}

float peak (const std::vector<float>& samples)
{
    float level = 0.0f;

    for (auto x : samples)
        level = std::max (level, std::abs (x));

    return level;
}

std::unique_ptr<juce::AudioPluginInstance> loadPrepared (const Format& format, double rate, int block)
{
    auto plugin = load (format, rate, block);

    if (plugin != nullptr)
    {
        plugin->enableAllBuses();
        plugin->prepareToPlay (rate, block);
    }

    return plugin;
}

/** Normalised values that differ from the current ones; a host's automation. */
struct HostEdits
{
    std::vector<juce::AudioProcessorParameter*> parameters;
    std::vector<float> values;
};

/** Twenty continuous parameters that nothing else constrains (a node's position is
    bound by its neighbours, a switch rounds), moved away from where they are; looked
    up by name, as the LV2 host neither keeps the plug-in's order nor knows the steps. */
HostEdits editTwentyParameters (juce::AudioPluginInstance& plugin)
{
    const char* const names[] = { "Velocity Sensitivity", "Click 1 Pitch", "Click 1 Start", "Click 2 Pan", "Click 2 Length",
                                  "Click 3 LP/HP", "Sub Pitch", "Sub Pan", "Sub Harmonics", "Max Time", "Max Pitch",
                                  "Dist Amount", "Dist LP/HP", "Dist Mix", "Drive Amount", "Comp Threshold",
                                  "Comp Attack", "Comp Release", "Porta Time", "Filter 2 Freq" };
    HostEdits edits;

    for (const auto* name : names)
    {
        auto* p = parameterNamed (plugin, name);

        if (p == nullptr)
            continue;

        const auto value = p->getValue() < 0.5f ? 0.7f + 0.01f * (float) edits.parameters.size()
                                                : 0.2f + 0.01f * (float) edits.parameters.size();
        p->setValueNotifyingHost (value);
        edits.parameters.push_back (p);
        edits.values.push_back (value);
    }

    return edits;
}

juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}
}

TEST_P (PluginHost, PlaysTheDefaultHit)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    auto plugin = loadPrepared (GetParam(), rate, block);
    ASSERT_NE (plugin, nullptr);

    const auto left = renderSettledHit (*plugin, rate, block, (int) rate, 36);

    for (auto x : left)
        ASSERT_TRUE (std::isfinite (x));

    EXPECT_GT (peak (left), 0.05f);
    EXPECT_LE (peak (left), 1.0f);

    // The sub's pitch sweeps down towards its low body: count zero crossings between 100 and 300 ms.
    int crossings = 0;

    for (size_t i = (size_t) (0.1 * rate); i < (size_t) (0.3 * rate); ++i)
        if ((left[i - 1] < 0.0f) != (left[i] < 0.0f))
            ++crossings;

    const auto frequency = crossings / 2.0 / 0.2;
    EXPECT_GT (frequency, 20.0);
    EXPECT_LT (frequency, 2000.0);
    plugin->releaseResources();
}

// The instrument makes no MIDI: a host that chains plug-ins gets none of the notes it
// sent back from the plug-in's output (LV2's atom output port, VST3's event output).
TEST_P (PluginHost, PlaysNotesAndSendsNoMidiOn)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    auto plugin = loadPrepared (GetParam(), rate, block);
    ASSERT_NE (plugin, nullptr);

    juce::AudioBuffer<float> buffer (juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), block);
    float level = 0.0f;

    for (int b = 0; b < 20; ++b)
    {
        juce::MidiBuffer midi;

        if (b % 5 == 0)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 120), 3);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 10);
            midi.addEvent (juce::MidiMessage::pitchWheel (1, 9000), 20);
            midi.addEvent (juce::MidiMessage::noteOff (1, 36), block - 1);
        }

        buffer.clear();

        if (b == 19)
            plugin->processBlockBypassed (buffer, midi);
        else
            plugin->processBlock (buffer, midi);

        EXPECT_TRUE (midi.isEmpty()) << "block " << b << ": " << midi.getNumEvents() << " events sent on";
        level = std::max (level, buffer.getMagnitude (0, 0, block));
    }

    EXPECT_GT (level, 0.01f) << "the notes were played";
    plugin->releaseResources();
}

// The bundle's factory library is installed in the test's home by the first instance, so
// each instance starts with the default preset. Whatever the host sets right after making an instance (before the
// plug-in's own message loop has run) is what the saved state holds, and a fresh
// instance given that state plays that sound, not the default preset's.
TEST_P (PluginHost, HostEditsMadeAtOnceAreSavedAndRestored)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    auto first = loadPrepared (GetParam(), rate, block);
    auto untouched = loadPrepared (GetParam(), rate, block);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (untouched, nullptr);

    const auto edits = editTwentyParameters (*first);
    ASSERT_EQ (edits.parameters.size(), 20u);

    // Two blocks: an LV2 host hands parameter changes over with the next block.
    renderHit (*first, rate, block, 0);
    renderHit (*first, rate, block, 0);

    for (size_t i = 0; i < edits.parameters.size(); ++i)
        EXPECT_NEAR (edits.parameters[i]->getValue(), edits.values[i], 1.0e-4f) << edits.parameters[i]->getName (100);

    const auto state = stateOf (*first);
    ASSERT_GT (state.getSize(), 0u);

    auto restored = loadPrepared (GetParam(), rate, block);
    auto reference = loadPrepared (GetParam(), rate, block);
    ASSERT_NE (restored, nullptr);
    ASSERT_NE (reference, nullptr);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    reference->setStateInformation (state.getData(), (int) state.getSize());
    renderHit (*restored, rate, block, 0);

    const auto& restoredParameters = restored->getParameters();

    for (size_t i = 0; i < edits.parameters.size(); ++i)
    {
        auto* p = restoredParameters[edits.parameters[i]->getParameterIndex()];
        EXPECT_NEAR (p->getValue(), edits.values[i], 1.0e-4f) << p->getName (100);
    }

    // The restored hit is the session's: the same as another instance given the same
    // state, and unlike the default preset's.
    std::vector<float> restoredHit, referenceHit;
    EXPECT_TRUE (renderUntilSame (*restored, *reference, rate, block, 24000, restoredHit, referenceHit))
        << maxDifference (restoredHit, referenceHit);
    const auto defaultHit = renderSettledHit (*untouched, rate, block, 24000);

    EXPECT_GT (peak (restoredHit), 0.01f);
    EXPECT_GT (maxDifference (restoredHit, defaultHit), 0.01f);
}

TEST_P (PluginHost, StateRestoresIntoAFreshInstance)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    auto first = loadPrepared (GetParam(), rate, block);
    auto second = loadPrepared (GetParam(), rate, block);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // Change a few parameters the way a host does: sub pitch, distortion, output gain.
    for (const auto& [name, value] : { std::pair<const char*, float> { "Sub Pitch", 0.75f }, { "Dist Amount", 0.6f }, { "Dist Mix", 1.0f }, { "Output Gain", 0.9f } })
    {
        auto* p = parameterNamed (*first, name);
        ASSERT_NE (p, nullptr) << name;
        p->setValueNotifyingHost (value);
    }

    // An LV2 host hands parameter changes over with the next block.
    renderHit (*first, rate, block, 0);

    const auto state = stateOf (*first);
    second->setStateInformation (state.getData(), (int) state.getSize());

    std::vector<float> a, b;
    EXPECT_TRUE (renderUntilSame (*first, *second, rate, block, 24000, a, b)) << maxDifference (a, b);
    EXPECT_GT (peak (a), 0.01f);
}

// The host's latency follows the limiter: read after one block (LV2 reads its latency
// port after each block), or once VST3's restart notification has arrived.
TEST_P (PluginHost, LatencyFollowsTheLimiterInTheBlockItChanges)
{
    const bool isLv2 = juce::String (GetParam().name) == "LV2";
    constexpr int block = 256;

    for (const double rate : { 48000.0, 44100.0 })
    {
        SCOPED_TRACE (juce::String (rate) + " Hz");
        auto plugin = loadPrepared (GetParam(), rate, block);
        ASSERT_NE (plugin, nullptr);

        auto* active = parameterNamed (*plugin, "Limiter on/off");
        auto* lookahead = parameterNamed (*plugin, "Limiter Lookahead");
        ASSERT_NE (active, nullptr);
        ASSERT_NE (lookahead, nullptr);

        const auto samples = [rate] (double ms) { return (int) std::floor (rate * ms / 1000.0); };

        // look-ahead: 0 "high" 5 ms, 0.5 "medium" 2.5 ms, 1 "none"
        const struct
        {
            float on, lookaheadValue;
            int latency;
        } steps[] = {
            { 1.0f, 0.0f, samples (5.0) },
            { 1.0f, 0.5f, samples (2.5) },
            { 0.0f, 0.5f, 0 },
            { 1.0f, 0.0f, samples (5.0) },
            { 1.0f, 1.0f, 0 },
        };

        for (const auto& step : steps)
        {
            SCOPED_TRACE ("on " + juce::String (step.on) + ", look-ahead " + juce::String (step.lookaheadValue));
            active->setValueNotifyingHost (step.on);
            lookahead->setValueNotifyingHost (step.lookaheadValue);
            renderHit (*plugin, rate, block, 0);

            if (isLv2)
                EXPECT_EQ (plugin->getLatencySamples(), step.latency);
            else
                EXPECT_TRUE (dispatchUntil ([&] { return plugin->getLatencySamples() == step.latency; }, 20000))
                    << plugin->getLatencySamples() << " instead of " << step.latency;
        }
    }
}

// The bundle carries the configured version where LV2 has a place for it.
TEST (PluginHostLv2Bundle, DescribesTheVersion)
{
    const auto dsp = juce::File (THUD_LV2_BUNDLE).getChildFile ("dsp.ttl").loadFileAsString();
    const auto parts = juce::StringArray::fromTokens (ProductIdentity::versionString, ".", "");
    ASSERT_EQ (parts.size(), 3);

    EXPECT_TRUE (dsp.contains ("doap:revision \"" + juce::String (ProductIdentity::versionString) + "\""));
    EXPECT_TRUE (dsp.contains ("lv2:minorVersion " + parts[1] + " ;"));
    EXPECT_TRUE (dsp.contains ("lv2:microVersion " + parts[2] + " ;"));
}

// What a host shows of the maker: a mail address as a "mailto:" address, not a path
// the host would resolve inside the bundle, and the web site as an absolute address.
TEST (PluginHostLv2Bundle, NamesTheMaintainerByAddresses)
{
    const auto dsp = juce::File (THUD_LV2_BUNDLE).getChildFile ("dsp.ttl").loadFileAsString();
    const auto address = [&dsp] (const char* property) {
        return dsp.fromFirstOccurrenceOf (juce::String (property) + " <", false, false).upToFirstOccurrenceOf (">", false, false);
    };

    EXPECT_TRUE (address ("foaf:mbox").matchesWildcard ("mailto:?*@?*.?*", false)) << address ("foaf:mbox");
    EXPECT_TRUE (address ("foaf:homepage").startsWith ("https://")) << address ("foaf:homepage");
    EXPECT_TRUE (dsp.contains ("foaf:name \"" + juce::String (ProductIdentity::maker) + "\""));
    EXPECT_TRUE (dsp.contains ("doap:name \"" + juce::String (ProductIdentity::name) + "\""));
    EXPECT_TRUE (dsp.contains ("a lv2:InstrumentPlugin"));
}

namespace
{
/** The plug-in's settings file in the test's own home: holds only the interface scale
    option when one is given, and is gone otherwise. */
void writeScaleOption (int option)
{
    const auto file = juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}))
                          .getChildFile (ProductIdentity::maker)
                          .getChildFile (ProductIdentity::name)
                          .getChildFile (juce::String (ProductIdentity::name) + ".settings");
    file.deleteFile();

    if (option != 0)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                           "  <VALUE name=\"defaultUIscaleOption\" val=\""
                                           + juce::String (option) + "\"/>\n"
                                                                     "</PROPERTIES>\n"));
    }
}
}

// The editor opens in a window of the host on a (virtual) display, as large as the
// Default skin's background times the interface scale of the settings file, or the
// largest scale that fits the screen (2400 x 1500, see CMakeLists.txt), and closes
// before its plug-in without leaving anything behind.
TEST_P (PluginHost, OpensTheEditorAtTheSkinSize)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        if (juce::SystemStats::getEnvironmentVariable ("THUD_HOST_TEST_NEEDS_DISPLAY", {}).isNotEmpty())
            FAIL() << "no display: run the host test through tests/window/run_under_xvfb.sh";
        GTEST_SKIP() << "no display";
    }

    // The skin as the build drew it, installed where the plug-in looks for it.
    const juce::File builtSkin (THUD_DEFAULT_SKIN_DIR);
    const auto skinFolder = juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}))
                                .getChildFile (ProductIdentity::maker)
                                .getChildFile (ProductIdentity::name)
                                .getChildFile ("GUI/Default");
    if (! skinFolder.getChildFile ("layout.xml").existsAsFile())
        ASSERT_TRUE (builtSkin.copyDirectoryTo (skinFolder));

    const auto background = juce::ImageFileFormat::loadFrom (skinFolder.getChildFile ("background.png"));
    ASSERT_TRUE (background.isValid());

    const struct
    {
        int option;
        float scale;
    } scales[] = { { 0, 1.0f }, { 200, 2.0f }, { 400, 2.0f } };   // 400 %: the largest size that fits the screen

    for (const auto& s : scales)
    {
        SCOPED_TRACE ("scale option " + juce::String (s.option));
        writeScaleOption (s.option);

        auto plugin = load (GetParam());
        ASSERT_NE (plugin, nullptr);
        ASSERT_TRUE (plugin->hasEditor());

        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);

        const auto width = juce::roundToInt ((float) background.getWidth() * s.scale);
        const auto height = juce::roundToInt ((float) background.getHeight() * s.scale);
        dispatchUntil ([&] { return editor->isShowing() && editor->getWidth() == width && editor->getHeight() == height; }, 20000);

        EXPECT_TRUE (editor->isShowing());
        EXPECT_NE (editor->getPeer(), nullptr);
        EXPECT_EQ (editor->getWidth(), width);
        EXPECT_EQ (editor->getHeight(), height);

        // A few timer ticks of the open editor, then closed the way a host closes it.
        dispatchUntil ([] { return false; }, 300);
        editor.reset();
        EXPECT_EQ (plugin->getActiveEditor(), nullptr);
        dispatchUntil ([] { return false; }, 100);
        plugin.reset();
    }

    writeScaleOption (0);
}

namespace
{
/** The hit's body frequency between 70 and 130 ms: whole half-periods between the first
    and the last sign change, each placed between its samples. */
double bodyFrequency (const std::vector<float>& hit, double rate)
{
    double first = -1.0, last = -1.0;
    int halfPeriods = -1;

    for (auto i = (size_t) (0.07 * rate); i < (size_t) (0.13 * rate) && i < hit.size(); ++i)
    {
        if ((hit[i - 1] < 0.0f) == (hit[i] < 0.0f))
            continue;

        const auto at = (double) i - 1.0 + (double) hit[i - 1] / (double) (hit[i - 1] - hit[i]);
        if (first < 0.0)
            first = at;
        last = at;
        ++halfPeriods;
    }

    return halfPeriods > 0 ? (double) halfPeriods / 2.0 / ((last - first) / rate) : 0.0;
}

/** Points the data folder somewhere else for the life of the object. */
struct DataFolderAt
{
    explicit DataFolderAt (const juce::File& folder)
        : previous (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}))
    {
        ::setenv ("XDG_DATA_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~DataFolderAt() { ::setenv ("XDG_DATA_HOME", previous.toRawUTF8(), 1); }

    juce::String previous;
};
}

// The bundle alone, copied where a host finds it, with nothing in the data folder: the
// first instance installs the factory library and plays the factory default preset at
// once (its level and its body's pitch as the generator measured them), and its editor
// is drawn with the Default skin the bundle carries.
TEST_P (PluginHost, StartsWholeFromAnEmptyDataFolder)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto data = home.getChildFile (juce::String ("empty data ") + GetParam().name);
    ASSERT_TRUE (data.deleteRecursively());
    ASSERT_TRUE (data.createDirectory());
    const DataFolderAt emptyDataFolder (data);
    writeScaleOption (0);

    constexpr double rate = 48000.0;
    constexpr int block = 512;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    auto plugin = load (GetParam(), rate, block);
    const auto loadMs = juce::Time::getMillisecondCounterHiRes() - started;
    ASSERT_NE (plugin, nullptr);
    std::cout << GetParam().name << " instance from an empty data folder made in " << juce::roundToInt (loadMs) << " ms\n";

    // Once installed, an instance only reads the version mark.
    const auto startedAgain = juce::Time::getMillisecondCounterHiRes();
    ASSERT_NE (load (GetParam(), rate, block), nullptr);
    std::cout << GetParam().name << " next instance made in "
              << juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - startedAgain) << " ms\n";

    const auto installed = data.getChildFile (ProductIdentity::maker).getChildFile (ProductIdentity::name);
    EXPECT_TRUE (installed.getChildFile ("presets/Factory/Analog/default.preset").existsAsFile());
    EXPECT_TRUE (installed.getChildFile ("GUI/Default/layout.xml").existsAsFile());

    plugin->enableAllBuses();
    plugin->prepareToPlay (rate, block);
    const auto left = renderSettledHit (*plugin, rate, block, (int) rate, 36);

    // The factory default preset: a true peak of -4 dBTP, a body of 60 Hz at 100 ms.
    const auto peakDb = juce::Decibels::gainToDecibels (peak (left));
    EXPECT_GT (peakDb, -5.5f);
    EXPECT_LT (peakDb, -3.0f);
    const auto body = bodyFrequency (left, rate);
    EXPECT_GT (body, 55.0);
    EXPECT_LT (body, 66.0);
    plugin->releaseResources();

    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        if (juce::SystemStats::getEnvironmentVariable ("THUD_HOST_TEST_NEEDS_DISPLAY", {}).isNotEmpty())
            FAIL() << "no display: run the host test through tests/window/run_under_xvfb.sh";
        GTEST_SKIP() << "no display: the editor half was not run";
    }

    // The editor as the host shows it, compared with the built Default skin's picture of it.
    installed.getChildFile ("GUI").deleteRecursively();   // drawn from the bundle alone
    const auto background = juce::ImageFileFormat::loadFrom (juce::File (THUD_DEFAULT_SKIN_DIR).getChildFile ("background.png"));
    ASSERT_TRUE (background.isValid());
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    const auto open = [&] {
        editor.reset();
        editor.reset (plugin->createEditorIfNeeded());
        if (editor == nullptr)
            return false;
        editor->addToDesktop (0);
        editor->setVisible (true);
        // At 100 %, the size of the built skin's background.
        return dispatchUntil ([&] { return editor->getWidth() == background.getWidth() && editor->getHeight() == background.getHeight(); },
                              20000);
    };
    ASSERT_TRUE (open()) << "no editor of the size of the skin's background";

    // The plug-in draws into a window of its own inside the host's: what the screen shows
    // there is taken from the display, again until thud_window_check finds it as the
    // built skin composes it (every control, or every control but one left out) or time is up.
    thud::test::XEventNudger nudger;
    const auto compare = [&] (const juce::File& screenshot, const juce::StringArray& extra, juce::String& output) {
        juce::ChildProcess check;
        juce::StringArray command { THUD_WINDOW_CHECK, screenshot.getFullPathName() };
        command.addArray (extra);
        if (! check.start (command))
        {
            output = juce::String ("the comparison could not be started: ") + THUD_WINDOW_CHECK + "\n";
            return false;
        }
        output = check.readAllProcessOutput();
        return check.waitForProcessToFinish (60000) && check.getExitCode() == 0;
    };
    const auto shownAsChecked = [&] (const juce::String& stem, const juce::StringArray& extra, juce::String& report) {
        const auto screenshot = juce::File (THUD_SCREENSHOT_DIR).getChildFile (stem + GetParam().name + ".png");
        screenshot.getParentDirectory().createDirectory();
        report = "no picture of the editor could be taken (ImageMagick's import)\n";
        const auto seen = dispatchUntil ([&] {
            if (auto* peer = editor->getPeer())
                nudger.nudgeNow ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle());

            const auto area = editor->getScreenBounds();
            juce::ChildProcess grab;
            if (! grab.start (juce::StringArray { "import", "-window", "root", "-crop",
                                                  juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()) + "+"
                                                      + juce::String (area.getX()) + "+" + juce::String (area.getY()),
                                                  "+repage", screenshot.getFullPathName() })
                || ! grab.waitForProcessToFinish (20000) || grab.getExitCode() != 0)
                return false;

            // The envelope, waveform and level displays draw what plays; every control is the skin's.
            return compare (screenshot, extra, report);
        },
                                         60000);
        report << "see " << screenshot.getFullPathName() << "\n";
        return std::make_pair (seen, screenshot);
    };

    juce::String report;
    const auto [alike, whole] = shownAsChecked ("editor-empty-data-folder-", {}, report);
    EXPECT_TRUE (alike) << report;
    std::cout << report;

    // The same comparison sees a switch the window leaves out: not in the picture of the
    // whole window, but in the window opened again without it (this tree's build of the
    // editor leaves out the control THUD_TEST_HIDDEN_CONTROL names).
    if (alike)
    {
        const juce::String hidden = "keytrackButton0";
        juce::String shownWithIt;
        EXPECT_FALSE (compare (whole, { "--without", hidden }, shownWithIt)) << "a window with the switch passes as one without it\n"
                                                                             << shownWithIt;
        std::cout << shownWithIt;

        ::setenv ("THUD_TEST_HIDDEN_CONTROL", hidden.toRawUTF8(), 1);
        const bool reopened = open();
        ::unsetenv ("THUD_TEST_HIDDEN_CONTROL");
        ASSERT_TRUE (reopened);
        juce::String missing;
        EXPECT_TRUE (shownAsChecked ("editor-without-" + hidden + "-", { "--without", hidden }, missing).first) << missing;
        std::cout << missing;
    }

    editor.reset();
    plugin.reset();
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginHost, ::testing::ValuesIn (formats()),
                          [] (const auto& info) { return std::string (info.param.name); });

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    char pattern[] = "/tmp/thud-host-XXXXXX";
    std::string temporaryHome;

    if (const char* home = ::mkdtemp (pattern))
    {
        temporaryHome = home;
        ::setenv ("HOME", home, 1);
        ::setenv ("XDG_DATA_HOME", (juce::String (home) + "/.local/share").toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", (juce::String (home) + "/.config").toRawUTF8(), 1);
    }

    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        thud::test::installQuietXErrorHandler();

    juce::ScopedJuceInitialiser_GUI juce;

    // Nothing is installed in the test's data folder: as for a user who copied the
    // bundles alone, the first instance installs the factory library they carry, and
    // every instance starts with the default preset.

    // The built LV2 bundle is the only one in the test's own ~/.lv2.
    const auto lv2Folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".lv2");
    const juce::File bundle (THUD_LV2_BUNDLE);

    if (! lv2Folder.createDirectory() || ! bundle.createSymbolicLink (lv2Folder.getChildFile (bundle.getFileName()), true))
    {
        std::cerr << "could not link the LV2 bundle into " << lv2Folder.getFullPathName() << "\n";
        return 1;
    }

    const auto result = RUN_ALL_TESTS();

    // The temporary home goes with the run, the installed library and the bundle's link in it.
    // Links are not followed: the bundle's link must not take the built bundle with it.
    if (! temporaryHome.empty())
        juce::File (temporaryHome).deleteRecursively (false);

    return result;
}
