#include "processor/Thud2AudioProcessor.h"

#include "files/BoundedXmlReader.h"
#include "files/BundleResources.h"
#include "files/DataFolders.h"
#include "files/LibraryInstaller.h"
#include "files/SafeFileWriter.h"
#include "processor/ProcessorStateXml.h"
#include "presets/CurveFile.h"
#include "engine/XmlNumbers.h"
#include "engine/AudioThreadMarker.h"
#include "presets/PluginPresetManager.h"
#include "ProductIdentity.h"

Thud2AudioProcessor::Thud2AudioProcessor()
    : renderedHits (DataFolders::getTemporaryFolder(), ProductIdentity::name),
      outputChain (eqSettings)
{
    auto& manager = getPresetManager();
    manager.setDefaultPresetFile (manager.getFactoryFolder().getChildFile ("Analog/default.preset"));

    renderer = std::make_unique<ThudWholeSoundRenderer> (worker, static_cast<ThudWholeSoundRenderer::Source&> (*this), outputChain.getEq());

    params = std::make_unique<ProductParameters> (*this);
    eq = std::make_unique<EqParameters> (*params, eqSettings, outputChain.getEq(), &undoManager);

    // The equaliser's ramps start at its parameters' values, now in its settings.
    outputChain.getEq().reset();

    // Host order: sub pitch, sub amplitude, clicks 1 to 3.
    for (int e = 0; e < ProductParameters::numEnvelopes; ++e)
    {
        envelopeParameters[e] = std::make_unique<EnvelopeParameters> (*params, e);
        auto envelope = std::make_unique<ThudEnvelope> (worker, ProductParameters::getEnvelopeName (e), envelopeParameters[e].get());
        envelopeParameters[e]->attach (*envelope);

        if (e == 0)
            subPitchEnvelope = std::move (envelope);
        else if (e == 1)
            subAmpEnvelope = std::move (envelope);
        else
            clickAmpEnvelopes.add (envelope.release());
    }

    voiceContext.velocitySensitivity = &params->velocitySensitivity->getValueStorage();
    voiceContext.subPitchEnvelope = subPitchEnvelope.get();
    voiceContext.subAmpEnvelope = subAmpEnvelope.get();
    voiceContext.subCapture = &levelCaptures[subCapture];

    for (int i = 0; i < ProductParameters::numClickLayers; ++i)
    {
        voiceContext.clickAmpEnvelopes[i] = clickAmpEnvelopes[i];
        voiceContext.clickCaptures[i] = &levelCaptures[click1Capture + i];
    }

    synth = std::make_unique<ThudSynth> (worker, voiceContext);
    voiceContext.synth = synth.get();

    midiLearn = std::make_unique<ThudMidiLearn> (*this);
    previousPreset.setCallback ([this] { stepToPreviousPreset(); });
    nextPreset.setCallback ([this] { stepToNextPreset(); });
    midiLearn->addControllable (&previousPreset);
    midiLearn->addControllable (&nextPreset);

    if (const auto midiMap = BoundedXmlReader::parse (getGlobalProperties().getValue ("midiMap")))
        midiLearn->loadFromXml (*midiMap);

    dataFolder = DataFolders::getCommonDataFolder (getCompanyName(), getName());
    clicksFolder = dataFolder.getChildFile ("Clicks");
    curvesFolder = dataFolder.getChildFile ("Curves");
    eqsFolder = dataFolder.getChildFile ("EQs");
    subsFolder = dataFolder.getChildFile ("Subs");
    guiFolder = dataFolder.getChildFile ("GUI");

    playPosition.resetToDefault();

    createContentsLists();
    MessageThreadPoller::add (this);

    ThudEnvelope* const envelopesInHostOrder[] = { subPitchEnvelope.get(), subAmpEnvelope.get(), clickAmpEnvelopes[0],
                                                   clickAmpEnvelopes[1], clickAmpEnvelopes[2] };
    soundFollower = std::make_unique<SoundFollower> (*params, *synth, envelopesInHostOrder);

    // Everything that needs no audio device works from here on: the displays, the
    // equaliser's curve and the offline renderer; prepareToPlay() gives the real rate.
    prepareEngine (defaultSampleRate, defaultBlockSize);

    // Every parameter exists by now, the envelopes' node parameters included.
    presetEditWatcher = std::make_unique<PresetEditWatcher> (getPresetManager(), getPluginParameters(),
                                                             [this] { return getClickFiles(); });
}

