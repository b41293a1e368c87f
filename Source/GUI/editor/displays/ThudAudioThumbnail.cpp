/*
 * Builds and draws a min/max overview of audio. Each channel stores one quantised pair per
 * samplesPerThumbSample samples. The pairs come either from LevelDataSource, which reads a file or
 * reader chunk by chunk on the cache's time-slice thread, or from blocks the caller passes to
 * addBlock. Both paths store through setLevels under the lock and then broadcast a change. Drawing
 * goes through refillWindow, which keeps one column per pixel for the last requested span until
 * the levels change. When zoomed past the stored resolution, it reads exact peaks from the source.
 * The levels can also be written to and read from a stream.
 */
#include "GUI/editor/displays/ThudAudioThumbnail.h"

namespace
{
// The most samples read per time slice, rounded down to whole thumbnail samples. For example, spts
// = 512 reads 65536 samples and spts = 1000 reads 65000.
constexpr int readChunkSamples = 65536;
// The four-byte tag that starts a saved stream; loadFrom rejects a stream without it.
const char streamMagic[4] = { 'j', 'a', 't', 'm' };
}

//==============================================================================
/** Reads the source on the cache's time-slice thread, a chunk per slice, and
    hands the levels to its thumbnail; stores the finished thumbnail in the cache. */
class ThudAudioThumbnail::LevelDataSource : public juce::TimeSliceClient
{
public:
    // The input source's hash identifies the cache entry; a null source gives 0.
    LevelDataSource (ThudAudioThumbnail& t, juce::InputSource* s)
        : owner (t), input (s), hashCode (s != nullptr ? s->hashCode() : 0) {}

    LevelDataSource (ThudAudioThumbnail& t, juce::AudioFormatReader* r, juce::int64 hash)
        : owner (t), reader (r), hashCode (hash) {}

    // Leaves the time-slice thread, so no slice is started on this object after it is gone.
    ~LevelDataSource() override
    {
        owner.cache.getTimeSliceThread().removeTimeSliceClient (this);
    }

    /** Opens the reader and takes the source's format; false when it cannot be read. */
    bool initialise (juce::int64 samplesFinished)
    {
        // The lock keeps the time-slice thread and readMaxLevels away from the reader while it
        // opens.
        const juce::ScopedLock sl (readerLock);
        numSamplesFinished = samplesFinished;
        openReader();

        if (reader == nullptr)
            return false;

        lengthInSamples = reader->lengthInSamples;
        numChannels = (int) reader->numChannels;
        sampleRate = reader->sampleRate;

        // With nothing left to read, the reader is released at once. A source opened from input
        // reopens it on demand later.
        if (lengthInSamples <= 0 || numSamplesFinished >= lengthInSamples)
            releaseReader();

        return sampleRate > 0.0;
    }

    void startReading()
    {
        if (numSamplesFinished < lengthInSamples)
            owner.cache.getTimeSliceThread().addTimeSliceClient (this);
    }

    // Returning -1 removes this client from the thread, and 0 asks to be called again at once,
    // chunk after chunk.
    int useTimeSlice() override
    {
        if (isFinished())
        {
            releaseReader();
            return -1;
        }

        // The levels are computed under readerLock but handed over after it is released, so this
        // path never holds readerLock and the owner's lock together.
        std::vector<std::vector<Level>> levels;
        juce::int64 first = 0, finishedTo = 0;

        {
            const juce::ScopedLock sl (readerLock);
            openReader();

            if (reader == nullptr)
                return -1;

            const auto spts = owner.samplesPerThumbSample;
            // For example, 100000 samples with spts = 512 are read as 65536 and then 34464.
            const auto todo = (int) juce::jmin ((juce::int64) (readChunkSamples / spts) * spts,
                                                lengthInSamples - numSamplesFinished);
            juce::AudioBuffer<float> buffer (juce::jmax (1, numChannels), todo);
            buffer.clear();
            reader->read (&buffer, 0, todo, numSamplesFinished, true, true);

            // Chunks are whole multiples of spts, so each chunk starts on a thumbnail boundary;
            // only the last one may end partway through one.
            first = numSamplesFinished / spts;
            levels = computeLevels (buffer, 0, todo, spts);
            numSamplesFinished += todo;
            finishedTo = numSamplesFinished;
        }

        owner.setLevels (first, levels, finishedTo);

        if (isFinished())
        {
            // The cache gets a copy only once the whole source has been read.
            owner.cache.storeThumb (owner, hashCode);
            releaseReader();
            return -1;
        }

        return 0;
    }

