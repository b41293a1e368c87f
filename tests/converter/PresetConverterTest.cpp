/*
 * Unit tests of PresetConverter on single presets, built in memory with Thud1PresetWriter and
 * parsed by Thud1PresetFile::fromBytes. The fixture's convert helper turns a writer into a thud2
 * element and leaves the converter's messages in log. Each test compares log with the converter's
 * message constants. The tests cover the fixed attributes and default envelopes of an empty
 * preset, the mapping from value indices to parameters, and how envelope records become sorted
 * points. They also cover which damaged or lying files are refused, convertPreset's file writing
 * and the default folder locations.
 */
#include "converter/PresetConverter.h"
#include "converter/Thud1PresetFile.h"
#include "converter/Thud1PresetWriter.h"
#include "ProductIdentity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using thud::test::OldClickLibrary;
using thud::test::Thud1PresetWriter;

namespace
{
class PresetConverterTest : public ::testing::Test
{
protected:
    // Clears log before each conversion, so a test comparing it with EXPECT_EQ sees only this
    // preset's messages; the bytes outlive the createDocument call.
    std::unique_ptr<juce::XmlElement> convert (const Thud1PresetWriter& writer)
    {
        const auto bytes = writer.toBytes();
        log = {};
        return converter.createDocument (Thud1PresetFile::fromBytes (bytes.getData(), bytes.getSize()), log);
    }

    // Keeps the names in document order, so a test can check which attributes come first.
    static juce::StringArray attributeNames (const juce::XmlElement& e)
    {
        juce::StringArray names;

        for (int i = 0; i < e.getNumAttributes(); ++i)
            names.add (e.getAttributeName (i));

        return names;
    }

    /** "x y c" of every point of the envelope element. */
    static juce::StringArray points (const juce::XmlElement& root, const char* tag)
    {
        juce::StringArray result;

        // A missing element gives an empty list, which differs from any expected set of points.
        if (auto* e = root.getChildByName (tag))
            for (auto* p : e->getChildIterator())
                result.add (p->getStringAttribute ("x") + " " + p->getStringAttribute ("y") + " " + p->getStringAttribute ("c"));

        return result;
    }

    OldClickLibrary library;
    // Built on the library's maker folder, so click lookups search the OldClickLibrary's files.
    PresetConverter converter { library.maker };
    juce::String log;
};

// The first six attributes of every converted root, in this order; the empty-preset test checks
// them as a prefix.
const juce::StringArray fixedAttributes { "filter1Bypass", "filter3Bypass", "filter4Bypass", "limiterActive", "limiterLookahead", "distAlgo" };
}

TEST_F (PresetConverterTest, AnEmptyPresetHoldsTheFixedValuesNoClickAndNewEnvelopes)
{
    Thud1PresetWriter writer;
    writer.numValues = 0;
    const auto root = convert (writer);

    ASSERT_NE (root, nullptr);
    EXPECT_EQ (log, "");
    EXPECT_EQ (root->getTagName(), "thud2");

    const auto names = attributeNames (*root);

    // Only the prefix is compared; the root has more attributes after these six.
    for (int i = 0; i < fixedAttributes.size(); ++i)
        EXPECT_EQ (names[i], fixedAttributes[i]);

    EXPECT_EQ (root->getStringAttribute ("limiterLookahead"), "2");
    EXPECT_EQ (root->getStringAttribute ("distAlgo"), "2");
    // With no click the list is just its two separators.
    EXPECT_EQ (root->getStringAttribute ("clicksFiles"), ";;");
    EXPECT_FALSE (root->hasAttribute ("filter2Q"));
    EXPECT_EQ (root->getChildByName ("clickFile0"), nullptr);

    // Every envelope gets a new envelope's nodes, so loading replaces the ones there were.
    juce::StringArray tags;

    for (auto* child : root->getChildIterator())
        tags.add (child->getTagName());

    // All five envelopes appear even with no records, in this order.
    EXPECT_EQ (tags.joinIntoString (","), "subAmpEnv,subPitchEnv,clickAmpEnv0,clickAmpEnv1,clickAmpEnv2");

    // A new envelope is two points, at x 0, y 0.5 and at x 1, y 0, both with curve 0.
    for (auto tag : { "subAmpEnv", "subPitchEnv", "clickAmpEnv0", "clickAmpEnv1", "clickAmpEnv2" })
        EXPECT_EQ (points (*root, tag).joinIntoString ("|"), "0 0.5 0|1 0 0") << tag;
}