Thud2AudioProcessor::~Thud2AudioProcessor()
{
    // A MIDI-learned step loads a preset on the message thread, into everything
    // below: the actions are stopped, and a step that is running finished, before
    // any of it goes. (The actions themselves are destroyed last.)
    previousPreset.stop();
    nextPreset.stop();
    presetsContentsLists->cancelPendingStep();

    MessageThreadPoller::remove (this);
    midiLearn.reset();

    // A preset load on the manager's thread writes into everything below.
    getPresetManager().cancelPendingLoad();

    // So does the worker: a rendering, a click file's load (a huge or hostile one
    // included, stopped between its chunks) and the envelopes' tables. Work left in
    // its queue is dropped.
    renderer->stopRendering();
    worker.stop();
}

void Thud2AudioProcessor::createContentsLists()
{
    const auto makeLists = [] (const juce::String& wildcard, const juce::File& factoryFolder) {
        ThudPresetsBrowserContentsLists::Ptr lists (new ThudPresetsBrowserContentsLists (wildcard));
        lists->setFactoryFolder (factoryFolder);
        return lists;
    };

    auto& manager = getPresetManager();
    presetsContentsLists = makeLists ("*" + manager.getFileExtension(), manager.getFactoryFolder());
    presetsContentsLists->showFile (manager.getCurrentPresetFile());

    const auto recentClickFolders = getGlobalProperties().getValue ("lastLoadedClicksFolders");

    const auto clickFiles = getClickFiles();

    for (int i = 0; i < ProductParameters::numClickLayers; ++i)
    {
        auto& lists = clicksContentsLists[i];
        lists = makeLists ("*.wav;*.aif;*.wave;*.aiff", clicksFolder.getChildFile ("Factory"));
        lists->showFile (juce::File::isAbsolutePath (clickFiles[i]) ? juce::File (clickFiles[i]) : juce::File());
        lists->getRecentFiles().restoreFromString (recentClickFolders);
    }

    subsContentsLists = makeLists ("*.subs", subsFolder.getChildFile ("Factory"));
    subsContentsLists->showFile (subFile);
    curvesContentsLists = makeLists ("*.curve", curvesFolder.getChildFile ("Factory"));
    eqsContentsLists = makeLists ("*.eq", eqsFolder.getChildFile ("Factory"));
}

juce::File Thud2AudioProcessor::getSubFilePath() const
{
    const juce::ScopedLock sl (getStateLock());
    return subFile;
}

juce::File Thud2AudioProcessor::getCurveFilePath (int slot) const
{
    const juce::ScopedLock sl (getStateLock());
    return juce::isPositiveAndBelow (slot, numCurveSlots) ? curveFiles[slot] : juce::File();
}

juce::File Thud2AudioProcessor::getEqFilePath() const
{
    const juce::ScopedLock sl (getStateLock());
    return eqFile;
}

bool Thud2AudioProcessor::isSubModified() const
{
    const juce::ScopedLock sl (getStateLock());
    return subModified;
}

bool Thud2AudioProcessor::isEqModified() const
{
    const juce::ScopedLock sl (getStateLock());
    return eqModified;
}

int Thud2AudioProcessor::getSubWaveformsViewState() const
{
    const juce::ScopedLock sl (getStateLock());
    return subWaveformsViewState;
}

bool Thud2AudioProcessor::isCurveModified (int slot) const
{
    const juce::ScopedLock sl (getStateLock());
    return juce::isPositiveAndBelow (slot, numCurveSlots) && curveModified[slot];
}

void Thud2AudioProcessor::setSubModified (bool isModified)
{
    const juce::ScopedLock sl (getStateLock());
    subModified = isModified;
}

void Thud2AudioProcessor::setEqModified (bool isModified)
{
    const juce::ScopedLock sl (getStateLock());
    eqModified = isModified;
}

void Thud2AudioProcessor::setCurveModified (int slot, bool isModified)
{
    const juce::ScopedLock sl (getStateLock());

    if (juce::isPositiveAndBelow (slot, numCurveSlots))
        curveModified[slot] = isModified;
}

void Thud2AudioProcessor::setSubWaveformsViewState (int state)
{
    const juce::ScopedLock sl (getStateLock());
    subWaveformsViewState = state;
}

void Thud2AudioProcessor::setCurveFilePath (int slot, const juce::File& file)
{
    const juce::ScopedLock sl (getStateLock());

    if (juce::isPositiveAndBelow (slot, numCurveSlots))
        curveFiles[slot] = file;
}

