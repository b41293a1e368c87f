/*
 * Drives PresetConverter::createDocument with thousands of mutated old-format presets built from
 * four seeds, and checks what every result must keep. Each input starts as a copy of a seed and
 * gets one to four random mutations. It is then parsed by Thud1PresetFile::fromBytes and
 * converted. A null document must come with one of the two rejection texts. Any other must be a
 * thud2 element whose embedded click, if there is one, is byte for byte the library's Low01.wav,
 * and whose numeric attributes hold no nan or inf.
 */
#include "converter/PresetConverter.h"
#include "converter/Thud1PresetFile.h"
#include "converter/Thud1PresetWriter.h"

#include <gtest/gtest.h>

#include <limits>

using thud::test::OldClickLibrary;
using thud::test::Thud1PresetWriter;

namespace
{
/** Old presets to start mutating from: plain, with envelopes and a click, and hostile. */
std::vector<juce::MemoryBlock> seeds()
{
    std::vector<juce::MemoryBlock> result;

    Thud1PresetWriter plain;
    plain.numValues = 0;
    result.push_back (plain.toBytes());

    // Records for the sub pitch, sub amplitude and click envelopes, scalar values, and a click
    // name the library holds, so mutations hit a preset that embeds click data.
    Thud1PresetWriter full;
    full.record (0, 0.0f, 1.0f, 50.0f).record (4, 0.5f, 0.2f).record (258, 0.0f, 1.0f).record (514, 0.2f, 0.7f);
    full.set (770, -3.0f).set (771, 44100.0f).set (774, 80.0f).set (777, 1.0f).set (783, 100.0f);
    full.clickName = "Bass:Low01.wav";
    result.push_back (full.toBytes());

    // A name climbing out of the clicks folder with .. parts; the WAV the test writes outside the
    // library is what it must never reach.
    Thud1PresetWriter hostile;
    hostile.numValues = 12;
    hostile.clickName = "..:..:Bass:Low01.wav";
    result.push_back (hostile.toBytes());

    // Names a folder the library's click is not in, so finding it depends on the converter looking
    // elsewhere in the library.
    Thud1PresetWriter search;
    search.numValues = 4;
    search.clickName = "Kicks:Low01.wav";
    result.push_back (search.toBytes());

    return result;
}

void mutate (juce::MemoryBlock& data, juce::Random& random)
{
    // Counts that are zero, negative, at the 32-bit limits, or whose four-fold wraps (0x40000000 ×
    // 4 = 2^32), aimed at the declared count and name length.
    static const juce::int32 interesting[] = { 0, 1, -1, 4, 255, 256, 784, 0x3fffffff, 0x40000000,
                                               std::numeric_limits<juce::int32>::max(), std::numeric_limits<juce::int32>::min() };
    // The lone NUL is built as std::string (1, '\0') because a "\0" literal would give an empty
    // string.
    static const std::string pieces[] = { ":", "..", "\\", "/", ";", "*", "?", "User", "Factory", "\xff", std::string (1, '\0') };
    auto* bytes = static_cast<juce::uint8*> (data.getData());
    const auto size = (int) data.getSize();

    switch (random.nextInt (6))
    {
        case 0:   // flip bits
            // The size > 0 test stops the loop on empty data, where nextInt (size) would get a
            // zero bound.
            for (int i = 0, n = 1 + random.nextInt (8); i < n && size > 0; ++i)
                bytes[random.nextInt (size)] ^= (juce::uint8) (1 << random.nextInt (8));
            break;

        case 1:   // an interesting 32-bit value at a random place, often N or L
        {
            const auto value = interesting[random.nextInt ((int) std::size (interesting))];
            // Half the time the value goes to byte 20, just before the values that start at 24.
            // jmax keeps the bound at least 1 when size < 4. The check below drops any offset
            // whose four bytes would pass the end, such as offset 20 on a 22-byte input.
            const auto offset = random.nextBool() ? 20 : random.nextInt (juce::jmax (1, size - 3));

            if (offset + 4 <= size)
                std::memcpy (bytes + offset, &value, 4);
            break;
        }

        case 2:   // cut
            // nextInt (size + 1) gives 0 to size, so the data may end up empty or unchanged.
            data.setSize ((size_t) random.nextInt (size + 1));
            break;

        case 3:   // a non-finite or huge float
        {
            const float values[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(), 3.0e38f, -3.0e38f, 1.0e-45f };
            // Offsets are 24 plus a multiple of 4, so the float replaces exactly one value slot;
            // slots past the data are skipped.
            const auto offset = 24 + 4 * random.nextInt (800);

            if (offset + 4 <= size)
                std::memcpy (bytes + offset, &values[random.nextInt ((int) std::size (values))], 4);
            break;
        }

        case 4:   // insert a piece of a path at the end, where the name is
        {
            const auto& piece = pieces[random.nextInt ((int) std::size (pieces))];
            // Each seed ends with its name, so the piece lands right after it.
            data.append (piece.data(), piece.size());
            break;
        }

        default:   // append random bytes
            // Appends zero to fifteen single bytes, each the first byte in memory of an
            // interesting value.
            for (int i = 0, n = random.nextInt (16); i < n; ++i)
                data.append (&interesting[random.nextInt ((int) std::size (interesting))], 1);
            break;
    }
}
}

