/*
 * Implements the click-layer slots and their mute and solo logic; each index-taking call first
 * checks the index against numClicks and, when it is out of range, does nothing or answers null or
 * false. Audibility weighs a layer's own switches against whether anything at all, the sub
 * included, is soloed, and setMaxTime passes one time base to the sub and to every click layer.
 */
#include "engine/ThudSound.h"

ThudSound::ThudSound (BackgroundWorker& worker)
{
    for (int i = 0; i < numClicks; ++i)
        clicks.add (new ThudClick (worker));
}

ThudSound::~ThudSound() = default;

ThudClick* ThudSound::getClick (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numClicks) ? clicks[index] : nullptr;
}

void ThudSound::setClick (int index, std::unique_ptr<ThudClick> click)
{
    jassert (juce::isPositiveAndBelow (index, numClicks) && clicks[index] == nullptr);

    // A filled slot keeps its layer; the passed one is then destroyed when click goes out of
    // scope.
    if (juce::isPositiveAndBelow (index, numClicks) && clicks[index] == nullptr)
        clicks.set (index, click.release());
}

ThudClick::SamplePtr ThudSound::getPlayableSample (int index) const
{
    auto* click = getClick (index);

    if (click == nullptr)
        return {};

    // A loaded sample with nothing left to play (playable length 0) counts as no sample.
    auto sample = click->getSample();
    return sample != nullptr && click->getPlayableLength (*sample) != 0 ? sample : nullptr;
}

void ThudSound::setClickMute (int index, bool shouldMute) noexcept
{
    if (juce::isPositiveAndBelow (index, numClicks))
        clickMute[index] = shouldMute;
}

void ThudSound::setClickSolo (int index, bool shouldSolo) noexcept
{
    if (juce::isPositiveAndBelow (index, numClicks))
        clickSolo[index] = shouldSolo;
}

bool ThudSound::isClickMuted (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numClicks) && clickMute[index];
}

bool ThudSound::isClickSoloed (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numClicks) && clickSolo[index];
}

bool ThudSound::isAnythingSoloed() const noexcept
{
    return subSolo || clickSolo[0] || clickSolo[1] || clickSolo[2];
}

bool ThudSound::isClickAudible (int index) const noexcept
{
    // Example: with layer 1 soloed, an unmuted layer 0 is silent because something else is soloed.
    return juce::isPositiveAndBelow (index, numClicks)
        && isAudible (clickSolo[index], clickMute[index], isAnythingSoloed());
}

bool ThudSound::isSubAudible() const noexcept
{
    return isAudible (subSolo, subMute, isAnythingSoloed());
}

void ThudSound::setMaxTime (float ms)
{
    maxTime = ms;

    if (sub.getLengthMs() != ms)
        sub.setLengthMs (ms);

    // The sub takes ms as given, while clicks are clamped: 20 ms gives the sub 20 and each click
    // 50.
    for (auto* click : clicks)
        if (click != nullptr && click->getLengthMs() != ms)
            click->setLengthMs (juce::jlimit (50.0f, 3000.0f, ms));
}
