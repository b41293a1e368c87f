/*
 * Runs the output chain and keeps its settings in step with its stages. applyToStages hands a
 * Settings to every stage and then stores it; process() reads that stored copy each block.
 * setSettings and jumpToSettings differ only in whether the clipper amount and the two gains glide
 * or jump. process() distorts the buses in place, sums them over the output, then clips,
 * compresses with make-up gain, equalises, optionally sums to mono, meters, limits and applies the
 * output gain. The single-channel gains buffer, sized by prepare(), is scratch space for the
 * ramps' per-sample values.
 */
#include "engine/OutputChain.h"

OutputChain::OutputChain (const MasterEq::Settings& equaliserSettings)
    : eq (equaliserSettings)
{
}

OutputChain::OutputChain (const MasterEq& equaliserToShare)
    : eq (equaliserToShare)
{
}

void OutputChain::prepare (double sampleRate, int maxBlockSize)
{
    // A block size of zero or less is raised to 1, so the clipper and the gains buffer always get
    // room for at least one sample.
    const auto blockSize = juce::jmax (1, maxBlockSize);

    limiter.prepare (sampleRate);
    clipper.prepare (blockSize);
    eq.prepare ((float) sampleRate);
    compressor.setSampleRate (sampleRate);

    if (gains.getNumSamples() < blockSize)
        gains.setSize (1, blockSize);
}

void OutputChain::applyToStages (const Settings& s)
{
    limiter.setThreshold (s.limiterThreshold);
    // Soft clipping follows the threshold alone: -10 dB turns it on, -6 dB turns it off.
    limiter.setSoftClip (s.limiterThreshold <= -8.0f);
    limiter.setRelease (s.limiterRelease);
    limiter.setLookahead (s.limiterLookahead);

    // A model's setters mark its coefficients for recomputing: only when something moved.
    if (! distortionSet || s.distortionModel != settings.distortionModel || s.distortionDrive != settings.distortionDrive
        || s.distortionTone != settings.distortionTone || s.distortionMix != settings.distortionMix)
    {
        // Both wrappers always receive the same values. distortionSet forces this on the first
        // call, when the stored settings are still defaults and could equal s.
        for (auto* wrapper : { &subDistortion, &clickDistortion })
        {
            wrapper->setSelectedIndex (s.distortionModel);
            wrapper->setDrive (s.distortionDrive);
            wrapper->setTone (s.distortionTone);
            wrapper->setMix (s.distortionMix);
        }

        distortionSet = true;
    }

    compressor.setThreshold (s.compressorThreshold);
    compressor.setRatio (s.compressorRatio);
    compressor.setAttack (s.compressorAttack);
    compressor.setRelease (s.compressorRelease);

    // Stored last so the comparison above sees the previous values.
    settings = s;
}

void OutputChain::setSettings (const Settings& s)
{
    applyToStages (s);
    clipper.setAmount (s.clipperAmount);
    makeUpRamp.setTarget (s.makeUpGain, gainRampLength);
    outputGainRamp.setTarget (s.outputGain, gainRampLength);
}

void OutputChain::jumpToSettings (const Settings& s)
{
    applyToStages (s);
    clipper.jumpToAmount (s.clipperAmount);
    makeUpRamp.setCurrentAndTarget (s.makeUpGain);
    outputGainRamp.setCurrentAndTarget (s.outputGain);
}

void OutputChain::reset()
{
    for (auto* wrapper : { &subDistortion, &clickDistortion })
        for (int i = 0; i < wrapper->getNumModels(); ++i)
            wrapper->getModel (i)->reset();

    compressor.reset();
    eq.reset();
    limiter.reset();
}

int OutputChain::getLatencySamples() const noexcept
{
    // Follows the stored limiterOn flag, so the reported latency changes as soon as the limiter is
    // switched.
    return settings.limiterOn ? limiter.getLatencySamples() : 0;
}

void OutputChain::applyRamp (LinearRamp& ramp, juce::AudioBuffer<float>& output, int numSamples, int numChannels)
{
    // One fill of the ramp serves every channel, so all channels get the same gain curve and the
    // ramp advances once per call.
    auto* gain = gains.getWritePointer (0);
    ramp.fillBlock (gain, numSamples);

    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::multiply (output.getWritePointer (ch), gain, numSamples);
}

void OutputChain::process (juce::AudioBuffer<float>& output, juce::AudioBuffer<float>& subBus, juce::AudioBuffer<float>& clickBus,
                           int numSamples, int numGainChannels, const Meters* meters)
{
    // The caller must keep blocks within the size given to prepare().
    jassert (numSamples <= gains.getNumSamples());
    const auto mono = output.getNumChannels() < 2;
    const auto numChannels = mono ? 1 : 2;
    // Clamped to the buffer, e.g. 2 gain channels on a mono output becomes 1.
    numGainChannels = juce::jmin (numGainChannels, output.getNumChannels());
    auto* left = output.getWritePointer (0);
    // In mono, right aliases left, so the second meter capture records the same channel.
    auto* right = mono ? left : output.getWritePointer (1);

    if (settings.distortionOn)
    {
        // The buses are always read as two channels, even when the output is mono.
        if (! settings.subDistortionBypassed)
            subDistortion.processStereo (subBus.getWritePointer (0), subBus.getWritePointer (1), numSamples);

        if (! settings.clickDistortionBypassed)
            clickDistortion.processStereo (clickBus.getWritePointer (0), clickBus.getWritePointer (1), numSamples);
    }

    // The sum is written over whatever the output held: no clearing first.
    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::add (output.getWritePointer (ch), subBus.getReadPointer (ch), clickBus.getReadPointer (ch), numSamples);

    clipper.process (output, numSamples);

    if (settings.compressorOn)
    {
        // The compressor-input meters record the clipped sum, and only while the compressor is on.
        for (int ch = 0; ch < 2; ++ch)
            if (auto* capture = meters != nullptr ? meters->compressorInput[ch] : nullptr)
            {
                capture->copyBlock (ch == 0 ? left : right, numSamples);
                capture->updateLevel();
            }

        if (mono)
            compressor.processMono (left, numSamples);
        else
            compressor.processStereo (left, right, numSamples);

        // The make-up ramp advances only while the compressor is on, so after a pause it resumes
        // where it stopped.
        applyRamp (makeUpRamp, output, numSamples, numGainChannels);
    }

    if (settings.eqOn)
    {
        if (mono)
            eq.processMono (left, numSamples);
        else
            eq.processStereo (left, right, numSamples);
    }

    if (! settings.stereo && ! mono)
    {
        // Mean of the two channels, e.g. L=1, R=0 gives 0.5 on both.
        for (int i = 0; i < numSamples; ++i)
            left[i] = (left[i] + right[i]) * 0.5f;

        juce::FloatVectorOperations::copy (right, left, numSamples);
    }

    // Output meters record the signal after the equaliser and mono sum but before the limiter and
    // output gain.
    for (int ch = 0; ch < 2; ++ch)
        if (auto* capture = meters != nullptr ? meters->output[ch] : nullptr)
        {
            capture->copyBlock (ch == 0 ? left : right, numSamples);
            capture->updateLevel();
        }

    if (settings.limiterOn)
    {
        if (mono)
            limiter.processMono (left, numSamples);
        else
            limiter.processStereo (left, right, numSamples);
    }

    // Applied every block, so this ramp always advances.
    applyRamp (outputGainRamp, output, numSamples, numGainChannels);
}
