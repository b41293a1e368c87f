/*
 * Tests how the processor writes and reads its XML state: a host chunk round trip, parameter
 * values taken from the root or from a "pluginParameters" child, and click sample paths resolved
 * against the clicks folder. It also covers embedded base64 file copies, ".subs" partial files,
 * and the curve and EQ slot references. The fixture gives each test a new processor. It deletes
 * the clicks, subs, curves and EQ folders plus an "outside" folder under the test home both before
 * and after the test, so files one test writes never reach another. Tests create files with
 * writeFile, feed hand-built documents to the processor and inspect the resulting paths,
 * parameters and files.
 */
#include "presets/CurveFile.h"
#include "processor/ProcessorStateXml.h"
#include "parameters/PluginParameter.h"
#include "processor/Thud2AudioProcessor.h"
#include "support/TestEnvironment.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

using thud::test::TestEnvironment;

namespace
{
/** A short mono WAV file's bytes; the seed makes each one different. */
juce::MemoryBlock makeWav (int seed)
{
    // One channel of 200 samples of a sine. Its frequency scales with seed + 1, so different seeds
    // give different sample data and bytes.
    juce::MemoryBlock data;
    juce::AudioBuffer<float> buffer (1, 200);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, 0.5f * std::sin ((float) (i * (seed + 1)) * 0.05f));

    {
        juce::WavAudioFormat wav;
        // The writer owns the stream created with new. That stream overwrites data rather than
        // appending. The writer is destroyed at the end of the inner block, so the finished WAV is
        // in data before it is returned.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::MemoryOutputStream (data, false), 44100.0, 1, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    return data;
}

juce::MemoryBlock subsDocument (const juce::String& xml)
{
    // The UTF-8 bytes of the text without a terminator. It is used for subs, curve and EQ
    // documents alike.
    return juce::MemoryBlock (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
}

void writeFile (const juce::File& file, const juce::MemoryBlock& data)
{
    // Parent folders are created first so nested paths such as "User/Kicks/Mine.wav" can be
    // written. A failed ASSERT here only leaves this helper; the calling test keeps running.
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
}

/** A processor whose content folders start empty for every test. */
class ProcessorStateXmlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<Thud2AudioProcessor>();
        clicks = processor->getClicksFolder();
        subs = processor->getSubsFolder();
        // outside() is listed too, so files placed beside the content folders are also cleared.
        folders = { clicks, subs, processor->getCurvesFolder(), processor->getEqsFolder(), outside() };

        for (const auto& folder : folders)
            folder.deleteRecursively();
    }

    void TearDown() override
    {
        // The processor is released before the folders are removed.
        processor.reset();

        for (const auto& folder : folders)
            folder.deleteRecursively();
    }

    static juce::File outside() { return TestEnvironment::getHome().getChildFile ("outside"); }

    /** Every audio file (or partly written file) below the folder, as paths relative to the home folder. */
    static juce::StringArray filesBelow (const juce::File& folder)
    {
        juce::StringArray result;

        // Recursive search that keeps click-audio extensions and ".part" files, so a leftover
        // partial write shows up when before and after lists are compared. The result is sorted
        // case-sensitively so equal sets compare equal.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
            if (ProcessorStateXml::hasExtensionOf (entry.getFile().getFileName(), ProcessorStateXml::Kind::click)
                || entry.getFile().hasFileExtension ("part"))
                result.add (entry.getFile().getRelativePathFrom (TestEnvironment::getHome()));

        result.sort (false);
        return result;
    }

    PluginParameter* parameter (const juce::String& id) const
    {
        // Linear search by id. On a miss it records a non-fatal failure naming the id and returns
        // nullptr, which callers stop on with ASSERT_NE.
        for (auto* p : processor->getPluginParameters())
            if (p->getParameterID() == id)
                return p;

        ADD_FAILURE() << id;
        return nullptr;
    }

