#include "engine/ThudWholeSoundRenderer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>

ThudWholeSoundRenderer::ThudWholeSoundRenderer (BackgroundWorker& backgroundWorker, Source& renderSource, const MasterEq& liveEqualiser)
    : ThudSynth (backgroundWorker),
      source (renderSource),
      chain (liveEqualiser)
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
    auto context = source.getRenderVoiceContext();
    liveSynth = context.synth;
    jassert (liveSynth != nullptr);

    // Only the audio thread writes the level captures.
    context.subCapture = nullptr;

    for (auto*& capture : context.clickCaptures)
        capture = nullptr;

    clearVoices();
    voice = static_cast<ThudVoice*> (addVoice (new ThudVoice (context, getSubBus(), getClickBus())));
}

void ThudWholeSoundRenderer::prepare (double newSampleRate)
{
    const juce::ScopedLock sl (startLock);
    stopRendering();

    // The plug-in's engine exists only once its constructor has finished.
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

    chain.prepare (newSampleRate, blockLength);
}

//==============================================================================
juce::String ThudWholeSoundRenderer::renderToFile()
{
    startRendering();
    return waitForFile (getWaitMs());
}

void ThudWholeSoundRenderer::startRendering()
{
    const juce::ScopedLock sl (startLock);
    juce::uint64 number;

    {
        const std::lock_guard<std::mutex> lock (resultLock);
        number = ++requested;
        requestedAtMs = juce::Time::getMillisecondCounterHiRes();
    }

    // Behind a running rendering; in place of one that waits to start.
    getWorker().post (this, [this, number] { run (number); });
}

ThudWholeSoundRenderer::Progress ThudWholeSoundRenderer::getProgress (juce::String& path) const
{
    const std::lock_guard<std::mutex> lock (resultLock);

    if (finished >= requested)
    {
        path = lastFile;
        return lastStopped ? Progress::stopped : Progress::finished;
    }

    return juce::Time::getMillisecondCounterHiRes() - requestedAtMs > getWaitMs() ? Progress::overdue : Progress::rendering;
}

bool ThudWholeSoundRenderer::isRendering() const
{
    const std::lock_guard<std::mutex> lock (resultLock);
    return finished < requested;
}

juce::String ThudWholeSoundRenderer::waitForFile (int timeoutMs)
{
    std::unique_lock<std::mutex> lock (resultLock);
    const auto awaited = requested;

    if (! resultChanged.wait_for (lock, std::chrono::milliseconds (juce::jmax (0, timeoutMs)),
                                  [this, awaited] { return finished >= awaited; }))
        return {};

    return lastFile;
}

void ThudWholeSoundRenderer::stopRendering()
{
    getWorker().cancel (this);
    juce::uint64 last;

    {
        const std::lock_guard<std::mutex> lock (resultLock);
        last = requested;
    }

    // A rendering dropped before it started has no file; its waiter hears so at once.
    finish (last, {}, 0, 0, true);
}

void ThudWholeSoundRenderer::finish (juce::uint64 number, const juce::String& file, int hitStart, int hitLength, bool stopped)
{
    {
        const std::lock_guard<std::mutex> lock (resultLock);

        if (number <= finished)
            return;

        finished = number;
        lastStopped = stopped;
        lastFile = file;
        lastHitStart = hitStart;
        lastHitLength = hitLength;

        if (lastFile.isNotEmpty())
            writtenFiles.addIfNotAlreadyThere (lastFile);
    }

    resultChanged.notify_all();
}

//==============================================================================
void ThudWholeSoundRenderer::run (juce::uint64 number)
{
    juce::ScopedNoDenormals noDenormals;
    juce::File file;
    auto start = 0, length = 0;
    const auto rendered = renderHit();

    if (rendered >= 0)
    {
        start = juce::jmin (chain.getLatencySamples(), rendered);
        length = rendered - start;
        file = writeFile (start, length);
    }

    // A hit that did not reach its file is no rendered hit.
    if (file == juce::File())
        length = 0;

    finish (number, file.getFullPathName(), start, length, rendered < 0 && getWorker().shouldStop());
}

juce::AudioBuffer<float> ThudWholeSoundRenderer::getLastHit() const
{
    const std::lock_guard<std::mutex> lock (resultLock);
    juce::AudioBuffer<float> hit (renderBuffer.getNumChannels(), lastHitLength);

    for (int ch = 0; ch < hit.getNumChannels(); ++ch)
        hit.copyFrom (ch, 0, renderBuffer, ch, lastHitStart, lastHitLength);

    return hit;
}

juce::StringArray ThudWholeSoundRenderer::getWrittenFiles() const
{
    const std::lock_guard<std::mutex> lock (resultLock);
    return writtenFiles;
}