    bool isFinished() const noexcept { return numSamplesFinished >= lengthInSamples; }

    /** The exact minimum and maximum of a stretch of the source, per channel, read
        from the file; false when the source cannot be read. */
    bool readMaxLevels (juce::int64 start, juce::int64 count, juce::Range<float>* results, int channelsWanted)
    {
        const juce::ScopedLock sl (readerLock);
        openReader();

        if (reader == nullptr)
            return false;

        reader->readMaxLevels (start, count, results, channelsWanted);

        // A reader opened from input is closed again after the source is complete, and reopened on
        // the next call.
        if (input != nullptr && isFinished())
            reader.reset();

        return true;
    }

    // Computes one level per spts samples, rounding up, so the last one may cover fewer samples.
    // For example, 1000 samples at spts = 512 give two levels, samples 0..511 and 512..999. There
    // is one row for every channel in the buffer.
    static std::vector<std::vector<Level>> computeLevels (const juce::AudioBuffer<float>& buffer, int start,
                                                          int count, int spts)
    {
        const auto numThumbs = (count + spts - 1) / spts;
        std::vector<std::vector<Level>> levels ((size_t) buffer.getNumChannels(), std::vector<Level> ((size_t) numThumbs));

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            const auto* data = buffer.getReadPointer (ch, start);

            for (int t = 0; t < numThumbs; ++t)
            {
                const auto from = t * spts, to = juce::jmin (count, from + spts);
                auto lo = data[from], hi = data[from];

                for (int i = from + 1; i < to; ++i)
                {
                    lo = juce::jmin (lo, data[i]);
                    hi = juce::jmax (hi, data[i]);
                }

                levels[(size_t) ch][(size_t) t] = quantise (lo, hi);
            }
        }

        return levels;
    }

    ThudAudioThumbnail& owner;
    std::unique_ptr<juce::InputSource> input;
    std::unique_ptr<juce::AudioFormatReader> reader;
    const juce::int64 hashCode;
    juce::int64 lengthInSamples = 0, numSamplesFinished = 0;
    int numChannels = 0;
    double sampleRate = 0.0;
    // Guards the reader between the time-slice thread and the message thread.
    juce::CriticalSection readerLock;

private:
    // Opens the reader lazily from the input source. A reader passed in directly is never
    // replaced.
    void openReader()
    {
        if (reader == nullptr && input != nullptr)
            if (auto* stream = input->createInputStream())
                reader.reset (owner.formatManager.createReaderFor (std::unique_ptr<juce::InputStream> (stream)));
    }

    void releaseReader()
    {
        // A reader given directly is kept (its caller may not be able to reopen it);
        // one opened from an input source is closed once the levels are complete.
        const juce::ScopedLock sl (readerLock);
        if (input != nullptr)
            reader.reset();
    }
};

//==============================================================================
struct ThudAudioThumbnail::Window
{
    // The columns of the last drawn span. Any change to the levels clears valid, and the next draw
    // recomputes them.
    int numColumns = 0;
    double startTime = 0.0, endTime = 0.0;
    bool valid = false;
    std::vector<std::vector<Level>> columns;
};

