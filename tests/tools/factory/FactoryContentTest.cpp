/*
 * Checks the generated factory library. It verifies that clicks open as 48 kHz mono audio, that
 * sub, curve and EQ files are XML with values in range, that writing the library twice gives
 * identical files, and that installing replaces factory files but keeps the user's. The fixture
 * supplies library and written, shared by the whole suite. The helpers find files under a kind's
 * Factory folder, collect the category folders, read numeric attributes while checking that the
 * text round-trips, and parse XML.
 */
#include "GeneratedLibraryTest.h"
#include "FactoryPresetTable.h"
#include "presets/ContentFiles.h"
#include "engine/XmlNumbers.h"
#include "support/TestEnvironment.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

using thud::test::TestEnvironment;

namespace
{
/** One library written for the whole suite. */
class FactoryContentTest : public thud::test::GeneratedLibraryTest<true>
{
protected:
    // Searches the Factory folder of one kind, such as Clicks, with the given wildcards.
    static juce::Array<juce::File> files (const char* kind, const char* wildcard)
    {
        return ContentFiles::find (library->getChildFile (kind).getChildFile ("Factory"), wildcard, true);
    }

    static juce::StringArray categories (const juce::Array<juce::File>& found)
    {
        juce::StringArray result;

        // The category is the name of the file's parent folder, counted once. For example,
        // Clicks/Factory/Beater/Felt Beater.wav gives "Beater".
        for (const auto& f : found)
            result.addIfNotAlreadyThere (f.getParentDirectory().getFileName());

        return result;
    }

    /** The attribute as written, and whether it reads back as exactly that float. */
    static float number (const juce::XmlElement& e, const char* name)
    {
        const auto text = e.getStringAttribute (name);
        const auto value = (float) text.getDoubleValue();
        // The text must be exactly what XmlNumbers::toText writes for the float that was read, so
        // any surplus or missing digits fail.
        EXPECT_EQ (text, XmlNumbers::toText ((double) value)) << name;
        return value;
    }

    static std::unique_ptr<juce::XmlElement> parse (const juce::File& file)
    {
        auto document = juce::XmlDocument::parse (file);
        // gtest allows fatal assertions only in functions returning void, so this expectation is
        // non-fatal and callers assert on the result.
        EXPECT_NE (document, nullptr) << file.getFullPathName();
        return document;
    }
};
}

TEST_F (FactoryContentTest, ClicksAreSynthesisedInSeveralCategoriesAndOpenAsAudio)
{
    // Each test stops here if the shared library could not be written.
    ASSERT_TRUE (written);
    const auto clicks = files ("Clicks", "*.wav;*.aif;*.wave;*.aiff");
    EXPECT_GE (clicks.size(), 15);
    EXPECT_GE (categories (clicks).size(), 3);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    int wav = 0, aiff = 0;

    // Any extension other than .wav counts toward aiff.
    for (const auto& click : clicks)
    {
        SCOPED_TRACE (click.getFullPathName());
        (click.hasFileExtension (".wav") ? wav : aiff)++;

        // The unique_ptr owns the reader; the reader is null when no registered format reads the
        // file.
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (click));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, 48000.0);
        EXPECT_EQ (reader->numChannels, 1u);
        // From a contact transient of a few milliseconds to knocks of tens.
        ASSERT_GE (reader->lengthInSamples, 96);
        EXPECT_LE (reader->lengthInSamples, 4800);

        juce::AudioBuffer<float> buffer (1, (int) reader->lengthInSamples);
        // Reads the left channel only, into channel 0 of the mono buffer.
        ASSERT_TRUE (reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false));

        // Peaks at -1 dBFS (24-bit), ends in silence, holds no invalid sample.
        EXPECT_NEAR (juce::Decibels::gainToDecibels (buffer.getMagnitude (0, buffer.getNumSamples())), -1.0f, 0.01f);
        // The final sample must sit within 1e-4 of zero.
        EXPECT_NEAR (buffer.getSample (0, buffer.getNumSamples() - 1), 0.0f, 1.0e-4f);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
    }

    // Both formats must appear at least once among the clicks.
    EXPECT_GT (wav, 0);
    EXPECT_GT (aiff, 0);
}

TEST_F (FactoryContentTest, SubFilesDescribeEightPartialsInRange)
{
    ASSERT_TRUE (written);
    const auto subs = files ("Subs", "*.subs");
    EXPECT_GE (subs.size(), 4);

    for (const auto& file : subs)
    {
        SCOPED_TRACE (file.getFullPathName());
        const auto document = parse (file);
        ASSERT_NE (document, nullptr);
        // The count is asserted, not expected, so a file with a wrong count of partials is not
        // walked.
        ASSERT_EQ (document->getNumChildElements(), 8);

        for (const auto* partial : document->getChildIterator())
        {
            EXPECT_TRUE (partial->getTagName().equalsIgnoreCase ("partial"));
            const auto gain = number (*partial, "gain"), ratio = number (*partial, "freqratio");
            EXPECT_TRUE (gain >= 0.0f && gain <= 1.0f) << gain;
            EXPECT_TRUE (ratio >= 1.0f && ratio <= 100.0f) << ratio;
        }

        // The first partial's gain must be exactly 1.
        EXPECT_EQ (document->getChildElement (0)->getDoubleAttribute ("gain"), 1.0) << "the fundamental sounds";
    }

    // Numbers carry the float's value in 20 significant digits.
    const auto odd = parse (library->getChildFile ("Subs/Factory/Basic/Odd.subs"));
    ASSERT_NE (odd, nullptr);
    // Compares the exact text of the third partial's gain.
    EXPECT_EQ (odd->getChildElement (2)->getStringAttribute ("gain"), "0.3333333432674407959");
}

