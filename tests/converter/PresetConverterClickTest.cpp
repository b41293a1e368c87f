/*
 * Tests how PresetConverter finds an old preset's click by its colon-separated name and embeds
 * that click's bytes. The fixture puts three clicks under Factory and User of an old click
 * library, plus two files named secret.wav that no name may reach. convert writes an old preset
 * holding only a click name, parses it with Thud1PresetFile and runs createDocument, clearing the
 * log each time. embedded decodes the base64 data of clickFile0, so comparing it with bytesOf
 * shows which file was taken.
 */
#include "converter/PresetConverter.h"
#include "converter/Thud1PresetFile.h"
#include "converter/Thud1PresetWriter.h"

#include <gtest/gtest.h>

using thud::test::OldClickLibrary;
using thud::test::Thud1PresetWriter;

namespace
{
/** An old click library with files in Factory and User, and a file beside the
    library that no preset may reach. */
class PresetConverterClickTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        low = library.addClick ("Factory/Bass/Low01.wav", 100.0);
        myLow = library.addClick ("Factory/Alpha/MyLow02.wav", 200.0);
        snap = library.addClick ("User/Mine/Snap.wav", 300.0);
        OldClickLibrary::writeWav (library.maker.getChildFile ("Thud - Arlo Venn/secret.wav"), 400.0);
        OldClickLibrary::writeWav (library.maker.getChildFile ("secret.wav"), 400.0);
    }

    std::unique_ptr<juce::XmlElement> convert (const std::string& name)
    {
        Thud1PresetWriter writer;
        // With no values written, the click name is all the preset carries.
        writer.numValues = 0;
        writer.clickName = name;
        const auto bytes = writer.toBytes();
        log = {};
        return converter.createDocument (Thud1PresetFile::fromBytes (bytes.getData(), bytes.getSize()), log);
    }

    juce::File factory() const { return library.getClicksFolder().getChildFile ("Factory"); }

    // The result is empty when clickFile0 is missing or has no data, which is how the tests read
    // "nothing embedded".
    static juce::MemoryBlock embedded (const juce::XmlElement& root)
    {
        juce::MemoryBlock data;

        if (auto* click = root.getChildByName ("clickFile0"))
            data.fromBase64Encoding (click->getStringAttribute ("data"));

        return data;
    }

    static juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return data;
    }

    OldClickLibrary library;
    PresetConverter converter { library.maker };
    juce::File low, myLow, snap;
    juce::String log;
};
}

TEST_F (PresetConverterClickTest, AClickFoundWhereTheNameSaysIsEmbeddedUnderFactory)
{
    const auto root = convert ("Bass:Low01.wav");
    ASSERT_NE (root, nullptr);

    EXPECT_EQ (log, "");
    // clicksFiles has three ';'-separated slots. The first holds the old subfolder, a backslash
    // and the file name, and the other two are empty.
    EXPECT_EQ (root->getStringAttribute ("clicksFiles"), "Factory/Bass\\Low01.wav;;");

    auto* click = root->getChildByName ("clickFile0");
    ASSERT_NE (click, nullptr);
    // fullpath points into the "Thud 2/Clicks" tree under the maker folder, not at the old file.
    EXPECT_EQ (click->getStringAttribute ("fullpath"), library.maker.getChildFile ("Thud 2/Clicks/Factory/Bass/Low01.wav").getFullPathName());
    EXPECT_EQ (embedded (*root), bytesOf (low));

    // The click file comes before the envelopes.
    EXPECT_EQ (root->getChildElement (0), click);
}

TEST_F (PresetConverterClickTest, AMovedClickIsFoundByItsNameExactMatchesFirst)
{
    struct Case
    {
        std::string name;
        juce::File expected;
        juce::String clicksFiles;
    };

    // A second "low01.wav" sorts after Alpha/MyLow02.wav but matches the name exactly.
    const auto exact = library.addClick ("Factory/Zeta/low01.WAV", 500.0);

    const Case cases[] = {
        { "Kicks:Low01.wav", low, "Factory/Bass\\Low01.wav;;" },        // the first exact match in path order
        { "Kicks:Low02.wav", myLow, "Factory/Alpha\\MyLow02.wav;;" },   // a name that ends with it
        { "Snap.wav", snap, "Factory/..\\User\\Mine\\Snap.wav;;" },     // the User branch stays prefixed
    };

    for (const auto& c : cases)
    {
        const auto root = convert (c.name);
        ASSERT_NE (root, nullptr);

        // The log names the path the name pointed to under Factory and the file used instead.
        const auto looked = factory().getChildFile (juce::String (c.name).replaceCharacter (':', '/'));
        EXPECT_EQ (log, "Warning : Could not find file : " + looked.getFullPathName() + "\n using : " + c.expected.getFullPathName() + "\n");
        EXPECT_EQ (root->getStringAttribute ("clicksFiles"), c.clicksFiles);
        EXPECT_EQ (embedded (*root), bytesOf (c.expected)) << c.name;
    }

    // With only the exact match left under another case, it is the one taken.
    low.deleteFile();
    const auto root = convert ("Kicks:LOW01.wav");
    EXPECT_EQ (root->getStringAttribute ("clicksFiles"), "Factory/Zeta\\low01.WAV;;");
    EXPECT_EQ (embedded (*root), bytesOf (exact));
}