//==============================================================================
ThudAudioThumbnail::ThudAudioThumbnail (int spts, juce::AudioFormatManager& fm, juce::AudioThumbnailCache& c)
    : formatManager (fm), cache (c), window (std::make_unique<Window>()),
      samplesPerThumbSample (juce::jmax (1, spts))
{
}

// The source goes first, which takes it off the time-slice thread before the levels are cleared.
ThudAudioThumbnail::~ThudAudioThumbnail()
{
    source.reset();
    const juce::ScopedLock sl (lock);
    clearLevels();
}

// Values are limited to plus or minus 2, scaled by 127 and held to a signed byte, so anything past
// about 1.0 saturates at 127. For example, 0.5 becomes 64 and -1 becomes -127; a value that is not
// a number counts as 0.
ThudAudioThumbnail::Level ThudAudioThumbnail::quantise (float minimum, float maximum) noexcept
{
    auto toByte = [] (float v) {
        if (! std::isfinite (v))
            v = 0.0f;
        return (juce::int8) juce::jlimit (-128, 127, juce::roundToInt (juce::jlimit (-2.0f, 2.0f, v) * 127.0f));
    };

    Level level { toByte (minimum), toByte (maximum) };

    // A flat non-zero pair is widened by one step so it still spans something: 64/64 becomes 64/65
    // and 127/127 becomes 126/127. A silent 0/0 pair stays as it is.
    if (level.minimum == level.maximum && level.maximum != 0)
    {
        if (level.maximum == 127)
            --level.minimum;
        else
            ++level.maximum;
    }

    return level;
}

// Callers hold the lock; the cached window is marked stale along with the data.
void ThudAudioThumbnail::clearLevels()
{
    channels.clear();
    totalSamples = 0;
    numSamplesFinished = 0;
    numChannels = 0;
    sampleRate = 0.0;
    window->valid = false;
}

void ThudAudioThumbnail::clear()
{
    source.reset();
    {
        const juce::ScopedLock sl (lock);
        clearLevels();
    }
    sendChangeMessage();
}

// Tries the cache first. A complete cached thumbnail copies its format into the source, so the
// source counts as finished and starts no reading. Otherwise the levels are sized for the source
// and filled in by the time-slice thread.
bool ThudAudioThumbnail::setDataSource (std::unique_ptr<LevelDataSource> newSource)
{
    // Reset before loadThumb, so isFullyLoaded judges only what the cache supplied.
    numSamplesFinished = 0;
    const auto hash = newSource->hashCode;

    if (cache.loadThumb (*this, hash) && isFullyLoaded())
    {
        source = std::move (newSource);
        source->lengthInSamples = totalSamples;
        source->numSamplesFinished = numSamplesFinished;
        source->numChannels = numChannels;
        source->sampleRate = sampleRate;
    }
    else
    {
        {
            const juce::ScopedLock sl (lock);
            clearLevels();
        }

        source = std::move (newSource);
        source->initialise (0);

        const juce::ScopedLock sl (lock);
        totalSamples = source->lengthInSamples;
        numChannels = source->numChannels;
        sampleRate = source->sampleRate;
        // For example, 100000 samples at spts = 512 give 100000 / 512 + 1 = 196 entries per
        // channel.
        channels.assign ((size_t) numChannels.load(),
                         std::vector<Level> ((size_t) (totalSamples / samplesPerThumbSample + 1)));
    }

    source->startReading();
    return sampleRate > 0.0 && totalSamples > 0;
}

// The old data is cleared first; a null source leaves the thumbnail empty and returns false.
bool ThudAudioThumbnail::setSource (juce::InputSource* newSource)
{
    clear();
    return newSource != nullptr && setDataSource (std::make_unique<LevelDataSource> (*this, newSource));
}

void ThudAudioThumbnail::setReader (juce::AudioFormatReader* newReader, juce::int64 hashCode)
{
    clear();

    if (newReader != nullptr)
        setDataSource (std::make_unique<LevelDataSource> (*this, newReader, hashCode));
}

