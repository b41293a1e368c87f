#pragma once

#include "engine/DistortionWrapper.h"
#include "engine/LookAheadLimiter.h"
#include "engine/MasterCompressor.h"
#include "engine/MasterEq.h"
#include "engine/ThudClipper.h"
#include "engine/ThudSynth.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Thud2AudioProcessor;

/**
    Renders one whole hit of the processor's current sound away from the audio
    thread and writes it to a 16-bit WAV file in the temporary folder, for the
    editor's export button and drag-out.

    A synthesiser of one voice that plays the processor's ThudSound (not its own)
    through a copy of the output chain: distortion, clipper, compressor, a copy of
    the equaliser sharing the processor's equaliser parameters, limiter and output
    gain, all set from the processor's parameters at the start of each rendering.
    Every rendering starts from rest, so two exports of the same settings are the same.

    The rendering runs on the thread "rend". The voice follows the glide state of
    the processor's synthesiser, so with slide on the hit glides from the last note
    played live.
*/
class ThudWholeSoundRenderer : public ThudSynth,
                               public juce::DragAndDropContainer,
                               private juce::Thread
{
public:
    static constexpr int blockLength = 1024;
    static constexpr double maxLengthSeconds = 3.0;

    /** How long renderToFile() waits for a rendering before it gives up. */
    static constexpr int maxWaitMs = 4000;

    /** Creates the chain; the voice is bound to the processor's engine by the first prepare(). */
    explicit ThudWholeSoundRenderer (Thud2AudioProcessor& processor);
    ~ThudWholeSoundRenderer() override;

    /** Stops a running rendering, then sizes everything for the rate. */
    void prepare (double newSampleRate);

    /** Renders the hit and returns the full path of its complete file, or an empty
        string when it could not be written in time. Message thread; blocks it for
        as long as the rendering takes (up to maxWaitMs). */
    juce::String renderToFile();

    /** The two halves of renderToFile(): start a rendering (after any running one has
        finished; false when that one is still running after maxWaitMs), then wait for
        its file. waitForFile returns the path only once the
        file is complete, and an empty string on time-out or failure. */
    bool startRendering();
    juce::String waitForFile (int timeoutMs);

    /** Asks a running rendering to stop after its current block and waits for it. */
    void stopRendering();

    bool isRendering() const        { return isThreadRunning(); }

    /** The files this renderer has written and not deleted since, oldest first.
        Any thread. */
    juce::StringArray getWrittenFiles() const;

    /** Deletes the files this renderer wrote (and only those); one that cannot be
        deleted stays recorded. Returns how many were deleted. Message thread. */
    int deleteWrittenFiles();

    /** The renderer's output chain for one block of the render buffer. */
    void processChain (juce::AudioBuffer<float>& block, int numSamples);

private:
    void run() override;
    void bindVoice();
    void copyChainSettings();
    /** Renders the hit into the render buffer; returns the rendered length, or -1 when stopped. */
    int renderHit();
    juce::File writeFile (int startSample, int numSamples) const;

    Thud2AudioProcessor& processor;
    ThudVoice* voice = nullptr;

    double renderRate = 0.0;
    int maxRenderSamples = 0;
    juce::AudioBuffer<float> renderBuffer { 2, 1 };

    juce::CriticalSection startLock;
    juce::CriticalSection fileLock;
    juce::String lastFile;
    juce::StringArray writtenFiles;     // guarded by fileLock
    juce::WaitableEvent done;

    ThudClipper clipper;
    LookAheadLimiter limiter;
    DistortionWrapper subDistortion, clickDistortion;
    MasterEq eq;
    MasterCompressor compressor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudWholeSoundRenderer)
};