void Thud2AudioProcessor::setEqFilePath (const juce::File& file)
{
    const juce::ScopedLock sl (getStateLock());
    eqFile = file;
}

void Thud2AudioProcessor::setClickFile (int layer, const juce::String& path)
{
    if (juce::isPositiveAndBelow (layer, ProductParameters::numClickLayers))
        synth->setClickFile (layer, path);
}

ThudClick* Thud2AudioProcessor::getClick (int index) const noexcept
{
    return synth->getSound().getClick (index);
}

ThudEnvelope* Thud2AudioProcessor::getCurveSlotEnvelope (int slot) noexcept
{
    switch (slot)
    {
        case 0: return subPitchEnvelope.get();
        case 1: return subAmpEnvelope.get();
        case 2:
        case 3:
        case 4: return clickAmpEnvelopes[slot - 2];
        default: return nullptr;
    }
}

EnvelopeParameters* Thud2AudioProcessor::getEnvelopeParameters (const ThudEnvelope& envelope) noexcept
{
    const ThudEnvelope* inHostOrder[] = { subPitchEnvelope.get(), subAmpEnvelope.get(),
                                          clickAmpEnvelopes[0], clickAmpEnvelopes[1], clickAmpEnvelopes[2] };

    for (int e = 0; e < ProductParameters::numEnvelopes; ++e)
        if (inHostOrder[e] == &envelope)
            return envelopeParameters[e].get();

    return nullptr;
}

//==============================================================================
void Thud2AudioProcessor::prepareEngine (double sampleRate, int samplesPerBlock)
{
    outputChain.prepare (sampleRate, samplesPerBlock);
    synth->prepare (sampleRate, samplesPerBlock);
    renderer->prepare (sampleRate);

    for (auto& capture : levelCaptures)
        capture.prepare (sampleRate, samplesPerBlock);

    workingSampleRate = sampleRate;
}

void Thud2AudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto samplesPerBlock = juce::jmax (1, maximumExpectedSamplesPerBlock);

    // A host that gives no usable rate keeps the one the engine works at.
    prepareEngine (sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : workingSampleRate.load(), samplesPerBlock);

    // A host may deliver larger blocks than announced: they are cut into pieces of
    // this size, whose MIDI is gathered here without allocating.
    preparedBlockSize = juce::jmax (preparedBlockSize, samplesPerBlock);
    pieceMidi.ensureSize (midiPieceCapacity);

    // No block runs while the host prepares: the sound is written here, at once.
    outputChain.setSettings (makeOutputChainSettings());
    soundFollower->audioStopped();
    soundFollower->request();
    updateLatency();
    reportLatency();
    prepared = true;
}

void Thud2AudioProcessor::releaseResources()
{
    soundFollower->audioStopped();
}

void Thud2AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const AudioThreadMarker::Scope audioThread;
    juce::ScopedNoDenormals noDenormals;

    renderBlock (buffer, midi);

    // The instrument makes no MIDI. What arrived was the synthesiser's and MIDI learn's to
    // read; a wrapper that sends the buffer on (LV2's output port) must not echo it to the
    // host, which would pass the notes down its chain. Clearing keeps the buffer's memory.
    midi.clear();
}

void Thud2AudioProcessor::renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto numSamples = buffer.getNumSamples();

    // From here the audio thread writes the sound; what is set meanwhile waits for it.
    soundFollower->blockStarting (numSamples, workingSampleRate.load());

    // First, so that values set by controllers reach the engine in this block,
    // and controllers arriving with an empty block still count.
    midiLearn->processMidi (midi);

    if (numSamples <= 0)
        return;

    if (auto* host = getPlayHead())
        if (const auto position = host->getPosition())
            updatePlayPosition (*position);

    updateDspFromParameters();
    updateLatency();

    const auto pieceSize = preparedBlockSize;

    if (! prepared.load() || numSamples <= pieceSize)
    {
        renderPiece (buffer, midi);
        return;
    }

    for (int start = 0; start < numSamples; start += pieceSize)
    {
        const auto length = juce::jmin (pieceSize, numSamples - start);
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        pieceMidi.clear();
        pieceMidi.addEvents (midi, start, length, -start);
        renderPiece (piece, pieceMidi);
    }
}

void Thud2AudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // A bypassed instrument is silent and sends nothing on; the reported latency stays as it was.
    buffer.clear();
    midi.clear();
}

