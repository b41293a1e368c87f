/*
 * Draws a waveform of the click as it will play. A one-channel AudioThumbnail is rebuilt from the
 * click's sample, start, length, pitch, phase and envelope table whenever the click or the
 * envelope reports a change. rebuild() steps through the sample by the pitch, multiplies each step
 * by the envelope table stretched over the click's length, and feeds the result in blocks; paint()
 * draws the first timeSpan seconds.
 */
#include "GUI/editor/displays/ClickThumbnail.h"

#include "engine/ThudClick.h"

ClickThumbnail::ClickThumbnail (juce::AudioThumbnailCache& cache, ThudClick& c, ThudEnvelope& e)
    : thumbnail (1, formatManager, cache), click (c), envelope (e)
{
    formatManager.registerBasicFormats();
    envelope.addListener (this);
    click.addChangeListener (this);
    rebuild();
}

ClickThumbnail::~ClickThumbnail()
{
    envelope.removeListener (this);
    click.removeChangeListener (this);
}

void ClickThumbnail::setColour (juce::Colour newColour)
{
    if (newColour != colour)
    {
        colour = newColour;
        repaint();
    }
}

void ClickThumbnail::setTimeSpan (float seconds)
{
    if (seconds != timeSpan)
    {
        timeSpan = seconds;
        repaint();
    }
}

void ClickThumbnail::rebuild()
{
    // The reference keeps the sample alive while the loader may publish another.
    const auto sample = click.getSample();
    const auto frames = sample != nullptr ? sample->getNumFrames() : 0;
    const auto rate = sample != nullptr ? sample->getSampleRate() : 0.0;
    // The length is in file samples: 50 ms at 48000 Hz gives 2400.
    const auto lengthInFileSamples = (juce::int64) ((double) click.getLengthMs() * 0.001 * rate);
    const auto pitch = (double) click.getPitch();

    // A missing sample, a zero length or a pitch that is not positive leaves an empty thumbnail;
    // "! (pitch > 0.0)" also catches NaN.
    if (frames <= 0 || rate <= 0.0 || lengthInFileSamples <= 0 || ! (pitch > 0.0))
    {
        thumbnail.clear();
        repaint();
        return;
    }

    // The thumbnail runs at the file's rate, so each output step counts as one sample of that rate
    // on its time axis.
    thumbnail.reset (1, rate, 0);

    const auto sign = click.getPhaseInvert() ? -1.0f : 1.0f;
    const auto start = click.getStartSample (*sample);
    const auto n = juce::jmin (lengthInFileSamples, (juce::int64) click.getPlayableLength (*sample));
    const auto* data = sample->getBuffer().getReadPointer (0);
    const auto table = envelope.getTable();
    const auto tableLength = (double) table.size();
    // The table is stretched over the click length in file samples: 512 entries over 2400 samples
    // give a step of about 0.213.
    const auto tableStep = tableLength / (double) lengthInFileSamples;
    double position = 0.0, tablePosition = 0.0;

    // Writes up to count output samples into the block buffer; fewer where the
    // envelope table or the sample ends.
    auto produce = [&] (int count) {
        auto* out = blockBuffer.getWritePointer (0);
        int produced = 0;

        while (produced < count && tablePosition < tableLength && start + (juce::int64) position < frames)
        {
            out[produced++] = sign * data[start + (int) position] * table[(int) tablePosition];
            position += pitch;
            tablePosition += tableStep;
        }

        return produced;
    };

    // About n / pitch output samples are expected, so a pitch of 2 halves the number of blocks.
    const auto fullBlocks = (juce::int64) ((double) n / (pitch * blockSize));
    juce::int64 written = 0;

    for (juce::int64 b = 0; b < fullBlocks; ++b)
    {
        const auto produced = produce (blockSize);
        if (produced > 0)
            thumbnail.addBlock (b * blockSize, blockBuffer, 0, produced);
        written = b * blockSize + produced;

        // A short block means the source or the table has ended, so the remaining blocks would be
        // empty.
        if (produced < blockSize)
            break;
    }

    if (written == fullBlocks * blockSize)
    {
        // The tail is the number of source samples left divided by the pitch, clamped to one
        // block; it is added only when every full block was complete.
        const auto last = (int) juce::jlimit ((juce::int64) 0, (juce::int64) blockSize,
                                              (juce::int64) (((double) n - position) / pitch));
        const auto produced = produce (last);
        if (produced > 0)
            thumbnail.addBlock (fullBlocks * blockSize, blockBuffer, 0, produced);
    }

    repaint();
}

void ClickThumbnail::paint (juce::Graphics& g)
{
    if (thumbnail.getTotalLength() > 0.0)
    {
        g.setColour (colour);
        // The waveform is inset 20 px at the top and bottom and drawn from 0 to timeSpan seconds
        // at a vertical zoom of 1.
        thumbnail.drawChannels (g, { 0, 20, getWidth(), juce::jmax (0, getHeight() - 40) }, 0.0, timeSpan, 1.0f);
    }
}
