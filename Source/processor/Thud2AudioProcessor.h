#pragma once

#include "processor/PluginProcessor.h"
#include "parameters/ProductParameters.h"
#include "processor/EnvelopeParameters.h"
#include "processor/EqParameters.h"
#include "processor/SoundFollower.h"
#include "parameters/MidiControllableAction.h"
#include "processor/ThudMidiLearn.h"
#include "engine/BackgroundWorker.h"
#include "engine/LevelCapture.h"
#include "engine/OutputChain.h"
#include "engine/MessageThreadPoller.h"
#include "engine/ThudEnvelope.h"
#include "engine/ThudSynth.h"
#include "engine/ThudWholeSoundRenderer.h"
#include "files/PictureThread.h"
#include "files/RenderedHitsFolder.h"
#include "presets/PresetEditWatcher.h"
#include "presets/ThudPresetsBrowserContentsLists.h"

class Thud2AudioProcessor;

/** Makes the processor's editor. The processor only declares it: the plug-in's
    interface code defines it (Source/GUI), and a program built without the
    interface (the tools, the fuzz targets, the engine and preset tests) links
    the library that answers "no editor" (nullptr). */
juce::AudioProcessorEditor* createThud2Editor (Thud2AudioProcessor&);

/**
    The Thud 2 instrument: parameters, envelopes, engine and state.

    Threads: processBlock() runs on the audio thread, marks it (AudioThreadMarker)
    and never posts a message there: the latency the limiter needs is recorded
    there and reported to the host by the message thread, within
    MessageThreadPoller::intervalMs (prepareToPlay() reports it at once). As LV2
    the block reports it itself: the wrapper hands it to the host after the block
    without posting anything. It makes no MIDI: the MIDI buffer is empty when
    processBlock() or processBlockBypassed() returns.
*/
class Thud2AudioProcessor : public PluginProcessor,
                            private ThudWholeSoundRenderer::Source,
                            private MessageThreadPoller::Client
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** Called after the extra state of a state document has been applied. */
        virtual void stateRestored() = 0;
    };

    static constexpr int numEnvelopes = 5;

    /** How long the plug-in's entry point waits for the default preset's tables and samples. */
    static constexpr int maxConstructionWaitMs = 2000;

    /** What the engine is prepared for from construction until a host or an audio device
        prepares the processor: the displays, the equaliser's curve and the offline
        renderer work at this rate meanwhile. */
    static constexpr double defaultSampleRate = 48000.0;
    static constexpr int defaultBlockSize = 512;

    /** The level records, in this order. */
    enum CaptureIndex
    {
        compInputLeft,
        compInputRight,
        outputLeft,
        outputRight,
        subCapture,
        click1Capture,
        click2Capture,
        click3Capture,
        numCaptures
    };
    static constexpr int numCurveSlots = numEnvelopes;

    Thud2AudioProcessor();
    ~Thud2AudioProcessor() override;

    //==============================================================================
    bool isBetaVersion() const override { return false; }
    int getBetaNumber() const override { return 0; }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    /** Copies the parameters' values into the engine; audio thread, once every block. */
    void updateDspFromParameters();
    /** Turns the synthesiser's two layer buses into the host's output. */
    void processOutputChain (juce::AudioBuffer<float>& buffer, int numSamples);
    /** The output chain's settings from the parameters, for the live chain and the renderer's.
        Any thread: it reads the parameters only. */
    OutputChain::Settings makeOutputChainSettings() const;
    bool isBusesLayoutSupported (const BusesLayout&) const override;
    double getTailLengthSeconds() const override { return 0.0; }
    juce::AudioProcessorEditor* createEditor() override;

    void writeStateToXml (juce::XmlElement&) override;
    void writeExtraStateToXml (juce::XmlElement&) override;
    void readExtraStateFromXml (const juce::XmlElement&) override;
    /** Reads a state document (a preset or the host's state); what it sets does not count as
        a change of the preset. */
    void readStateFromXml (const juce::XmlElement&) override;
    void stateIsPresetFile() override;

    /** Reads a ".subs" file into the sub parameters; false when it does not parse. */
    bool loadSubsFile (const juce::File& file);

    /** Reads an ".eq" file into the equaliser's parameters, one undo transaction per band;
        false (and nothing changed) when it does not parse. Paths and marks stay to the caller. */
    bool loadEqFile (const juce::File& file);
    /** Writes the equaliser's present values as an ".eq" file; false when the write failed. */
    bool saveEqFile (const juce::File& file) const;
    /** Reads a ".curve" file into a curve slot's envelope; false (and nothing changed) when the
        slot is out of range or the file does not parse. Paths and marks stay to the caller. */
    bool loadCurveFile (int slot, const juce::File& file);
    /** Writes a curve slot's envelope as a ".curve" file; false when the slot is out of range or the write failed. */
    bool saveCurveFile (int slot, const juce::File& file);
    /** Finds or rewrites the files a state document refers to; true when the lists should rescan. */
    static bool resolveClickFile (const juce::File& clicksFolder, juce::StringArray& paths, const juce::XmlElement& element);
    static bool resolveSubFile (const juce::File& subsFolder, juce::String& path, const juce::XmlElement& element);

    //==============================================================================
    OutputChain& getOutputChain() noexcept { return outputChain; }
    /** The equaliser's parameters and display (the engine's equaliser is getOutputChain().getEq()). */
    EqParameters& getEq() noexcept { return *eq; }
    LookAheadLimiter& getLimiter() noexcept { return outputChain.getLimiter(); }
    MasterCompressor& getCompressor() noexcept { return outputChain.getCompressor(); }
    ThudClipper& getClipper() noexcept { return outputChain.getClipper(); }
    DistortionWrapper& getSubDistortion() noexcept { return outputChain.getSubDistortion(); }
    DistortionWrapper& getClickDistortion() noexcept { return outputChain.getClickDistortion(); }
    ThudEnvelope& getSubPitchEnvelope() noexcept { return *subPitchEnvelope; }
    ThudEnvelope& getSubAmpEnvelope() noexcept { return *subAmpEnvelope; }
    ThudEnvelope* getClickAmpEnvelope (int index) noexcept { return clickAmpEnvelopes[index]; }
    /** The node parameters of one of the five envelopes above; null for another envelope. */
    EnvelopeParameters* getEnvelopeParameters (const ThudEnvelope& envelope) noexcept;
    /** The envelope of a curve slot: 0 sub pitch, 1 sub amplitude, 2 to 4 clicks 1 to 3; null out of range. */
    ThudEnvelope* getCurveSlotEnvelope (int slot) noexcept;
    ThudSynth& getSynth() noexcept { return *synth; }
    ThudWholeSoundRenderer& getRenderer() noexcept { return *renderer; }
    /** Where this instance's rendered hits go, beside those of the other instances. */
    RenderedHitsFolder& getRenderedHitsFolder() noexcept { return renderedHits; }
    /** The clear-cache button's work: this instance's rendered hits and those of every
        instance that is gone are deleted; other open instances' hits stay. Message thread. */
    RenderedHitsFolder::Cleared clearRenderedHits();
    /** Renders the envelopes' tables, loads the click files and renders exports. */
    BackgroundWorker& getWorker() noexcept { return worker; }
    /** The click layer i of the synthesiser's sound; null when out of range. */
    ThudClick* getClick (int index) const noexcept;
    juce::StringArray getClickFiles() const { return synth->getClickFiles(); }
    /** A click layer's file path, empty for an empty layer or an index out of range. */
    juce::String getClickFile (int layer) const { return getClickFiles()[layer]; }
    /** Gives a click layer a new file (an empty path empties it); the synthesiser loads it. */
    void setClickFile (int layer, const juce::String& path);
    LevelCapture& getLevelCapture (CaptureIndex index) noexcept { return levelCaptures[index]; }
    const ProductParameters& getProductParameters() const noexcept { return *params; }
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }
    ThudMidiLearn& getMidiLearn() noexcept { return *midiLearn; }
    /** Writes the parameters' values into the sound the voices play (see SoundFollower). */
    const SoundFollower& getSoundFollower() const noexcept { return *soundFollower; }

    juce::File getDataFolder() const { return dataFolder; }
    juce::File getClicksFolder() const { return clicksFolder; }
    juce::File getCurvesFolder() const { return curvesFolder; }
    juce::File getEqsFolder() const { return eqsFolder; }
    juce::File getSubsFolder() const { return subsFolder; }
    juce::File getGuiFolder() const { return guiFolder; }

    /** The files and marks kept beside the parameters: any thread, under the state lock,
        so that a host's state is whole while the editor changes them. */
    juce::File getSubFilePath() const;
    juce::File getCurveFilePath (int slot) const;
    juce::File getEqFilePath() const;
    bool isSubModified() const;
    bool isEqModified() const;
    int getSubWaveformsViewState() const;
    bool isCurveModified (int slot) const;

    /** True while a preset or a host's state is being read: its parameter changes are the
        preset's own, not edits (no modified marks). Any thread. */
    bool isLoadingState() const noexcept { return presetEditWatcher != nullptr && presetEditWatcher->isLoading(); }

    /** The click files or the sub file changed: the preset's mark follows whether the sound
        is its file's again. Message thread. */
    void presetSoundChanged();

    /** The editor's marks. */
    void setSubModified (bool isModified);
    void setEqModified (bool isModified);
    void setCurveModified (int slot, bool isModified);
    void setSubWaveformsViewState (int state);
    /** The curve file last loaded into a slot's envelope and the equaliser file last loaded. */
    void setCurveFilePath (int slot, const juce::File& file);
    void setEqFilePath (const juce::File& file);

    /** The host's last tempo and time signature (any thread). */
    double getHostBpm() const noexcept { return hostBpm.load(); }
    int getHostTimeSigNumerator() const noexcept { return hostTimeSigNumerator.load(); }
    int getHostTimeSigDenominator() const noexcept { return hostTimeSigDenominator.load(); }

    /** True once a host (or the Standalone app's audio device) has prepared the processor:
        only then do its blocks sound. */
    bool isPrepared() const noexcept { return prepared.load(); }
    /** The rate the engine works at: defaultSampleRate until the first prepareToPlay(),
        then the rate it was last prepared with. What derives from the rate (the displays,
        a rendered hit) follows a change of it. Any thread. */
    double getWorkingSampleRate() const noexcept { return workingSampleRate.load(); }
    int getScratchBufferSize() const noexcept { return outputChain.getWorkBufferSize(); }

    void setProcessingStereo (bool shouldBeStereo) noexcept { processingStereo = shouldBeStereo; }
    bool isProcessingStereo() const noexcept { return processingStereo.load(); }

    bool hasFeedBeenDownloaded() const noexcept { return feedDownloaded; }
    void setFeedDownloaded (bool downloaded) noexcept { feedDownloaded = downloaded; }

    /** Any thread; a listener removed is not called after removeListener returns. stateRestored
        comes on the thread that restores the state, holding the listeners' lock: a listener
        must not wait there for the message thread. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);
    using juce::AudioProcessor::addListener;
    using juce::AudioProcessor::removeListener;

    /** Load the preset before or after the current one in the presets list (message thread):
        at once, or as soon as the presets folders are scanned when they are not yet. */
    void stepToPreviousPreset();
    void stepToNextPreset();

    /** Loads the factory default preset on the calling thread; run once right after
        construction, before the host can reach the instance, so that nothing the host
        sets later is overwritten by it. */
    void loadDefaultPreset();

    //==============================================================================
    ThudPresetsBrowserContentsLists& getPresetsContentsLists() noexcept { return *presetsContentsLists; }
    ThudPresetsBrowserContentsLists& getClicksContentsLists (int layer) noexcept { return *clicksContentsLists[layer]; }
    ThudPresetsBrowserContentsLists& getSubsContentsLists() noexcept { return *subsContentsLists; }
    ThudPresetsBrowserContentsLists& getCurvesContentsLists() noexcept { return *curvesContentsLists; }
    ThudPresetsBrowserContentsLists& getEqsContentsLists() noexcept { return *eqsContentsLists; }