void Thud2AudioProcessor::renderPiece (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto numSamples = buffer.getNumSamples();

    if (! prepared.load())
    {
        buffer.clear();
        return;
    }

    // The voices add into the buses; the chain writes the whole output.
    synth->getSubBus().clear();
    synth->getClickBus().clear();
    synth->renderNextBlock (buffer, midi, 0, numSamples);
    processOutputChain (buffer, numSamples);
}

void Thud2AudioProcessor::updatePlayPosition (const juce::AudioPlayHead::PositionInfo& position)
{
    playPosition.resetToDefault();
    playPosition.isPlaying = position.getIsPlaying();
    playPosition.isRecording = position.getIsRecording();
    playPosition.isLooping = position.getIsLooping();

    if (const auto bpm = position.getBpm()) playPosition.bpm = *bpm;
    if (const auto time = position.getTimeInSeconds()) playPosition.timeInSeconds = *time;
    if (const auto samples = position.getTimeInSamples()) playPosition.timeInSamples = *samples;
    if (const auto ppq = position.getPpqPosition()) playPosition.ppqPosition = *ppq;
    if (const auto bar = position.getPpqPositionOfLastBarStart()) playPosition.ppqPositionOfLastBarStart = *bar;

    if (const auto signature = position.getTimeSignature())
    {
        playPosition.timeSigNumerator = signature->numerator;
        playPosition.timeSigDenominator = signature->denominator;
    }

    hostBpm = playPosition.bpm;
    hostTimeSigNumerator = playPosition.timeSigNumerator;
    hostTimeSigDenominator = playPosition.timeSigDenominator;
}

void Thud2AudioProcessor::updateLatency()
{
    latencyTarget = params->limiterActive->isOn() ? outputChain.getLimiter().getLatencySamples() : 0;

    // An LV2 host reads the latency port right after this block, and JUCE's LV2 wrapper
    // writes it from getLatencySamples() there and posts nothing when it changes: the
    // new latency is set here, in the block where it changes. Other wrappers tell their
    // host at once (VST3 asks for a restart), which may post a message, so the audio
    // thread only records it and the message thread reports it (reportLatency).
    if (wrapperType == wrapperType_LV2 && latencyTarget.load() != getLatencySamples())
        setLatencySamples (latencyTarget.load());
}

