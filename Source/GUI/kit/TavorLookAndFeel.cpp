/*
 * Look-and-feel for the kit's controls. It sets default colours for the multi-slider and the peak
 * meter. StripImageSlider knobs are drawn as square frames picked from a vertical film strip, and
 * linear thumbs as a scaled image that also sets the thumb radius. The peak meter is painted as a
 * filled bar or as a row of 1-pixel stripes. Sliders that are not StripImageSlider fall back to
 * LookAndFeel_V3.
 */
#include "GUI/kit/TavorLookAndFeel.h"

#include "GUI/kit/StripImageSlider.h"

#include <cmath>

TavorLookAndFeel::TavorLookAndFeel()
{
    setColour (MultiSliderComponent::backgroundColourId, juce::Colour (0x00000000));
    setColour (PeakMeterComponent::backgroundColourId, juce::Colour (0x00000000));
    setColour (PeakMeterComponent::meterColourId, juce::Colour (0xff3e7180));
    setColour (PeakMeterComponent::lowZoneColourId, juce::Colour (0xff598441));
    setColour (PeakMeterComponent::midZoneColourId, juce::Colour (0xff9f9038));
    setColour (PeakMeterComponent::highZoneColourId, juce::Colour (0xffb34a4a));
    setColour (PeakMeterComponent::clipColourId, juce::Colour (0xff962024));
}

bool TavorLookAndFeel::isVerticalStyle (juce::Slider::SliderStyle style) noexcept
{
    return style == juce::Slider::LinearVertical || style == juce::Slider::LinearBarVertical
        || style == juce::Slider::TwoValueVertical || style == juce::Slider::ThreeValueVertical;
}

bool TavorLookAndFeel::isDrawnDisabled (const juce::Component& c)
{
    return ! c.isEnabled();
}

TavorLookAndFeel::StripFrame TavorLookAndFeel::getStripFrame (const juce::Image& image, bool hasDisabledImages,
                                                              bool drawDisabled, float proportion)
{
    StripFrame frame;
    // Frames are square and as wide as one column. The side is at least 1, so the frame count
    // below never divides by zero.
    frame.side = juce::jmax (1, hasDisabledImages ? image.getWidth() / 2 : image.getWidth());

    // A strip shorter than one frame still shows its top frame.
    const auto count = juce::jmax (1, image.getHeight() / frame.side);
    const auto p = std::isfinite (proportion) ? proportion : 0.0f;
    // Example: a 64-pixel-wide, 640-pixel-high strip holds 10 frames, and proportion 0.6 picks
    // round(5.4) = 5. A non-finite proportion picks frame 0. Out-of-range proportions are clamped
    // to the first or last frame.
    frame.index = juce::jlimit (0, count - 1, juce::roundToInt ((float) (count - 1) * p));
    // The second column, which holds disabled frames, is used only when the strip has one.
    frame.column = (hasDisabledImages && drawDisabled) ? 1 : 0;
    return frame;
}

void TavorLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                         float proportion, float startAngle, float endAngle, juce::Slider& slider)
{
    auto* strip = dynamic_cast<StripImageSlider*> (&slider);

    if (strip == nullptr || ! strip->image.isValid())
    {
        LookAndFeel_V3::drawRotarySlider (g, x, y, width, height, proportion, startAngle, endAngle, slider);
        return;
    }

    // A slider is drawn disabled when it is disabled or when its drawAsDisabled property is true.
    const auto disabled = isDrawnDisabled (slider) || (bool) slider.getProperties().getWithDefault ("drawAsDisabled", false);
    const auto frame = getStripFrame (strip->image, strip->hasDisabledImages, disabled, proportion);

    g.setOpacity (1.0f);
    // The frame is stretched over the whole component from its origin, not from x and y.
    g.drawImage (strip->image, 0, 0, width, height,
                 frame.column * frame.side, frame.index * frame.side, frame.side, frame.side);
}

void TavorLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height,
                                              float sliderPos, float minSliderPos, float maxSliderPos,
                                              juce::Slider::SliderStyle style, juce::Slider& slider)
{
    auto* strip = dynamic_cast<StripImageSlider*> (&slider);

    if (strip == nullptr)
    {
        LookAndFeel_V3::drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    // A StripImageSlider without an image draws no thumb at all, rather than the default thumb.
    if (! strip->image.isValid())
        return;

    const auto r = (float) getSliderThumbRadius (slider);
    auto w = juce::roundToInt ((float) strip->image.getWidth() * strip->scale);
    auto h = juce::roundToInt ((float) strip->image.getHeight() * strip->scale);

    if (strip->doubleResolution)
    {
        w /= 2;
        h /= 2;
    }

    // Along the slider's axis the thumb starts one radius before sliderPos; across the axis it
    // starts at x or y. Example: a vertical slider with a 40-pixel-high image (not double
    // resolution) has r = 20, so sliderPos 100 puts the top at 80.
    const auto left = isVerticalStyle (style) ? x : (int) (sliderPos - r);
    const auto top = isVerticalStyle (style) ? (int) (sliderPos - r) : y;

    g.setOpacity (1.0f);
    g.drawImage (strip->image, left, top, w, h, 0, 0, strip->image.getWidth(), strip->image.getHeight());

    // A disabled fader's cap is darkened in its own shape, as a disabled strip button is.
    if (isDrawnDisabled (slider))
    {
        g.setColour (juce::Colour (0x66000000));
        g.drawImage (strip->image, left, top, w, h, 0, 0, strip->image.getWidth(), strip->image.getHeight(), true);
    }
}

int TavorLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    if (auto* strip = dynamic_cast<StripImageSlider*> (&slider))
    {
        if (! strip->image.isValid())
            return 0;

        const auto length = isVerticalStyle (slider.getSliderStyle()) ? strip->image.getHeight()
                                                                      : strip->image.getWidth();
        // Half the image's length along the axis, or a quarter for double resolution since that
        // image is drawn at half size. Example: a 40-pixel-high double-resolution thumb on a
        // vertical slider gives 10.
        return length / (strip->doubleResolution ? 4 : 2);
    }

    // Other sliders get at most 7, less when the slider is small, plus 2. Example: a 10-pixel-high
    // slider gives 5 + 2 = 7.
    return juce::jmin (7, slider.getHeight() / 2, slider.getWidth() / 2) + 2;
}

void TavorLookAndFeel::drawMultiSliderBackground (juce::Graphics& g, MultiSliderComponent&)
{
    g.fillAll (findColour (MultiSliderComponent::backgroundColourId));
}

float TavorLookAndFeel::getMultiSliderBarGap (MultiSliderComponent&)
{
    return 2.0f;
}

void TavorLookAndFeel::drawPeakMeter (juce::Graphics& g, PeakMeterComponent& meter, float, float dBLevel)
{
    const auto floorDb = meter.getMinimumDb();
    // q maps floorDb..+10 dB onto 0..1. Example: with floorDb -60 and dBLevel -20, q = 40 / 70 ≈
    // 0.57.
    const auto q = juce::jmax (0.0f, dBLevel - floorDb) / (10.0f - floorDb);
    const auto colour = meter.findColour (PeakMeterComponent::meterColourId);
    const auto width = meter.getWidth();
    const auto height = meter.getHeight();

    // A meter taller than it is wide fills upward from the bottom by q of its height.
    if (width < height)
    {
        const auto top = juce::roundToInt ((1.0f - q) * (float) height);
        g.setColour (colour);
        g.fillRect (0, top, width, height - top);
        return;
    }

    // A wide meter is drawn as stripes at even x, and lit is kept even. Example: width 21 gives 11
    // stripes; q = 0.4 gives round(4.4) = 4 stripes, so lit is 8 and the stripes at x 0, 2, 4 and
    // 6 are lit.
    const auto lit = 2 * juce::roundToInt ((float) ((width - 1) / 2 + 1) * q);
    // Unlit stripes use the meter colour at half brightness, with its alpha kept.
    const auto dim = juce::Colour::fromRGBA ((juce::uint8) (colour.getRed() / 2), (juce::uint8) (colour.getGreen() / 2),
                                             (juce::uint8) (colour.getBlue() / 2), colour.getAlpha());

    for (int x = 0; x < width; x += 2)
    {
        g.setColour (x < lit ? colour : dim);
        g.fillRect (x, 0, 1, height);
    }
}
