/*
 * Tests ThudAudioThumbnail with samples fed from memory and with WAV files written to the test
 * home. The fixture builds a thumbnail that stores one sample per level and feeds it one channel
 * at 100 Hz. The tests cover how the channel outline is drawn (gaps for silence, the slant where
 * sound starts, clamping to the band and the clip), peak and min/max queries, quantisation, and
 * byte-for-byte stream compatibility with juce::AudioThumbnail in both directions. They also cover
 * background loading from a file, reuse through the shared cache, and reading the source itself
 * when columns are finer than a stored level.
 */
#include <gtest/gtest.h>

#include "GUI/editor/displays/ThudAudioThumbnail.h"
#include "support/ChangeCounter.h"
#include "support/TestEnvironment.h"

using namespace thud::test;

namespace
{
// Members are built in the order they are declared, so the format manager and cache exist before
// the thumbnail that is given references to them.
struct AudioThumbnailTest : public ::testing::Test
{
    juce::AudioFormatManager formats;
    juce::AudioThumbnailCache cache { 10 };
    ThudAudioThumbnail thumb { 1, formats, cache };

    AudioThumbnailTest() { formats.registerBasicFormats(); }

    /** Feeds one channel of samples at 100 Hz. */
    void feed (const std::vector<float>& samples)
    {
        juce::AudioBuffer<float> buffer (1, (int) samples.size());
        for (int i = 0; i < (int) samples.size(); ++i)
            buffer.setSample (0, i, samples[(size_t) i]);

        // The reset to one channel at 100 Hz comes before the block is added, so each feed
        // replaces what was there before.
        thumb.reset (1, 100.0, 0);
        thumb.addBlock (0, buffer, 0, buffer.getNumSamples());
    }

    /** Sound (alternating +-a) where a predicate says so, silence elsewhere. */
    static std::vector<float> pattern (int n, std::function<bool (int)> sounding, float a = 0.5f)
    {
        std::vector<float> v ((size_t) n);
        // Sounding samples alternate between +a and -a, so any span of two or more sounding
        // samples reaches both signs.
        for (int i = 0; i < n; ++i)
            v[(size_t) i] = sounding (i) ? ((i & 1) ? -a : a) : 0.0f;
        return v;
    }
};
}

TEST_F (AudioThumbnailTest, SilenceIsNotDrawnAndTheOutlineJumpsAcrossIt)
{
    // 100 samples at 100 Hz over 50 columns: two samples per column.
    feed (pattern (100, [] (int i) { return (i >= 20 && i < 40) || i >= 70; }));
    const juce::Rectangle<int> area (0, 0, 50, 100);
    // The arguments are the draw area, the clip, start and end in seconds, the channel and the
    // zoom. One second is 100 samples over 50 columns, so sound at samples 20–39 fills columns
    // 10–19 and sound from sample 70 fills columns 35–49.
    const auto path = thumb.createChannelOutline (area, area, 0.0, 1.0, 0, 1.0f);

    // Column 5 holds samples 10–11, which are silent.
    EXPECT_FALSE (path.contains (5.5f, 50.0f)) << "leading silence";
    EXPECT_TRUE (path.contains (15.5f, 50.0f));
    // Column 27 holds samples 54–55, inside the silent stretch.
    EXPECT_FALSE (path.contains (27.5f, 50.0f)) << "silent stretch";
    // At ±0.5 in a band 100 pixels high, the extent covers y 25..75.
    EXPECT_TRUE (path.contains (36.5f, 30.0f));
    // Column 35 is the first column after the gap, and y 70 lies within its extent.
    EXPECT_TRUE (path.contains (35.5f, 50.0f + 20.0f)) << "the jump joins the last extent to the new one";

    // The first sounding column starts from the middle line: a one-pixel slant.
    EXPECT_TRUE (path.contains (10.9f, 50.0f));
    // At x 10.1 the slant from the middle line has not yet reached y 30.
    EXPECT_FALSE (path.contains (10.1f, 30.0f));
    EXPECT_TRUE (path.contains (10.9f, 30.0f));
}