void Thud2AudioProcessor::reportLatency()
{
    // prepareToPlay() and the message thread both report; never the audio thread.
    const juce::ScopedLock sl (latencyLock);
    const auto latency = latencyTarget.load();

    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

void Thud2AudioProcessor::deliverPendingNotifications()
{
    // An LV2 block reports its own latency; the message thread would race with it.
    if (wrapperType != wrapperType_LV2)
        reportLatency();
}

//==============================================================================
namespace
{
float dbToGainAbove (float db, float silentAtOrBelow) noexcept
{
    return db > silentAtOrBelow ? juce::Decibels::decibelsToGain (db, -1000.0f) : 0.0f;
}
}

OutputChain::Settings Thud2AudioProcessor::makeOutputChainSettings() const
{
    const auto& p = *params;
    OutputChain::Settings s;

    s.distortionOn = p.distoOnOff->isOn();
    s.subDistortionBypassed = p.subDistoBypass->isOn();
    s.clickDistortionBypassed = p.clickDistoBypass->isOn();
    s.distortionModel = p.distAlgo->getIntValue();
    s.distortionDrive = DistortionWrapper::driveForNormalisedValue (p.dist->getValue());
    s.distortionTone = p.distTone->getValue();
    s.distortionMix = p.distMix->getValue();

    s.clipperAmount = p.driveAmount->getValue();

    s.compressorOn = p.compressorOnOff->isOn();
    s.compressorThreshold = p.compThreshold->getRealValue();
    s.compressorRatio = p.compRatio->getRealValue();
    s.compressorAttack = p.compAttack->getRealValue();
    s.compressorRelease = p.compRelease->getRealValue();
    s.makeUpGain = juce::Decibels::decibelsToGain (p.compMakeup->getRealValue(), -1000.0f);

    s.eqOn = p.eqOnOff->isOn();
    s.stereo = processingStereo.load();

    static constexpr float releaseTimes[] = { 100.0f, 300.0f, 500.0f };
    static constexpr float lookaheadTimes[] = { 5.0f, 2.5f, 0.0f };
    s.limiterOn = p.limiterActive->isOn();
    s.limiterThreshold = p.threshold->getRealValue();
    s.limiterRelease = releaseTimes[juce::jlimit (0, 2, p.limiterReleaseTime->getIntValue())];
    s.limiterLookahead = lookaheadTimes[juce::jlimit (0, 2, p.limiterLookahead->getIntValue())];

    s.outputGain = dbToGainAbove (p.outGain->getRealValue(), -61.0f);
    return s;
}

void Thud2AudioProcessor::updateDspFromParameters()
{
    outputChain.setSettings (makeOutputChainSettings());
    soundFollower->writeForBlock();
}

void Thud2AudioProcessor::processOutputChain (juce::AudioBuffer<float>& buffer, int numSamples)
{
    OutputChain::Meters meters;
    meters.compressorInput[0] = &levelCaptures[compInputLeft];
    meters.compressorInput[1] = &levelCaptures[compInputRight];
    meters.output[0] = &levelCaptures[outputLeft];
    meters.output[1] = &levelCaptures[outputRight];

    const auto numOutputs = juce::jmin (buffer.getNumChannels(), juce::jmax (1, getTotalNumOutputChannels()));
    outputChain.process (buffer, synth->getSubBus(), synth->getClickBus(), numSamples, numOutputs, &meters);

    for (auto index : { subCapture, click1Capture, click2Capture, click3Capture })
        levelCaptures[index].updateLevel();
}

//==============================================================================
ThudVoice::Context Thud2AudioProcessor::getRenderVoiceContext()
{
    return voiceContext;
}

int Thud2AudioProcessor::getRenderNote() const
{
    return params->rendererKey->getIntValue() + 15;
}

float Thud2AudioProcessor::getRenderVelocity() const
{
    // as a MIDI note-on of that velocity reaches the synthesiser
    return (float) params->rendererVelocity->getIntValue() * (1.0f / 127.0f);
}

juce::String Thud2AudioProcessor::getRenderFileNamePrefix() const
{
    const auto& key = *params->rendererKey;
    return getPresetManager().getCurrentPresetFile().getFileNameWithoutExtension()
        + "_" + key.getTextForValue ((float) key.getIntValue());
}

juce::File Thud2AudioProcessor::getRenderFolder() const
{
    return renderedHits.getInstanceFolder();
}

RenderedHitsFolder::Cleared Thud2AudioProcessor::clearRenderedHits()
{
    auto cleared = renderedHits.removeHitsOfClosedInstances();
    // Counted as they are deleted: a hit the worker writes meanwhile is a new one, not a failure.
    const auto own = renderer->deleteWrittenFiles();
    cleared.removed += own.deleted;
    cleared.failed += own.failed;
    return cleared;
}

bool Thud2AudioProcessor::writeRenderFile (const juce::File& file, const juce::MemoryBlock& wav) const
{
    return SafeFileWriter::write (file, wav, SafeFileWriter::Mode::replace);
}

bool Thud2AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto outputs = layouts.getMainOutputChannels();
    const auto inputs = layouts.getMainInputChannels();

    return (outputs == 1 || outputs == 2) && (inputs == 0 || inputs == outputs);
}

juce::AudioProcessorEditor* Thud2AudioProcessor::createEditor()
{
    return createThud2Editor (*this);
}

void Thud2AudioProcessor::writeStateToXml (juce::XmlElement& element)
{
    ProcessorStateXml (*this).writeState (element);
}

void Thud2AudioProcessor::writeExtraStateToXml (juce::XmlElement& element)
{
    ProcessorStateXml (*this).writeExtraState (element);
}

void Thud2AudioProcessor::readStateFromXml (const juce::XmlElement& element)
{
    const PresetEditWatcher::ScopedLoad load (presetEditWatcher.get());

    // A preset load says right after this that the state is its file's; a host's does not.
    if (presetEditWatcher != nullptr)
        presetEditWatcher->forgetFileSound();

    PluginProcessor::readStateFromXml (element);
}

void Thud2AudioProcessor::stateIsPresetFile()
{
    if (presetEditWatcher != nullptr)
        presetEditWatcher->rememberFileSound();
}

void Thud2AudioProcessor::presetSoundChanged()
{
    if (presetEditWatcher != nullptr)
        presetEditWatcher->otherSoundChanged();
    else
        getPresetManager().setModified (true);
}

void Thud2AudioProcessor::readExtraStateFromXml (const juce::XmlElement& element)
{
    ProcessorStateXml (*this).readExtraState (element);

    listeners.call ([] (Listener& l) { l.stateRestored(); });
}

bool Thud2AudioProcessor::loadSubsFile (const juce::File& file)
{
    const juce::ScopedLock sl (getStateLock());
    return ProcessorStateXml (*this).loadSubsFile (file);
}