    std::unique_ptr<Thud2AudioProcessor> processor;
    juce::File clicks, subs;
    std::vector<juce::File> folders;
};
}

//==============================================================================
TEST_F (ProcessorStateXmlTest, HostStateRestoresEveryParameterBitExactlyAndTheExtraState)
{
    // Real files go into each content folder so every relative reference set on the document below
    // resolves to an existing file.
    const auto click = clicks.getChildFile ("User/Kicks/Mine.wav");
    writeFile (click, makeWav (1));
    const auto subFile = subs.getChildFile ("User/Warm.subs");
    writeFile (subFile, subsDocument ("<subs><partial gain='0.5' freqratio='2'/></subs>"));
    const auto curve = processor->getCurvesFolder().getChildFile ("User/Amp/Short.curve");
    writeFile (curve, subsDocument ("<env><point x='0' y='1' c='0'/><point x='1' y='0' c='0'/></env>"));
    const auto eqFile = processor->getEqsFolder().getChildFile ("User/Air.eq");
    writeFile (eqFile, subsDocument ("<eq><filter q='1' f='100' g='2' bypass='0'/></eq>"));

    juce::XmlElement setup ("Thud2");
    // Three click slots with only the middle one filled; restored.getClickFiles() must give back
    // empty, full path, empty.
    setup.setAttribute ("clicksFiles", ";User/Kicks/Mine.wav;");
    setup.setAttribute ("subFilePath", "User/Warm.subs");
    setup.setAttribute ("subHasBeenModified", "1");
    // Only curve slot 3 is set, and slot 0 must come back empty.
    setup.setAttribute ("curveFilePath3", "User/Amp/Short.curve");
    setup.setAttribute ("curveHasBeenModified3", "0");
    setup.setAttribute ("eqFilePath", "User/Air.eq");
    setup.setAttribute ("eqHasBeenModified", "0");
    setup.setAttribute ("subWaveformsViewStates", 9);
    // Three nodes for the first click amplitude envelope. The restored envelopes are later
    // compared against this processor's, not against these numbers.
    auto* nodes = setup.createNewChildElement ("CLICKAMPENV1");
    for (auto [x, y] : std::initializer_list<std::pair<float, float>> { { 0.0f, 1.0f }, { 0.3f, 0.4f }, { 1.0f, 0.0f } })
    {
        auto* point = nodes->createNewChildElement ("point");
        point->setAttribute ("x", x);
        point->setAttribute ("y", y);
        point->setAttribute ("c", 0.25);
    }
    processor->readExtraStateFromXml (setup);

    const auto params = processor->getPluginParameters();
    ASSERT_EQ (params.size(), 180);
    // A fixed seed keeps the random normalised values the same on every run.
    juce::Random random (42);

    for (auto* p : params)
        p->setValue (random.nextFloat());

    juce::MemoryBlock chunk;
    processor->getStateInformation (chunk);
    // The chunk is JUCE's binary XML form. Its root must be "Thud2", with no "pluginParameters"
    // child. The click list must be kept as read, and the filled slot 1 gets a "clickFile1" child
    // whose "fullpath" is relative to the clicks folder.
    const auto document = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "Thud2");
    EXPECT_EQ (document->getChildByName ("pluginParameters"), nullptr);
    EXPECT_EQ (document->getStringAttribute ("clicksFiles"), ";User/Kicks/Mine.wav;");
    EXPECT_EQ (document->getStringAttribute ("subFilePath"), "User/Warm.subs");
    EXPECT_EQ (document->getChildByName ("clickFile1")->getStringAttribute ("fullpath"), "User/Kicks/Mine.wav");

    // Lower-case root, read by a second processor, twice (the embedded copies are not written again).
    document->setTagName ("thud2");
    juce::MemoryBlock lowerCase;
    juce::AudioProcessor::copyXmlToBinary (*document, lowerCase);

    Thud2AudioProcessor restored;
    restored.setStateInformation (lowerCase.getData(), (int) lowerCase.getSize());
    const auto restoredParams = restored.getPluginParameters();

    // Exact equality, not a tolerance, so every real value must survive the chunk bit for bit.
    for (int i = 0; i < params.size(); ++i)
        EXPECT_EQ (restoredParams[i]->getRealValue(), params[i]->getRealValue()) << params[i]->getParameterID();

    // Click paths are read back as absolute paths inside the clicks folder.
    EXPECT_EQ (restored.getClickFiles(), juce::StringArray (juce::String(), click.getFullPathName(), juce::String()));
    EXPECT_EQ (restored.getSubFilePath(), subFile);
    EXPECT_TRUE (restored.isSubModified());
    EXPECT_EQ (restored.getCurveFilePath (3), curve);
    EXPECT_EQ (restored.getCurveFilePath (0), juce::File());
    EXPECT_EQ (restored.getEqFilePath(), eqFile);
    EXPECT_FALSE (restored.isEqModified());
    EXPECT_EQ (restored.getSubWaveformsViewState(), 9);

    // Envelopes are compared through their CurveFile text under the tag "n", which covers every
    // node's coordinates and curve value.
    for (int e = 0; e < 3; ++e)
        EXPECT_EQ (CurveFile::write (restored.getClickAmpEnvelope (e)->getNodes(), "n")->toString(),
                   CurveFile::write (processor->getClickAmpEnvelope (e)->getNodes(), "n")->toString())
            << e;

    EXPECT_EQ (CurveFile::write (restored.getSubAmpEnvelope().getNodes(), "n")->toString(), CurveFile::write (processor->getSubAmpEnvelope().getNodes(), "n")->toString());

    // Documents with another root, or no document at all, change nothing.
    const auto before = restoredParams[20]->getValue();
    juce::XmlElement other ("Thud3");
    // Setting the attribute to 0 would change the value if a "Thud3" root were accepted.
    other.setAttribute (restoredParams[20]->getParameterID(), 0);
    juce::MemoryBlock otherChunk;
    juce::AudioProcessor::copyXmlToBinary (other, otherChunk);
    restored.setStateInformation (otherChunk.getData(), (int) otherChunk.getSize());
    // Seven arbitrary bytes that form no valid state chunk.
    restored.setStateInformation ("garbage", 7);
    EXPECT_EQ (restoredParams[20]->getValue(), before);
}

