/*
 * Checks how the processor copes with malformed or oversized state, preset, settings and audio
 * files, and with links, pipes and full disks. Each fixture test builds a fresh processor, clears
 * its content folders and a scratch folder named outside under the test home, and deletes them
 * again afterwards. Host state goes in through HostileFiles::hostChunk and setStateInformation.
 * Preset text is written into the user preset folder and loaded on the message thread. Click
 * loading runs in the background, so each click test waits on every layer before it reads a
 * sample.
 */
#include "files/BoundedXmlReader.h"
#include "files/FileSafety.h"
#include "files/SharedPropertiesFile.h"
#include "processor/GlobalSettings.h"
#include "processor/ProcessorStateXml.h"
#include "processor/Thud2AudioProcessor.h"
#include "presets/ContentFiles.h"
#include "presets/CurveFile.h"
#include "presets/PluginPresetManager.h"
#include "support/FolderContents.h"
#include "support/HostileFiles.h"
#include "support/TestEnvironment.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using thud::test::everythingBelow;
using thud::test::HostileFiles;
using thud::test::ScopedFileSizeLimit;
using thud::test::TestEnvironment;

namespace
{
// Builds a mono 16-bit WAV at 44.1 kHz of a 0.5-amplitude sine whose phase step is (seed + 1) *
// 0.05 radians, so seed 1 gives 0.1 per frame. Different seeds therefore give different bytes of
// the same length.
juce::MemoryBlock makeHostileWav (int numFrames, int seed)
{
    juce::MemoryBlock data;
    juce::AudioBuffer<float> buffer (1, numFrames);

    for (int i = 0; i < numFrames; ++i)
        buffer.setSample (0, i, 0.5f * std::sin ((float) (i * (seed + 1)) * 0.05f));

    {
        // The writer is destroyed when this block ends, which completes the WAV header before the
        // data is returned.
        juce::WavAudioFormat wav;
        // The writer takes ownership of the new stream, and false makes the stream overwrite data
        // rather than append to it.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::MemoryOutputStream (data, false), 44100.0, 1, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (buffer, 0, numFrames);
    }

    return data;
}

void writeBytes (const juce::File& file, const std::string& bytes)
{
    // The parent is created first because replaceWithData does not create missing folders.
    file.getParentDirectory().createDirectory();
    // ASSERT_TRUE returns only from this helper, so a caller keeps running after a failed write.
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
}

class HostileStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a new processor, so no state from an earlier test is carried over.
        processor = std::make_unique<Thud2AudioProcessor>();
        clicks = processor->getClicksFolder();

        // Content from an earlier run is removed before the test starts.
        for (const auto& folder : { clicks, processor->getSubsFolder(), processor->getCurvesFolder(), processor->getEqsFolder(), outside(),
                                    presets() })
            folder.deleteRecursively();
    }

    void TearDown() override
    {
        // The preset folder is taken before the reset because presets() goes through the
        // processor.
        const auto userPresets = presets();
        processor.reset();

        for (const auto& folder : { clicks, outside(), userPresets })
            folder.deleteRecursively();
    }

    static juce::File outside() { return TestEnvironment::getHome().getChildFile ("outside"); }
    juce::File presets() const { return processor->getPresetManager().getPresetsFolder().getChildFile ("User"); }

    // Turns XML text into a host chunk and hands it to the processor exactly as a host restore
    // would.
    void restoreHostState (const std::string& xml)
    {
        const auto chunk = HostileFiles::hostChunk (xml);
        processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
    }

    // The text is always written to the same file, so each call replaces the previous hostile
    // preset.
    void loadPresetText (const std::string& xml)
    {
        const auto file = presets().getChildFile ("Hostile/hostile.preset");
        writeBytes (file, xml);
        // The preset is loaded on the message thread, which is where preset loading is driven.
        TestEnvironment::runOnMessageThread ([&] { processor->getPresetManager().loadPreset (file); });
    }

    // Fails the test if any click layer is still loading when the wait ends.
    void waitForClicks()
    {
        for (int i = 0; i < ProductParameters::numClickLayers; ++i)
            ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return ! processor->getClick (i)->isLoading(); }));
    }

    // Builds a minimal state that names a click file in clicksFiles and embeds that file's bytes
    // as base64 in clickFile0.
    std::string stateWithClick (const juce::String& clicksFiles, const juce::MemoryBlock& data) const
    {
        juce::XmlElement state ("Thud2");
        state.setAttribute ("clicksFiles", clicksFiles);
        state.createNewChildElement ("clickFile0")->setAttribute ("data", data.toBase64Encoding());
        return state.toString().toStdString();
    }

    std::unique_ptr<Thud2AudioProcessor> processor;
    juce::File clicks;
};
}

