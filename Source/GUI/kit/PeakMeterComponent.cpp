/*
 * Meters one LevelCapture. PollWhileVisible runs poll once when the meter is shown and then every
 * 33 ms. poll merges the peak captured since the last read with the current level. paint hands
 * both the linear level and the dB level to a look-and-feel that implements
 * TavorLookAndFeelMethods.
 */
#include "GUI/kit/PeakMeterComponent.h"

#include "engine/LevelCapture.h"

#include <cmath>

namespace
{
// A NaN or infinite reading counts as silence, so it never reaches the log10 call or the stored
// level.
float finiteOrZero (float v) noexcept { return std::isfinite (v) ? v : 0.0f; }
}

PeakMeterComponent::PeakMeterComponent (LevelCapture* levelSource, float minimum)
    : PollWhileVisible (*this, 33, true),
      source (levelSource),
      dBLevel (minimum),
      minimumDb (minimum),
      threshold (minimum > -100.0f ? std::pow (10.0f, minimum / 20.0f) : 0.0f)
{
    setInterceptsMouseClicks (false, false);
    setOpaque (false);
}

PeakMeterComponent::~PeakMeterComponent() = default;

void PeakMeterComponent::poll()
{
    if (source == nullptr)
        return;

    // The peak is read and reset in one step, so a block's peak written between
    // the two cannot be lost.
    const auto peak = finiteOrZero (source->takePeakSinceRead());
    const auto v = juce::jmax (peak, finiteOrZero (source->getLevel()));

    // Changes no larger than the threshold are dropped. With a -60 dB minimum the threshold is
    // 0.001, so a move from 0.5 to 0.5005 repaints nothing.
    if (! (std::abs (v - level) > threshold))
        return;

    level = v;
    // Example: v = 0.1 gives -20 dB. v = 0.0001 with a -60 dB minimum gives -80, which is raised
    // to -60.
    dBLevel = v > 0.0f ? juce::jmax (minimumDb, 20.0f * std::log10 (v)) : minimumDb;
    repaint();
}

void PeakMeterComponent::paint (juce::Graphics& g)
{
    if (auto* lf = dynamic_cast<TavorLookAndFeelMethods*> (&getLookAndFeel()))
        lf->drawPeakMeter (g, *this, level, dBLevel);
}