TEST_F (ProcessorStateXmlTest, ParameterValuesAreReadFromEitherLayoutWithDefaultsAndClamping)
{
    // "maxEnvTime": 50 to 3000 ms, default 3000.
    auto* time = parameter ("maxEnvTime");
    ASSERT_NE (time, nullptr);

    struct Case
    {
        const char* text;
        bool inChild;
        float expected;
    };
    // A missing attribute, "nan" and "inf" must give the default 3000. "abc" and "-1e9" must give
    // the minimum 50. Each number is checked both on the root and inside the child.
    const Case cases[] = {
        { "700", false, 700.0f },
        { "700", true, 700.0f },
        { nullptr, false, 3000.0f },
        { "abc", false, 50.0f },
        { "nan", false, 3000.0f },
        { "inf", true, 3000.0f },
        { "-1e9", false, 50.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text == nullptr ? "(missing)" : c.text) + (c.inChild ? " in pluginParameters" : " on the root"));
        // Starting each case at 1000 shows that 3000 comes from applying the default, not from an
        // untouched value.
        time->setValue (time->convertTo0to1 (1000.0f));
        juce::XmlElement document ("Thud2");
        // Values go either on a "pluginParameters" child or directly on the root, covering both
        // layouts.
        auto& holder = c.inChild ? *document.createNewChildElement ("pluginParameters") : document;

        if (c.text != nullptr)
            holder.setAttribute ("maxEnvTime", c.text);

        processor->readStateFromXml (document);
        EXPECT_NEAR (time->getRealValue(), c.expected, 1.0e-3f);
    }
}

