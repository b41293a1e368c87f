/*
 * Implements the monophonic note handling: each note-on either glides the playing hit to the new
 * key, or fades every active voice over its tail and starts a fresh one. A fixed array tracks the
 * held keys oldest first under the synthesiser's lock. The protected constructor creates the one
 * sound and an empty path per click layer, and the public one adds numVoices voices that render
 * into the sub and click buses. Click files go to the sound's layers, and their paths are kept
 * under clickFilesLock for getClickFiles.
 */
#include "engine/ThudSynth.h"

ThudSynth::ThudSynth (BackgroundWorker& backgroundWorker)
    : worker (backgroundWorker)
{
    sound = new ThudSound (worker);
    addSound (sound);

    // One empty path per click layer, so getClickFiles lists three entries before any file is set.
    clickFiles.add ({});
    clickFiles.add ({});
    clickFiles.add ({});
}

ThudSynth::ThudSynth (BackgroundWorker& backgroundWorker, const ThudVoice::Context& voiceContext)
    : ThudSynth (backgroundWorker)
{
    auto context = voiceContext;
    // The copy points each voice back at this synthesiser; the caller's context is left as it was.
    context.synth = this;

    for (int i = 0; i < numVoices; ++i)
        addVoice (new ThudVoice (context, subBus, clickBus));
}

ThudSynth::~ThudSynth() = default;

void ThudSynth::prepare (double newSampleRate, int blockSize)
{
    setCurrentPlaybackSampleRate (newSampleRate);

    const juce::ScopedLock sl (lock);

    // Buses only grow, to twice the block: after prepare with 512 they hold 1024 samples, so a
    // later block of 256 or 1000 leaves them as they are.
    if (subBus.getNumSamples() < blockSize)
    {
        subBus.setSize (2, 2 * blockSize);
        clickBus.setSize (2, 2 * blockSize);
    }

    for (auto* voice : voices)
        if (auto* thudVoice = dynamic_cast<ThudVoice*> (voice))
            thudVoice->prepare (blockSize);
}

//==============================================================================
void ThudSynth::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    const juce::ScopedLock sl (lock);

    // A voice counts as sounding when it reports a note number above 0.
    auto anySounding = false;

    for (auto* voice : voices)
        if (voice->getCurrentlyPlayingNote() > 0)
            anySounding = true;

    sounding = anySounding;

    if (mono)
    {
        // Legato needs a key still held from before this note and a portamento time other than 0.
        if (hasHeldNotes() && portamentoTime != 0.0f)
        {
            // Legato: glide the hit that is playing. A hit that has ended, or is only
            // fading out, cannot carry the new note, so a fresh voice starts instead.
            auto anyHitPlaying = false;

            for (auto* voice : voices)
                if (auto* thudVoice = dynamic_cast<ThudVoice*> (voice))
                    anyHitPlaying = anyHitPlaying || thudVoice->isPlayingHit();

            if (anyHitPlaying)
            {
                for (auto* voice : voices)
                    if (auto* thudVoice = dynamic_cast<ThudVoice*> (voice))
                        if (thudVoice->isVoiceActive())
                            thudVoice->glideToNote (midiNoteNumber);

                // The glide path returns without starting a voice, but it still records the key.
                addHeldNote (midiNoteNumber);
                lastNote = midiNoteNumber;
                return;
            }
        }

        if (sounding)
        {
            // stopNote with tail-off lets each old hit fade while the new voice starts.
            for (auto* voice : voices)
                if (voice->isVoiceActive())
                    voice->stopNote (0.0f, true);

            sounding = false;
        }
    }

    // Unlike the base class, a voice still playing this note is not stopped first.
    if (sound->appliesToNote (midiNoteNumber) && sound->appliesToChannel (midiChannel))
        startVoice (findFreeVoice (sound, midiChannel, midiNoteNumber, isNoteStealingEnabled()),
                    sound, midiChannel, midiNoteNumber, velocity);

    addHeldNote (midiNoteNumber);
    lastNote = midiNoteNumber;
}

void ThudSynth::noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff)
{
    const juce::ScopedLock sl (lock);

    removeHeldNote (midiNoteNumber);
    juce::Synthesiser::noteOff (midiChannel, midiNoteNumber, velocity, allowTailOff);
}

void ThudSynth::allNotesOff (int midiChannel, bool allowTailOff)
{
    const juce::ScopedLock sl (lock);

    // Resetting the count is enough, because entries past it are never read.
    numHeldNotes = 0;
    juce::Synthesiser::allNotesOff (midiChannel, allowTailOff);
}

void ThudSynth::addHeldNote (int midiNoteNumber) noexcept
{
    auto count = numHeldNotes.load();

    // Only a host that never sends note-offs fills the store: the oldest key is dropped.
    if (count == maxHeldNotes)
    {
        // Example: with 128 keys held, entries 1..127 move down one place, the oldest key is lost
        // and the new key lands at index 127.
        std::copy (heldNotes + 1, heldNotes + count, heldNotes);
        --count;
    }

    heldNotes[count] = midiNoteNumber;
    numHeldNotes = count + 1;
}

void ThudSynth::removeHeldNote (int midiNoteNumber) noexcept
{
    const auto count = numHeldNotes.load();

    // The search runs newest first, so a key entered twice loses its latest entry; the later
    // entries then shift down to close the gap.
    for (int i = count; --i >= 0;)
    {
        if (heldNotes[i] == midiNoteNumber)
        {
            std::copy (heldNotes + i + 1, heldNotes + count, heldNotes + i);
            numHeldNotes = count - 1;
            return;
        }
    }
}

juce::Array<int> ThudSynth::getHeldNotes() const
{
    const juce::ScopedLock sl (lock);
    return { heldNotes, numHeldNotes.load() };
}

bool ThudSynth::isGlideActive() const noexcept
{
    // With slide on, glide is active even when no key is held.
    return portamentoTime != 0.0f && (slide || hasHeldNotes());
}

//==============================================================================
void ThudSynth::setClickFile (int layerIndex, const juce::String& path)
{
    // Out-of-range layers are rejected before anything is loaded or recorded.
    if (! juce::isPositiveAndBelow (layerIndex, ThudSound::numClicks))
    {
        jassertfalse;
        return;
    }

    if (auto* click = sound->getClick (layerIndex))
        click->setFile (path);
    else
        sound->setClick (layerIndex, std::make_unique<ThudClick> (worker, path));

    // The path is recorded only after the layer has been given the file.
    const juce::ScopedLock sl (clickFilesLock);
    clickFiles.set (layerIndex, path);
}

void ThudSynth::setClickFiles (const juce::StringArray& paths)
{
    // Paths past the third reach setClickFile's range check and are skipped.
    for (int i = 0; i < paths.size(); ++i)
        setClickFile (i, paths[i]);
}

juce::StringArray ThudSynth::getClickFiles() const
{
    const juce::ScopedLock sl (clickFilesLock);
    return clickFiles;
}