//==============================================================================
TEST_F (HostileStateTest, AnInvalidUtf8ByteInAFileReferenceIsRefused)
{
    // The raw byte after Ton is not valid UTF-8.
    const std::string badPath = "Factory/Ton\xE1l/Blip";

    // The same bad byte is placed in each kind of file reference the state can hold.
    const std::string documents[] = {
        "<Thud2 clicksFiles=\"" + badPath + ".aiff;;\"/>",
        "<Thud2 subFilePath=\"" + badPath + ".subs\"/>",
        "<Thud2 curveFilePath0=\"" + badPath + ".curve\"/>",
        "<Thud2 eqFilePath=\"" + badPath + ".eq\"/>",
        "<Thud2 PresetFile=\"/tmp/Ton\xE1l.preset\"/>",
    };

    // Each document is applied twice, once as a host state and once as a preset.
    for (const auto& document : documents)
    {
        SCOPED_TRACE (document);
        restoreHostState (document);
        loadPresetText (document);

        // The byte is repaired to U+FFFD before the text becomes a path.
        const auto click = processor->getClickFiles()[0];
        EXPECT_TRUE (FileSafety::isUsablePathText (click));
        EXPECT_EQ (processor->getCurveFilePath (0), juce::File());
        EXPECT_EQ (processor->getEqFilePath(), juce::File());
    }
}

TEST_F (HostileStateTest, LoopingAndDeeplyNestedDocumentsChangeNothing)
{
    // The 21-byte document is read without its instruction (every parameter to its default).
    restoreHostState ("<Thud2><?x?>s</Thud2>");
    loadPresetText ("<Thud2><?x?>s</Thud2>");

    // The deep one is refused as a whole.
    auto& gain = *processor->getProductParameters().outGain;
    // The gain is moved off its default, so the check can tell whether the deep document changed
    // anything.
    gain.setValueNotifyingHost (0.25f);
    // Nesting 30000 levels deep must be refused before any element is applied.
    restoreHostState (HostileFiles::deeplyNested ("Thud2", 30000));
    loadPresetText (HostileFiles::deeplyNested ("Thud2", 30000));
    EXPECT_EQ (gain.getValue(), 0.25f);

    const auto subs = processor->getSubsFolder().getChildFile ("User/deep.subs");
    writeBytes (subs, HostileFiles::deeplyNested ("subs", 30000));
    EXPECT_FALSE (processor->loadSubsFile (subs));
    writeBytes (subs, "<subs><?x?>s</subs>");
    // The same processing-instruction text that a state read ignores must still be accepted as a
    // subs file.
    EXPECT_TRUE (processor->loadSubsFile (subs));

    const auto eq = processor->getEqsFolder().getChildFile ("User/deep.eq");
    writeBytes (eq, HostileFiles::deeplyNested ("eq", 30000));
    restoreHostState ("<Thud2 eqFilePath=\"User/deep.eq\"/>");
    // The reference is taken as a path even though the file behind it holds the deep document.
    EXPECT_EQ (processor->getEqFilePath(), eq);

    const auto curve = processor->getCurvesFolder().getChildFile ("User/deep.curve");
    writeBytes (curve, HostileFiles::deeplyNested ("env", 30000));
    EXPECT_EQ (ProcessorStateXml::parseDocumentFile (curve), nullptr);

    const auto map = outside().getChildFile ("deep.xml");
    writeBytes (map, HostileFiles::deeplyNested ("ThudMidiMap", 30000));
    EXPECT_FALSE (processor->getMidiLearn().importFromFile (map));
}

TEST_F (HostileStateTest, AHugeExponentReadsAsNoNumber)
{
    auto& gate = *processor->getProductParameters().gate;
    const auto defaultValue = gate.getDefaultValue();
    // Both attributes lie far outside their types, and the expected outcomes differ: the gate
    // stays at its default while the view state is clamped to the largest int.
    restoreHostState ("<Thud2 gate=\"1e9999999999\" subWaveformsViewStates=\"99999999999999999999\"/>");

    EXPECT_EQ (gate.getValue(), defaultValue);
    EXPECT_EQ (processor->getSubWaveformsViewState(), std::numeric_limits<int>::max());
}

