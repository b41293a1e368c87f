/*
 * The state and timing shared by every distortion model. The setters store atomic values and raise
 * the dirty flag. The audio thread's runBlock clears that flag, and updateCoefficients copies the
 * values into settings and rebuilds the comb glide and the mix gains. When a silent block reaches
 * a model at rest, skipSilentBlock advances the rings and the glide without running frames. The
 * remaining helpers map 0..1 controls to frequencies, filters, display text and choice indices.
 */
#include "engine/Distortion.h"

#include <cmath>

// The ring is one buffer of two rings: left samples first, then right samples from ringSize on.
Distortion::Distortion (const juce::String& modelName, const juce::String& modelCategory,
                        const juce::String& modelShortName, const std::array<ParameterInfo, 3>& info,
                        const juce::StringArray& choices)
    : name (modelName), category (modelCategory), shortName (modelShortName),
      choiceNames (choices), ring ((size_t) (2 * ringSize), 0.0f)
{
    for (size_t i = 0; i < info.size(); ++i)
    {
        parameterNames[i] = info[i].name;
        parameters[i].store (info[i].defaultValue);
        settings.p[i] = info[i].defaultValue;
    }
}

void Distortion::setParameters (float newDrive, float newFeedback, float newCombTone,
                                float p0, float p1, float p2) noexcept
{
    drive.store (newDrive, std::memory_order_relaxed);
    feedback.store (newFeedback, std::memory_order_relaxed);
    combTone.store (newCombTone, std::memory_order_relaxed);
    parameters[0].store (p0, std::memory_order_relaxed);
    parameters[1].store (p1, std::memory_order_relaxed);
    parameters[2].store (p2, std::memory_order_relaxed);
    // The release store orders the relaxed stores before it. Once runBlock's acquiring exchange
    // sees dirty, the getters it calls read these values.
    dirty.store (true, std::memory_order_release);
}

void Distortion::setMix (float newMix) noexcept
{
    mix.store (newMix, std::memory_order_relaxed);
    dirty.store (true, std::memory_order_release);
}

void Distortion::setSampleRate (double newRate) noexcept
{
    sampleRate.store (newRate, std::memory_order_relaxed);
    dirty.store (true, std::memory_order_release);
}

void Distortion::reset() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    writeIndex = 0;
    ringSilentRun = ringSize;
    combState = 0.0f;
}

void Distortion::skipSilentBlock (int numSamples) noexcept
{
    // A count below ringSize means some slots may still hold output, so zeroes are written over
    // the numSamples slots from writeIndex, wrapping to the ring's start. For example, writeIndex
    // 32760 and 20 samples fill 8 slots at the end and 12 at the start.
    if (ringSilentRun < ringSize)
    {
        for (auto* channelRing : { ring.data(), ring.data() + ringSize })
        {
            const auto first = std::min (numSamples, ringSize - writeIndex);
            std::fill (channelRing + writeIndex, channelRing + writeIndex + first, 0.0f);
            std::fill (channelRing, channelRing + std::min (numSamples - first, ringSize), 0.0f);
        }

        ringSilentRun = std::min (ringSize, ringSilentRun + numSamples);
    }

    // The write index moves on exactly as the skipped frames would have moved it.
    writeIndex = (writeIndex + numSamples) & ringMask;

    // The smoother stops moving once it has reached its fixed point.
    for (int i = 0; i < numSamples; ++i)
    {
        const auto before = combState;
        combSmoother.process (combTarget, combState);

        // Once a step leaves the state unchanged, every later step would too, so the rest of the
        // block is skipped.
        if (combState == before)
            break;
    }
}

//==============================================================================
juce::String Distortion::getParameterText (int index) const
{
    return juce::String (getParameter (index) * 100.0f, 1) + " %";
}

juce::String Distortion::getDriveText() const
{
    // The drive is a linear gain, so a drive of 2 reads 6.0 dB.
    return juce::String (20.0f * std::log10 (getDrive()), 1) + " dB";
}

juce::String Distortion::getToneText() const
{
    return juce::String (combFrequency (getCombTone()), 3) + " Hz";
}