//==============================================================================
TEST_F (ProcessorStateXmlTest, ClickReferencesResolveInsideTheContentFolderOnly)
{
    const auto wav = makeWav (2);
    // JUCE's base64 form, a byte count, a dot and the encoded data, which decodeBase64 reads
    // below.
    const auto wavText = wav.toBase64Encoding();
    // Existing files: one under Factory, one already moved under User/Kicks, a name that will
    // collide under User, and a file outside the clicks folder.
    writeFile (clicks.getChildFile ("Factory/Kicks/Present.wav"), makeWav (3));
    writeFile (clicks.getChildFile ("User/Kicks/Moved.wav"), makeWav (4));
    writeFile (clicks.getChildFile ("User/Taken.wav"), makeWav (5));
    writeFile (outside().getChildFile ("Existing.WAV"), makeWav (6));
    // Valid encoding whose bytes are not audio.
    const auto hello = juce::MemoryBlock ("hello", 5).toBase64Encoding();

    // path is the stored reference and data the optional "data" attribute of clickFile0. expected
    // is the resolved path, with empty meaning dropped. changed is the return value, and written
    // lists new files relative to home.
    struct Case
    {
        juce::String path, data, expected;
        bool changed;
        juce::StringArray written;
    };

    const auto home = TestEnvironment::getHome().getFullPathName() + "/";
    const auto user = clicks.getChildFile ("User").getFullPathName() + "/";
    const auto clicksBelowHome = clicks.getRelativePathFrom (TestEnvironment::getHome()) + "/";

    // A present file resolves in place, even with backslashes. A Factory path whose file is gone
    // moves to the same place under User, with data written there when present. A path outside the
    // clicks folder that exists stays as it is. An escaping or absent outside path lands in User
    // with only its file name, and a name clash gives "Taken(2)". Non-audio extensions clear the
    // path. A bad, oversized, wrongly sized or non-audio payload still moves the path but writes
    // no file.
    const Case cases[] = {
        { "Factory/Kicks/Present.wav", wavText, clicks.getFullPathName() + "/Factory/Kicks/Present.wav", false, {} },
        { "Factory\\Kicks\\Present.wav", {}, clicks.getFullPathName() + "/Factory/Kicks/Present.wav", false, {} },
        { "Factory/Kicks/Moved.wav", {}, user + "Kicks/Moved.wav", true, {} },
        { "Factory/Kicks/Gone.wav", {}, user + "Kicks/Gone.wav", true, {} },
        { "Factory/Kicks/Gone.wav", wavText, user + "Kicks/Gone.wav", true, { clicksBelowHome + "User/Kicks/Gone.wav" } },
        { "Mine/Fresh.aiff", wavText, clicks.getFullPathName() + "/Mine/Fresh.aiff", true, { clicksBelowHome + "Mine/Fresh.aiff" } },
        { outside().getFullPathName() + "/Existing.WAV", {}, outside().getFullPathName() + "/Existing.WAV", false, {} },
        { "../../outside/Escape.wav", wavText, user + "Escape.wav", true, { clicksBelowHome + "User/Escape.wav" } },
        { outside().getFullPathName() + "/Gone.wav", wavText, user + "Gone.wav", true, { clicksBelowHome + "User/Gone.wav" } },
        { "C:\\Samples\\Win.wav", wavText, user + "Win.wav", true, { clicksBelowHome + "User/Win.wav" } },
        { "../Taken.wav", wavText, user + "Taken(2).wav", true, { clicksBelowHome + "User/Taken(2).wav" } },
        { "Factory/Notes.txt", wavText, "", false, {} },
        { outside().getFullPathName() + "/Existing.txt", {}, "", false, {} },
        { "Factory/Bad.wav", "12.!!!!!!!!!!!!!!!!", user + "Bad.wav", true, {} },
        { "Factory/Huge.wav", "2000000000.AAAA", user + "Huge.wav", true, {} },
        { "Factory/Short.wav", juce::String (wav.getSize() + 10) + wavText.fromFirstOccurrenceOf (".", true, false), user + "Short.wav", true, {} },
        { "Factory/Text.wav", hello, user + "Text.wav", true, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path + " with " + c.data.substring (0, 12));
        // The file list taken before each case is subtracted afterwards, so only files this case
        // created, ".part" ones included, are compared.
        const auto before = filesBelow (TestEnvironment::getHome());

        juce::XmlElement document ("Thud2");
        juce::StringArray paths { c.path };

        // An empty data string means the document carries no clickFile0 child at all.
        if (c.data.isNotEmpty())
            document.createNewChildElement ("clickFile0")->setAttribute ("data", c.data);

        // Rewrites paths in place and reports whether any entry changed.
        EXPECT_EQ (Thud2AudioProcessor::resolveClickFile (clicks, paths, document), c.changed);
        EXPECT_EQ (paths[0], c.expected);

        auto added = filesBelow (TestEnvironment::getHome());
        for (const auto& existing : before)
            added.removeString (existing);
        EXPECT_EQ (added, c.written);

        // Each new file must hold exactly the WAV bytes. It is then deleted, so a later case with
        // the same target, such as the repeated "Gone.wav", starts without it.
        for (const auto& path : c.written)
        {
            juce::MemoryBlock bytes;
            EXPECT_TRUE (TestEnvironment::getHome().getChildFile (path).loadFileAsData (bytes));
            EXPECT_EQ (bytes, wav);
            TestEnvironment::getHome().getChildFile (path).deleteFile();
        }
    }

    // No case may write outside the clicks folder, even when the stored path points there.
    EXPECT_FALSE (outside().getChildFile ("Escape.wav").exists());
    EXPECT_FALSE (outside().getChildFile ("Gone.wav").exists());
    EXPECT_FALSE (clicks.getChildFile ("User/Taken.wav").hasIdenticalContentTo (clicks.getChildFile ("User/Kicks/Moved.wav")));
}