TEST_F (PresetConverterTest, ValuesMapOntoTheirParameters)
{
    // values sets indices, expected gives the text each attribute must hold, and absent lists
    // attributes that must not be written.
    struct Case
    {
        std::map<int, float> values;
        std::map<juce::String, juce::String> expected;
        juce::StringArray absent;
    };

    // The rows trace the filter-2 rule by example. Gain 0 with 771 at 1000 gives bypass 1, Q 0 and
    // no gain. Gain 2 with 44100 gives Q 3 and no bypass. Gain -2 with 1000 gives Q 30, gain 6
    // with 44100 gives Q about 1.282, and gain 0.001 with 100 gives Q 10. For levels, 0 maps to
    // -60 and 100 to 0. A keytrack value of 1 sets all four keytracks and -1 clears them.
    const Case cases[] = {
        { { { 256, 5000.0f }, { 257, 700.0f } }, { { "maxEnvPitch", "5000" }, { "maxEnvTime", "700" } }, {} },
        { { { 770, 0.0f }, { 771, 1000.0f } }, { { "filter2Bypass", "1" }, { "filter2Freq", "1000" }, { "filter2Q", "0" } }, { "filter2Gain" } },
        { { { 770, 2.0f }, { 771, 44100.0f } }, { { "filter2Gain", "2" }, { "filter2Q", "3" } }, { "filter2Bypass" } },
        { { { 770, -2.0f }, { 771, 1000.0f } }, { { "filter2Gain", "-2" }, { "filter2Q", "30" } }, {} },
        { { { 770, 6.0f }, { 771, 44100.0f } }, { { "filter2Q", "1.2820512820512819374" } }, {} },
        { { { 770, 0.001f }, { 771, 100.0f } }, { { "filter2Q", "10" } }, {} },
        { { { 772, 40.0f } }, { { "driveAmount", "40" } }, {} },
        { { { 773, 100.0f } }, { { "pitchClick0", "12" } }, {} },
        { { { 774, 0.0f }, { 775, 100.0f } }, { { "subGain", "-60" }, { "gainClick0", "0" } }, {} },
        { { { 774, 100.0f }, { 775, 0.0f } }, { { "subGain", "0" }, { "gainClick0", "-60" } }, {} },
        { { { 776, 1.0f }, { 779, 0.5f }, { 780, 0.0f } }, { { "gate", "1" }, { "muteClick0", "1" }, { "soloClick0", "0" } }, {} },
        { { { 777, 1.0f } }, { { "subKeytrack", "1" }, { "click0Keytrack", "1" }, { "click1Keytrack", "1" }, { "click2Keytrack", "1" } }, {} },
        { { { 777, -1.0f } }, { { "subKeytrack", "0" }, { "click0Keytrack", "0" }, { "click1Keytrack", "0" }, { "click2Keytrack", "0" } }, {} },
        { { { 781, 30.0f }, { 782, 75.0f }, { 783, 100.0f } }, { { "dist", "30" }, { "distMix", "75" }, { "distTone", "0.5" } }, {} },
        // Values that are not finite, or whose result is not, are left out.
        { { { 773, std::numeric_limits<float>::quiet_NaN() }, { 774, std::numeric_limits<float>::infinity() }, { 775, 1.0e30f }, { 770, std::numeric_limits<float>::quiet_NaN() }, { 771, -std::numeric_limits<float>::infinity() } },
          {},
          { "pitchClick0", "subGain", "gainClick0", "filter2Gain", "filter2Bypass", "filter2Freq", "filter2Q" } },
    };

    for (const auto& c : cases)
    {
        Thud1PresetWriter writer;

        // Only the listed indices are set; every other value keeps the writer's default.
        for (const auto& [index, value] : c.values)
            writer.set (index, value);

        const auto root = convert (writer);
        ASSERT_NE (root, nullptr);

        for (const auto& [name, text] : c.expected)
            EXPECT_EQ (root->getStringAttribute (name), text) << name;

        for (const auto& name : c.absent)
            EXPECT_FALSE (root->hasAttribute (name)) << name;

        // Parameters the old format does not carry are not written.
        EXPECT_FALSE (root->hasAttribute ("outGain"));
        // pitchClick1 and outGain are never written, whatever the values.
        EXPECT_FALSE (root->hasAttribute ("pitchClick1"));
    }
}