ThudWholeSoundRenderer::Deletion ThudWholeSoundRenderer::deleteWrittenFiles()
{
    const std::lock_guard<std::mutex> lock (resultLock);
    Deletion deletion;

    for (int i = writtenFiles.size(); --i >= 0;)
    {
        const juce::File file (writtenFiles[i]);

        // A file already gone counts as cleared; a folder or a file that will not go stays recorded.
        if (! file.exists())
        {
            writtenFiles.remove (i);
        }
        else if (file.existsAsFile() && file.deleteFile())
        {
            writtenFiles.remove (i);
            ++deletion.deleted;
        }
        else
        {
            ++deletion.failed;
        }
    }

    return deletion;
}

int ThudWholeSoundRenderer::renderHit()
{
    if (voice == nullptr || liveSynth == nullptr || renderRate <= 0.0)
        return -1;

    {
        // The voice reads the live synthesiser's glide state as it starts: atomic
        // values, so the live synthesiser's lock (held by the audio thread for
        // every block) is never taken here; this is the renderer's own.
        const juce::ScopedLock sl (lock);
        startVoice (voice, &liveSynth->getSound(), 1, source.getRenderNote(), source.getRenderVelocity());
    }

    // Every rendering starts from rest, whatever the previous one left behind.
    chain.jumpToSettings (source.getOutputChainSettings());
    chain.reset();
    renderBuffer.clear();

    auto& subs = getSubBus();
    auto& clicks = getClickBus();
    auto rendered = 0;

    while (voice->isVoiceActive() && rendered + blockLength <= maxRenderSamples)
    {
        if (getWorker().shouldStop())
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

        chain.process (block, subs, clicks, blockLength, 2);
        rendered += blockLength;
    }

    {
        // A hit cut at the end of the buffer must not carry over into the next export.
        const juce::ScopedLock sl (lock);
        stopVoice (voice, 0.0f, false);
    }

    return rendered;
}

juce::File ThudWholeSoundRenderer::writeFile (int startSample, int numSamples) const
{
    const auto folder = source.getRenderFolder();

    // No folder to write into (it cannot be made now): no file, never one beside the root.
    if (folder == juce::File())
        return {};

    const auto name = source.getRenderFileNamePrefix() + "_" + juce::String (juce::Time::currentTimeMillis()) + ".wav";
    // Joined as text: getChildFile would take a preset name starting with "~" for a home folder.
    const juce::File file (folder.getFullPathName() + "/" + name);
    const auto wav = encodeWav (renderBuffer, startSample, numSamples, renderRate);

    // The whole file goes to the disk at once, checked, and appears only when complete:
    // a full disk leaves no cut file that could be shown or exported as the hit.
    if (wav.isEmpty() || ! source.writeRenderFile (file, wav))
        return {};

    return file;
}

juce::MemoryBlock ThudWholeSoundRenderer::encodeWav (const juce::AudioBuffer<float>& buffer, int startSample,
                                                     int numSamples, double sampleRate)
{
    juce::MemoryBlock data;
    const auto numChannels = buffer.getNumChannels();

    {
        auto* stream = new juce::MemoryOutputStream (data, false);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream, sampleRate, (unsigned int) numChannels,
                                                                              16, {}, 0));
        if (writer == nullptr)
        {
            delete stream;
            return {};
        }

        if (! writer->writeFromAudioSampleBuffer (buffer, startSample, numSamples))
            return {};
    }   // the writer completes the header and flushes into the block as it goes

    if (getWavDataBytes (data) != (juce::int64) numChannels * numSamples * 2)
        return {};

    return data;
}

juce::int64 ThudWholeSoundRenderer::getWavDataBytes (const juce::MemoryBlock& file)
{
    const auto* bytes = static_cast<const char*> (file.getData());
    const auto size = (juce::int64) file.getSize();

    const auto readSize = [bytes] (juce::int64 offset) {
        return (juce::int64) juce::ByteOrder::littleEndianInt (bytes + offset);
    };

    // The RIFF size must cover exactly the file: a cut file is shorter than its header says.
    if (size < 12 || std::memcmp (bytes, "RIFF", 4) != 0 || std::memcmp (bytes + 8, "WAVE", 4) != 0
        || readSize (4) + 8 != size)
        return -1;

    for (juce::int64 offset = 12; offset + 8 <= size;)
    {
        const auto chunkSize = readSize (offset + 4);

        if (offset + 8 + chunkSize > size)
            return -1;

        if (std::memcmp (bytes + offset, "data", 4) == 0)
            return chunkSize;

        offset += 8 + chunkSize + (chunkSize & 1);
    }

    return -1;
}
