#pragma once

#include "engine/OutputChain.h"
#include "engine/ThudSynth.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

/**
    Renders one whole hit of the plug-in's current sound away from the audio
    thread and writes it to a 16-bit WAV file, for the editor's export button and
    drag-out.

    A synthesiser of one voice that plays the live synthesiser's ThudSound (not its
    own) through its own output chain, the same chain class the audio callback runs,
    set from the same settings at the start of each rendering with nothing gliding.
    Every rendering starts from rest, so two exports of the same settings are the same.

    The renderer reads the plug-in through a Source. The rendering runs on the
    instance's background worker, after the work queued before it. The voice follows the glide state of the live synthesiser, so with slide
    on the hit glides from the last note played live.
*/
class ThudWholeSoundRenderer : public ThudSynth,
                               public juce::DragAndDropContainer
{
public:
    static constexpr int blockLength = 1024;
    static constexpr double maxLengthSeconds = 3.0;

    /** The longest a rendering may take from its request before whoever waits for it
        gives up: renderToFile() returns without a file, and getProgress() says overdue. */
    static constexpr int maxWaitMs = 4000;

    /** The bound in force: maxWaitMs, unless a test changed it for a while
        (tests/support/RendererWaitTestSeam.h). */
    static int getWaitMs() noexcept { return waitMs.load(); }

    /** What the renderer reads of the plug-in. getVoiceContext() is called by prepare();
        the others on the worker's thread while a rendering starts and ends, so they
        read only what is safe to read there. */
    class Source
    {
    public:
        virtual ~Source() = default;

        /** The voice's context: the live synthesiser (its sound and glide state), the
            envelopes and the velocity sensitivity. Its level captures are ignored. */
        virtual ThudVoice::Context getRenderVoiceContext() = 0;
        /** The output chain's settings, as the audio callback makes them. */
        virtual OutputChain::Settings getOutputChainSettings() const = 0;
        /** The note and the velocity (0..1) to render. */
        virtual int getRenderNote() const = 0;
        virtual float getRenderVelocity() const = 0;
        /** The start of the file's name (the time of the rendering and ".wav" follow) and its
            folder (an empty file when there is none to write into now). */
        virtual juce::String getRenderFileNamePrefix() const = 0;
        virtual juce::File getRenderFolder() const = 0;
        /** Puts the finished file on the disk whole or not at all (replacing one of the same
            name); false when it could not be written whole, a full disk included. */
        virtual bool writeRenderFile (const juce::File& file, const juce::MemoryBlock& wav) const = 0;
    };

    /** Creates the chain, its equaliser following the live equaliser's settings; the voice
        is bound to the source by the first prepare(). The worker renders; it must outlive
        the renderer. */
    ThudWholeSoundRenderer (BackgroundWorker& worker, Source& source, const MasterEq& liveEqualiser);
    ~ThudWholeSoundRenderer() override;

    /** Stops a running rendering, then sizes everything for the rate. */
    void prepare (double newSampleRate);

    /** Renders the hit and waits for it: the full path of its complete file, or an empty
        string when it could not be written whole (a full disk) or within getWaitMs().
        Blocks the calling thread, so never the window's: the editor starts a rendering
        and asks for its progress instead. */
    juce::String renderToFile();

    /** Asks for a rendering and returns at once. It runs after a rendering still running;
        a request that has not started yet is replaced by this one. Any thread but the
        audio thread. */
    void startRendering();

    /** Where the rendering asked for last stands. */
    enum class Progress
    {
        rendering,   ///< waiting or running, within getWaitMs() of its request
        overdue,     ///< still not finished getWaitMs() after its request: give up on it
        stopped,     ///< stopped before it finished (a prepare() or stopRendering()): no file
        finished     ///< done; its file is complete, or there is none (it could not be written)
    };

    /** Asks without waiting; path receives the file of a finished rendering (empty when it
        could not be written). Before any request: finished, without a file. */
    Progress getProgress (juce::String& path) const;

    /** Waits up to timeoutMs for the rendering asked for last: the path of its complete
        file, or an empty string when it gave none or did not finish in time. */
    juce::String waitForFile (int timeoutMs);

    /** Drops a rendering that has not started; asks a running one to stop after its
        current block and waits for it. */
    void stopRendering();

    /** True from startRendering() until the rendering asked for last has finished or been stopped. */
    bool isRendering() const;

    /** The hit of the last finished rendering as written to its file, in floats; empty
        before the first and when the last one wrote no file. Call once waitForFile() has returned. */
    juce::AudioBuffer<float> getLastHit() const;

    OutputChain& getOutputChain() noexcept { return chain; }

    /** The hit's samples as a complete 16-bit WAV file, or an empty block when the
        encoding fails or does not come to the size the header promises. */
    static juce::MemoryBlock encodeWav (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                                        double sampleRate);

    /** The size of the sample data of a complete WAV file: one whose RIFF header covers
        exactly its bytes and whose data chunk lies whole inside them; -1 for anything else,
        a file cut short by a full disk included. */
    static juce::int64 getWavDataBytes (const juce::MemoryBlock& file);

    /** The files this renderer has written and not deleted since, oldest first.
        Any thread. */
    juce::StringArray getWrittenFiles() const;

    struct Deletion
    {
        int deleted = 0;   ///< files deleted
        int failed = 0;    ///< files that would not go: they stay recorded
    };

    /** Deletes the files this renderer wrote (and only those); one that cannot be
        deleted stays recorded. A file written while this runs is not one of them:
        it counts neither way. Message thread. */
    Deletion deleteWrittenFiles();

private:
    friend struct RendererWaitTestSeam;
    static inline std::atomic<int> waitMs { maxWaitMs };

    void run (juce::uint64 number);
    /** Counts the renderings up to number as finished, with what the last one left. */
    void finish (juce::uint64 number, const juce::String& file, int hitStart, int hitLength, bool stopped);
    void bindVoice();
    /** Renders the hit into the render buffer; returns the rendered length, or -1 when stopped. */
    int renderHit();
    juce::File writeFile (int startSample, int numSamples) const;

    Source& source;
    ThudVoice* voice = nullptr;
    ThudSynth* liveSynth = nullptr;

    double renderRate = 0.0;
    int maxRenderSamples = 0;
    juce::AudioBuffer<float> renderBuffer { 2, 1 };
    int lastHitStart = 0, lastHitLength = 0;

    juce::CriticalSection startLock;

    // The renderings asked for and finished, counted, and what the last finished one left.
    mutable std::mutex resultLock;
    std::condition_variable resultChanged;
    juce::uint64 requested = 0, finished = 0;   // guarded by resultLock, like everything to writtenFiles
    double requestedAtMs = 0.0;
    bool lastStopped = false;
    juce::String lastFile;
    juce::StringArray writtenFiles;

    OutputChain chain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudWholeSoundRenderer)
};