TEST_F (FactoryContentTest, CurvesAreEnvelopesFromStartToEnd)
{
    ASSERT_TRUE (written);
    const auto curves = files ("Curves", "*.curve");
    // The file count is fixed at 7 plus two per table entry; with 20 presets that would be 47.
    EXPECT_EQ (curves.size(), 7 + 2 * (int) std::distance (FactoryPresetTable::begin(), FactoryPresetTable::end()));

    for (const auto& file : curves)
    {
        SCOPED_TRACE (file.getFullPathName());
        const auto document = parse (file);
        ASSERT_NE (document, nullptr);
        EXPECT_EQ (document->getTagName(), "env");
        ASSERT_GE (document->getNumChildElements(), 2);

        // Starting at 0 means the first x may not be negative; equal x values in a row pass.
        float previousX = 0.0f;

        for (const auto* point : document->getChildIterator())
        {
            EXPECT_EQ (point->getTagName(), "point");
            const auto x = number (*point, "x"), y = number (*point, "y"), c = number (*point, "c");
            EXPECT_GE (x, previousX);
            EXPECT_TRUE (y >= 0.0f && y <= 1.0f) << y;
            EXPECT_TRUE (c >= -1.0f && c <= 1.0f) << c;
            previousX = x;
        }

        EXPECT_EQ (document->getChildElement (0)->getDoubleAttribute ("x"), 0.0);
        // After the loop, previousX holds the last point's x, which must be exactly 1.
        EXPECT_EQ (previousX, 1.0f);
    }
}

TEST_F (FactoryContentTest, EqualiserFilesSetFourBandsInRange)
{
    ASSERT_TRUE (written);
    const auto eqs = files ("EQs", "*.eq");
    EXPECT_EQ (eqs.size(), 4);

    for (const auto& file : eqs)
    {
        SCOPED_TRACE (file.getFullPathName());
        const auto document = parse (file);
        ASSERT_NE (document, nullptr);
        EXPECT_EQ (document->getTagName(), "eq");
        ASSERT_EQ (document->getNumChildElements(), 4);

        for (const auto* filter : document->getChildIterator())
        {
            EXPECT_EQ (filter->getTagName(), "filter");
            const auto q = number (*filter, "q"), f = number (*filter, "f"), g = number (*filter, "g");
            EXPECT_TRUE (q >= 0.1f && q <= 25.0f) << q;
            EXPECT_TRUE (f >= 20.0f && f <= 24000.0f) << f;
            // A gain g passes when |20·log10 g| ≤ 25, that is, between about 0.056 and 17.8.
            EXPECT_TRUE (std::abs (juce::Decibels::gainToDecibels (g)) <= 25.0f) << g;
            // The bypass text must be exactly "0" or "1".
            EXPECT_TRUE (filter->getStringAttribute ("bypass") == "0" || filter->getStringAttribute ("bypass") == "1");
        }
    }
}

// Presets included: they are levelled by playing them, and that too comes out the same.
TEST_F (FactoryContentTest, TheLibraryIsTheSameEveryTime)
{
    // Writes two fresh copies under the test home, apart from the fixture's library.
    const auto first = TestEnvironment::getHome().getChildFile ("factory-first");
    const auto again = TestEnvironment::getHome().getChildFile ("factory-again");
    ASSERT_TRUE (FactoryContent::write (first));
    ASSERT_TRUE (FactoryContent::write (again));

    int compared = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (first, true, "*", juce::File::findFiles))
    {
        // Each file of the first copy is matched with its twin at the same relative path in the
        // second.
        const auto twin = again.getChildFile (entry.getFile().getRelativePathFrom (first));
        EXPECT_TRUE (twin.hasIdenticalContentTo (entry.getFile())) << twin.getFullPathName();
        ++compared;
    }

    int writtenAgain = 0;

    // Counting the second copy catches files that exist only there; the check at 658 compares the
    // two counts.
    for (const auto& entry : juce::RangedDirectoryIterator (again, true, "*", juce::File::findFiles))
    {
        juce::ignoreUnused (entry);
        ++writtenAgain;
    }

    EXPECT_EQ (compared, writtenAgain);
    EXPECT_GE (compared, 15 + 5 + 7 + 4 + (int) std::distance (FactoryPresetTable::begin(), FactoryPresetTable::end()) * 3);
    // Cleanup is reached only when both writes succeeded.
    first.deleteRecursively();
    again.deleteRecursively();
}

TEST_F (FactoryContentTest, InstallingReplacesFactoryFilesAndLeavesTheUsersAlone)
{
    ASSERT_TRUE (written);
    const auto data = TestEnvironment::getHome().getChildFile ("install-target");
    const auto userFile = data.getChildFile ("Clicks/User/Mine/My Click.wav");
    // A factory file with old content, which the install must overwrite.
    const auto stale = data.getChildFile ("EQs/Factory/Basic/Flat.eq");
    userFile.getParentDirectory().createDirectory();
    stale.getParentDirectory().createDirectory();
    ASSERT_TRUE (userFile.replaceWithText ("mine"));
    ASSERT_TRUE (stale.replaceWithText ("old"));

    ASSERT_TRUE (FactoryContent::install (*library, data));

    EXPECT_EQ (userFile.loadFileAsString(), "mine");
    EXPECT_TRUE (stale.hasIdenticalContentTo (library->getChildFile ("EQs/Factory/Basic/Flat.eq")));
    EXPECT_TRUE (data.getChildFile ("Clicks/Factory/Beater/Felt Beater.wav").existsAsFile());
    // Installing from a folder that does not exist must report failure.
    EXPECT_FALSE (FactoryContent::install (data.getChildFile ("nothing here"), data));
    data.deleteRecursively();
}