TEST_F (PresetConverterTest, EnvelopeRecordsBecomeSortedPointsWithThePreviousRecordsCurve)
{
    Thud1PresetWriter writer;
    writer.set (257, 900.0f);              // just before the sub amplitude records
    // Record 8 is written value by value. The 30 at index 11 keeps it from giving a point, yet the
    // c 0.3 of the point from record 12 comes from it. Record 16's y of 2 is clamped to 1, and its
    // x of 0.3 sorts it second.
    writer.record (0, 0.0f, 0.9f, 50.0f)   // sub pitch
        .record (4, 0.5f, 0.4f, -20.0f)
        .set (8, 0.0f)
        .set (9, 0.6f)
        .set (10, 0.3f)
        .set (11, 30.0f)   // inactive, but its curve counts
        .record (12, 0.8f, 0.1f)
        .record (16, 0.3f, 2.0f, 0.0f)     // out of order, y out of range
        .record (258, 0.2f, 1.0f, 10.0f)   // sub amplitude: first record has curve 0
        .record (262, 1.0f, 0.0f);
    // The NaN at 515 drops this record, so the click envelope gets nothing from it.
    writer.set (514, 1.0f).set (515, std::numeric_limits<float>::quiet_NaN()).set (516, 0.5f);   // left out
    // A single point is carried to x 1 at the same y, giving 0.25 0.75 0|1 0.75 0.
    writer.record (518, 0.25f, 0.75f);                                                           // the only click point: a flat line

    const auto root = convert (writer);
    ASSERT_NE (root, nullptr);

    // Points are sorted by x and the first point's curve is 0. Each later point carries the curve
    // of the record before it in the file: the 50 of record 0 shows as 0.5 on the point from
    // record 4.
    EXPECT_EQ (points (*root, "subPitchEnv").joinIntoString ("|"),
               "0 0.89999997615814208984 0|"
               "0.30000001192092895508 1 0|"
               "0.5 0.40000000596046447754 0.5|"
               "0.80000001192092895508 0.10000000149011611938 0.30000001192092895508");
    // The first record's curve of 10 appears as 0.1 on the second point, not the first.
    EXPECT_EQ (points (*root, "subAmpEnv").joinIntoString ("|"), "0.20000000298023223877 1 0|1 0 0.10000000149011611938");
    EXPECT_EQ (points (*root, "clickAmpEnv0").joinIntoString ("|"), "0.25 0.75 0|1 0.75 0");

    // The node parameters mirror the nodes; the rest keep a new envelope's values.
    EXPECT_EQ (root->getStringAttribute ("subPitchnode2X"), "0.30000001192092895508");
    // Node n mirrors the n-th sorted point, so node4Y is the 0.1 of the point at x 0.8; node5X
    // lies past the four points and keeps a new envelope's 1.
    EXPECT_EQ (root->getStringAttribute ("subPitchnode4Y"), "0.10000000149011611938");
    EXPECT_EQ (root->getStringAttribute ("subPitchnode5X"), "1");
    // The clickAmp2 nodes get no records here, so node 1 keeps a new envelope's 0 and 0.5.
    EXPECT_EQ (root->getStringAttribute ("clickAmp2node1X"), "0");
    EXPECT_EQ (root->getStringAttribute ("clickAmp2node1Y"), "0.5");
    EXPECT_EQ (root->getStringAttribute ("clickAmp3node8Y"), "0");
}