bool Thud2AudioProcessor::loadEqFile (const juce::File& file)
{
    const auto document = ProcessorStateXml::parseDocumentFile (file);

    if (document == nullptr)
        return false;

    eq->setBands (EqFile::read (document.get()));
    return true;
}

bool Thud2AudioProcessor::saveEqFile (const juce::File& file) const
{
    return SafeFileWriter::writeXml (file, *EqFile::write (eq->getBands(), "eq"), SafeFileWriter::Mode::replace);
}

bool Thud2AudioProcessor::loadCurveFile (int slot, const juce::File& file)
{
    auto* envelope = getCurveSlotEnvelope (slot);

    if (envelope == nullptr)
        return false;

    const auto document = ProcessorStateXml::parseDocumentFile (file);

    if (document == nullptr)
        return false;

    getEnvelopeParameters (*envelope)->readNodes (document.get());
    return true;
}

bool Thud2AudioProcessor::saveCurveFile (int slot, const juce::File& file)
{
    auto* envelope = getCurveSlotEnvelope (slot);

    return envelope != nullptr
        && SafeFileWriter::writeXml (file, *CurveFile::write (envelope->getNodes(), "env"), SafeFileWriter::Mode::replace);
}

bool Thud2AudioProcessor::resolveClickFile (const juce::File& clicksFolder, juce::StringArray& paths, const juce::XmlElement& element)
{
    return ProcessorStateXml::resolveClickFile (clicksFolder, paths, element);
}

bool Thud2AudioProcessor::resolveSubFile (const juce::File& subsFolder, juce::String& path, const juce::XmlElement& element)
{
    return ProcessorStateXml::resolveSubFile (subsFolder, path, element);
}

void Thud2AudioProcessor::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void Thud2AudioProcessor::removeListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.remove (listener);
}

void Thud2AudioProcessor::stepToPreviousPreset()
{
    stepPresets (-1);
}

void Thud2AudioProcessor::stepToNextPreset()
{
    stepPresets (1);
}

void Thud2AudioProcessor::stepPresets (int step)
{
    // A look-up in the lists; when the folders are still being scanned (just after
    // the plug-in started), the preset loads as soon as they are.
    auto& manager = getPresetManager();
    presetsContentsLists->stepFrom (manager.getCurrentPresetFile(), step,
                                    [&manager] (const juce::File& file) { manager.loadPreset (file); });
}

void Thud2AudioProcessor::loadDefaultPreset()
{
    auto& manager = getPresetManager();
    const auto defaultPreset = dataFolder.getChildFile ("presets/Factory/Analog/default.preset");

    // On the calling thread, whichever it is: a VST3 plug-in on Linux is built on the
    // host's thread, and a load left to the message thread would land after the host's
    // first calls (its parameter changes, a restored session) and overwrite them.
    if (! defaultPreset.existsAsFile())
    {
        manager.loadPresetOnThisThread (manager.getDefaultPresetFile());
        return;
    }

    manager.loadPresetOnThisThread (defaultPreset);

    // Only the AAX build takes the parameters' defaults from the default preset.
    if (wrapperType != wrapperType_AAX)
        return;

    if (const auto document = BoundedXmlReader::parse (defaultPreset))
    {
        const auto* source = document->getChildByName ("pluginParameters");

        if (source == nullptr)
            source = document.get();

        for (auto* p : getPluginParameters())
        {
            const auto fallback = (double) p->convertFrom0to1 (p->getDefaultValue());
            p->setDefaultValue (p->convertTo0to1 ((float) XmlNumbers::readFinite (*source, p->getParameterID(), fallback)));
        }
    }
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // A bundle copied on its own brings its factory library and Default skin: the first
    // instance of each version puts what is missing into the data folder and brings the
    // factory files the user left as they were up to date, before the processor lists its
    // content and loads the default preset from there.
    LibraryInstaller::install (BundleResources::getLibraryFolder(),
                               DataFolders::getCommonDataFolder (ProductIdentity::maker, ProductIdentity::name),
                               ProductIdentity::versionString);

    auto* processor = new Thud2AudioProcessor();
    processor->loadDefaultPreset();

    // The default preset's envelope tables and click samples come from the worker, one
    // after the other: the host's first blocks play them once construction has waited
    // for them (bounded, so that a slow disk never holds the host for long).
    processor->getWorker().waitUntilIdle (Thud2AudioProcessor::maxConstructionWaitMs);
    return processor;
}
