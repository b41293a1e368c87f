#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace thud::test
{
/** Writes old "PHXF" presets from the layout of the format, with knobs for the
    faults a damaged or hostile file may have. */
struct Thud1PresetWriter
{
    int numValues = 784;                        // values actually written
    std::map<int, float> values;                // others are 0
    std::string clickName;                      // raw bytes
    std::optional<juce::int32> declaredCount;   // N as written, when it should lie
    std::optional<juce::int32> declaredNameLength;
    std::optional<size_t> truncateAt;   // cut the file after this many bytes

    Thud1PresetWriter& set (int index, float value)
    {
        values[index] = value;
        return *this;
    }

    /** One envelope record: active flag, x, y and the curve stored with it. */
    Thud1PresetWriter& record (int start, float x, float y, float curve = 0.0f)
    {
        return set (start, 1.0f).set (start + 1, x).set (start + 2, y).set (start + 3, curve);
    }

    juce::MemoryBlock toBytes() const
    {
        juce::MemoryOutputStream out;
        out.write ("PHXF", 4);
        out.writeInt (0);
        out.write ("Thd1", 4);
        out.writeInt64 (0);
        out.writeInt (declaredCount.value_or (numValues));

        for (int i = 0; i < numValues; ++i)
        {
            const auto it = values.find (i);
            out.writeFloat (it != values.end() ? it->second : 0.0f);
        }

        out.write ("clik", 4);
        out.writeInt64 (0);
        out.write ("name", 4);
        out.writeInt (declaredNameLength.value_or ((juce::int32) clickName.size()));
        out.write (clickName.data(), clickName.size());

        juce::MemoryBlock bytes (out.getData(), out.getDataSize());

        if (truncateAt.has_value() && *truncateAt < bytes.getSize())
            bytes.setSize (*truncateAt);

        return bytes;
    }

    juce::File writeTo (const juce::File& file) const
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithData (toBytes().getData(), toBytes().getSize());
        return file;
    }
};

/** A temporary maker folder holding an old click library below
    "Thud - Arlo Venn"/"Clicks"; deleted with the object. */
struct OldClickLibrary
{
    OldClickLibrary()
    {
        maker.createDirectory();
    }

    ~OldClickLibrary()
    {
        maker.deleteRecursively();
    }

    juce::File getClicksFolder() const { return maker.getChildFile ("Thud - Arlo Venn/Clicks"); }

    /** A short valid WAV file at the path below the Clicks folder; pitch tells files apart. */
    juce::File addClick (const juce::String& pathBelowClicks, double frequency = 440.0) const
    {
        const auto file = getClicksFolder().getChildFile (pathBelowClicks);
        writeWav (file, frequency);
        return file;
    }

    static void writeWav (const juce::File& file, double frequency)
    {
        file.getParentDirectory().createDirectory();
        file.deleteFile();

        juce::AudioBuffer<float> buffer (1, 441);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / 44100.0));

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    const juce::File maker { juce::File::createTempFile ("maker") };
};
}
