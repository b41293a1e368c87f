#include <gtest/gtest.h>
#include <JuceHeader.h>

#include "../support/QuietXErrorHandler.h"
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
        { "LV2",  [] { return std::make_unique<juce::LV2PluginFormat>(); },  THUD_LV2_BUNDLE },
    };
}

std::unique_ptr<juce::AudioPluginInstance> load (const Format& format, double rate = 48000.0, int block = 512)
{
    auto pluginFormat = format.create();
    juce::OwnedArray<juce::PluginDescription> found;
    const auto bundle = juce::File (format.bundle);

    if (juce::String (format.name) == "LV2")
    {
        // The LV2 scan covers the bundle's folder and the system folders: pick ours by URI.
        for (const auto& id : pluginFormat->searchPathsForPlugins (bundle.getParentDirectory().getFullPathName(), true, false))
            if (id == THUD_LV2_URI)
                pluginFormat->findAllTypesForFile (found, id);
    }
    else
    {
        pluginFormat->findAllTypesForFile (found, bundle.getFullPathName());
    }

    if (found.isEmpty())
        return {};

    juce::String error;
    auto instance = pluginFormat->createInstanceFromDescription (*found[0], rate, block, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

class PluginHost : public ::testing::TestWithParam<Format> {};
}

TEST_P (PluginHost, IdentityAndParameters)
{
    auto plugin = load (GetParam());
    ASSERT_NE (plugin, nullptr) << GetParam().bundle;

    const auto desc = plugin->getPluginDescription();
    EXPECT_EQ (desc.name, ProductIdentity::name);
    EXPECT_EQ (desc.manufacturerName, ProductIdentity::maker);
    if (juce::String (GetParam().name) == "VST3")
        EXPECT_EQ (desc.version, ProductIdentity::versionString);     // LV2 descriptions carry no version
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
    auto byName = [&] (const juce::String& name, int index) -> juce::AudioProcessorParameter*
    {
        if (! isLv2)
            return params[index];

        for (auto* p : params)
            if (p->getName (100) == name)
                return p;

        return nullptr;
    };

    const struct { int index; const char* name; float real; const char* text; } cases[] = {
        { 0,   "Filter 1 Q",          -1, "0.71 " },
        { 5,   "Filter 2 Freq",       -1, "200.00 Hz" },
        { 15,  "Filter 4 Bypass",     -1, "active" },
        { 16,  "Gate",                -1, "0" },
        { 26,  "Output Gain",         -1, "0.00 dB" },
        { 28,  "Render Key",          -1, "C0" },
        { 62,  "Max Time",            -1, "3000 ms" },
        { 88,  "Dist Type",           -1, "CLIP" },
        { 92,  "Comp Ratio",          -1, "1.00 : 1" },
        { 98,  "EQ on/off",           -1, "on" },
        { 99,  "Dist on/off",         -1, "on" },
        { 100, "subPitch node1 X",    -1, "0.00 " },
        { 179, "clickAmp3 node8 Y",   -1, "0.00 " },
    };

    for (auto c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* p = byName (c.name, c.index);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getName (100), c.name);

        if (! isLv2)
            EXPECT_EQ (p->getText (p->getDefaultValue(), 100).trimEnd(), juce::String (c.text).trimEnd());
        EXPECT_NEAR (p->getValue(), p->getDefaultValue(), 1.0e-6f);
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
    std::vector<int> sizes;     // used in turn
    int maximum() const         { return *std::max_element (sizes.begin(), sizes.end()); }
};

const BlockPattern blockPatterns[] = {
    { "1", { 1 } }, { "64", { 64 } }, { "256", { 256 } }, { "1024", { 1024 } },
    { "varying", { 1, 17, 64, 300, 1024, 5, 777, 128 } },
};

/** Notes and parameter changes the way a host delivers them, for half a second at each
    block pattern: the output must stay finite and the hits audible. */
void playWithNotesAndAutomation (juce::AudioPluginInstance& plugin, double rate)
{
    // Parameters looked up by name: the LV2 host lists them in its own order.
    auto byName = [&plugin] (const juce::String& name) -> juce::AudioProcessorParameter*
    {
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
                    auto* p = automated[(size_t) (t / (int) (rate / 50)) % std::size (automated)];
                    p->setValueNotifyingHost (random.nextFloat());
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
        layouts = { { Set::disabled(), Set::stereo() }, { Set::disabled(), Set::mono() },
                    { Set::mono(), Set::mono() }, { Set::stereo(), Set::stereo() } };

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

TEST_P (PluginHost, PlaysTheDefaultHit)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    auto plugin = load (GetParam(), rate, block);
    ASSERT_NE (plugin, nullptr);

    plugin->enableAllBuses();
    plugin->prepareToPlay (rate, block);
    juce::Thread::sleep (300);    // the envelopes render their tables in the background

    const int total = (int) rate;   // one second
    std::vector<float> left ((size_t) juce::jmax (0, total));
    juce::AudioBuffer<float> buffer (juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), block);

    for (int start = 0; start < total; start += block)
    {
        juce::MidiBuffer midi;

        if (start == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 110), 0);

        buffer.clear();
        plugin->processBlock (buffer, midi);

        for (int i = 0; i < block && start + i < total; ++i)
            left[(size_t) (start + i)] = buffer.getSample (0, i);
    }

    float peakLevel = 0.0f;

    for (auto x : left)
    {
        ASSERT_TRUE (std::isfinite (x));
        peakLevel = std::max (peakLevel, std::abs (x));
    }

    EXPECT_GT (peakLevel, 0.05f);
    EXPECT_LE (peakLevel, 1.0f);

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

namespace
{
std::vector<float> renderHit (juce::AudioPluginInstance& plugin, double rate, int block, int total)
{
    std::vector<float> left ((size_t) juce::jmax (0, total));
    juce::AudioBuffer<float> buffer (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), block);

    // A few silent blocks first, so that the gain ramps have arrived.
    for (int start = -8 * block; start < total; start += block)
    {
        juce::MidiBuffer midi;

        if (start == 0 && total > 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0);

        buffer.clear();
        plugin.processBlock (buffer, midi);

        for (int i = 0; start >= 0 && i < block && start + i < total; ++i)
            left[(size_t) (start + i)] = buffer.getSample (0, i);
    }

    return left;
}
}