juce::int64 ThudAudioThumbnail::getHashCode() const
{
    return source != nullptr ? source->hashCode : 0;
}

//==============================================================================
void ThudAudioThumbnail::reset (int newNumChannels, double newSampleRate, juce::int64 totalSamplesInSource)
{
    clear();
    const juce::ScopedLock sl (lock);
    numChannels = juce::jmax (0, newNumChannels);
    sampleRate = newSampleRate;
    totalSamples = juce::jmax ((juce::int64) 0, totalSamplesInSource);
    channels.assign ((size_t) numChannels.load(),
                     std::vector<Level> ((size_t) (totalSamples / samplesPerThumbSample + 1)));
}

void ThudAudioThumbnail::addBlock (juce::int64 startSample, const juce::AudioBuffer<float>& newData,
                                   int startOffset, int numSamples)
{
    // A block that reaches outside its buffer, or starts before sample 0, is ignored as a whole.
    if (numSamples <= 0 || startSample < 0 || startOffset < 0
        || startOffset + numSamples > newData.getNumSamples())
        return;

    // The first thumbnail sample of the block starts at the block's first sample.
    const auto first = startSample / samplesPerThumbSample;
    setLevels (first, LevelDataSource::computeLevels (newData, startOffset, numSamples, samplesPerThumbSample),
               startSample + numSamples);
}

// Copies levels in from index first, growing a channel when they run past its end. Channels beyond
// the stored count are dropped. numSamplesFinished only ever grows, and totalSamples grows to
// cover it. The change message goes out after the lock is released.
void ThudAudioThumbnail::setLevels (juce::int64 first, const std::vector<std::vector<Level>>& levels,
                                    juce::int64 samplesFinishedTo)
{
    {
        const juce::ScopedLock sl (lock);

        for (size_t ch = 0; ch < levels.size() && ch < channels.size(); ++ch)
        {
            auto& dest = channels[ch];
            const auto needed = (size_t) first + levels[ch].size();

            if (dest.size() < needed)
                dest.resize (needed);

            std::copy (levels[ch].begin(), levels[ch].end(), dest.begin() + (std::ptrdiff_t) first);
        }

        numSamplesFinished = juce::jmax (numSamplesFinished.load(), samplesFinishedTo);
        totalSamples = juce::jmax (totalSamples.load(), numSamplesFinished.load());
        window->valid = false;
    }

    sendChangeMessage();
}

//==============================================================================
bool ThudAudioThumbnail::loadFrom (juce::InputStream& input)
{
    // The header is 52 bytes: tag 4, spts 4, total 8, finished 8, count 4, channels 4, rate 4 and
    // two 8-byte fields. The size check is done only on streams whose length is known.
    constexpr int headerSize = 52;
    if (input.getTotalLength() >= 0 && input.getNumBytesRemaining() < headerSize)
        return false;

    char magic[4] {};
    if (input.read (magic, 4) != 4 || std::memcmp (magic, streamMagic, 4) != 0)
        return false;

    const auto spts = input.readInt();
    const auto total = input.readInt64();
    const auto finished = input.readInt64();
    const auto numThumbs = input.readInt();
    const auto chans = input.readInt();
    const auto rate = input.readInt();
    // The two 64-bit fields are read past and their values dropped; saveTo writes them as 0.
    input.readInt64();
    input.readInt64();

    const auto remaining = input.getTotalLength() < 0 ? std::numeric_limits<juce::int64>::max()
                                                      : input.getNumBytesRemaining();

    // Rejects impossible counts, more than 64 channels, and more level bytes than the stream has
    // left. The product is taken in 64 bits.
    if (spts <= 0 || total < 0 || finished < 0 || numThumbs < 0 || chans < 0 || chans > 64 || rate < 0
        || (juce::int64) numThumbs * chans * 2 > remaining || (input.isExhausted() && numThumbs * chans > 0))
        return false;

    std::vector<std::vector<Level>> data ((size_t) chans, std::vector<Level> ((size_t) numThumbs));

    // The levels are stored thumb by thumb, and within each thumb channel by channel as a minimum
    // byte then a maximum byte.
    for (int t = 0; t < numThumbs; ++t)
        for (int ch = 0; ch < chans; ++ch)
        {
            data[(size_t) ch][(size_t) t].minimum = (juce::int8) input.readByte();
            data[(size_t) ch][(size_t) t].maximum = (juce::int8) input.readByte();
        }

    {
        // The old levels are replaced in one step under the lock, including samplesPerThumbSample
        // from the stream.
        const juce::ScopedLock sl (lock);
        clearLevels();
        samplesPerThumbSample = spts;
        totalSamples = total;
        numSamplesFinished = finished;
        numChannels = chans;
        sampleRate = rate;
        channels = std::move (data);
    }

    sendChangeMessage();
    return true;
}