TEST_F (PresetConverterTest, RecordsThatReachTheEndOfTheValuesAreSkipped)
{
    Thud1PresetWriter writer;
    writer.record (0, 0.1f, 0.2f).record (4, 0.3f, 0.4f).record (514, 0.5f, 0.5f);
    // Leaves the click record without all its values, so it is dropped while both sub pitch
    // records stay.
    writer.numValues = 516;   // the click record's y is missing

    const auto root = convert (writer);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (points (*root, "subPitchEnv").size(), 2);
    // The click envelope falls back to a new envelope.
    EXPECT_EQ (points (*root, "clickAmpEnv0").joinIntoString ("|"), "0 0.5 0|1 0 0");
}

TEST_F (PresetConverterTest, DamagedFilesAreNotConvertedAndCutNamesConvertWithoutAClick)
{
    library.addClick ("Factory/Bass/Low01.wav");

    Thud1PresetWriter complete;
    complete.numValues = 3;
    complete.clickName = "Bass:Low01.wav";
    const auto fullSize = complete.toBytes().getSize();
    // A 24-byte header then four bytes per value, so with three values the values end at byte 36
    // and the name record follows.
    const size_t valuesEnd = 24 + 4 * 3;

    // Cut at every byte: the header and values must be whole, the name record may be cut.
    for (size_t cut = 0; cut <= fullSize; ++cut)
    {
        auto writer = complete;
        writer.truncateAt = cut;
        const auto root = convert (writer);

        // Under four bytes not even the identifying start of an old preset is whole.
        if (cut < 4)
        {
            EXPECT_EQ (root, nullptr);
            EXPECT_EQ (log, PresetConverter::notThud1Text);
        }
        else if (cut < valuesEnd)
        {
            EXPECT_EQ (root, nullptr) << cut;
            EXPECT_EQ (log, PresetConverter::damagedText) << cut;
        }
        else if (cut < fullSize)
        {
            // A cut inside the name record still converts, with nameCutText and no click.
            ASSERT_NE (root, nullptr) << cut;
            EXPECT_EQ (log, PresetConverter::nameCutText) << cut;
            EXPECT_EQ (root->getStringAttribute ("clicksFiles"), ";;");
            EXPECT_EQ (root->getChildByName ("clickFile0"), nullptr);
        }
        else
        {
            ASSERT_NE (root, nullptr);
            EXPECT_EQ (log, "");
            // A whole name is found in the library and listed with its folder: Bass:Low01.wav
            // becomes Factory/Bass\Low01.wav.
            EXPECT_EQ (root->getStringAttribute ("clicksFiles"), "Factory/Bass\\Low01.wav;;");
        }
    }

    struct Lie
    {
        std::optional<juce::int32> count, nameLength;
        const char* expectedLog;
    };
    // Each row overrides the declared value count or name length. A negative or too-large count,
    // or one whose byte size wraps, is damage, while a wrong name length only cuts the name.
    // Bass:Low01.wav has 14 characters, so 15 reaches one byte past the end.
    const Lie lies[] = {
        { -1, {}, PresetConverter::damagedText },
        { std::numeric_limits<juce::int32>::min(), {}, PresetConverter::damagedText },
        { std::numeric_limits<juce::int32>::max(), {}, PresetConverter::damagedText },
        { 0x40000000, {}, PresetConverter::damagedText },   // 4 N overflows 32 bits
        { 4, {}, PresetConverter::nameCutText },            // the name record is read one value late
        { {}, -1, PresetConverter::nameCutText },
        { {}, std::numeric_limits<juce::int32>::max(), PresetConverter::nameCutText },
        { {}, 15, PresetConverter::nameCutText },   // one byte past the end
    };

    for (const auto& lie : lies)
    {
        auto writer = complete;
        writer.declaredCount = lie.count;
        writer.declaredNameLength = lie.nameLength;
        // Only the log is checked here, not whether a document was made.
        convert (writer);
        EXPECT_EQ (log, lie.expectedLog);
    }

    Thud1PresetWriter other;
    auto bytes = other.toBytes();
    // Changing the fourth byte spoils the identifying start, so no document is made.
    static_cast<char*> (bytes.getData())[3] = 'X';
    EXPECT_EQ (converter.createDocument (Thud1PresetFile::fromBytes (bytes.getData(), bytes.getSize()), log), nullptr);
}