TEST_F (AudioThumbnailTest, FullScaleReachesTheBandEdgesAndNeverBeyond)
{
    feed (pattern (
        100, [] (int) { return true; }, 1.0f));
    // The band runs from y 40 to y 140.
    const juce::Rectangle<int> area (0, 40, 50, 100);

    // Zoom 4 would draw full scale at four times the band, so the outline must be clamped.
    for (auto zoom : { 1.0f, 4.0f })
    {
        const auto bounds = thumb.createChannelOutline (area, area, 0.0, 1.0, 0, zoom).getBounds();
        EXPECT_GE (bounds.getY(), 40.0f);
        EXPECT_LE (bounds.getBottom(), 140.0f);
        EXPECT_NEAR (bounds.getY(), 40.0f, 1.0f);
        EXPECT_NEAR (bounds.getBottom(), 140.0f, 1.0f);
    }

    const auto zoomed = thumb.createChannelOutline (area, area, 0.0, 1.0, 0, 4.0f).getBounds();
    EXPECT_FLOAT_EQ (zoomed.getY(), 40.0f) << "clamped";
    EXPECT_FLOAT_EQ (zoomed.getBottom(), 140.0f) << "clamped";

    // The drawing keeps to the graphics' clip.
    const auto clipped = thumb.createChannelOutline (area, { 10, 40, 5, 100 }, 0.0, 1.0, 0, 1.0f).getBounds();
    // The clip covers only x 10..15.
    EXPECT_GE (clipped.getX(), 10.0f);
    EXPECT_LE (clipped.getRight(), 15.0f);
}

TEST_F (AudioThumbnailTest, PeakMinMaxAndLength)
{
    // An empty thumbnail reports a peak of 0.
    EXPECT_EQ (thumb.getApproximatePeak(), 0.0f);
    feed (pattern (
        200, [] (int i) { return i < 100; }, 0.5f));

    // 0.5 × 127 = 63.5, which rounds to 64. The tolerance allows the one-step widening given to a
    // level that holds a single value.
    EXPECT_NEAR (thumb.getApproximatePeak(), 64.0f / 127.0f, 1.5f / 127.0f) << "one sample per level: widened by a step";
    // 200 samples at 100 Hz are 2 s.
    EXPECT_DOUBLE_EQ (thumb.getTotalLength(), 2.0);
    EXPECT_EQ (thumb.getNumSamplesFinished(), 200);
    EXPECT_TRUE (thumb.isFullyLoaded());

    float lo = 1, hi = -1;
    // 0–0.5 s covers samples 0–49, all sounding.
    thumb.getApproximateMinMax (0.0, 0.5, 0, lo, hi);
    EXPECT_NEAR (lo, -0.5f, 0.01f);
    EXPECT_NEAR (hi, 0.5f, 0.02f);
    // 1.2–1.8 s covers samples 120–180, all silent, so both bounds are exactly 0.
    thumb.getApproximateMinMax (1.2, 1.8, 0, lo, hi);
    EXPECT_EQ (lo, 0.0f);
    EXPECT_EQ (hi, 0.0f);

    // Quantisation: rounding to 1/127, limits, one value widened, silence kept.
    EXPECT_EQ (ThudAudioThumbnail::quantise (-2.0f, 2.0f).minimum, -128);
    EXPECT_EQ (ThudAudioThumbnail::quantise (-2.0f, 2.0f).maximum, 127);
    // A zero range stays without extent, so silence is not drawn. Equal non-zero values do have
    // extent, and NaN has none.
    EXPECT_FALSE (ThudAudioThumbnail::quantise (0.0f, 0.0f).hasExtent());
    EXPECT_TRUE (ThudAudioThumbnail::quantise (0.3f, 0.3f).hasExtent());
    EXPECT_TRUE (ThudAudioThumbnail::quantise (1.0f, 1.0f).hasExtent());
    EXPECT_FALSE (ThudAudioThumbnail::quantise (NAN, NAN).hasExtent());

    thumb.clear();
    EXPECT_EQ (thumb.getTotalLength(), 0.0);
    EXPECT_EQ (thumb.getNumChannels(), 0);
}