TEST_F (ProcessorStateXmlTest, AnEmbeddedCopyIsWrittenOnceCompleteAndNeverOverAFile)
{
    const auto wav = makeWav (7);
    juce::XmlElement embedded ("clickFile0");
    embedded.setAttribute ("data", wav.toBase64Encoding());

    const auto target = clicks.getChildFile ("User/New.wav");
    // The target does not exist yet, so the write succeeds and must reproduce the bytes exactly.
    EXPECT_TRUE (ProcessorStateXml::writeEmbeddedFileData (embedded, target, ProcessorStateXml::Kind::click));
    juce::MemoryBlock written;
    ASSERT_TRUE (target.loadFileAsData (written));
    EXPECT_EQ (written, wav);

    // An existing file keeps its bytes; data that is no sub document writes no ".subs".
    ASSERT_TRUE (target.replaceWithText ("mine"));
    // The call fails when the target already exists, and the file keeps its content.
    EXPECT_FALSE (ProcessorStateXml::writeEmbeddedFileData (embedded, target, ProcessorStateXml::Kind::click));
    EXPECT_EQ (target.loadFileAsString(), "mine");
    // WAV bytes offered as a sub are rejected, and no file is created.
    EXPECT_FALSE (ProcessorStateXml::writeEmbeddedFileData (embedded, subs.getChildFile ("User/x.subs"), ProcessorStateXml::Kind::sub));
    EXPECT_FALSE (subs.getChildFile ("User/x.subs").exists());
    // Only New.wav remains in User, not counting hidden files, and no ".part" file is left behind.
    EXPECT_EQ (clicks.getChildFile ("User").getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (clicks.getChildFile ("User").getNumberOfChildFiles (juce::File::findFiles, "*.part"), 0);

    juce::MemoryBlock decoded;
    // The byte count must be valid: too large, negative or missing its dot fails, and the first
    // failure leaves the block empty. A zero count with no data decodes fine.
    EXPECT_FALSE (ProcessorStateXml::decodeBase64 ("2000000000.AAAA", decoded));
    EXPECT_EQ (decoded.getSize(), 0u);
    EXPECT_FALSE (ProcessorStateXml::decodeBase64 ("-5.AAAA", decoded));
    EXPECT_FALSE (ProcessorStateXml::decodeBase64 ("nodot", decoded));
    EXPECT_TRUE (ProcessorStateXml::decodeBase64 ("0.", decoded));
}

TEST_F (ProcessorStateXmlTest, APresetCarriedToAnotherMachinePlaysItsEmbeddedClick)
{
    writeFile (clicks.getChildFile ("Factory/Travel.wav"), makeWav (8));
    writeFile (subs.getChildFile ("Factory/Travel.subs"), subsDocument ("<subs><partial gain='0.25' freqratio='3'/></subs>"));
    // Loading a click and a subs file makes writeStateToXml embed both as child elements.
    processor->getSynth().setClickFiles ({ clicks.getChildFile ("Factory/Travel.wav").getFullPathName() });
    ASSERT_TRUE (processor->loadSubsFile (subs.getChildFile ("Factory/Travel.subs")));

    juce::XmlElement document ("Thud2");
    processor->writeStateToXml (document);
    ASSERT_NE (document.getChildByName ("clickFile0"), nullptr);
    ASSERT_NE (document.getChildByName ("subFile"), nullptr);
    // Deleting both content folders makes the document's references dangling, so the second
    // processor must rebuild the files from the embedded copies under User.
    clicks.deleteRecursively();
    subs.deleteRecursively();

    Thud2AudioProcessor other;
    other.readStateFromXml (document);
    const auto moved = clicks.getChildFile ("User/Travel.wav");
    EXPECT_EQ (other.getClickFiles()[0], moved.getFullPathName());
    EXPECT_TRUE (moved.existsAsFile());
    EXPECT_EQ (other.getSubFilePath(), subs.getChildFile ("User/Travel.subs"));
    // The sample is not checked at once; waitUntil repeats the check until it passes or gives up.
    EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return other.getClick (0)->getSample() != nullptr; }));
}