TEST_F (HostileStateTest, EnvelopesTakeABoundedNumberOfNodes)
{
    // Builds 100000 nodes with x running evenly from 0 towards 1 (0, 0.00001, 0.00002 and so on),
    // far more than an envelope keeps.
    std::string text = "<Thud2><subAmpEnv>";
    for (int i = 0; i < 100000; ++i)
        text += "<point x=\"" + std::to_string ((double) i / 100000.0) + "\" y=\"0.5\" c=\"0\"/>";
    text += "</subAmpEnv></Thud2>";

    restoreHostState (text);
    auto& envelope = processor->getSubAmpEnvelope();
    EXPECT_EQ (envelope.getNumNodes(), ThudEnvelope::maximumNodesFromXml);

    // Writing the envelope back out shows that the kept nodes start at x = 0 and stay in rising x
    // order.
    const auto written = CurveFile::write (envelope.getNodes(), "subAmpEnv");
    ASSERT_EQ (written->getNumChildElements(), ThudEnvelope::maximumNodesFromXml);
    EXPECT_EQ (written->getChildElement (0)->getDoubleAttribute ("x"), 0.0);
    EXPECT_LT (written->getChildElement (1)->getDoubleAttribute ("x"), written->getChildElement (2)->getDoubleAttribute ("x"));
}

//==============================================================================
TEST_F (HostileStateTest, AFullDiskFailsTheSaveAndKeepsTheOldPreset)
{
    // A first save with no size limit produces the known-good file that the failed save must not
    // touch.
    const auto target = presets().getChildFile ("Mine/Old.preset");
    ASSERT_TRUE (target.getParentDirectory().createDirectory());
    ASSERT_TRUE (processor->getPresetManager().savePreset (target));
    juce::MemoryBlock old;
    ASSERT_TRUE (target.loadFileAsData (old));

    processor->getProductParameters().outGain->setValueNotifyingHost (0.125f);

    {
        // The cap is half of the earlier preset's size, so writing the same preset again cannot
        // fit.
        ScopedFileSizeLimit limit ((rlim_t) old.getSize() / 2);
        EXPECT_FALSE (processor->getPresetManager().savePreset (target));
    }

    juce::MemoryBlock after;
    ASSERT_TRUE (target.loadFileAsData (after));
    EXPECT_EQ (after, old);
    // Only the old preset is left in its folder, so the failed save leaves no partial or temporary
    // file.
    EXPECT_EQ (everythingBelow (target.getParentDirectory()), juce::StringArray ("Old.preset"));

    // With room again the same save succeeds.
    EXPECT_TRUE (processor->getPresetManager().savePreset (target));
    EXPECT_NE (target.getSize(), 0);
}

TEST_F (HostileStateTest, AFullDiskWritesNoCutEmbeddedClick)
{
    // At 16-bit mono the 6000 frames need about 12000 bytes, which exceeds the 8192-byte cap set
    // below.
    const auto wav = makeHostileWav (6000, 1);
    const auto target = clicks.getChildFile ("User/Cut.wav");
    juce::XmlElement embedded ("clickFile0");
    embedded.setAttribute ("data", wav.toBase64Encoding());

    {
        ScopedFileSizeLimit limit (8192);
        EXPECT_FALSE (ProcessorStateXml::writeEmbeddedFileData (embedded, target, ProcessorStateXml::Kind::click));
    }

    // Only the User folder is left, with no partly written Cut.wav inside it.
    EXPECT_EQ (everythingBelow (clicks), juce::StringArray ("User"));

    // The next load writes it whole.
    EXPECT_TRUE (ProcessorStateXml::writeEmbeddedFileData (embedded, target, ProcessorStateXml::Kind::click));
    // The written file matches the embedded bytes exactly in size.
    EXPECT_EQ (target.getSize(), (juce::int64) wav.getSize());
}