void ThudAudioThumbnail::saveTo (juce::OutputStream& output) const
{
    const juce::ScopedLock sl (lock);
    // The count comes from the first channel; shorter channels are padded below with default
    // levels.
    const auto numThumbs = channels.empty() ? 0 : (int) channels.front().size();

    output.write (streamMagic, 4);
    output.writeInt (samplesPerThumbSample);
    output.writeInt64 (totalSamples);
    output.writeInt64 (numSamplesFinished);
    output.writeInt (numThumbs);
    output.writeInt ((int) channels.size());
    // The sample rate is written as a whole number, so a fractional rate loses its fraction.
    output.writeInt ((int) sampleRate.load());
    output.writeInt64 (0);
    output.writeInt64 (0);

    for (int t = 0; t < numThumbs; ++t)
        for (auto& channel : channels)
        {
            const auto level = (size_t) t < channel.size() ? channel[(size_t) t] : Level();
            output.writeByte ((char) level.minimum);
            output.writeByte ((char) level.maximum);
        }
}

//==============================================================================
int ThudAudioThumbnail::getNumChannels() const noexcept { return numChannels; }
juce::int64 ThudAudioThumbnail::getNumSamplesFinished() const noexcept { return numSamplesFinished; }

// 0 seconds while no sample rate is known.
double ThudAudioThumbnail::getTotalLength() const noexcept
{
    const auto rate = sampleRate.load();
    return rate > 0.0 ? (double) totalSamples.load() / rate : 0.0;
}

bool ThudAudioThumbnail::isFullyLoaded() const noexcept
{
    // Counts as loaded within one thumbnail sample of the end. For example, 1000 samples at spts =
    // 512 need at least 488 finished.
    return numSamplesFinished >= totalSamples - samplesPerThumbSample;
}

// The largest stored magnitude of any channel, with 127 read as 1.0.
float ThudAudioThumbnail::getApproximatePeak() const
{
    const juce::ScopedLock sl (lock);
    int peak = 0;

    for (auto& channel : channels)
        for (auto& level : channel)
            peak = juce::jmax (peak, std::abs ((int) level.minimum), std::abs ((int) level.maximum));

    return (float) juce::jlimit (0, 127, peak) / 127.0f;
}

// Merges the stored levels of one channel over [first, end), counting only levels whose samples
// have been read. For example, 1000 finished samples at spts = 512 make 2 levels available. With
// none in the range, the default Level is returned. The caller holds the lock.
ThudAudioThumbnail::Level ThudAudioThumbnail::mergeLevels (int channel, juce::int64 first, juce::int64 end) const
{
    Level result;
    bool any = false;

    if (! juce::isPositiveAndBelow (channel, (int) channels.size()))
        return result;

    const auto& data = channels[(size_t) channel];
    const auto available = juce::jmin ((juce::int64) data.size(),
                                       (numSamplesFinished.load() + samplesPerThumbSample - 1) / samplesPerThumbSample);

    for (auto i = juce::jmax ((juce::int64) 0, first); i < juce::jmin (end, available); ++i)
    {
        const auto& level = data[(size_t) i];

        if (! any)
        {
            result = level;
            any = true;
        }
        else
        {
            result.minimum = juce::jmin (result.minimum, level.minimum);
            result.maximum = juce::jmax (result.maximum, level.maximum);
        }
    }

    return result;
}

