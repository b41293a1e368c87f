/*
 * Writes the two review pages of the factory library. The first is a Markdown page whose intro
 * quotes the levelling targets above the figures table it is given. The second is a PNG contact
 * sheet with one cell per preset, four to a row. Each cell shows the preset's name and measured
 * figures, a min/max waveform and a log-frequency spectrogram of its hit, averaged to mono; both
 * plots cover the hit's first 1.5 s and share the layout constants below.
 */
#include "FactoryContactSheet.h"
#include "ProductIdentity.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace
{
// Cells are 440 × 290 pixels, of which 8 are left as a gap. Plots start 34 pixels in, leaving room
// for the frequency labels, so they are 396 pixels wide.
constexpr int columns = 4, cellWidth = 440, cellHeight = 290, margin = 16, headerHeight = 56;
constexpr int plotLeft = 34, plotWidth = cellWidth - plotLeft - 10;
constexpr int titleHeight = 38, waveHeight = 64, spectrumHeight = 160;
constexpr double seconds = 1.5, lowHz = 20.0, highHz = 20000.0, rangeDb = 80.0;
constexpr int fftSize = 4096;

const juce::Colour background (0xff101318), cellColour (0xff181c23), textColour (0xffe8e4da),
    dimText (0xff8d949e), waveColour (0xff7fc8c0), gridColour (0x30ffffff);

/** Dark blue through violet and orange to pale yellow. */
juce::Colour heat (double level)
{
    static const juce::Colour stops[] = { juce::Colour (0xff0b0d1a), juce::Colour (0xff3a1a6b), juce::Colour (0xffa52c72),
                                          juce::Colour (0xfff0703a), juce::Colour (0xfffbe9a0) };
    // Clamping below 1 keeps i at most 3, so stops[i + 1] always exists; level 0.6 gives x = 2.4,
    // which is 40% of the way from the third stop to the fourth.
    const auto x = juce::jlimit (0.0, 0.9999, level) * 4.0;
    const auto i = (int) x;
    return stops[i].interpolatedWith (stops[i + 1], (float) (x - i));
}

std::vector<float> midOf (const juce::AudioBuffer<float>& hit)
{
    // Averages the first two channels into the one signal that both plots draw.
    std::vector<float> x ((size_t) hit.getNumSamples());

    for (int i = 0; i < hit.getNumSamples(); ++i)
        x[(size_t) i] = 0.5f * (hit.getSample (0, i) + hit.getSample (1, i));

    return x;
}

void drawWave (juce::Graphics& g, const std::vector<float>& x, juce::Rectangle<int> area)
{
    g.setColour (gridColour);
    g.drawHorizontalLine (area.getCentreY(), (float) area.getX(), (float) area.getRight());
    g.setColour (waveColour);
    // Each pixel column covers perColumn samples, so the plot spans 1.5 s whatever the hit's
    // length.
    const auto perColumn = seconds * HitAnalysis::sampleRate / area.getWidth();

    for (int c = 0; c < area.getWidth(); ++c)
    {
        const auto from = (size_t) (c * perColumn), to = juce::jmin (x.size(), (size_t) ((c + 1) * perColumn));
        // Both extremes start at 0, so every stroke reaches the centre line. Columns past the
        // hit's end draw only a one-pixel mark there, because the +1 below keeps an empty stroke
        // visible.
        float low = 0.0f, high = 0.0f;

        for (auto i = from; i < to; ++i)
        {
            low = juce::jmin (low, x[i]);
            high = juce::jmax (high, x[i]);
        }

        const auto half = area.getHeight() * 0.5f;
        g.drawVerticalLine (area.getX() + c, area.getCentreY() - high * half, area.getCentreY() - low * half + 1.0f);
    }
}

void drawSpectrogram (juce::Graphics& g, const std::vector<float>& x, juce::Rectangle<int> area)
{
    // Magnitudes per column, in dB below the loudest point of the hit.
    std::vector<std::vector<double>> columnsDb ((size_t) area.getWidth());
    double loudest = -1000.0;
    std::vector<float> frame (fftSize);

    for (int c = 0; c < area.getWidth(); ++c)
    {
        // The FFT frame is centred on the time at the middle of this pixel column and zero-filled
        // wherever it runs off either end of the hit.
        const auto centre = (int) ((c + 0.5) * seconds * HitAnalysis::sampleRate / area.getWidth());

        for (int i = 0; i < fftSize; ++i)
        {
            const auto j = centre - fftSize / 2 + i;
            frame[(size_t) i] = j >= 0 && j < (int) x.size() ? x[(size_t) j] : 0.0f;
        }

        auto& column = columnsDb[(size_t) c];

        for (auto m : HitAnalysis::spectrum (frame.data(), fftSize, fftSize))
        {
            // The tiny offset keeps log10 finite for an exact zero, which then reads -240 dB.
            column.push_back (20.0 * std::log10 (m + 1.0e-12));
            loudest = juce::jmax (loudest, column.back());
        }
    }

    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);

    for (int row = 0; row < area.getHeight(); ++row)
    {
        // The top row is 20 kHz and the bottom row 20 Hz, spaced logarithmically at row centres:
        // row 80 of 160 gives about 619 Hz.
        const auto hz = lowHz * std::pow (highHz / lowHz, 1.0 - (row + 0.5) / area.getHeight());
        const auto bin = hz * fftSize / HitAnalysis::sampleRate;
        const auto k = (size_t) bin;
        const auto frac = bin - (double) k;

        for (int c = 0; c < area.getWidth(); ++c)
        {
            const auto& column = columnsDb[(size_t) c];
            // Interpolates linearly in dB between the two FFT bins on either side of the row's
            // frequency.
            const auto db = column[k] + (column[k + 1] - column[k]) * frac;
            // The loudest point maps to 1 and a point 80 dB below it maps to 0; anything quieter
            // is clamped by heat to the darkest stop.
            image.setPixelAt (c, row, heat (1.0 + (db - loudest) / rangeDb));
        }
    }

    g.drawImageAt (image, area.getX(), area.getY());

    g.setFont (juce::Font (10.0f));

    for (auto hz : { 50.0, 100.0, 1000.0, 10000.0 })
    {
        // Uses the same log mapping as the rows, so the 1 kHz line sits 1 - log 50 / log 1000 of
        // the way down, about 43%.
        const auto y = area.getY() + (float) (area.getHeight() * (1.0 - std::log (hz / lowHz) / std::log (highHz / lowHz)));
        g.setColour (gridColour);
        g.drawHorizontalLine ((int) y, (float) area.getX(), (float) area.getRight());
        g.setColour (dimText);
        g.drawText (hz >= 1000.0 ? juce::String ((int) (hz / 1000.0)) + "k" : juce::String ((int) hz),
                    area.getX() - plotLeft, (int) y - 6, plotLeft - 4, 12, juce::Justification::centredRight);
    }
}
}