TEST_P (PluginHost, StateRestoresIntoAFreshInstance)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    auto first = load (GetParam(), rate, block);
    auto second = load (GetParam(), rate, block);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // Change a few parameters the way a host does: sub pitch, distortion, output gain.
    const auto& params = first->getParameters();
    auto setByName = [&] (const juce::String& name, float normalised)
    {
        for (auto* p : params)
            if (p->getName (100) == name)
                p->setValueNotifyingHost (normalised);
    };

    for (auto* plugin : { first.get(), second.get() })
    {
        plugin->enableAllBuses();
        plugin->prepareToPlay (rate, block);
    }

    setByName ("Sub Pitch", 0.75f);
    setByName ("Dist Amount", 0.6f);
    setByName ("Dist Mix", 1.0f);
    setByName ("Output Gain", 0.9f);

    // An LV2 host hands parameter changes over with the next block.
    renderHit (*first, rate, block, 0);
    juce::Thread::sleep (300);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    second->setStateInformation (state.getData(), (int) state.getSize());
    juce::Thread::sleep (300);

    const auto a = renderHit (*first, rate, block, 24000);
    const auto b = renderHit (*second, rate, block, 24000);
    float difference = 0.0f, level = 0.0f;

    for (size_t i = 0; i < a.size(); ++i)
    {
        difference = std::max (difference, std::abs (a[i] - b[i]));
        level = std::max (level, std::abs (a[i]));
    }

    EXPECT_GT (level, 0.01f);
    EXPECT_LT (difference, 1.0e-5f);
}

namespace
{
/** Runs the host's message loop until the condition holds or the time is up. */
bool dispatchUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    return true;
}

/** The plug-in's settings file in the test's own home: holds only the interface scale
    option when one is given, and is gone otherwise. */
void writeScaleOption (int option)
{
    const auto file = juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}))
                          .getChildFile (ProductIdentity::maker).getChildFile (ProductIdentity::name)
                          .getChildFile (juce::String (ProductIdentity::name) + ".settings");
    file.deleteFile();

    if (option != 0)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                           "  <VALUE name=\"defaultUIscaleOption\" val=\"" + juce::String (option) + "\"/>\n"
                                           "</PROPERTIES>\n"));
    }
}
}

// The editor opens in a window of the host on a (virtual) display, as large as the
// Default skin's background times the interface scale of the settings file, and
// closes before its plug-in without leaving anything behind.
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
                                .getChildFile (ProductIdentity::maker).getChildFile (ProductIdentity::name)
                                .getChildFile ("GUI/Default");
    if (! skinFolder.getChildFile ("layout.xml").existsAsFile())
        ASSERT_TRUE (builtSkin.copyDirectoryTo (skinFolder));

    const auto background = juce::ImageFileFormat::loadFrom (skinFolder.getChildFile ("background.png"));
    ASSERT_TRUE (background.isValid());

    const struct { int option; float scale; } scales[] = { { 0, 1.0f }, { 200, 2.0f } };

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

INSTANTIATE_TEST_SUITE_P (Formats, PluginHost, ::testing::ValuesIn (formats()),
                          [] (const auto& info) { return std::string (info.param.name); });

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    char pattern[] = "/tmp/thud-host-XXXXXX";
    if (const char* home = ::mkdtemp (pattern))
    {
        ::setenv ("HOME", home, 1);
        ::setenv ("XDG_DATA_HOME", (juce::String (home) + "/.local/share").toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", (juce::String (home) + "/.config").toRawUTF8(), 1);
    }

    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        thud::test::installQuietXErrorHandler();

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
