#include <gtest/gtest.h>

#include "processor/Thud2AudioProcessor.h"
#include "ProductIdentity.h"

TEST (Thud2AudioProcessor, Identity)
{
    Thud2AudioProcessor p;
    EXPECT_EQ (p.getName(), ProductIdentity::name);
    EXPECT_EQ (p.getCompanyName(), ProductIdentity::maker);
    EXPECT_EQ (p.getStateTagName(), "Thud2");       // the root element of every stored state and preset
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

    const struct { Set in, out; bool accepted; } cases[] = {
        { Set::disabled(), Set::mono(),   true },
        { Set::disabled(), Set::stereo(), true },
        { Set::stereo(),   Set::stereo(), true },
        { Set::mono(),     Set::mono(),   true },
        { Set::mono(),     Set::stereo(), false },
        { Set::stereo(),   Set::mono(),   false },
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

    const struct { int block, expected; } steps[] = { { 256, 512 }, { 2048, 2048 }, { 64, 2048 }, { 4096, 4096 } };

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