TEST_F (AudioThumbnailTest, CacheStreamRoundTripsAndMatchesJuceThumbnail)
{
    // 300 samples, with the first 30 of every 50 sounding.
    feed (pattern (
        300, [] (int i) { return i % 50 < 30; }, 0.75f));

    juce::MemoryOutputStream ours;
    thumb.saveTo (ours);

    ThudAudioThumbnail copy (1, formats, cache);
    juce::MemoryInputStream in (ours.getData(), ours.getDataSize(), false);
    ASSERT_TRUE (copy.loadFrom (in));
    // 300 samples at 100 Hz are 3 s.
    EXPECT_DOUBLE_EQ (copy.getTotalLength(), 3.0);
    EXPECT_EQ (copy.getApproximatePeak(), thumb.getApproximatePeak());

    juce::MemoryOutputStream again;
    copy.saveTo (again);
    // Saving the loaded copy gives the identical bytes.
    EXPECT_EQ (again.getMemoryBlock(), ours.getMemoryBlock());

    // JUCE's own thumbnail reads our stream, and we read its.
    juce::AudioThumbnail juceThumb (1, formats, cache);
    juce::MemoryInputStream in2 (ours.getData(), ours.getDataSize(), false);
    juceThumb.loadFrom (in2);
    EXPECT_DOUBLE_EQ (juceThumb.getTotalLength(), 3.0);
    EXPECT_EQ (juceThumb.getApproximatePeak(), thumb.getApproximatePeak());
    float lo = 0, hi = 0;
    // 0–0.2 s covers samples 0–19, all sounding at 0.75.
    juceThumb.getApproximateMinMax (0.0, 0.2, 0, lo, hi);
    EXPECT_NEAR (hi, 0.75f, 0.01f);

    juce::MemoryOutputStream theirs;
    juceThumb.saveTo (theirs);
    // JUCE's own saved stream matches ours byte for byte.
    EXPECT_EQ (theirs.getMemoryBlock(), ours.getMemoryBlock());

    // A truncated or foreign stream is refused and leaves the thumbnail as it was.
    for (size_t length : { (size_t) 3, (size_t) 20, ours.getDataSize() - 7 })
    {
        // The stream is cut to 3 bytes, to 20 bytes, and to all but its last 7 bytes.
        juce::MemoryInputStream cut (ours.getData(), length, false);
        EXPECT_FALSE (copy.loadFrom (cut)) << length;
    }
    // The failed loads left the copy's earlier content in place.
    EXPECT_DOUBLE_EQ (copy.getTotalLength(), 3.0);
}