private:
    void stepPresets (int step);
    friend class ProcessorStateXml;

    static constexpr int midiPieceCapacity = 8192;

    void createContentsLists();
    /** Gives the engine, the renderer and the level records the rate and the block size. */
    void prepareEngine (double sampleRate, int samplesPerBlock);
    /** The audio callback's work on the block and its incoming MIDI. */
    void renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    void renderPiece (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    void updatePlayPosition (const juce::AudioPlayHead::PositionInfo& position);
    void updateLatency();
    void reportLatency();
    void deliverPendingNotifications() override;

    // what the renderer reads
    ThudVoice::Context getRenderVoiceContext() override;
    OutputChain::Settings getOutputChainSettings() const override { return makeOutputChainSettings(); }
    int getRenderNote() const override;
    float getRenderVelocity() const override;
    juce::String getRenderFileNamePrefix() const override;
    juce::File getRenderFolder() const override;
    bool writeRenderFile (const juce::File& file, const juce::MemoryBlock& wav) const override;

    //==============================================================================
    ThudPresetsBrowserContentsLists::Ptr presetsContentsLists, clicksContentsLists[ProductParameters::numClickLayers],
        subsContentsLists, curvesContentsLists, eqsContentsLists;
    LevelCapture levelCaptures[numCaptures];
    bool feedDownloaded = false;
    // The news pictures' thread lives while the instance does: closing a window never waits
    // for a picture, and the last instance to go waits for the one in progress.
    const juce::SharedResourcePointer<PictureThread> pictureThread;
    MidiControllableAction previousPreset { "previousPreset" }, nextPreset { "nextPreset" };
    juce::UndoManager undoManager;
    // Locked: a host may restore its state on its own thread while an editor adds or
    // removes itself on the message thread. The lock is held while a listener is called,
    // so a listener removed is never called after removeListener returns; listeners called
    // off the message thread only hand over to it (Thud2Editor::stateRestored).
    juce::ListenerList<Listener, juce::Array<Listener*, juce::CriticalSection>> listeners;
    juce::AudioPlayHead::CurrentPositionInfo playPosition;
    std::atomic<double> hostBpm { 120.0 };
    std::atomic<int> hostTimeSigNumerator { 4 }, hostTimeSigDenominator { 4 };

    mutable RenderedHitsFolder renderedHits;   // before the renderer, which writes into it
    BackgroundWorker worker;                   // before the engine, so that it outlives all that posts to it
    MasterEq::Settings eqSettings;             // what the equaliser follows, kept by eq from its parameters
    OutputChain outputChain;
    std::unique_ptr<ProductParameters> params;
    std::unique_ptr<EqParameters> eq;
    std::unique_ptr<ThudEnvelope> subPitchEnvelope, subAmpEnvelope;
    juce::OwnedArray<ThudEnvelope> clickAmpEnvelopes;
    // After the envelopes, so that they stop moving nodes before the envelopes go.
    std::unique_ptr<EnvelopeParameters> envelopeParameters[ProductParameters::numEnvelopes];
    std::unique_ptr<ThudSynth> synth;
    ThudVoice::Context voiceContext;
    std::unique_ptr<ThudWholeSoundRenderer> renderer;

    juce::File dataFolder, clicksFolder, curvesFolder, eqsFolder, subsFolder, guiFolder;
    juce::File subFile;
    juce::File curveFiles[numCurveSlots];
    juce::File eqFile;
    bool subModified = false;
    bool curveModified[numCurveSlots] {};
    bool eqModified = false;
    int subWaveformsViewState = 1;
    std::unique_ptr<ThudMidiLearn> midiLearn;
    std::atomic<bool> processingStereo { true };
    std::atomic<bool> prepared { false };
    std::atomic<double> workingSampleRate { defaultSampleRate };
    std::atomic<int> latencyTarget { 0 };
    juce::CriticalSection latencyLock;
    int preparedBlockSize = 0;
    juce::MidiBuffer pieceMidi;
    // Last, so that they stop listening before anything they listen to goes.
    std::unique_ptr<SoundFollower> soundFollower;
    std::unique_ptr<PresetEditWatcher> presetEditWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Thud2AudioProcessor)
};