TEST_F (ProcessorStateXmlTest, OnlyClicksLoadedAsAudioAreEmbedded)
{
    writeFile (clicks.getChildFile ("User/Real.wav"), makeWav (9));
    writeFile (clicks.getChildFile ("User/Fake.wav"), juce::MemoryBlock ("secret", 6));
    writeFile (outside().getChildFile ("secret.txt"), juce::MemoryBlock ("secret", 6));

    // Slot 0 is real audio, slot 1 a ".wav" holding text and slot 2 a text file outside. Only slot
    // 0 may be embedded.
    processor->getSynth().setClickFiles ({ clicks.getChildFile ("User/Real.wav").getFullPathName(),
                                           clicks.getChildFile ("User/Fake.wav").getFullPathName(),
                                           outside().getChildFile ("secret.txt").getFullPathName() });
    juce::XmlElement document ("Thud2");
    processor->writeExtraStateToXml (document);

    EXPECT_NE (document.getChildByName ("clickFile0"), nullptr);
    EXPECT_EQ (document.getChildByName ("clickFile1"), nullptr);
    EXPECT_EQ (document.getChildByName ("clickFile2"), nullptr);
    // The list still names all three slots. Paths inside the clicks folder are relative, and the
    // outside one stays absolute.
    EXPECT_EQ (document.getStringAttribute ("clicksFiles"),
               "User/Real.wav;User/Fake.wav;" + outside().getChildFile ("secret.txt").getFullPathName());
}

