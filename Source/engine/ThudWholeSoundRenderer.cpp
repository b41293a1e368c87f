#include "engine/ThudWholeSoundRenderer.h"
#include "presets/PluginPresetManager.h"
#include "processor/DataFolders.h"
#include "processor/Thud2AudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

ThudWholeSoundRenderer::ThudWholeSoundRenderer (Thud2AudioProcessor& p)
    : juce::Thread ("rend"),
      processor (p),
      eq (p.getEq())
{
    getSubBus().setSize (2, blockLength);
    getClickBus().setSize (2, blockLength);
}

ThudWholeSoundRenderer::~ThudWholeSoundRenderer()
{
    stopRendering();
}

void ThudWholeSoundRenderer::bindVoice()
{
    ThudVoice::Context context;
    context.velocitySensitivity = processor.getProductParameters().velocitySensitivity;
    context.synth = &processor.getSynth();
    context.subPitchEnvelope = &processor.getSubPitchEnvelope();
    context.subAmpEnvelope = &processor.getSubAmpEnvelope();

    for (int i = 0; i < ThudVoice::numClicks; ++i)
        context.clickAmpEnvelopes[i] = processor.getClickAmpEnvelope (i);

    clearVoices();
    voice = static_cast<ThudVoice*> (addVoice (new ThudVoice (context, getSubBus(), getClickBus())));
}

void ThudWholeSoundRenderer::prepare (double newSampleRate)
{
    const juce::ScopedLock sl (startLock);
    stopRendering();

    // The processor's engine exists only once its constructor has finished.
    if (voice == nullptr)
        bindVoice();

    ThudSynth::prepare (newSampleRate, blockLength);

    if (newSampleRate != renderRate)
    {
        renderRate = newSampleRate;
        maxRenderSamples = (int) (newSampleRate * maxLengthSeconds);

        if (renderBuffer.getNumSamples() < maxRenderSamples)
            renderBuffer.setSize (2, maxRenderSamples);
    }

    clipper.prepare (blockLength);
    limiter.prepare (newSampleRate);
    eq.prepare ((float) newSampleRate);
    compressor.setSampleRate (newSampleRate);
}

//==============================================================================
juce::String ThudWholeSoundRenderer::renderToFile()
{
    return startRendering() ? waitForFile (maxWaitMs) : juce::String();
}

bool ThudWholeSoundRenderer::startRendering()
{
    const juce::ScopedLock sl (startLock);

    // A rendering that an earlier caller stopped waiting for finishes first.
    if (! waitForThreadToExit (maxWaitMs))
        return false;

    done.reset();

    {
        const juce::ScopedLock fl (fileLock);
        lastFile = {};
    }

    startThread();
    return true;
}

juce::String ThudWholeSoundRenderer::waitForFile (int timeoutMs)
{
    if (! done.wait (timeoutMs))
        return {};

    const juce::ScopedLock fl (fileLock);
    return lastFile;
}