TEST_F (HostileStateTest, AClickFileIsBoundedByWhatItHolds)
{
    // Both hostile files carry only these sixteen zero bytes of sample data.
    const char sixteenBytes[16] = {};
    const auto hugeRate = HostileFiles::wav (50000000, 1, 16, 1, 0xFFFFFFF0, sixteenBytes, sizeof (sixteenBytes));
    const auto hugeLength = HostileFiles::wav (48000, 1, 16, 1, 0xFFFFFFF0, sixteenBytes, sizeof (sixteenBytes));
    EXPECT_EQ (hugeRate.getSize(), 60u);

    const auto file = outside().getChildFile ("length.wav");
    writeBytes (file, HostileFiles::toString (hugeLength));
    // The layer is pointed at a file outside the library, so it is read where it lies.
    processor->getSynth().setClickFiles ({ file.getFullPathName() });
    waitForClicks();
    const auto sample = processor->getClick (0)->getSample();
    ASSERT_NE (sample, nullptr);
    // 16-bit mono: never more frames than the 60-byte file's bytes could hold.
    EXPECT_LE (sample->getNumFrames(), 30);

    writeBytes (file, HostileFiles::toString (hugeRate));
    processor->getSynth().setClickFiles ({ outside().getChildFile ("rate.wav").getFullPathName() });
    // The layer is first pointed at rate.wav while no file exists there, then the file is moved
    // into place and the same path is set again.
    file.moveFileTo (outside().getChildFile ("rate.wav"));
    processor->getSynth().setClickFiles ({ outside().getChildFile ("rate.wav").getFullPathName() });
    waitForClicks();
    EXPECT_EQ (processor->getClick (0)->getSample(), nullptr);

    // An extensible header with hundreds of channels is refused before JUCE builds its layout.
    juce::MemoryOutputStream extensible;
    extensible.write ("RIFF\x34\0\0\0WAVEfmt \x28\0\0\0\xfe\xff\xe5\x01\x44\xac\0\0\0\0\0\0\x02\0\x10\0", 36);
    extensible.writeShort (22);
    extensible.writeShort (16);
    extensible.writeInt (-1);   // every speaker bit
    extensible.write ("\x01\0\0\0\0\0\x10\0\x80\0\0\xaa\0\x38\x9b\x71", 16);
    extensible.write ("data\x10\0\0\0", 8);
    extensible.writeRepeatedByte (0, 16);
    const auto manyChannels = outside().getChildFile ("channels.wav");
    writeBytes (manyChannels, HostileFiles::toString (extensible.getMemoryBlock()));
    processor->getSynth().setClickFiles ({ manyChannels.getFullPathName() });
    waitForClicks();
    EXPECT_EQ (processor->getClick (0)->getSample(), nullptr);

    // Embedded in a state, the file is not taken into the library.
    restoreHostState (stateWithClick ("/nonexistent/p60.wav;;", hugeRate));
    EXPECT_FALSE (clicks.getChildFile ("User/p60.wav").exists());
}

TEST_F (HostileStateTest, NonFiniteSamplesNeverReachTheOutput)
{
    // Repeating this five-value cycle puts NaN, both infinities and a huge finite value all
    // through the file.
    const float cycle[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 1.0e30f, 0.5f };
    std::vector<float> samples;
    for (int i = 0; i < 4000; ++i)
        samples.push_back (cycle[i % 5]);

    // The cycle is stored as 4000 float samples, and the declared data size is the exact byte
    // count, 16000.
    const auto wav = HostileFiles::wav (44100, 1, 32, 3, (juce::uint32) (samples.size() * 4), samples.data(), samples.size() * 4);
    restoreHostState (stateWithClick ("/nonexistent/nan.wav;;", wav));
    waitForClicks();
    const auto sample = processor->getClick (0)->getSample();
    ASSERT_NE (sample, nullptr);

    // Every loaded frame must already be within the click's magnitude limit before any processing
    // happens.
    for (int i = 0; i < sample->getNumFrames(); ++i)
        ASSERT_TRUE (std::abs (sample->getBuffer().getSample (0, i)) <= ThudClick::maximumSampleMagnitude) << i;

    auto& p = processor->getProductParameters();
    // Every optional output stage is switched on, so non-finite values would have to pass through
    // each of them.
    for (auto* on : { p.limiterActive, p.compressorOnOff, p.eqOnOff, p.distoOnOff })
        on->setValueNotifyingHost (1.0f);

    processor->prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    bool finite = true;
    float peak = 0.0f;

    // Forty blocks of 256 at 44.1 kHz give 10240 frames, about 0.23 s after one note 36 at full
    // velocity.
    for (int block = 0; block < 40; ++block)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), 0);
        processor->processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
            {
                // Once one sample is not finite, finite stays false for the rest of the loop.
                finite = finite && std::isfinite (buffer.getSample (ch, i));
                peak = std::max (peak, std::abs (buffer.getSample (ch, i)));
            }
    }

    EXPECT_TRUE (finite);
    EXPECT_GT (peak, 0.0f);   // the click did play
}

