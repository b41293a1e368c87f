#include <gtest/gtest.h>
#include <JuceHeader.h>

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
    EXPECT_EQ (desc.name, "Thud 2");
    EXPECT_EQ (desc.manufacturerName, "Tavor Quillon");
    if (juce::String (GetParam().name) == "VST3")
        EXPECT_EQ (desc.version, "1.1.4");     // LV2 descriptions carry no version
    EXPECT_TRUE (desc.isInstrument);
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());

    const auto& params = plugin->getParameters();
    ASSERT_GE (params.size(), 180);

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

    if (plugin->getBusCount (true) > 0)
    {
        stereo.inputBuses.add (Set::stereo());
        mono.inputBuses.add (Set::mono());
        threeOut.inputBuses.add (Set::disabled());
    }

    EXPECT_TRUE (plugin->checkBusesLayoutSupported (stereo));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (threeOut));

    // An LV2 bundle declares a fixed set of ports: only VST3 can switch to mono.
    if (juce::String (GetParam().name) == "VST3")
        EXPECT_TRUE (plugin->checkBusesLayoutSupported (mono));
}

TEST_P (PluginHost, ProcessesBlocksOfEverySize)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        for (int block : { 32, 512, 4096 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (block));
            auto plugin = load (GetParam(), rate, block);
            ASSERT_NE (plugin, nullptr);

            // JUCE's LV2 wrapper reads every input port it declares, so a host connects them all.
            plugin->enableAllBuses();
            plugin->prepareToPlay (rate, block);
            juce::AudioBuffer<float> buffer (juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), block);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);

            for (int i = 0; i < 8; ++i)
            {
                buffer.clear();
                plugin->processBlock (buffer, midi);
                midi.clear();

                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    for (int s = 0; s < block; ++s)
                        ASSERT_TRUE (std::isfinite (buffer.getSample (ch, s)));
            }

            plugin->releaseResources();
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

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