void ThudWholeSoundRenderer::stopRendering()
{
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

//==============================================================================
void ThudWholeSoundRenderer::run()
{
    juce::ScopedNoDenormals noDenormals;
    juce::File file;

    if (const auto rendered = renderHit(); rendered >= 0)
    {
        const auto skip = processor.getProductParameters().limiterActive->isOn()
                            ? juce::jmin (limiter.getLatencySamples(), rendered) : 0;
        file = writeFile (skip, rendered - skip);
    }

    {
        const juce::ScopedLock fl (fileLock);
        lastFile = file.getFullPathName();
    }

    done.signal();
}

int ThudWholeSoundRenderer::renderHit()
{
    if (voice == nullptr || renderRate <= 0.0)
        return -1;

    const auto& p = processor.getProductParameters();
    const auto note = p.rendererKey->getIntValue() + 15;
    const auto velocity = (float) p.rendererVelocity->getIntValue() / 127.0f;
    auto& liveSynth = processor.getSynth();

    {
        // The voice reads the live synthesiser's glide state as it starts: atomic
        // values, so the live synthesiser's lock (held by the audio thread for
        // every block) is never taken here.
        const juce::ScopedLock sl (lock);
        startVoice (voice, &liveSynth.getSound(), 1, note, velocity);
    }

    copyChainSettings();
    renderBuffer.clear();

    auto& subs = getSubBus();
    auto& clicks = getClickBus();
    auto rendered = 0;

    while (voice->isVoiceActive() && rendered + blockLength <= maxRenderSamples)
    {
        if (threadShouldExit())
        {
            rendered = -1;
            break;
        }

        subs.clear();
        clicks.clear();
        juce::AudioBuffer<float> block (renderBuffer.getArrayOfWritePointers(), 2, rendered, blockLength);

        {
            const juce::ScopedLock sl (lock);
            voice->renderNextBlock (block, 0, blockLength);
        }

        processChain (block, blockLength);
        rendered += blockLength;
    }

    {
        // A hit cut at the end of the buffer must not carry over into the next export.
        const juce::ScopedLock sl (lock);
        stopVoice (voice, 0.0f, false);
    }

    if (rendered > 0 && ! processor.isProcessingStereo())
    {
        auto* left = renderBuffer.getWritePointer (0);
        auto* right = renderBuffer.getWritePointer (1);

        for (int i = 0; i < rendered; ++i)
            left[i] = (left[i] + right[i]) * 0.5f;

        juce::FloatVectorOperations::copy (right, left, rendered);
    }

    return rendered;
}

void ThudWholeSoundRenderer::copyChainSettings()
{
    const auto& p = processor.getProductParameters();

    clipper.jumpToAmount (p.driveAmount->getValue());

    const auto threshold = p.threshold->getRealValue();
    limiter.setThreshold (threshold);
    limiter.setSoftClip (threshold <= -8.0f);
    limiter.setRelease (processor.getLimiter().getRelease());
    limiter.setLookahead (processor.getLimiter().getLookahead());

    for (auto* wrapper : { &subDistortion, &clickDistortion })
    {
        wrapper->setSelectedIndex (p.distAlgo->getIntValue());
        wrapper->setDrive (DistortionWrapper::driveForNormalisedValue (p.dist->getValue()));
        wrapper->setTone (p.distTone->getValue());
        wrapper->setMix (p.distMix->getValue());

        for (int i = 0; i < wrapper->getNumModels(); ++i)
            wrapper->getModel (i)->reset();
    }

    compressor.setThreshold (p.compThreshold->getRealValue());
    compressor.setRatio (p.compRatio->getRealValue());
    compressor.setAttack (p.compAttack->getRealValue());
    compressor.setRelease (p.compRelease->getRealValue());

    // Every rendering starts from rest, whatever the previous one left behind.
    compressor.reset();
    eq.reset();
    limiter.reset();
}

void ThudWholeSoundRenderer::processChain (juce::AudioBuffer<float>& block, int numSamples)
{
    const auto& p = processor.getProductParameters();
    auto& subs = getSubBus();
    auto& clicks = getClickBus();
    auto* left = block.getWritePointer (0);
    auto* right = block.getWritePointer (1);

    if (p.distoOnOff->isOn())
    {
        if (! p.subDistoBypass->isOn())
            subDistortion.processStereo (subs.getWritePointer (0), subs.getWritePointer (1), numSamples);

        if (! p.clickDistoBypass->isOn())
            clickDistortion.processStereo (clicks.getWritePointer (0), clicks.getWritePointer (1), numSamples);
    }

    for (int ch = 0; ch < 2; ++ch)
    {
        block.addFrom (ch, 0, subs, ch, 0, numSamples);
        block.addFrom (ch, 0, clicks, ch, 0, numSamples);
    }

    clipper.process (block, numSamples);

    if (p.compressorOnOff->isOn())
    {
        compressor.processStereo (left, right, numSamples);
        block.applyGain (0, numSamples, processor.getMakeUpGainTarget());
    }

    if (p.eqOnOff->isOn())
        eq.processStereo (left, right, numSamples);

    if (p.limiterActive->isOn())
        limiter.processStereo (left, right, numSamples);

    block.applyGain (0, numSamples, processor.getOutputGainTarget());
}

juce::File ThudWholeSoundRenderer::writeFile (int startSample, int numSamples) const
{
    const auto& p = processor.getProductParameters();
    const auto name = processor.getPresetManager().getCurrentPresetFile().getFileNameWithoutExtension()
                    + "_" + p.rendererKey->getTextForValue ((float) p.rendererKey->getIntValue())
                    + "_" + juce::String (juce::Time::currentTimeMillis()) + ".wav";
    const auto file = DataFolders::getTemporaryFolder().getChildFile (name);

    file.deleteFile();
    std::unique_ptr<juce::FileOutputStream> stream (file.createOutputStream (32768));

    if (stream == nullptr || ! stream->openedOk())
        return {};

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), renderRate,
                                                                            (unsigned int) renderBuffer.getNumChannels(),
                                                                            16, {}, 0));
    if (writer == nullptr)
    {
        stream.reset();
        file.deleteFile();
        return {};
    }

    stream.release();
    const auto written = writer->writeFromAudioSampleBuffer (renderBuffer, startSample, numSamples);
    writer.reset();

    if (! written)
    {
        file.deleteFile();
        return {};
    }

    return file;
}