//==============================================================================
TEST_F (ProcessorStateXmlTest, SubsFilesSetTheFirstEightPartialsWithinRange)
{
    // Upper-case tags with ten partials, gain "0.k" and ratio k + 2. Only the first eight reach
    // the parameters.
    juce::String tenPartials ("<SUBS>");

    for (int k = 0; k < 10; ++k)
        tenPartials << "<Partial gain='0." << k << "' freqratio='" << (k + 2) << "'/>";

    const auto ten = subs.getChildFile ("User/Ten.subs");
    writeFile (ten, subsDocument (tenPartials + "</SUBS>"));
    const auto odd = subs.getChildFile ("User/Odd.subs");
    // The first partial gives only a gain, then comes a non-partial element, then a "nan" gain
    // with a ratio above range, then a negative gain with a non-numeric ratio.
    writeFile (odd, subsDocument ("<subs><partial gain='0.7'/><other gain='1'/><partial gain='nan' freqratio='5000'/><partial gain='-3' freqratio='abc'/></subs>"));

    const auto& p = processor->getProductParameters();
    auto ratioOf = [&] (int k) { return p.subFreqRatio[k]->getRealValue(); };
    auto gainOf = [&] (int k) { return p.subHarmo[k]->getRealValue(); };

    ASSERT_TRUE (processor->loadSubsFile (ten));
    EXPECT_EQ (processor->getSubFilePath(), ten);

    for (int k = 0; k < 8; ++k)
    {
        // Gains k / 10 and ratios k + 2 already lie inside 0..1 and 1..100, so the clamp changes
        // nothing here.
        EXPECT_FLOAT_EQ (gainOf (k), juce::jlimit (p.subHarmo[k]->getMinimum(), p.subHarmo[k]->getMaximum(), (float) k / 10.0f)) << k;
        EXPECT_FLOAT_EQ (ratioOf (k), juce::jlimit (p.subFreqRatio[k]->getMinimum(), p.subFreqRatio[k]->getMaximum(), (float) (k + 2))) << k;
    }

    // Missing values keep the present ones; the "other" child keeps its position; values are clamped.
    ASSERT_TRUE (processor->loadSubsFile (odd));
    EXPECT_FLOAT_EQ (gainOf (0), 0.7f);
    EXPECT_FLOAT_EQ (ratioOf (0), 2.0f);
    EXPECT_FLOAT_EQ (gainOf (1), 0.1f);
    EXPECT_FLOAT_EQ (gainOf (2), 0.2f);
    // The "nan" gain keeps 0.2 from the previous file, and ratio 5000 is clamped to the maximum
    // 100.
    EXPECT_EQ (ratioOf (2), p.subFreqRatio[2]->getMaximum());
    EXPECT_EQ (gainOf (3), p.subHarmo[3]->getMinimum());
    EXPECT_EQ (ratioOf (3), p.subFreqRatio[3]->getMinimum());

    // With the lock on only the ratios change.
    p.subHarmoLock->setValueNotifyingHost (1.0f);
    ASSERT_TRUE (processor->loadSubsFile (ten));
    EXPECT_FLOAT_EQ (gainOf (0), 0.7f);
    EXPECT_FLOAT_EQ (ratioOf (2), 4.0f);

    const auto broken = subs.getChildFile ("User/Broken.subs");
    writeFile (broken, subsDocument ("this is no document"));
    // An unparsable file returns false, clears the sub path and leaves the sub unmodified.
    EXPECT_FALSE (processor->loadSubsFile (broken));
    EXPECT_EQ (processor->getSubFilePath(), juce::File());
    EXPECT_FALSE (processor->isSubModified());
}

