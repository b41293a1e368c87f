#pragma once

#include "engine/ThudSound.h"
#include "engine/ThudVoice.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>

/**
    Turns MIDI notes into drum hits: 32 ThudVoices playing the one ThudSound.

    Always monophonic: with a portamento time and a key held, a new note glides
    the hit still playing to its pitch; otherwise (or when that hit has ended or
    is fading out) the sounding hit fades over its tail while a fresh voice starts. The voices render into two stereo layer
    buses owned here (sub and click) that the output chain then processes.

    The audio callback sets the gate, slide, portamento time and keytrack master
    before every block; other threads may read them.
*/
class ThudSynth : public juce::Synthesiser
{
public:
    static constexpr int numVoices = 32;
    static constexpr int maxHeldNotes = 128;

    /** Builds the voices, each reading from the given context (its synth is set to this one).
        The worker loads the click files; it must outlive the synthesiser. */
    ThudSynth (BackgroundWorker& worker, const ThudVoice::Context& voiceContext);
    ~ThudSynth() override;

    /** Sets the playback rate and makes the buses and the voices' work buffers ready for blocks up to blockSize. */
    void prepare (double sampleRate, int blockSize);

    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff) override;

    /** Also forgets the held keys: after an all-notes-off, no key counts as held any more. */
    void allNotesOff (int midiChannel, bool allowTailOff) override;

    //==============================================================================
    ThudSound& getSound() noexcept { return *sound; }
    juce::AudioBuffer<float>& getSubBus() noexcept { return subBus; }
    juce::AudioBuffer<float>& getClickBus() noexcept { return clickBus; }

    /** Loads a click layer's file (on the worker) and records its path. */
    void setClickFile (int layerIndex, const juce::String& path);
    void setClickFiles (const juce::StringArray& paths);
    juce::StringArray getClickFiles() const;

    //==============================================================================
    void setGate (bool shouldGate) noexcept { gate = shouldGate; }
    void setSlide (bool shouldSlide) noexcept { slide = shouldSlide; }
    void setPortamentoTime (float ms) noexcept { portamentoTime = ms; }
    void setKeytrackMaster (bool shouldKeytrack) noexcept { keytrackMaster = shouldKeytrack; }

    bool getGate() const noexcept { return gate; }
    bool getSlide() const noexcept { return slide; }
    float getPortamentoTime() const noexcept { return portamentoTime; }
    bool getKeytrackMaster() const noexcept { return keytrackMaster; }
    bool isMono() const noexcept { return mono; }

    /** Set by a note-on that found a voice still playing. */
    bool isSounding() const noexcept { return sounding; }

    /** True when the portamento time is not 0 and slide is on or a key is held. */
    bool isGlideActive() const noexcept;

    bool hasHeldNotes() const noexcept { return numHeldNotes > 0; }
    /** The held keys in the order pressed (a copy, taken under the lock). */
    juce::Array<int> getHeldNotes() const;

    /** The lock under which notes start and the held keys change. */
    const juce::CriticalSection& getNoteLock() const noexcept { return lock; }

    /** The most recent note-on's number; -1 before the first. */
    int getLastNote() const noexcept { return lastNote; }

    /** The envelope editors' snap and tags switches, kept here to outlive the editor. */
    void setSnap (bool shouldSnap) noexcept { snap = shouldSnap; }
    bool getSnap() const noexcept { return snap; }
    void setTags (bool shouldShowTags) noexcept { tags = shouldShowTags; }
    bool getTags() const noexcept { return tags; }

protected:
    /** A synthesiser with its sound and no voices: the owner adds the voices it needs. */
    explicit ThudSynth (BackgroundWorker& worker);

    BackgroundWorker& getWorker() const noexcept { return worker; }

private:
    void addHeldNote (int midiNoteNumber) noexcept;
    void removeHeldNote (int midiNoteNumber) noexcept;

    BackgroundWorker& worker;
    ThudSound* sound = nullptr;
    juce::AudioBuffer<float> subBus { 2, 128 }, clickBus { 2, 128 };

    juce::StringArray clickFiles;
    juce::CriticalSection clickFilesLock;

    // The held keys, oldest first; written only under the synthesiser's lock.
    // A fixed store, so that the audio thread never allocates for it.
    int heldNotes[maxHeldNotes] {};
    std::atomic<int> numHeldNotes { 0 }, lastNote { -1 };

    std::atomic<bool> gate { false }, slide { false }, keytrackMaster { true };
    std::atomic<float> portamentoTime { 0.0f };
    const bool mono = true;
    std::atomic<bool> sounding { false };
    std::atomic<bool> snap { true }, tags { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudSynth)
};