TEST_F (PresetConverterClickTest, AClickFoundNowhereIsNamedWithoutData)
{
    const auto root = convert ("Bass:Gone.wav");
    ASSERT_NE (root, nullptr);

    // The log reads: not-found text, the looked-for path, a newline, then the marked-missing text.
    EXPECT_EQ (log, PresetConverter::clickNotFoundText + factory().getChildFile ("Bass/Gone.wav").getFullPathName() + "\n" + PresetConverter::clickMarkedMissingText);
    // A missing click keeps its name in the first slot.
    EXPECT_EQ (root->getStringAttribute ("clicksFiles"), "Factory/Bass\\Gone.wav;;");

    auto* click = root->getChildByName ("clickFile0");
    ASSERT_NE (click, nullptr);
    // The clickFile0 element stays but has no attributes, so there is neither a path nor data.
    EXPECT_EQ (click->getNumAttributes(), 0);

    // Wildcard characters are taken literally, so they match nothing here.
    for (const std::string name : { "*", "*.wav", "Bass:*", "?ow01.wav", "Low0[1].wav" })
    {
        const auto other = convert (name);
        EXPECT_TRUE (log.startsWith (PresetConverter::clickNotFoundText)) << name;
        EXPECT_TRUE (embedded (*other).isEmpty()) << name;
    }
}

TEST_F (PresetConverterClickTest, NamesThatWouldLeaveTheClickLibraryAreRefused)
{
    // Each name climbs out of the library, is absolute or drive-rooted, or has an empty or "."
    // part. Others use a separator other than ':', hold ';', or hold a control character. The
    // length-16 constructor keeps an embedded NUL and the "x" after it.
    const std::string hostile[] = {
        "..:secret.wav",
        "..:..:secret.wav",
        "Bass:..:..:..:secret.wav",
        ":secret.wav",
        "\\secret.wav",
        "/secret.wav",
        "Bass:.:Low01.wav",
        "C:\\secret.wav",
        "Bass::Low01.wav",
        "Bass:",
        ":",
        "..",
        "Bass\\..\\..\\secret.wav",
        "../../secret.wav",
        "Bass:Low01.wav;User:x.wav",
        std::string ("Bass:Low01.wav\0x", 16),
        "Bass:\x01Low01.wav",
    };

    for (const auto& name : hostile)
    {
        const auto root = convert (name);
        ASSERT_NE (root, nullptr);

        EXPECT_TRUE (log.startsWith (PresetConverter::clickNotFoundText)) << name;
        // Unlike a missing click, a refused name leaves every slot empty and no clickFile0 element
        // at all.
        EXPECT_EQ (root->getStringAttribute ("clicksFiles"), ";;") << name;
        EXPECT_EQ (root->getChildByName ("clickFile0"), nullptr) << name;
    }

    // A file outside the library is never found by its name either, nor is "~" the home folder.
    OldClickLibrary::writeWav (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("secret.wav"), 400.0);

    for (const std::string name : { "secret.wav", "~:secret.wav" })
    {
        const auto root = convert (name);
        EXPECT_TRUE (log.startsWith (PresetConverter::clickNotFoundText)) << name;
        EXPECT_TRUE (embedded (*root).isEmpty()) << name;
    }

    // The home folder is real, so the file written there is removed.
    juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("secret.wav").deleteFile();
}

TEST_F (PresetConverterClickTest, SymbolicLinksOutOfTheLibraryAreNotFollowedBySearch)
{
    const auto link = library.getClicksFolder().getChildFile ("User/Outside");
    // The link is made inside User and leads to the folder holding a secret.wav, so a search that
    // followed it would find that file.
    ASSERT_TRUE (library.maker.getChildFile ("Thud - Arlo Venn").createSymbolicLink (link, true));

    const auto root = convert ("Kicks:secret.wav");
    EXPECT_TRUE (log.startsWith (PresetConverter::clickNotFoundText));
    EXPECT_TRUE (embedded (*root).isEmpty());
}

TEST_F (PresetConverterClickTest, NamesThatAreNotUtf8AreReadByteByByte)
{
    // The expected attribute text, built from the same UTF-8 bytes that are passed below.
    const auto name = juce::String::fromUTF8 ("Bass:Caf\xc3\xa9.wav");
    library.addClick (juce::String::fromUTF8 ("Factory/Bass/Caf\xc3\xa9.wav"));

    auto root = convert ("Bass:Caf\xc3\xa9.wav");
    EXPECT_EQ (log, "");
    EXPECT_EQ (root->getStringAttribute ("clicksFiles"), "Factory/" + name.replaceCharacter (':', '\\') + ";;");

    // The same name written by an older system in Latin-1 finds the same file.
    root = convert ("Bass:Caf\xe9.wav");
    EXPECT_EQ (log, "");
    EXPECT_EQ (root->getStringAttribute ("clicksFiles"), "Factory/" + name.replaceCharacter (':', '\\') + ";;");
}