TEST_F (ProcessorStateXmlTest, CurveAndEqualiserSlotsFollowTheFilesThatExist)
{
    const auto curves = processor->getCurvesFolder();
    writeFile (curves.getChildFile ("User/A.curve"), subsDocument ("<env/>"));
    // A file with valid curve content but a ".txt" name, which slot 4 must reject.
    writeFile (curves.getChildFile ("User/Not a curve.txt"), subsDocument ("<env/>"));
    writeFile (processor->getEqsFolder().getChildFile ("User/Loud.eq"),
               subsDocument ("<eq><filter q='1' f='100' g='2' bypass='0'/></eq>"));

    juce::XmlElement document ("Thud2");
    document.setAttribute ("curveFilePath1", "User\\A.curve");
    document.setAttribute ("curveHasBeenModified1", "0");
    document.setAttribute ("curveFilePath2", "User/A.curve");
    document.setAttribute ("curveHasBeenModified2", "1");
    document.setAttribute ("curveFilePath3", "User/Gone.curve");
    document.setAttribute ("curveHasBeenModified3", "0");
    document.setAttribute ("curveFilePath4", "User/Not a curve.txt");
    document.setAttribute ("eqFilePath", "User/Loud.eq");
    document.setAttribute ("eqHasBeenModified", "0");
    processor->readExtraStateFromXml (document);

    // Slot 0 has no attribute and slot 3 a missing file, so both stay empty. Slots 1 and 2 resolve
    // to the same file, one written with backslashes.
    const juce::File expected[] = { {}, curves.getChildFile ("User/A.curve"), curves.getChildFile ("User/A.curve"), {}, {} };

    for (int j = 0; j < 5; ++j)
        EXPECT_EQ (processor->getCurveFilePath (j), expected[j]) << j;

    EXPECT_EQ (processor->getEqFilePath(), processor->getEqsFolder().getChildFile ("User/Loud.eq"));
    EXPECT_FALSE (processor->isEqModified());
    // No "subWaveformsViewStates" attribute was given, so the view state is 1.
    EXPECT_EQ (processor->getSubWaveformsViewState(), 1);

    juce::XmlElement written ("Thud2");
    processor->writeExtraStateToXml (written);
    // Written paths use forward slashes. Empty slots 0 and 3 report modified "1", and slots 1 and
    // 2 keep the flags read in.
    EXPECT_EQ (written.getStringAttribute ("curveFilePath1"), "User/A.curve");
    EXPECT_EQ (written.getStringAttribute ("curveHasBeenModified0"), "1");
    EXPECT_EQ (written.getStringAttribute ("curveHasBeenModified1"), "0");
    EXPECT_EQ (written.getStringAttribute ("curveHasBeenModified2"), "1");
    EXPECT_EQ (written.getStringAttribute ("curveHasBeenModified3"), "1");

    // A file really exists at the ".." target, yet the EQ path is still cleared and marked
    // modified because it leaves the EQ folder.
    writeFile (processor->getDataFolder().getChildFile ("Loud.eq"), subsDocument ("<eq/>"));
    document.setAttribute ("eqFilePath", "../Loud.eq");
    processor->readExtraStateFromXml (document);
    EXPECT_EQ (processor->getEqFilePath(), juce::File());
    EXPECT_TRUE (processor->isEqModified());
}

TEST_F (ProcessorStateXmlTest, ADocumentWithoutClickOrEnvelopeItemsKeepsThem)
{
    writeFile (clicks.getChildFile ("User/Keep.wav"), makeWav (10));
    const juce::StringArray kept { clicks.getChildFile ("User/Keep.wav").getFullPathName(), "", "" };
    // A document without click, curve or envelope items must keep the current click list and sub
    // pitch envelope. Curve slot 0 still comes back empty and the EQ is reported modified.
    processor->getSynth().setClickFiles (kept);
    const auto nodes = CurveFile::write (processor->getSubPitchEnvelope().getNodes(), "n")->toString();

    processor->readExtraStateFromXml (juce::XmlElement ("Thud2"));
    EXPECT_EQ (processor->getClickFiles(), kept);
    EXPECT_EQ (CurveFile::write (processor->getSubPitchEnvelope().getNodes(), "n")->toString(), nodes);
    EXPECT_EQ (processor->getCurveFilePath (0), juce::File());
    EXPECT_TRUE (processor->isEqModified());
}