bool FactoryContactSheet::writeTable (const juce::String& table, const juce::File& file)
{
    const juce::String intro =
        "# Factory presets: measured figures\n\n"
        "Written by `cmake --build build --target factory_sheet` from the generated library. Each preset is\n"
        "loaded through the preset manager and played at note 36, velocity 127, 48 kHz; the figures are\n"
        "described in `tools/factory/HitAnalysis.h`. The output gain is the generator's: it brings\n"
        "every preset to "
        + juce::String (FactoryPresetTable::targetLufs, 1) + " LUFS (within "
        + juce::String (FactoryPresetTable::toleranceLu, 1) + " LU) with a true peak at or below "
        + juce::String (FactoryPresetTable::maxTruePeakDb, 1) + " dBTP. Two presets closer than "
        + juce::String (FactoryPresetTable::minDistance, 1) + " (last column) would fail the build.\n\n"
                                                              "![Contact sheet](contact-sheet.png)\n\n";

    // Returns whether the page was written. The intro's numbers are read from the preset table's
    // constants, so the text follows any change to them.
    return file.replaceWithText (intro + table);
}

bool FactoryContactSheet::writeSheet (const std::vector<FactoryLibraryCheck::Entry>& entries, const juce::File& file)
{
    // Rows round up: ten entries make three rows, giving a sheet 1792 pixels wide and 56 + 870 +
    // 16 = 942 pixels tall.
    const auto rows = ((int) entries.size() + columns - 1) / columns;
    juce::Image sheet (juce::Image::RGB, columns * cellWidth + 2 * margin, headerHeight + rows * cellHeight + margin, true);
    juce::Graphics g (sheet);
    g.fillAll (background);

    g.setColour (textColour);
    g.setFont (juce::Font (20.0f, juce::Font::bold));
    g.drawText (juce::String (ProductIdentity::name) + " factory presets", margin, 10, 600, 24, juce::Justification::centredLeft);
    g.setColour (dimText);
    g.setFont (juce::Font (12.0f));
    g.drawText ("note 36, velocity 127, 48 kHz   |   waveform and spectrogram over 0 .. 1.5 s   |   spectrogram 20 Hz .. 20 kHz (log), "
                "80 dB below each hit's loudest point",
                margin, 34, columns * cellWidth, 16, juce::Justification::centredLeft);

    for (size_t n = 0; n < entries.size(); ++n)
    {
        const auto& e = entries[n];
        const auto& f = e.figures;
        // Entry n sits in column n % 4 of row n / 4; the 8 pixels taken off each cell leave the
        // gap between neighbours.
        const juce::Rectangle<int> cell (margin + (int) (n % columns) * cellWidth, headerHeight + (int) (n / columns) * cellHeight,
                                         cellWidth - 8, cellHeight - 8);
        g.setColour (cellColour);
        g.fillRoundedRectangle (cell.toFloat(), 6.0f);

        g.setColour (textColour);
        g.setFont (juce::Font (14.0f, juce::Font::bold));
        // The title drops everything up to and including the first '/' of the preset's path.
        g.drawText (juce::String (e.preset->path).fromFirstOccurrenceOf ("/", false, false), cell.getX() + 10, cell.getY() + 4,
                    cell.getWidth() - 20, 18, juce::Justification::centredLeft);
        g.setColour (dimText);
        g.setFont (juce::Font (11.0f));
        g.drawText (juce::String (f.bodyHz, 1) + " Hz at 100 ms   " + juce::String (juce::roundToInt (f.decayMs)) + " ms to -20 dB   click "
                        + juce::String (f.clickToBodyDb, 1) + " dB   " + juce::String (f.loudnessLufs, 1) + " LUFS   "
                        + juce::String (f.truePeakDb, 1) + " dBTP",
                    cell.getX() + 10, cell.getY() + 21, cell.getWidth() - 20, 14, juce::Justification::centredLeft);

        const auto x = midOf (e.hit);
        const juce::Rectangle<int> wave (cell.getX() + plotLeft, cell.getY() + titleHeight + 2, plotWidth, waveHeight);
        const juce::Rectangle<int> spectrum (wave.getX(), wave.getBottom() + 6, plotWidth, spectrumHeight);
        drawWave (g, x, wave);
        drawSpectrogram (g, x, spectrum);

        // Time ticks every quarter second.
        g.setColour (dimText);
        g.setFont (juce::Font (10.0f));

        for (int q = 0; q <= 6; ++q)
        {
            // Seven ticks run from 0 to 1.5 s. The last lands at 6 × 0.25 / 1.5 × 396 = 396, the
            // plot's right edge; only the even ones (0, 0.5, 1 and 1.5 s) are labelled.
            const auto tx = spectrum.getX() + (int) (q * 0.25 / seconds * plotWidth);
            g.drawVerticalLine (tx, (float) spectrum.getBottom(), (float) spectrum.getBottom() + 4.0f);

            if (q % 2 == 0)
                g.drawText (juce::String (q * 0.25, 1) + " s", tx - 20, spectrum.getBottom() + 4, 40, 12, juce::Justification::centred);
        }
    }

    // The file is deleted first because a FileOutputStream on an existing file writes after its
    // old content.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    // Returns false when the file can't be opened or the PNG can't be written to it.
    return stream.openedOk() && png.writeImageToStream (sheet, stream);
}