TEST_F (HostileStateTest, AnEmbeddedClickAboveTheCapIsRefusedUndecoded)
{
    juce::XmlElement embedded ("clickFile0");
    // The attribute's leading number is one byte over the click cap, so it must be refused from
    // that number alone, and data must stay empty.
    embedded.setAttribute ("data", juce::String ((juce::int64) ThudClick::maximumFileBytes + 1) + ".AAAA");
    juce::MemoryBlock data;
    EXPECT_FALSE (ProcessorStateXml::decodeEmbeddedData (embedded, ProcessorStateXml::Kind::click, data));
    EXPECT_EQ (data.getSize(), 0u);

    // A state whose embedded click is above the cap leaves that layer's sound as it is.
    const auto kept = outside().getChildFile ("kept.wav");
    writeBytes (kept, HostileFiles::toString (makeHostileWav (2000, 7)));
    processor->getSynth().setClickFiles ({ kept.getFullPathName() });
    juce::XmlElement state ("Thud2");
    state.setAttribute ("clicksFiles", "/nonexistent/big.wav;;");
    state.addChildElement (new juce::XmlElement (embedded));
    // readStateFromXml is called directly, so this part runs without going through the host chunk
    // reader.
    processor->readStateFromXml (state);
    EXPECT_EQ (processor->getClickFiles()[0], kept.getFullPathName());
    EXPECT_FALSE (clicks.getChildFile ("User/big.wav").exists());

    // A host chunk that could hold a 100 MB click is not parsed at all: the sound stays.
    const auto current = outside().getChildFile ("current.wav");
    writeBytes (current, HostileFiles::toString (makeHostileWav (2000, 2)));
    processor->getSynth().setClickFiles ({ current.getFullPathName() });
    std::string text = "<Thud2 clicksFiles=\"/nonexistent/big.wav;;\"><clickFile0 data=\"104857600.";
    // Appending maxDocumentBytes letters on top of the prefix pushes the whole chunk past the
    // reader's document bound.
    text.append (BoundedXmlReader::maxDocumentBytes, 'A');
    text += "\"/></Thud2>";
    restoreHostState (text);
    EXPECT_EQ (processor->getClickFiles()[0], current.getFullPathName());
}

//==============================================================================
TEST_F (HostileStateTest, AnIdenticalEarlierCopyIsUsedAgain)
{
    // A different sound (seed 3) already sits at the name that the state's click (seed 4) would
    // take.
    writeBytes (clicks.getChildFile ("User/dup.wav"), HostileFiles::toString (makeHostileWav (500, 3)));
    const auto state = stateWithClick ("/nonexistent/dup.wav;;", makeHostileWav (500, 4));

    // Three restores of the same state must leave only one extra copy.
    for (int load = 0; load < 3; ++load)
        restoreHostState (state);

    // The first restore writes dup(2).wav beside the different dup.wav, and later restores find
    // that identical copy and reuse it instead of writing more.
    EXPECT_EQ (everythingBelow (clicks.getChildFile ("User")), juce::StringArray ("dup(2).wav", "dup.wav"));
    EXPECT_EQ (processor->getClickFiles()[0], clicks.getChildFile ("User/dup(2).wav").getFullPathName());
}