void ThudAudioThumbnail::getApproximateMinMax (double startTime, double endTime, int channel,
                                               float& minValue, float& maxValue) const noexcept
{
    const juce::ScopedLock sl (lock);
    const auto rate = sampleRate.load();
    // At least one level is always merged. For example, at 48000 Hz and spts = 512, the span 0 to
    // 0.01 s covers 480 samples, so first is 0 and end is raised from 0 to 1.
    const auto first = (juce::int64) (startTime * rate) / samplesPerThumbSample;
    const auto end = juce::jmax (first + 1, (juce::int64) (endTime * rate) / samplesPerThumbSample);
    const auto level = mergeLevels (channel, first, end);
    minValue = (float) level.minimum / 127.0f;
    maxValue = (float) level.maximum / 127.0f;
}

//==============================================================================
bool ThudAudioThumbnail::refillWindow (int numColumns, double startTime, double endTime)
{
    // The caller holds the lock. The span must match exactly for the cached columns to be reused.
    auto& w = *window;

    if (w.valid && w.numColumns == numColumns && w.startTime == startTime && w.endTime == endTime)
        return true;

    const auto rate = sampleRate.load();

    if (numColumns <= 0 || rate <= 0.0 || ! (endTime > startTime) || channels.empty())
    {
        w.valid = false;
        return false;
    }

    w.numColumns = numColumns;
    w.startTime = startTime;
    w.endTime = endTime;
    w.columns.assign (channels.size(), std::vector<Level> ((size_t) numColumns));

    const auto secondsPerColumn = (endTime - startTime) / numColumns;

    // Zoomed in further than the stored levels reach: the columns come from the source itself.
    if (secondsPerColumn * rate < samplesPerThumbSample && source != nullptr && refillFromSource (numColumns, startTime, secondsPerColumn))
    {
        w.valid = true;
        return true;
    }

    for (int c = 0; c < numColumns; ++c)
    {
        // A hair above the exact boundary, so that whole-sample boundaries do not
        // fall one sample short through rounding.
        const auto s0 = (juce::int64) std::floor ((startTime + c * secondsPerColumn) * rate + 1.0e-6);
        const auto s1 = (juce::int64) std::floor ((startTime + (c + 1) * secondsPerColumn) * rate + 1.0e-6);
        // Divides rounding down for negative samples too: s0 = -1 gives -1 and s0 = -513 gives -2.
        // mergeLevels then skips indices below 0.
        const auto first = s0 < 0 ? -1 - (-1 - s0) / samplesPerThumbSample : s0 / samplesPerThumbSample;
        const auto end = juce::jmax (first + 1, s1 / samplesPerThumbSample);

        for (size_t ch = 0; ch < channels.size(); ++ch)
            w.columns[ch][(size_t) c] = mergeLevels ((int) ch, first, end);
    }

    w.valid = true;
    return true;
}

