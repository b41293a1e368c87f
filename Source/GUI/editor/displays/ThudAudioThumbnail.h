#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <memory>
#include <vector>

/**
    A waveform summary: per thumbnail sample, the minimum and maximum of a group
    of source samples quantised to signed 8 bits, per channel. It is loaded from
    an input source or a reader in the background on the thumbnail cache's
    time-slice thread, stored to and restored from that cache, or fed directly
    through reset() and addBlock(). While data arrives it sends change messages.

    A channel is drawn as one filled outline that joins the level columns; a
    column without level (its maximum not above its minimum) is left out and the
    outline joins across it.

    Level data and the drawing window are guarded by one lock. The background
    thread reads the source; reset() and addBlock() may be called on any thread
    but the audio thread; drawing and the setters belong to the message thread.
*/
class ThudAudioThumbnail : public juce::AudioThumbnailBase
{
public:
    ThudAudioThumbnail (int sourceSamplesPerThumbnailSample,
                        juce::AudioFormatManager& formatManager,
                        juce::AudioThumbnailCache& cache);
    ~ThudAudioThumbnail() override;

    void clear() override;
    bool setSource (juce::InputSource* newSource) override;
    void setReader (juce::AudioFormatReader* newReader, juce::int64 hashCode) override;
    bool loadFrom (juce::InputStream& input) override;
    void saveTo (juce::OutputStream& output) const override;
    int getNumChannels() const noexcept override;
    double getTotalLength() const noexcept override;
    void drawChannel (juce::Graphics&, const juce::Rectangle<int>& area, double startTime, double endTime,
                      int channel, float verticalZoom) override;
    void drawChannels (juce::Graphics&, const juce::Rectangle<int>& area, double startTime, double endTime,
                       float verticalZoom) override;
    bool isFullyLoaded() const noexcept override;
    juce::int64 getNumSamplesFinished() const noexcept override;
    float getApproximatePeak() const override;
    void getApproximateMinMax (double startTime, double endTime, int channel,
                               float& minValue, float& maxValue) const noexcept override;
    juce::int64 getHashCode() const override;

    void reset (int numChannels, double sampleRate, juce::int64 totalSamplesInSource) override;
    void addBlock (juce::int64 sampleNumberInSource, const juce::AudioBuffer<float>& newData,
                   int startOffsetInBuffer, int numSamples) override;

    /** The outline drawChannel() fills for one channel, or an empty path. */
    juce::Path createChannelOutline (const juce::Rectangle<int>& area, const juce::Rectangle<int>& clip,
                                     double startTime, double endTime, int channel, float verticalZoom);

    /** One thumbnail sample of one channel: signed 8-bit minimum and maximum. */
    struct Level
    {
        juce::int8 minimum = 0, maximum = 0;
        bool hasExtent() const noexcept { return maximum > minimum; }
    };

    /** Quantises a float range to a level: values times 127, rounded, limited to
        -128..127. A range of one non-zero value is widened by one step so that
        it still shows; silence stays (0, 0). */
    static Level quantise (float minimum, float maximum) noexcept;

    class LevelDataSource;

private:
    friend class LevelDataSource;

    struct Window;

    bool setDataSource (std::unique_ptr<LevelDataSource>);
    void clearLevels();
    void setLevels (juce::int64 firstThumbSample, const std::vector<std::vector<Level>>& levels,
                    juce::int64 samplesFinishedTo);
    Level mergeLevels (int channel, juce::int64 firstThumbSample, juce::int64 endThumbSample) const;
    bool refillWindow (int numColumns, double startTime, double endTime);
    bool refillFromSource (int numColumns, double startTime, double secondsPerColumn);

    juce::AudioFormatManager& formatManager;
    juce::AudioThumbnailCache& cache;

    std::unique_ptr<LevelDataSource> source;
    std::unique_ptr<Window> window;

    int samplesPerThumbSample;
    std::vector<std::vector<Level>> channels;
    std::atomic<juce::int64> totalSamples { 0 }, numSamplesFinished { 0 };
    std::atomic<int> numChannels { 0 };
    std::atomic<double> sampleRate { 0.0 };

    mutable juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudAudioThumbnail)
};