TEST_F (HostileStateTest, NoCopyIsWrittenThroughALinkOutOfTheLibrary)
{
    ASSERT_TRUE (outside().createDirectory());
    ASSERT_TRUE (clicks.getChildFile ("User").createDirectory());
    // User/link points out of the click library into the outside folder.
    ASSERT_TRUE (outside().createSymbolicLink (clicks.getChildFile ("User/link"), true));

    // Each path reaches the link in a different way: directly, through a subfolder, and through
    // Factory/.. back into User.
    for (const auto& path : { juce::String ("User/link/p09.wav;;"), juce::String ("User/link/deeper/p09.wav;;"),
                              juce::String ("Factory/../User/link/p09.wav;;") })
    {
        SCOPED_TRACE (path);
        restoreHostState (stateWithClick (path, makeHostileWav (300, 5)));
    }

    ASSERT_TRUE (clicks.getChildFile ("User/link").isSymbolicLink());
    EXPECT_EQ (everythingBelow (outside()), juce::StringArray());

    // A link at the name itself is not written through either.
    const auto victim = outside().getChildFile ("victim.wav");
    // The link now sits at the target file name itself and points to a file that does not exist
    // yet.
    ASSERT_TRUE (victim.createSymbolicLink (clicks.getChildFile ("User/victim.wav"), true));
    restoreHostState (stateWithClick ("User/victim.wav;;", makeHostileWav (300, 6)));
    EXPECT_FALSE (victim.exists());
}

TEST_F (HostileStateTest, AFifoIsNeverOpened)
{
    const auto fifo = outside().getChildFile ("pipe.wav");
    ASSERT_TRUE (outside().createDirectory());
    // A blocking open of a FIFO waits for a writer, so a read that opened it would hang the test.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    processor->getSynth().setClickFiles ({ fifo.getFullPathName() });
    waitForClicks();
    EXPECT_EQ (processor->getClick (0)->getSample(), nullptr);

    juce::MemoryBlock chunk;
    processor->getStateInformation (chunk);
    // A state saved after the refused load must embed nothing for the layer.
    const auto state = BoundedXmlReader::parseHostChunk (chunk.getData(), chunk.getSize());
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getChildByName ("clickFile0"), nullptr);

    const auto subsFifo = processor->getSubsFolder().getChildFile ("User/pipe.subs");
    ASSERT_TRUE (subsFifo.getParentDirectory().createDirectory());
    ASSERT_EQ (::mkfifo (subsFifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (processor->loadSubsFile (subsFifo));
    EXPECT_EQ (ProcessorStateXml::parseDocumentFile (subsFifo), nullptr);
}

//==============================================================================
TEST (HostileSettingsTest, AnUnreadableSettingsFileStartsEmptyAndIsKeptAsideByTheFirstSave)
{
    // Both documents must read as an empty settings file.
    const auto deep = HostileFiles::deeplyNested ("PROPERTIES", 30000);
    // Text, then an element inside a stored document: JUCE's loader would write it out
    // again through a null line break.
    const std::string mixed = "<PROPERTIES><VALUE name=\"midiMap\"><PluginMidiMap><a>V<a/></a>"
                              "</PluginMidiMap></VALUE></PROPERTIES>";

    for (const auto& document : { std::string (deep.data(), deep.size()), mixed })
    {
        SCOPED_TRACE (document.substr (0, 40));
        const auto file = PluginProcessor::GlobalSettings::getSettingsFile();
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (document.data(), document.size()));

        // A refused settings file is kept beside the original under the name .unreadable.
        const auto aside = file.getSiblingFile (file.getFileName() + ".unreadable");

        {
            PluginProcessor::GlobalSettings settings;
            // Nothing from either document reaches the loaded properties.
            EXPECT_TRUE (settings.getProperties().getAllProperties().getAllKeys().isEmpty());

            // Kept in place until a save replaces it, then kept aside whole.
            EXPECT_EQ (file.getSize(), (juce::int64) document.size());
            EXPECT_FALSE (aside.exists());
            settings.getProperties().setValue ("layout", "Night");
            EXPECT_TRUE (settings.saveIfNeeded());
        }

        // The aside copy holds the original bytes, while the settings file holds the newly saved
        // value.
        EXPECT_EQ (aside.getSize(), (juce::int64) document.size());
        EXPECT_EQ (SharedPropertiesFile (file).readNow()["layout"], "Night");
        aside.deleteFile();
        file.deleteFile();
    }
}

