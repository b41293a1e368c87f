#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <string>
#include <sys/resource.h>

namespace thud::test
{
/** Bytes a hostile user would hand the plug-in, built the same way for every test. */
struct HostileFiles
{
    /** A host chunk as AudioProcessor::copyXmlToBinary packs it. */
    static juce::MemoryBlock hostChunk (const std::string& xml)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) xml.size());
        out.write (xml.data(), xml.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    /** <root> + depth nested <a> + </root>. */
    static std::string deeplyNested (const std::string& root, int depth)
    {
        std::string text = "<" + root + ">";

        for (int i = 0; i < depth; ++i)
            text += "<a>";

        for (int i = 0; i < depth; ++i)
            text += "</a>";

        return text + "</" + root + ">";
    }

    /** A WAV file whose header claims what it likes: format 1 (PCM) or 3 (float). */
    static juce::MemoryBlock wav (juce::uint32 rate, int channels, int bits, int format,
                                  juce::uint32 declaredDataBytes, const void* data, size_t numBytes)
    {
        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        out.writeInt ((int) (36 + numBytes));
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort ((short) format);
        out.writeShort ((short) channels);
        out.writeInt ((int) rate);
        out.writeInt ((int) (rate * (juce::uint32) (channels * bits / 8)));
        out.writeShort ((short) (channels * bits / 8));
        out.writeShort ((short) bits);
        out.write ("data", 4);
        out.writeInt ((int) declaredDataBytes);
        out.write (data, numBytes);
        return out.getMemoryBlock();
    }

    static std::string toString (const juce::MemoryBlock& block)
    {
        return std::string (static_cast<const char*> (block.getData()), block.getSize());
    }
};

/** Lets no file of this process grow beyond the given size, as a full disk does: the write
    that crosses it is cut short and the next one fails. */
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &previous);
        auto limit = previous;
        limit.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};
}