TEST_F (AudioThumbnailTest, LoadsAFileInTheBackgroundAndFromTheCacheNextTime)
{
    const auto file = TestEnvironment::getHome().getChildFile ("thumb.wav");
    {
        juce::WavAudioFormat wav;
        // A 48 kHz, stereo, 16-bit file. The writer owns the output stream, and the end of this
        // scope destroys both, finishing the file before it is read.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        // 96000 samples at 48 kHz are 2 s, with the left channel at 0.5 and the right at 0.25.
        juce::AudioBuffer<float> buffer (2, 96000);
        for (int i = 0; i < 96000; ++i)
        {
            buffer.setSample (0, i, 0.5f * std::sin ((float) i * 0.05f));
            buffer.setSample (1, i, 0.25f * std::sin ((float) i * 0.05f));
        }
        writer->writeFromAudioSampleBuffer (buffer, 0, 96000);
    }

    ChangeCounter changes (thumb);
    // Channel count and length are known as soon as setSource returns; the levels finish loading
    // in the background.
    EXPECT_TRUE (thumb.setSource (new juce::FileInputSource (file, false)));
    EXPECT_EQ (thumb.getNumChannels(), 2);
    EXPECT_DOUBLE_EQ (thumb.getTotalLength(), 2.0);
    ASSERT_TRUE (TestEnvironment::waitUntil ([this] { return thumb.isFullyLoaded(); }));
    // At least two change messages arrive while the file loads.
    EXPECT_GE (changes.delivered(), 2);
    EXPECT_NEAR (thumb.getApproximatePeak(), 0.5f, 0.02f);
    // The thumbnail's hash is the source's hash, which is the key used in the cache.
    EXPECT_EQ (thumb.getHashCode(), juce::FileInputSource (file, false).hashCode());

    ThudAudioThumbnail second (1, formats, cache);
    // The test waits until the cache holds an entry under that hash. After clear(), a new
    // setSource for the same file is then served from the cache.
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return cache.loadThumb (second, thumb.getHashCode()); }));
    second.clear();
    EXPECT_TRUE (second.setSource (new juce::FileInputSource (file, false)));
    EXPECT_TRUE (second.isFullyLoaded()) << "taken from the cache at once";
    EXPECT_NEAR (second.getApproximatePeak(), 0.5f, 0.02f);

    // A missing file is refused, and the length drops to 0.
    EXPECT_FALSE (thumb.setSource (new juce::FileInputSource (file.getSiblingFile ("missing.wav"), false)));
    EXPECT_EQ (thumb.getTotalLength(), 0.0);
}

TEST_F (AudioThumbnailTest, ColumnsFinerThanTheStoredLevelsAreReadFromTheSource)
{
    // Levels of 64 samples each; the file holds 32 samples up, then 32 down.
    const auto file = TestEnvironment::getHome().getChildFile ("coarse.wav");
    {
        juce::WavAudioFormat wav;
        // Mono, 24-bit, 6400 samples, which is 100 levels of 64 samples.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 24, {}, 0));
        juce::AudioBuffer<float> buffer (1, 6400);
        for (int i = 0; i < 6400; ++i)
            buffer.setSample (0, i, (i % 64) < 32 ? 0.5f : -0.5f);
        writer->writeFromAudioSampleBuffer (buffer, 0, 6400);
    }

    // Each stored level covers 64 samples.
    ThudAudioThumbnail coarse (64, formats, cache);
    ASSERT_TRUE (coarse.setSource (new juce::FileInputSource (file, false)));
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return coarse.isFullyLoaded(); }));

    // 64 columns over 64 samples: one sample per column.
    const juce::Rectangle<int> area (0, 0, 64, 100);
    // 64 samples over 64 columns is finer than one stored level, so the samples are read from the
    // file. Column 10 is sample 10, which is +0.5.
    const auto fine = coarse.createChannelOutline (area, area, 0.0, 64.0 / 48000.0, 0, 1.0f);
    // One sample of 0.5 is a one-step sliver at 64..65 of 128 above the middle.
    EXPECT_TRUE (fine.contains (10.5f, 24.8f));
    EXPECT_FALSE (fine.contains (10.5f, 50.0f)) << "the first half is all above the middle";
    EXPECT_FALSE (fine.contains (10.5f, 74.8f));
    // Column 50 is sample 50, in the -0.5 half.
    EXPECT_TRUE (fine.contains (50.5f, 74.8f));
    EXPECT_FALSE (fine.contains (50.5f, 24.8f));

    // At a coarser view the stored levels serve: every column spans both halves.
    const auto whole = coarse.createChannelOutline (area, area, 0.0, 6400.0 / 48000.0, 0, 1.0f);
    // 6400 samples over 64 columns is 100 samples per column, so every column spans at least one
    // whole level, with both halves.
    EXPECT_TRUE (whole.contains (10.5f, 30.0f));
    EXPECT_TRUE (whole.contains (10.5f, 70.0f));
}