TEST_F (PresetConverterTest, ConvertPresetWritesAFileOnlyForAThud1Preset)
{
    const auto folder = library.maker.getChildFile ("presets");
    const auto good = Thud1PresetWriter().writeTo (folder.getChildFile ("good.preset"));
    const auto junk = folder.getChildFile ("junk.preset");
    // XML text under a .preset name is not an old preset.
    junk.replaceWithText ("<Thud2/>");

    Thud1PresetWriter cut;
    // Cut at 30 bytes, inside the part that must be whole, so it reports damagedText.
    cut.truncateAt = 30;
    const auto damaged = cut.writeTo (folder.getChildFile ("damaged.preset"));

    const auto out = library.maker.getChildFile ("out");
    // An empty string means success, and the missing folder a is created for the output.
    EXPECT_EQ (converter.convertPreset (good, out.getChildFile ("a/good.preset")), "");
    EXPECT_EQ (converter.convertPreset (junk, out.getChildFile ("junk.preset")), PresetConverter::notThud1Text);
    EXPECT_EQ (converter.convertPreset (damaged, out.getChildFile ("damaged.preset")), PresetConverter::damagedText);
    // A file that cannot be read gets unreadableText.
    EXPECT_EQ (converter.convertPreset (folder.getChildFile ("missing.preset"), out.getChildFile ("missing.preset")), PresetConverter::unreadableText);

    const auto written = juce::XmlDocument::parse (out.getChildFile ("a/good.preset"));
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getStringAttribute ("clicksFiles"), ";;");
    EXPECT_TRUE (out.getChildFile ("a/good.preset").loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (out.getChildFile ("junk.preset").exists());
    EXPECT_FALSE (out.getChildFile ("damaged.preset").exists());
    EXPECT_FALSE (out.getChildFile ("missing.preset").exists());

    // A write that fails is reported.
    out.getChildFile ("file").replaceWithText ("in the way");
    // A plain file sits where a folder is needed, so the write fails and the message names the
    // full target path.
    const auto blocked = out.getChildFile ("file/good.preset");
    EXPECT_EQ (converter.convertPreset (good, blocked), "ERROR : Could not write file : " + blocked.getFullPathName() + "\n");
}

TEST_F (PresetConverterTest, TheDefaultFoldersFollowTheDataFolder)
{
    // These static lookups use the real user data folder, not the fixture's library.
    const auto maker = PresetConverter::getMakerDataFolder();
    EXPECT_EQ (maker.getFileName(), ProductIdentity::maker);

    // Without the old Presets folder, the default falls back to the maker folder itself; once the
    // folder exists, it is used.
    maker.getChildFile ("Thud - Arlo Venn/Presets").deleteRecursively();
    EXPECT_EQ (PresetConverter::getDefaultThud1PresetsFolder(), maker);
    maker.getChildFile ("Thud - Arlo Venn/Presets").createDirectory();
    EXPECT_EQ (PresetConverter::getDefaultThud1PresetsFolder(), maker.getChildFile ("Thud - Arlo Venn/Presets"));

    // Converted presets land in the plug-in's User presets; asking for the folder makes nothing.
    maker.getChildFile ("Thud 2/presets/User").deleteRecursively();
    // Only computes the path; the folder is not created.
    const auto destination = PresetConverter::getDefaultThud2PresetsFolder();
    EXPECT_EQ (destination, maker.getChildFile ("Thud 2/presets/User"));
    EXPECT_FALSE (destination.exists());

    // The click folders come from the maker folder the converter was built with.
    EXPECT_EQ (converter.getThud1ClicksFolder(), library.getClicksFolder());
    EXPECT_EQ (converter.getThud2ClicksFolder(), library.maker.getChildFile ("Thud 2/Clicks"));
}