const juce::String& Distortion::getParameterName (int index) const noexcept
{
    return parameterNames[(size_t) juce::jlimit (0, 2, index)];
}

float Distortion::getParameter (int index) const noexcept
{
    return parameters[(size_t) juce::jlimit (0, 2, index)].load (std::memory_order_relaxed);
}

int Distortion::getChoiceIndex() const noexcept
{
    return nearestChoice (choiceNames.size(), getParameter (2));
}

int Distortion::nearestChoice (int numChoices, float position) noexcept
{
    if (numChoices <= 0)
        return 0;

    const auto scaled = (float) (numChoices - 1) * position;
    const auto below = std::floor (scaled);
    const auto rest = scaled - below;
    auto index = (int) below;

    // This rounds half to even. With 7 choices, a position of 0.25 scales to 1.5 and goes to 2,
    // while 0.5 scales to 3.0 and stays 3. The position and the result are not clamped.
    if (rest > 0.5f || (rest == 0.5f && (index % 2) != 0))
        ++index;

    return index;
}

double Distortion::combFrequency (float tone) noexcept
{
    // This works out to 10 · 1500^tone: a tone of 0 gives 10 Hz, 1 gives 15 kHz and 0.5 about 387
    // Hz.
    return std::pow (10.0, (double) tone * (std::log10 (15000.0) - std::log10 (10.0)) + std::log10 (10.0));
}

double Distortion::parameterFrequency (float p) noexcept
{
    // The cube spends most of the range on low frequencies: p = 0.5 gives 0.125 · 19980 + 20 =
    // 2517.5 Hz.
    return (double) (p * p * p * 19980.0f + 20.0f);
}

//==============================================================================
void Distortion::updateCoefficients() noexcept
{
    // Every value the block uses is taken from the atomics here once, so a setter running during a
    // block cannot change it halfway through.
    settings.rate = getSampleRate();
    settings.drive = getDrive();
    settings.feedback = getFeedback();
    settings.combTone = getCombTone();
    settings.mix = getMix();

    for (size_t i = 0; i < settings.p.size(); ++i)
        settings.p[i] = parameters[i].load (std::memory_order_relaxed);

    // the comb delay glides towards its target through a 10 Hz low-pass
    const auto K = std::tan (62.831856f / (float) settings.rate);
    combSmoother = OnePole::lowPass (K);

    // The target delay is half a period of the comb frequency in samples: 44100 · 0.5 / 10 = 2205
    // at a tone of 0. The cap keeps the second read, one slot behind the first, inside the ring.
    combTarget = (float) std::min (settings.rate * 0.5 / combFrequency (settings.combTone), 32766.0);

    wetGain = settings.mix;
    dryGain = 1.0f - settings.mix;
}

OnePole Distortion::makeToneFilter (float tone, double rate) noexcept
{
    constexpr auto pi = 3.1415927f;

    // Above the centre, the high-pass rises from 20 Hz. A tone of 0.75 gives an amount of 0.5 and
    // 0.125 · 7980 + 20 = 1017.5 Hz; a tone of 1 gives 8 kHz.
    if (tone > 0.5f)
    {
        const auto amount = 2.0f * tone - 1.0f;
        const auto frequency = amount * amount * amount * 7980.0f + 20.0f;
        return OnePole::highPass (std::tan (pi * frequency / (float) rate));
    }

    const auto amount = 2.0f * tone;
    const auto frequency = amount * amount * amount * 19900.0f + 100.0f;
    // At or below the centre, the low-pass falls from 20 kHz at exactly 0.5, which leaves the
    // signal nearly untouched. A tone of 0.25 gives 0.125 · 19900 + 100 = 2587.5 Hz. Both branches
    // pass tan(π·f/rate) as the coefficient.
    return OnePole::lowPass (std::tan (pi * frequency / (float) rate));
}

OnePole Distortion::makeInputHighPass (float p, double rate) noexcept
{
    return OnePole::highPass (std::tan (juce::MathConstants<double>::pi * parameterFrequency (p) / rate));
}
