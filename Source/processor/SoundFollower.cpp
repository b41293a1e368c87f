/*
 * Copies the product's sound parameters into the synth, its sound and the envelopes, always as one
 * full write. The constructor listens to every followed parameter and registers with
 * MessageThreadPoller. Each change calls request, which either writes at once or, while audio
 * blocks are arriving, leaves the write to writeForBlock. blockStarting opens a time window during
 * which audio counts as running, and audioStopped closes it. deliverPendingNotifications writes a
 * change that arrived while audio was running but that no block took up.
 */
#include "processor/SoundFollower.h"

#include <chrono>

SoundFollower::SoundFollower (const ProductParameters& p, ThudSynth& s, ThudEnvelope* const (&e)[numEnvelopes])
    : parameters (p),
      synth (s)
{
    // The pointers are copied, so the caller's array need not outlive the follower; the envelopes
    // themselves are not owned.
    std::copy (std::begin (e), std::end (e), std::begin (envelopes));

    for (int k = 0; k < ProductParameters::numClickLayers; ++k)
        followed.addArray (std::initializer_list<PluginParameter*> { p.gainClick[k], p.phaseClick[k], p.panClick[k], p.pitchClick[k],
                                                                     p.startClick[k], p.lengthClick[k], p.toneClick[k],
                                                                     p.clickKeytrack[k], p.muteClick[k], p.soloClick[k] });

    for (int k = 0; k < ProductParameters::numPartials; ++k)
        followed.addArray (std::initializer_list<PluginParameter*> { p.subHarmo[k], p.subFreqRatio[k] });

    followed.addArray (std::initializer_list<PluginParameter*> {
        p.subHarmoMaster, p.subPitch, p.maxEnvTime, p.subGain, p.invertPhaseSub, p.subPan, p.subKeytrack, p.muteSub,
        p.soloSub, p.maxEnvPitch, p.curveAlgo, p.gate, p.slider, p.portaTime });

    for (auto* parameter : followed)
        parameter->addListener (this);

    MessageThreadPoller::add (this);
    // One write at construction, so the synth starts from the current values.
    request();
}

SoundFollower::~SoundFollower()
{
    // Undoes the constructor's registrations in reverse order.
    MessageThreadPoller::remove (this);

    for (auto* parameter : followed)
        parameter->removeListener (this);
}

juce::int64 SoundFollower::nowNs() noexcept
{
    // A steady clock, so the audio window is unaffected by changes to the wall-clock time.
    return std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool SoundFollower::isAudioRunning() const noexcept
{
    return nowNs() < audioUntilNs.load();
}

void SoundFollower::blockStarting (int numSamples, double sampleRate) noexcept
{
    // Four blocks at the current size: 512 samples at 48000 Hz gives 4e9 × 512 / 48000 ≈ 42.7 ms.
    // A rate of zero or below gives 0, which leaves only the fixed window.
    const auto fourBlocksNs = sampleRate > 0.0 ? (juce::int64) (4.0e9 * numSamples / sampleRate) : juce::int64 {};
    // The larger of the fixed window and four blocks, so audio still counts as running in the gaps
    // between long blocks.
    audioUntilNs = nowNs() + juce::jmax ((juce::int64) audioWindowMs * 1000000, fourBlocksNs);
}

void SoundFollower::writeForBlock() noexcept
{
    // Cleared before the values are read: a value set after this waits for the next block.
    leftToAudio = false;
    writeSound();
}

void SoundFollower::audioStopped() noexcept
{
    // Zero ends the window at once, so the next request writes directly.
    audioUntilNs = 0;
}

void SoundFollower::parameterValueChanged (PluginParameter*, double, double)
{
    request();
}

void SoundFollower::request() noexcept
{
    if (isAudioRunning())
    {
        // While audio runs, the next writeForBlock does the write.
        leftToAudio = true;
        return;
    }

    // The first to ask writes; a request arriving meanwhile makes it write again, after
    // that request's value was set, so none waits and the last value set lands.
    auto asked = requests.fetch_add (1) + 1;

    if (asked > 1)
        return;

    // Example: the first caller gets 1 and writes. A second caller arrives, raises the count to 2
    // and returns. The compare then fails, asked becomes 2 and the loop writes again before
    // storing 0.
    do
        writeSound();
    while (! requests.compare_exchange_strong (asked, 0));
}

// The exchange lets only one caller take the flag, so one pending change leads to one request.
void SoundFollower::deliverPendingNotifications()
{
    // A value set while audio ran, and audio stopped before a block took it up.
    if (leftToAudio.load() && ! isAudioRunning() && leftToAudio.exchange (false))
        request();
}

void SoundFollower::writeSound() noexcept
{
    // Counts every write.
    ++writes;
    const auto& p = parameters;
    // A gain at or below the quietest setting is silence.
    const auto gainOf = [] (const FloatParameter& db) { return juce::Decibels::decibelsToGain (db.getRealValue(), -60.0f); };

    const auto curveAlgorithm = p.curveAlgo->getIntValue();

    for (auto* envelope : envelopes)
        envelope->setCurveAlgorithm (curveAlgorithm);

    synth.setGate (p.gate->isOn());
    // The keytrack master is always on; each click layer and the sub keep their own keytrack
    // switch.
    synth.setKeytrackMaster (true);
    synth.setSlide (p.slider->isOn());
    synth.setPortamentoTime (p.portaTime->getRealValue());

    auto& sound = synth.getSound();
    sound.setMaxTime (p.maxEnvTime->getRealValue());
    sound.setMaxPitch (p.maxEnvPitch->getRealValue());

    for (int k = 0; k < ProductParameters::numClickLayers; ++k)
    {
        if (auto* click = sound.getClick (k))
        {
            click->setGain (gainOf (*p.gainClick[k]));
            click->setPhaseInvert (p.phaseClick[k]->isOn());
            click->setPan (p.panClick[k]->getValue());
            // Semitones become a rate ratio: +12 gives 2 and -12 gives 0.5.
            click->setPitch (std::pow (2.0f, p.pitchClick[k]->getRealValue() / 12.0f));
            click->setStart (p.startClick[k]->getValue());
            click->setLengthFraction (p.lengthClick[k]->getValue());
            click->setTone (p.toneClick[k]->getValue());
            click->setKeytrack (p.clickKeytrack[k]->isOn());
        }

        sound.setClickMute (k, p.muteClick[k]->isOn());
        sound.setClickSolo (k, p.soloClick[k]->isOn());
    }

    auto& sub = sound.getSub();
    const auto subGain = gainOf (*p.subGain);
    // Phase inversion is done as a negative gain.
    sub.setGain (p.invertPhaseSub->isOn() ? -subGain : subGain);
    sub.setPan (p.subPan->getValue());
    sub.setKeytrack (p.subKeytrack->isOn());
    sub.setTune (p.subPitch->getRealValue());
    // The sub's length follows the maximum envelope time.
    sub.setLengthMs (p.maxEnvTime->getRealValue());

    // The master harmonics level scales every partial above the fundamental.
    const auto master = p.subHarmoMaster->getRealValue();
    sub.setPartialLevel (0, p.subHarmo[0]->getRealValue());

    for (int k = 1; k < ProductParameters::numPartials; ++k)
        sub.setPartialLevel (k, p.subHarmo[k]->getRealValue() * master);

    for (int k = 0; k < ProductParameters::numPartials; ++k)
        sub.setPartialRatio (k, p.subFreqRatio[k]->getRealValue());

    sound.setSubMute (p.muteSub->isOn());
    sound.setSubSolo (p.soloSub->isOn());
}