// A bounded mutation run: a fixed number of inputs from a fixed seed, so every run sees the same files.
TEST (PresetConverterFuzzTest, MutatedPresetsNeverCrashNorEmbedAnythingFromOutsideTheClickLibrary)
{
    OldClickLibrary library;
    const auto low = library.addClick ("Factory/Bass/Low01.wav");
    // A second WAV with other contents, outside the clicks folder; the equality check below fails
    // if any name leads the converter to embed it.
    OldClickLibrary::writeWav (library.maker.getChildFile ("Thud - Arlo Venn/Low01.wav"), 1000.0);   // outside
    juce::MemoryBlock lowBytes;
    low.loadFileAsData (lowBytes);

    const PresetConverter converter (library.maker);
    const auto startingPoints = seeds();
    juce::Random random (20261214);
    constexpr int numInputs = 3000;

    for (int i = 0; i < numInputs; ++i)
    {
        // A copy, so mutations never change the seeds.
        auto data = startingPoints[(size_t) random.nextInt ((int) startingPoints.size())];

        for (int m = 0, n = 1 + random.nextInt (4); m < n; ++m)
            mutate (data, random);

        juce::String log;
        const auto preset = Thud1PresetFile::fromBytes (data.getData(), data.getSize());
        const auto document = converter.createDocument (preset, log);

        if (document == nullptr)
        {
            // A rejected input must give exactly one of these two texts and nothing else.
            EXPECT_TRUE (log == PresetConverter::notThud1Text || log == PresetConverter::damagedText) << i;
            continue;
        }

        EXPECT_EQ (document->getTagName(), "thud2");
        // The list ends in ";;" whether or not a click was found.
        EXPECT_TRUE (document->getStringAttribute ("clicksFiles").endsWith (";;")) << i;

        if (auto* click = document->getChildByName ("clickFile0"))
        {
            if (click->hasAttribute ("data"))
            {
                juce::MemoryBlock embedded;
                embedded.fromBase64Encoding (click->getStringAttribute ("data"));
                // Whatever name the input holds, only the library's Low01.wav may be embedded;
                // streaming i identifies the failing input.
                EXPECT_EQ (embedded, lowBytes) << i;
            }
        }

        // Every number written is finite.
        for (int a = 0; a < document->getNumAttributes(); ++a)
            if (document->getAttributeName (a) != "clicksFiles")
                EXPECT_FALSE (document->getAttributeValue (a).containsAnyOf ("ni")) << document->getAttributeName (a).toStdString() << " " << i;
    }
}