// Reads the exact minimum and maximum of each column. A column that starts before 0 or at or past
// the end of the source gets a default level, and each column covers at least one sample.
bool ThudAudioThumbnail::refillFromSource (int numColumns, double startTime, double secondsPerColumn)
{
    const auto rate = sampleRate.load();
    const auto total = totalSamples.load();
    std::vector<juce::Range<float>> ranges (channels.size());

    for (int c = 0; c < numColumns; ++c)
    {
        const auto s0 = (juce::int64) std::floor ((startTime + c * secondsPerColumn) * rate + 1.0e-6);
        const auto s1 = juce::jmax (s0 + 1, (juce::int64) std::floor ((startTime + (c + 1) * secondsPerColumn) * rate + 1.0e-6));

        for (auto& r : ranges)
            r = {};

        if (s0 >= 0 && s0 < total)
            if (! source->readMaxLevels (s0, juce::jmin (s1, total) - s0, ranges.data(), (int) ranges.size()))
                return false;

        for (size_t ch = 0; ch < channels.size(); ++ch)
            window->columns[ch][(size_t) c] = (s0 >= 0 && s0 < total) ? quantise (ranges[ch].getStart(), ranges[ch].getEnd()) : Level();
    }

    return true;
}

// One column per pixel of the area, limited to the clip and to the columns computed. A level of
// 127 at zoom 1 reaches 127/256 of the height from the centre line.
juce::Path ThudAudioThumbnail::createChannelOutline (const juce::Rectangle<int>& area, const juce::Rectangle<int>& clipBounds,
                                                     double startTime, double endTime, int channel, float verticalZoom)
{
    juce::Path path;
    const juce::ScopedLock sl (lock);

    if (! refillWindow (area.getWidth(), startTime, endTime)
        || ! juce::isPositiveAndBelow (channel, (int) window->columns.size()))
        return path;

    const auto& columns = window->columns[(size_t) channel];
    const auto clip = clipBounds.getIntersection (area.withWidth (juce::jmin (area.getWidth(), (int) columns.size())));

    if (clip.isEmpty())
        return path;

    const auto top = (float) area.getY(), bottom = (float) area.getBottom();
    const auto mid = (top + bottom) * 0.5f;
    const auto scale = verticalZoom * (bottom - top) / 256.0f;
    auto ptop = mid, pbottom = mid;
    // Each quad joins the previous column's edges at x - 1 to this column's at x, so neighbouring
    // columns form one continuous shape starting from the centre line. Columns with no extent are
    // skipped, and the next quad starts from the last drawn edges.
    auto x = (float) clip.getX() + 1.0f;

    for (int column = clip.getX() - area.getX(); column < clip.getRight() - area.getX(); ++column, x += 1.0f)
    {
        const auto level = columns[(size_t) column];

        if (! level.hasExtent())
            continue;

        // Both edges stay inside the band, whatever the zoom.
        const auto ctop = juce::jlimit (top, bottom, mid - (float) level.maximum * scale);
        const auto cbottom = juce::jlimit (top, bottom, mid - (float) level.minimum * scale);
        path.addQuadrilateral (x - 1.0f, pbottom, x - 1.0f, ptop, x, ctop, x, cbottom);
        ptop = ctop;
        pbottom = cbottom;
    }

    return path;
}

void ThudAudioThumbnail::drawChannel (juce::Graphics& g, const juce::Rectangle<int>& area, double startTime,
                                      double endTime, int channel, float verticalZoom)
{
    // Only the columns inside the current clip become part of the path.
    const auto path = createChannelOutline (area, g.getClipBounds(), startTime, endTime, channel, verticalZoom);

    if (! path.isEmpty())
        g.fillPath (path);
}

// The area is split evenly between the channels, with rounding so the bands meet. For example, a
// height of 100 with 3 channels gives bands 0..33, 33..67 and 67..100.
void ThudAudioThumbnail::drawChannels (juce::Graphics& g, const juce::Rectangle<int>& area, double startTime,
                                       double endTime, float verticalZoom)
{
    const auto count = numChannels.load();

    for (int i = 0; i < count; ++i)
    {
        const auto y0 = juce::roundToInt ((double) i * area.getHeight() / count);
        const auto y1 = juce::roundToInt ((double) (i + 1) * area.getHeight() / count);
        drawChannel (g, { area.getX(), area.getY() + y0, area.getWidth(), y1 - y0 }, startTime, endTime, i, verticalZoom);
    }
}