TEST (HostileSettingsTest, AFullDiskKeepsTheSettingsFile)
{
    const auto file = PluginProcessor::GlobalSettings::getSettingsFile();
    file.deleteFile();
    juce::String before;

    {
        PluginProcessor::GlobalSettings settings;
        settings.getProperties().setValue ("midiMap", "<PluginMidiMap cc7=\"outGain\"/>");
        // The 5000 letters of padding push the saved file well past the 4096-byte cap that
        // follows.
        settings.getProperties().setValue ("padding", juce::String::repeatedString ("x", 5000));
        ASSERT_TRUE (settings.saveIfNeeded());
        before = file.loadFileAsString();

        {
            // The writer thread saves too: the disk is full before the change is made.
            ScopedFileSizeLimit limit (4096);
            // 9000 letters cannot fit under the cap, so the save must fail and leave the earlier
            // file unchanged.
            settings.getProperties().setValue ("padding", juce::String::repeatedString ("y", 9000));
            EXPECT_FALSE (settings.saveIfNeeded());
            EXPECT_EQ (file.loadFileAsString(), before);
        }

        // Putting back the earlier padding and saving with no cap shows that saving still works
        // after the failure.
        settings.getProperties().setValue ("padding", juce::String::repeatedString ("x", 5000));
        ASSERT_TRUE (settings.saveIfNeeded());
    }

    // The map survives the failed save.
    PluginProcessor::GlobalSettings settings;
    EXPECT_EQ (settings.getProperties().getValue ("midiMap"), "<PluginMidiMap cc7=\"outGain\"/>");
    file.deleteFile();
}

TEST_F (HostileStateTest, SteppingThroughPresetsEndsBesideALinkLoop)
{
    // A bank holding no preset, only two links back to itself: every scan of it used to go on for ever.
    const auto junk = presets().getParentDirectory().getChildFile ("Junk");
    const auto loop = junk.getChildFile ("Loop");
    ASSERT_TRUE (loop.createDirectory());
    // Both links inside Loop point back at Junk, so a scan that followed links would keep going
    // round.
    ASSERT_TRUE (junk.createSymbolicLink (loop.getChildFile ("a"), true));
    ASSERT_TRUE (junk.createSymbolicLink (loop.getChildFile ("b"), true));
    writeBytes (presets().getChildFile ("Kicks/One.preset"), "<Thud2/>");
    writeBytes (presets().getChildFile ("Kicks/Two.preset"), "<Thud2/>");

    TestEnvironment::runOnMessageThread ([&] { processor->getPresetManager().loadPreset (presets().getChildFile ("Kicks/One.preset")); });

    // There are more steps than presets in Kicks, and after each step the contents scan must
    // finish and leave a real preset selected.
    for (int step = 0; step < 4; ++step)
    {
        TestEnvironment::runOnMessageThread ([&] { processor->stepToNextPreset(); });
        EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return ! processor->getPresetsContentsLists().isStillLoading(); }));
        EXPECT_TRUE (processor->getPresetManager().getCurrentPresetFile().getFileName().endsWith (".preset"));
    }

    junk.deleteRecursively();
}

TEST_F (HostileStateTest, FolderNamesThatAreNotUtf8AreLeftOut)
{
    const auto bank = presets().getChildFile ("Kicks");
    writeBytes (bank.getChildFile ("One.preset"), "<Thud2/>");
    const auto odd = bank.getParentDirectory().getFullPathName().toStdString() + "/Ton\xE1l";
    // The folder name is made through the system call with the raw byte, since a path built from
    // JUCE text would not hold it.
    ASSERT_EQ (::mkdir (odd.c_str(), 0700), 0);
    ASSERT_TRUE (juce::File (bank.getParentDirectory()).createDirectory());
    const auto oddPreset = odd + "/Two.preset";
    FILE* f = std::fopen (oddPreset.c_str(), "w");
    ASSERT_NE (f, nullptr);
    std::fputs ("<Thud2/>", f);
    std::fclose (f);

    TestEnvironment::runOnMessageThread ([&] { processor->getPresetManager().loadPreset (bank.getChildFile ("One.preset")); });

    for (int step = 0; step < 3; ++step)
    {
        TestEnvironment::runOnMessageThread ([&] { processor->stepToNextPreset(); });
        EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return ! processor->getPresetsContentsLists().isStillLoading(); }));
    }

    EXPECT_TRUE (FileSafety::isUsablePathText (processor->getPresetManager().getCurrentPresetFile().getFullPathName()));
    // Only One.preset is found, because the preset inside the odd folder is left out.
    EXPECT_EQ (ContentFiles::find (presets(), "*.preset", true).size(), 1);

    std::remove (oddPreset.c_str());
    ::rmdir (odd.c_str());
}
